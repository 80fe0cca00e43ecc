#pragma once
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QString>

class QUdpSocket;

// One output port of a node. Its address (sub-net * 16 + universe) is also
// the index of the show universe it outputs.
class CArtNetPort {
public:
    CArtNetPort(QString const& subnet, QString const& universe, int nbUniverses);
    CArtNetPort(int address, QString const& universe, int nbUniverses);
    // Rebuilds a port from SavePort(); a malformed text gives 0, 0, "0x00".
    explicit CArtNetPort(QString const& text);

    // "address;universeIndex;universeText"
    QString SavePort() const;

    int address = 0;
    int universeIndex = 0;
    QString universeText;
};

// One Art-Net node: found by polling, or added by hand (virtual).
class CArtNetNode {
public:
    CArtNetNode(QString const& ip, QString const& subnet, QString const& shortName, QString const& longName,
        bool isVirtual);
    // Rebuilds a node from SaveNode(); fewer than six parts give the default
    // virtual node. Fields are not escaped, so a "|" in a name shifts them.
    explicit CArtNetNode(QString const& text);

    // "ip|subnet|short|long|virtual" then "|port" for each port.
    QString SaveNode() const;
    int GetNbPorts() const { return ports.size(); }
    CArtNetPort* GetPort(int i) { return &ports[i]; }

    QString ipAddress;
    QString subnetText;
    QString shortName;
    QString longName;
    bool isVirtual = false;
    QList<CArtNetPort> ports;

    // ipAddress parsed once, so that sending needs no parsing.
    QHostAddress host;
    // The reply's BindIndex: one physical node may answer once per port group.
    int bindIndex = 1;
};

// Finds nodes with ArtPoll/ArtPollReply and sends them ArtDmx. GUI thread only.
class CArtNetManager : public QObject {
    Q_OBJECT
public:
    static constexpr quint16 DefaultPort = 6454;
    static constexpr int MaxPolledNodes = 64;

    // The port and the poll destination are settable so that tests and tools
    // can run on the loopback network.
    explicit CArtNetManager(int nbUniverses, quint16 port = DefaultPort,
        QHostAddress const& pollAddress = QHostAddress(QStringLiteral("2.255.255.255")));
    ~CArtNetManager() override;

    bool Connect(QString const& address, bool bindToAddress);
    void Disconnect();
    void DetectNodes();
    // One received datagram; anything but an ArtPollReply from an accepted
    // sender is ignored.
    void analysePacket(QByteArray const& datagram, QHostAddress const& sender);

    int GetNbNodes() const { return nodes.size(); }
    CArtNetNode* GetNode(int i) { return &nodes[i]; }
    int GetNbVirtualNodes() const;
    void ClearNodes();
    void RemoveAll();
    void RemoveNode(int i);
    void AddVirtualNode(CArtNetNode const& node);

    // levels: 512 bytes. Allocates nothing.
    void SendDmx(int node, int port, unsigned char* levels);
    void IncreaseDmxSeqNumber(bool sync);

    bool IsConnected() const { return connected; }
    QString LocalAddress() const { return localAddress; }

signals:
    void nodeDetected();

private slots:
    void ReadNodeData();

private:
    bool AcceptSender(QHostAddress const& sender) const;
    void AbortSockets();

    // Sends and takes unicast replies; bound to the chosen address or to any.
    QUdpSocket* udpSocket = nullptr;
    // With a chosen address only: a socket bound to any address, because a
    // socket bound to one address never sees broadcast replies.
    QUdpSocket* broadcastSocket = nullptr;
    QList<CArtNetNode> nodes;
    char pollPacket[14];
    char dmxPacket[530];
    char syncPacket[13];
    int nbUniverses;
    int sequence = 0;
    bool connected = false;
    QString localAddress;

    quint16 port;
    QHostAddress pollAddress;
    // The chosen interface's network; replies from elsewhere are ignored.
    QPair<QHostAddress, int> localNetwork{QHostAddress(), -1};
};
