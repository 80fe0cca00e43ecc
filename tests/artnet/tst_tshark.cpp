/*
 * Has tshark decode a poll and an ArtDmx packet sent by the manager, so the layout is checked by
 * code that shares nothing with it. The datagrams are received on loopback, wrapped by Pcap into a
 * capture file and printed by tshark as PDML. ParsePdml turns that XML into one Decoded per
 * packet, and Field looks up single values in it. The test is skipped where tshark is not
 * installed.
 */
#include "ArtNetHelpers.h"
#include "Common/ArtNet/ArtNetManager.h"
#include "TestRegistry.h"
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QXmlStreamReader>
#include <QtEndian>

namespace {
// One pcap file (Ethernet) of UDP datagrams from 10.0.0.1 to 10.0.0.2,
// port 6454 on both sides.
QByteArray Pcap(QList<QByteArray> const& payloads)
{
    QByteArray file;
    auto put32 = [&file](quint32 v) { char b[4]; qToLittleEndian(v, b); file.append(b, 4); };
    auto put16 = [&file](quint16 v) { char b[2]; qToLittleEndian(v, b); file.append(b, 2); };
    // The reader learns the byte order of the file from this number, so it must go through the
    // same little-endian put32 as the other header values.
    put32(0xa1b2c3d4);
    put16(2);
    put16(4);
    put32(0);
    put32(0);
    put32(65535);
    put32(1);
    for (QByteArray const& payload : payloads) {
        QByteArray frame(14, '\0');
        frame[12] = 0x08;
        QByteArray ip(20, '\0');
        ip[0] = 0x45;
        qToBigEndian<quint16>(quint16(20 + 8 + payload.size()), ip.data() + 2);
        ip[8] = 64;
        ip[9] = 17;
        qToBigEndian<quint32>(0x0a000001, ip.data() + 12);
        qToBigEndian<quint32>(0x0a000002, ip.data() + 16);
        // Summed while the checksum bytes are still zero. For the 14-byte poll the length is 42
        // and the sum 0x993E, stored inverted as 0x66C1. Neither packet's sum passes 16 bits, so
        // folding once is enough.
        quint32 sum = 0;
        for (int i = 0; i < 20; i += 2)
            sum += qFromBigEndian<quint16>(ip.constData() + i);
        sum = (sum & 0xffff) + (sum >> 16);
        qToBigEndian<quint16>(quint16(~sum), ip.data() + 10);
        // The UDP checksum stays zero, which over IPv4 means that none was computed.
        QByteArray udp(8, '\0');
        qToBigEndian<quint16>(6454, udp.data());
        qToBigEndian<quint16>(6454, udp.data() + 2);
        qToBigEndian<quint16>(quint16(8 + payload.size()), udp.data() + 4);
        frame += ip + udp + payload;
        put32(1);
        put32(0);
        // Captured and original length are equal as nothing is cut: 14 + 20 + 8 + 14 = 56 for the
        // poll.
        put32(quint32(frame.size()));
        put32(quint32(frame.size()));
        file += frame;
    }
    return file;
}

struct Decoded {
    QStringList protocols;
    // A field name that comes again in the packet keeps its last value.
    QMap<QString, QString> artnet; // field name -> shown value
};

QList<Decoded> ParsePdml(QByteArray const& pdml)
{
    QList<Decoded> packets;
    QXmlStreamReader xml(pdml);
    // artnetDepth is the depth of the open artnet element, or -1 outside one, so nested fields are
    // collected at whatever depth they sit.
    int artnetDepth = -1, depth = 0;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            ++depth;
            const QString name = xml.attributes().value("name").toString();
            if (xml.name() == QLatin1String("packet"))
                packets.append(Decoded());
            else if (xml.name() == QLatin1String("proto") && !packets.isEmpty()) {
                packets.last().protocols << name;
                if (name == "artnet")
                    artnetDepth = depth;
            } else if (xml.name() == QLatin1String("field") && !packets.isEmpty()) {
                // These marks come as fields, not as protocols. Listing them with the protocols
                // lets the test find them with one search.
                if (name.startsWith("_ws.malformed") || name.startsWith("_ws.expert"))
                    packets.last().protocols << name;
                if (artnetDepth >= 0)
                    packets.last().artnet.insert(name, xml.attributes().value("show").toString());
            }
        } else if (xml.isEndElement()) {
            // Compared before depth goes down, because the start tag raised depth before it was
            // stored.
            if (depth == artnetDepth)
                artnetDepth = -1;
            --depth;
        }
    }
    return packets;
}

// The value of the first field whose name ends with one of the suffixes.
int Field(Decoded const& d, QStringList const& suffixes)
{
    // Suffixes are tried in the order given, so an earlier one wins even if a later one matches
    // too.
    for (QString const& suffix : suffixes)
        for (auto it = d.artnet.cbegin(); it != d.artnet.cend(); ++it)
            if (it.key().endsWith(suffix)) {
                bool ok = false;
                // Base 0 reads both "0x2000" and "35". A missing or unreadable value gives -1,
                // which no caller expects.
                const int v = it.value().toInt(&ok, 0);
                return ok ? v : -1;
            }
    return -1;
}
}

// An independent Art-Net decoder reads what the manager puts on the wire.
class TestArtNetDissector : public QObject {
    Q_OBJECT

private slots:
    void tsharkDecodesPollAndDmx()
    {
        const QString tshark = QStandardPaths::findExecutable("tshark");
        if (tshark.isEmpty())
            QSKIP("tshark is not installed");

        // Capture both packets as a node receives them.
        const quint16 port = FreeUdpPort();
        QUdpSocket node;
        QVERIFY(BindNode(node, "127.0.0.2", port));
        CArtNetManager manager(4, port, QHostAddress("127.0.0.2"));
        QVERIFY(manager.Connect("127.0.0.1", false));
        manager.DetectNodes();
        const QByteArray poll = WaitDatagram(node);
        CArtNetNode target("127.0.0.2", "2", "N", "Node", true);
        // Index 2 has address 35, not 34, so a packet built from the index instead of the port's
        // address would be noticed.
        target.ports = {CArtNetPort(32, "0", 4), CArtNetPort(33, "1", 4), CArtNetPort(35, "3", 4)};
        manager.AddVirtualNode(target);
        unsigned char levels[512] = {255, 128, 1};
        manager.SendDmx(0, 2, levels);
        const QByteArray dmx = WaitDatagram(node);
        // A wait that timed out gives an empty array, which stops the test here and not in the
        // decoder.
        QCOMPARE(poll.size(), 14);
        QCOMPARE(dmx.size(), 530);

        QTemporaryDir dir;
        QFile file(dir.filePath("artnet.pcap"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        // Pcap writes port 6454 whatever free port the sockets used, since tshark picks the
        // Art-Net decoder by that port.
        file.write(Pcap({poll, dmx}));
        file.close();
        QProcess run;
        run.start(tshark, {"-n", "-r", file.fileName(), "-T", "pdml"});
        // False on a timeout and also when the program could not start.
        QVERIFY(run.waitForFinished(60000));
        QCOMPARE(run.exitCode(), 0);
        const QList<Decoded> packets = ParsePdml(run.readAllStandardOutput());
        QCOMPARE(packets.size(), 2);
        for (Decoded const& d : packets) {
            QVERIFY2(d.protocols.contains("artnet"), qPrintable(d.protocols.join(',')));
            QVERIFY2(!d.protocols.join(',').contains("_ws.malformed"), qPrintable(d.protocols.join(',')));
            QCOMPARE(Field(d, {".protver"}), 14);
        }
        QCOMPARE(Field(packets[0], {".opcode"}), 0x2000);
        QCOMPARE(Field(packets[1], {".opcode"}), 0x5000);
        QCOMPARE(Field(packets[1], {".universe", ".subuni", ".sub_uni"}), 35);
        QCOMPARE(Field(packets[1], {"output.length", ".length"}), 512);
    }
};

TAVREX_TEST(TestArtNetDissector)
#include "tst_tshark.moc"
