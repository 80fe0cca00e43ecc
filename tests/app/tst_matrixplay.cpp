/*
 * Plays a matrix effect from the matrix dialog and reads the result where a node would, from the
 * ArtDmx frames on a socket. The test moves time by hand: OnTimer takes the dialog's effect one
 * step, then lit() ticks the loop until a frame arrives and turns twelve levels into a string of
 * marks.
 */
#include "LoopHelpers.h"
#include "TestRegistry.h"
#include "../show/PatchHelpers.h"
#include "ui/patch/MatrixDlg.h"
#include "ui/patch/MatrixWnd.h"
#include <QAction>
#include <QtTest>

// The matrix test play reaches the Art-Net output through the main loop's
// merge, and Stop leaves the fixtures dark there.
class TestMatrixPlay : public QObject {
    Q_OBJECT
private slots:
    void playLightsOnTheOutput()
    {
        LoopFixture f;
        ArtNetReceiver rx({0});
        f.loop.artNetManager = rx.manager.get();
        f.loop.artNet = true;
        f.loop.artNetMode = CMainLoop::ArtNetOnly;
        f.loop.dmxOn = true;
        f.show.usedUniverses[0] = 1;
        std::unique_ptr<CFixtureProfile> rgb(MakeProfile({vxChannelRed, vxChannelGreen, vxChannelBlue}));
        CMatrixDlg dlg(rgb.get(), 0, 0, 2, 2, 4 * 512, 4, nullptr);
        // The levels of the last ArtDmx frame of universe 0 on the first 12 channels.
        auto lit = [&]() {
            // Up to three ticks are tried. The inner loop reads until the socket is quiet for 200
            // ms, so the newest frame wins.
            QByteArray last;
            for (int i = 0; i < 3 && last.isEmpty(); i++) {
                f.Tick();
                while (rx.socket.hasPendingDatagrams() || rx.socket.waitForReadyRead(200)) {
                    QByteArray data(int(rx.socket.pendingDatagramSize()), '\0');
                    rx.socket.readDatagram(data.data(), data.size());
                    // A full frame is an 18 byte header and 512 levels, 530 bytes in all.
                    if (data.size() == 530 && data.startsWith(QByteArray("Art-Net\0", 8)) && data.at(14) == char(0))
                        last = data.mid(18, 12);
                }
            }
            QString on;
            for (char c : last)
                on += quint8(c) == 255 ? '#' : quint8(c) == 0 ? '.' : '?';
            return on;
        };
        dlg.playAction->trigger();
        QStringList steps;
        for (int i = 0; i < 4; i++) {
            QMetaObject::invokeMethod(&dlg, "OnTimer");
            steps << lit();
        }
        QCOMPARE(steps, QStringList({"...###......", "......###...", ".........###", "###........."}));
        QMetaObject::invokeMethod(&dlg, "OnTimer");
        dlg.playAction->trigger();
        // Without a frame lit() gives an empty string, so twelve dots also prove that a dark frame
        // was sent.
        QCOMPARE(lit(), QString("............"));
    }
};

TAVREX_TEST(TestMatrixPlay)
#include "tst_matrixplay.moc"
