#pragma once
// The main loop over a playing show (64 RGBW fixtures on 4 universes, 8
// scenes of 4 steps; or the big show of BigShow.h) sending 8 Art-Net ports
// (the big show: one a universe, 32; its mixed rig 40) to a receiver on 127.0.0.1; shared by
// the loop benchmarks and the cadence tool. The interfaces are reached
// through the given driver layer (none: the real one).
#include "BigShow.h"
#include "Common/ArtNet/ArtNetManager.h"
#include "app/MainLoop.h"
#include "devices/DeviceManager.h"
#include <QUdpSocket>

struct LoopRig {
    BenchShow bench;
    QUdpSocket receiver;
    std::unique_ptr<CArtNetManager> artNet;
    CDeviceManager devices;
    bool liveChanged = false;
    std::unique_ptr<CMainLoop> loop;
    // Counts the datagrams received, when set.
    int* framesReceived = nullptr;
    // ArtDmx frames received by universe.
    int universeFrames[256] = {};

    // With heads, the big show is its mixed rig.
    explicit LoopRig(CMainLoopHost& host, CFtdi* ftdi = nullptr, bool bigShow = false, bool heads = false)
        : bench(bigShow ? (heads ? BigShow::MixedUniverses : BigShow::Universes) : 4,
                bigShow ? BigShow::Fixtures : 1024),
          devices(ftdi)
    {
        if (bigShow) {
            BuildBigShow(bench, false, heads);
        } else {
            CFixtureProfile* rgbw = MakeBenchProfile({25, 26, 27, 31}, {});
            QList<CFixture*> fixtures;
            for (int i = 0; i < 64; i++)
                fixtures.append(Patch(rgbw, i / 16, (i % 16) * 4, i + 1, &bench.items[i]));
            for (int s = 0; s < 8; s++)
                pShow->firstPage->StartPlaying(MakeScene(pShow->firstPage, fixtures.mid(s * 8, 8), 4, 500, 500, s),
                                               -1, -1, false, false);
        }
        const int universes = pShow->nbUniverses;
        const int ports = bigShow ? universes : 8;
        receiver.bind(QHostAddress(QHostAddress::LocalHost), 0);
        // Drained, so that the receive buffer never fills.
        QObject::connect(&receiver, &QUdpSocket::readyRead, [this] {
            char buffer[600];
            while (receiver.hasPendingDatagrams()) {
                const qint64 size = receiver.readDatagram(buffer, sizeof buffer);
                if (size > 0 && framesReceived)
                    ++*framesReceived;
                if (size > 15 && buffer[8] == 0x00 && buffer[9] == 0x50)
                    ++universeFrames[(unsigned char)buffer[14]];
            }
        });
        artNet.reset(new CArtNetManager(universes, receiver.localPort(), QHostAddress::LocalHost));
        artNet->Connect("127.0.0.1", true);
        CArtNetNode node("127.0.0.1", "0", "Rig", "Loop receiver", true);
        for (int p = 0; p < ports; p++)
            node.ports.append(CArtNetPort(p % universes, QString::number(p % universes, 16), universes));
        artNet->AddVirtualNode(node);
        loop.reset(new CMainLoop(*pShow, devices, host, liveChanged));
        loop->artNetManager = artNet.get();
        loop->artNet = true;
        loop->dmxOn = true;
    }
};
