#pragma once
#include "../artnet/ArtNetHelpers.h"
#include "WindowHelpers.h"
#include "Common/ArtNet/ArtNetManager.h"
#include "ui/live/PagesWnd.h"
#include <QNetworkDatagram>
#include <QUdpSocket>

// A node on 127.0.0.1 at the Art-Net port, for a window bound to 127.0.0.2;
// both addresses are on the loopback network, so nothing leaves the machine.
struct NodeFixture : WindowFixture {
    QUdpSocket node;

    NodeFixture()
    {
        WriteSettings(false, QString(), "127.0.0.2");
        node.bind(QHostAddress("127.0.0.1"), CArtNetManager::DefaultPort,
            QAbstractSocket::ShareAddress | QAbstractSocket::ReuseAddressHint);
    }
    // One port outputting universe 0, as a node answers a poll.
    void Reply()
    {
        node.writeDatagram(PollReply(0, 1, {0}), QHostAddress("127.0.0.2"), CArtNetManager::DefaultPort);
    }
    // Lets the reply reach the window's socket.
    static void WaitNodes(Tavrex* window, int count)
    {
        QTRY_COMPARE(window->pArtNetManager->GetNbNodes(), count);
    }
    // Art-Net output to this node, and the window shown on page 0.
    void ShowWindow(Tavrex* window)
    {
        window->show.dmxOutputMode = 1;
        window->UpdateShow();
        Reply();
        WaitNodes(window, 1);
        window->pPagesWnd->SetCurPage(0);
        window->resize(1200, 800);
        window->QWidget::show();
        QVERIFY(QTest::qWaitForWindowExposed(window));
    }
    // The 512 levels of universe 0 in the ArtDmx frame of the window's next
    // tick; empty when no frame came.
    QByteArray NextLevels(Tavrex* window)
    {
        while (node.hasPendingDatagrams())
            node.receiveDatagram();
        clock.Advance(25);
        window->OnTimer();
        const QByteArray frame = WaitDatagram(node);
        return frame.size() == 530 ? frame.mid(18) : QByteArray();
    }
};
