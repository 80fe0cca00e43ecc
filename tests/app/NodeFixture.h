#pragma once
#include "../artnet/ArtNetHelpers.h"
#include "WindowHelpers.h"
#include "Common/ArtNet/ArtNetManager.h"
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
};
