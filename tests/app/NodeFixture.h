#pragma once
#include "../artnet/ArtNetHelpers.h"
#include "WindowHelpers.h"
#include "Common/ArtNet/ArtNetManager.h"
#include "ui/live/PagesWnd.h"
#include <QNetworkDatagram>
#include <QUdpSocket>

// A node at the Art-Net port, for a window bound beside it; both addresses
// are on the loopback network, so nothing leaves the machine. A shared port
// hands each datagram to one socket only, so the addresses are this
// process's own.
struct NodeFixture : WindowFixture {
    QUdpSocket node;

    static QString NodeAddress() { return ProcessLoopback(1); }
    static QString WindowAddress() { return ProcessLoopback(2); }

    NodeFixture()
    {
        WriteSettings(false, QString(), WindowAddress());
        node.bind(QHostAddress(NodeAddress()), CArtNetManager::DefaultPort,
            QAbstractSocket::ShareAddress | QAbstractSocket::ReuseAddressHint);
    }
    // One port outputting universe 0, as a node answers a poll.
    void Reply()
    {
        node.writeDatagram(PollReply(0, 1, {0}), QHostAddress(WindowAddress()), CArtNetManager::DefaultPort);
    }
    // Lets the reply reach the window's socket.
    static void WaitNodes(Tavrex* window, int count)
    {
        QTRY_COMPARE(window->pArtNetManager->GetNbNodes(), count);
    }
    // Art-Net output to this node, once it has answered the window's poll.
    void Listen(Tavrex* window)
    {
        window->show.dmxOutputMode = 1;
        window->UpdateShow();
        Reply();
        WaitNodes(window, 1);
    }
    // Art-Net output to this node, and the window shown on page 0.
    void ShowWindow(Tavrex* window)
    {
        Listen(window);
        window->pPagesWnd->SetCurPage(0);
        window->resize(1200, 800);
        window->QWidget::show();
        QVERIFY(QTest::qWaitForWindowExposed(window));
    }
    // The 512 levels of universe 0 in the ArtDmx frame of the window's next
    // tick; empty when no frame came. Other datagrams (a poll) are passed over.
    QByteArray NextLevels(Tavrex* window)
    {
        while (node.hasPendingDatagrams())
            node.receiveDatagram();
        clock.Advance(25);
        window->OnTimer();
        for (int i = 0; i < 8; i++) {
            const QByteArray frame = WaitDatagram(node);
            if (frame.isEmpty())
                break;
            if (frame.size() == 530)
                return frame.mid(18);
            qWarning("not a frame of levels: %d bytes", int(frame.size()));
        }
        return QByteArray();
    }
};
