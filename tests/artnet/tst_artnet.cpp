/*
 * Tests the Art-Net manager from ArtPollReply bytes, through its node list, to the ArtDmx
 * datagrams it sends. The parsing and list tests hand PollReply bytes straight to analysePacket
 * with a made-up sender, so they need no socket. The UDP tests put a simulated node and the
 * manager on different 127.x addresses that share one free port. Node lists are compared as
 * SaveNode text: address, sub-net, short name, long name and virtual flag split by bars, then
 * address;index;universe for each port.
 */
#include "ArtNetHelpers.h"
#include "Common/ArtNet/ArtNetManager.h"
#include "TestRegistry.h"
#include <QLoggingCategory>
#include <QSignalSpy>
#include <QTest>

using Reply = QPair<QString, QByteArray>;
using Replies = QList<Reply>;
// Lets QTest carry the rows in a QVariant. The alias also keeps the comma of QPair out of the
// macro, which would take it as a second argument.
Q_DECLARE_METATYPE(Replies)

namespace {
// Keeps list order, so a comparison checks the place of each node as well as its fields.
QStringList NodeTexts(CArtNetManager& manager)
{
    QStringList texts;
    for (int i = 0; i < manager.GetNbNodes(); ++i)
        texts << manager.GetNode(i)->SaveNode();
    return texts;
}
}

class TestArtNet : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QLoggingCategory::setFilterRules("tavrex.artnet.debug=false"); }

    // The 2.0.0.5 node: sub-net 1, universes 0 and 3, on 4 show universes.
    void replyFields()
    {
        CArtNetManager manager(4);
        // Only the low four bits of 0x51 count as the sub-net, so the addresses are 1 * 16 + 0 =
        // 16 and 1 * 16 + 3 = 19. The index is the address modulo the 4 show universes: 16 % 4 =
        // 0, 19 % 4 = 3.
        manager.analysePacket(PollReply(0x51, 2, {0x00, 0x03}, "Short", "Long name"), QHostAddress("2.0.0.5"));
        QCOMPARE(manager.GetNbNodes(), 1);
        CArtNetNode* node = manager.GetNode(0);
        QCOMPARE(node->ipAddress, QString("2.0.0.5"));
        QCOMPARE(node->subnetText, QString("0x01"));
        QCOMPARE(node->shortName, QString("Short"));
        QCOMPARE(node->longName, QString("Long name"));
        QVERIFY(!node->isVirtual);
        QCOMPARE(node->GetNbPorts(), 2);
        QCOMPARE(node->GetPort(0)->address, 16);
        QCOMPARE(node->GetPort(0)->universeText, QString("0x00"));
        QCOMPARE(node->GetPort(0)->universeIndex, 0);
        QCOMPARE(node->GetPort(1)->address, 19);
        QCOMPARE(node->GetPort(1)->universeText, QString("0x03"));
        QCOMPARE(node->GetPort(1)->universeIndex, 3);
    }

    // Each row feeds its replies in order to one new manager, then gives the expected list and the
    // number of nodeDetected signals.
    void replies_data()
    {
        QTest::addColumn<Replies>("replies");
        QTest::addColumn<QStringList>("nodes");
        QTest::addColumn<int>("emitted");
        const QString a = "10.0.0.7";
        QTest::newRow("no port") << Replies{{a, PollReply(0, 0, {1})}} << QStringList() << 0;
        // The port count 6 is cut to 4. Sub-net 2 starts at address 32, so universe 1 becomes 33
        // with index 33 % 4 = 1, and universe 4 becomes 36 with index 0.
        QTest::newRow("six ports give four") << Replies{{a, PollReply(0x02, 6, {1, 2, 3, 4, 5, 6})}}
                                             << QStringList{"10.0.0.7|0x02|Node|Test node|0|33;1;0x01|34;2;0x02|35;3;0x03|36;0;0x04"}
                                             << 1;
        // 174 bytes end right after the port count at byte 173. The universes would start at byte
        // 190, so both ports are made but read as 0, not 5 and 6.
        QTest::newRow("cut after the port count") << Replies{{a, PollReply(0, 2, {5, 6}, "N", "L", -1, 174)}}
                                                  << QStringList{"10.0.0.7|0x00|N|L|0|0;0;0x00|0;0;0x00"} << 1;
        QTest::newRow("cut inside the short name") << Replies{{a, PollReply(0, 1, {}, "Shortname", "", -1, 30)}}
                                                   << QStringList() << 0;
        // Neither name has a closing zero within its field. The short one ends at byte 43 and the
        // long one starts at 44, so reading on to the next zero would join them.
        QTest::newRow("names fill their fields")
            << Replies{{a, PollReply(0, 1, {}, QByteArray(18, 'S'), QByteArray(64, 'L'))}}
            << QStringList{"10.0.0.7|0x00|" + QString(18, 'S') + "|" + QString(64, 'L') + "|0|0;0;0x00"} << 1;
        // Byte 9 is the high half of the opcode: 0x20 turns the reply 0x2100 into the poll 0x2000.
        QTest::newRow("not a reply") << Replies{{a, PollReply(0, 1, {1}).replace(9, 1, "\x20")}} << QStringList() << 0;
        // The third reply overwrites entry 0 without moving it, and signals again: 3 signals for 2
        // nodes.
        QTest::newRow("repeat refreshes in place")
            << Replies{{a, PollReply(0, 1, {1}, "Old")}, {"10.0.0.8", PollReply(0, 1, {2})}, {a, PollReply(0, 1, {3}, "New")}}
            << QStringList{"10.0.0.7|0x00|New|Test node|0|3;3;0x03", "10.0.0.8|0x00|Node|Test node|0|2;2;0x02"}
            << 3;
        // 207 bytes stop short of byte 211, so the second reply carries no bind index and still
        // matches the first.
        QTest::newRow("missing bind index counts as 1")
            << Replies{{a, PollReply(0, 1, {1}, "A", "", 1)}, {a, PollReply(0, 1, {2}, "B", "", -1, 207)}}
            << QStringList{"10.0.0.7|0x00|B||0|2;2;0x02"} << 2;
        QTest::newRow("other bind index is another node")
            << Replies{{a, PollReply(0, 1, {1}, "A", "", 1)}, {a, PollReply(0, 1, {2}, "B", "", 2)}}
            << QStringList{"10.0.0.7|0x00|A||0|1;1;0x01", "10.0.0.7|0x00|B||0|2;2;0x02"} << 2;
        // Senders that are not a single IPv4 host are dropped without a signal, here and in the
        // next two rows.
        QTest::newRow("broadcast sender") << Replies{{"255.255.255.255", PollReply(0, 1, {1})}} << QStringList() << 0;
        QTest::newRow("multicast sender") << Replies{{"239.1.2.3", PollReply(0, 1, {1})}} << QStringList() << 0;
        QTest::newRow("IPv6 sender") << Replies{{"fe80::1", PollReply(0, 1, {1})}} << QStringList() << 0;
        QTest::newRow("IPv4-mapped sender") << Replies{{"::ffff:10.0.0.9", PollReply(0, 1, {1})}}
                                            << QStringList{"10.0.0.9|0x00|Node|Test node|0|1;1;0x01"} << 1;
    }
    void replies()
    {
        QFETCH(Replies, replies);
        QFETCH(QStringList, nodes);
        QFETCH(int, emitted);
        CArtNetManager manager(4);
        QSignalSpy spy(&manager, &CArtNetManager::nodeDetected);
        for (Reply const& r : replies)
            manager.analysePacket(r.second, QHostAddress(r.first));
        QCOMPARE(NodeTexts(manager), nodes);
        QCOMPARE(spy.count(), emitted);
    }

    // Polled nodes stop at 64; virtual nodes do not count and a listed node
    // still refreshes.
    void polledNodesCapped()
    {
        CArtNetManager manager(4);
        // The virtual node takes index 0, so the polled node 10.0.1.n sits at index n. Number 64
        // is the last one let in and 65 to 70 are dropped, which leaves 1 + 64 = 65.
        manager.AddVirtualNode(CArtNetNode("2.0.0.11", "0", "V", "Virtual", true));
        for (int i = 1; i <= 70; ++i)
            manager.analysePacket(PollReply(0, 1, {1}), QHostAddress(QString("10.0.1.%1").arg(i)));
        QCOMPARE(manager.GetNbNodes(), 65);
        QCOMPARE(manager.GetNode(64)->ipAddress, QString("10.0.1.64"));
        manager.analysePacket(PollReply(0, 1, {1}, "Again"), QHostAddress("10.0.1.64"));
        QCOMPARE(manager.GetNode(64)->shortName, QString("Again"));
        QCOMPARE(manager.GetNbNodes(), 65);
    }

    void listEditing()
    {
        CArtNetManager manager(4);
        manager.analysePacket(PollReply(0, 1, {1}), QHostAddress("10.0.0.1"));
        manager.AddVirtualNode(CArtNetNode("2.0.0.11", "0", "V", "Virtual", true));
        manager.analysePacket(PollReply(0, 1, {1}), QHostAddress("10.0.0.2"));
        QCOMPARE(manager.GetNbVirtualNodes(), 1);
        QSignalSpy spy(&manager, &CArtNetManager::nodeDetected);
        // The list holds three nodes, so -1 and 3 lie just outside the valid indices 0 to 2 and
        // must change nothing.
        manager.RemoveNode(-1);
        manager.RemoveNode(3);
        QCOMPARE(manager.GetNbNodes(), 3);
        QCOMPARE(spy.count(), 0);
        // Clearing takes the polled nodes only and sends no signal, while removing a node by a
        // valid index takes a virtual one too and sends nodeDetected.
        manager.ClearNodes();
        QCOMPARE(manager.GetNbNodes(), 1);
        QCOMPARE(manager.GetNode(0)->shortName, QString("V"));
        QCOMPARE(spy.count(), 0);
        manager.RemoveNode(0);
        QCOMPARE(manager.GetNbNodes(), 0);
        QCOMPARE(spy.count(), 1);
    }

    void textForms_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("rebuilt");
        QTest::newRow("round trip") << "2.0.0.9|0x01|S|L|1|16;0;0x00|19;3;0x03" << "2.0.0.9|0x01|S|L|1|16;0;0x00|19;3;0x03";
        // Without a port part the whole text is refused: the given address and names give way to
        // those of a default virtual node.
        QTest::newRow("five parts") << "2.0.0.9|0x01|S|L|0" << "2.0.0.11|0x00|Node|Virtual Node|1|0;0;0x00";
        // A port needs three values. This one has two, so it alone falls back to zeros and the
        // rest of the text is kept.
        QTest::newRow("malformed port") << "2.0.0.9|0x01|S|L|0|1;2" << "2.0.0.9|0x01|S|L|0|0;0;0x00";
        // No escaping: a "|" in a name shifts the fields.
        QTest::newRow("bar in a name") << "2.0.0.9|0x01|S|a|b|0|1;1;0x01" << "2.0.0.9|0x01|S|a|0|0;0;0x00|1;1;0x01";
    }
    void textForms()
    {
        QFETCH(QString, text);
        QFETCH(QString, rebuilt);
        QCOMPARE(CArtNetNode(text).SaveNode(), rebuilt);
    }

    // No universe count divides by zero.
    void zeroUniversesCountAsOne()
    {
        CArtNetManager manager(0);
        // Sub-net 1 and universe 3 make address 19, and with the count taken as 1 the index is 19
        // % 1 = 0.
        manager.analysePacket(PollReply(0x01, 1, {3}), QHostAddress("10.0.0.1"));
        QCOMPARE(manager.GetNode(0)->GetPort(0)->universeIndex, 0);
        QCOMPARE(CArtNetPort(19, "3", 0).universeIndex, 0);
        QCOMPARE(CArtNetPort("1", "3", -2).universeIndex, 0);
    }

    // A node on 127.0.0.2 answers the poll; the ArtDmx for its port 2
    // (address 35) arrives as the protocol lays it out.
    void pollAndDmxOverUdp()
    {
        const quint16 port = FreeUdpPort();
        QUdpSocket node;
        QVERIFY(BindNode(node, "127.0.0.2", port));
        CArtNetManager manager(4, port, QHostAddress("127.0.0.2"));
        QVERIFY(manager.Connect("127.0.0.1", true));
        QCOMPARE(manager.LocalAddress(), QString("127.0.0.1"));
        manager.DetectNodes();
        // The explicit length is needed because the bytes hold zeros, at which a plain string
        // would end.
        QCOMPARE(WaitDatagram(node), QByteArray("Art-Net\0\x00\x20\x00\x0e\x06\x00", 14));

        QSignalSpy detected(&manager, &CArtNetManager::nodeDetected);
        // Universe 3 sits at port index 2, so mixing up index and universe would show in the
        // address 2 * 16 + 3 = 35.
        node.writeDatagram(PollReply(0x02, 4, {0, 1, 3, 4}), QHostAddress::LocalHost, port);
        QTRY_COMPARE(manager.GetNbNodes(), 1);
        QCOMPARE(manager.GetNode(0)->GetPort(2)->address, 35);

        unsigned char levels[512];
        // The cast keeps the low 8 bits, so 37 * 7 = 259 becomes 3. Neighbours differ, so levels
        // shifted by one byte would not match.
        for (int i = 0; i < 512; ++i)
            levels[i] = static_cast<unsigned char>(i * 7);
        manager.SendDmx(0, 2, levels);
        const QByteArray dmx = WaitDatagram(node);
        QCOMPARE(dmx.size(), 530);
        // Byte 13 is the port index 2. The address 35 follows low byte first (0x23, 0x00), but the
        // length 512 high byte first (0x02, 0x00).
        QCOMPARE(dmx.left(18), QByteArray("Art-Net\0\x00\x50\x00\x0e\x00\x02\x23\x00\x02\x00", 18));
        QCOMPARE(dmx.mid(18), QByteArray(reinterpret_cast<char*>(levels), 512));

        // Without sequencing; an unbound manager still sends.
        manager.Disconnect();
        QVERIFY(!manager.IsConnected());
        manager.SendDmx(0, 0, levels);
        QCOMPARE(WaitDatagram(node).mid(12, 4), QByteArray("\x00\x00\x20\x00", 4));
    }

    // Bound to one address, the manager still hears a node that answers by
    // broadcast, and ignores senders outside the chosen network.
    void broadcastReplyWhenBound()
    {
        const quint16 port = FreeUdpPort();
        CArtNetManager manager(4, port, QHostAddress("127.0.0.3"));
        QVERIFY(manager.Connect("127.0.0.1", true));
        QUdpSocket node;
        QVERIFY(BindNode(node, "127.0.0.3", port));
        QCOMPARE(node.writeDatagram(PollReply(0, 1, {5}), QHostAddress("127.255.255.255"), port), qint64(239));
        QTRY_COMPARE(manager.GetNbNodes(), 1);
        QCOMPARE(manager.GetNode(0)->ipAddress, QString("127.0.0.3"));

        manager.analysePacket(PollReply(0, 1, {5}), QHostAddress("10.0.0.5"));
        manager.analysePacket(PollReply(0, 1, {5}), QHostAddress("127.255.255.255"));
        QCOMPARE(manager.GetNbNodes(), 1);

        // A second Connect rebinds.
        QVERIFY(manager.Connect("127.0.0.1", false));
        // With false passed to Connect, the sender refused above is accepted. The first node
        // outlives the rebind, hence 2.
        manager.analysePacket(PollReply(0, 1, {5}), QHostAddress("10.0.0.5"));
        QCOMPARE(manager.GetNbNodes(), 2);
    }

    void bindFailure()
    {
        CArtNetManager manager(4, FreeUdpPort());
        QVERIFY(!manager.Connect("192.0.2.1", true));
        QVERIFY(!manager.IsConnected());
        QVERIFY(manager.Connect("127.0.0.1", true));
    }
};

TAVREX_TEST(TestArtNet)
#include "tst_artnet.moc"
