#include "../artnet/ArtNetHelpers.h"
#include "../show/PatchHelpers.h"
#include "../show/SceneHelpers.h"
#include "TestRegistry.h"
#include "NodeFixture.h"
#include "WifiWindow.h"
#include "Common/ArtNet/ArtNetManager.h"
#include "SimInterface.h"
#include "app/GetNiDlg.h"
#include "app/VXSplashScreen.h"
#include "base/Product.h"
#include "base/VXTranslate.h"
#include "base/widgets/VXFileDialog.h"
#include "base/widgets/VXMessageBox.h"
#include "devices/widgets/FirmwareWnd.h"
#include "ui/options/DevicePage.h"
#include "ui/options/OptionsDlg.h"
#include "show/Page.h"
#include "ui/live/PageWnd.h"
#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QNetworkDatagram>
#include <QPushButton>
#include "files/VXFile.h"
#include "tests/files/OldShow.h"
#include <QTemporaryDir>
#include <QScopeGuard>
#include <QTimer>
#include <QUdpSocket>
#include <functional>
#include <memory>
#include <qpa/qwindowsysteminterface.h>
#include <vector>

namespace {
// What a click opens in inputDuringRead, or a key press.
enum { OpenOptions, OpenAbout, OpenChooser, OpenQuestion, OpenMenu, PressKey };

// The window shown, sending to the node and to the interface, whose port A
// takes input.
struct InputWindow : NodeFixture {
    OwnedWindow window{new Tavrex};
    WifiDevice wifi;
    bool Start()
    {
        ShowWindow(window);
        if (!wifi.Open(*window))
            return false;
        wifi.InputAOutputB(0);
        window->loop.artNetMode = CMainLoop::ArtNetAndDevices;
        window->loop.dmxOn = true;
        return true;
    }
};

// Interfaces of our range on the fake USB bus.
struct UsbWindowFixture : WindowFixture {
    std::vector<std::unique_ptr<CSimInterface>> sims;
    CFakeFtdi* bus = &ftdi;

    CSimInterface& Plug(QByteArray const& serial, unsigned long productId, QString const& model, unsigned char config)
    {
        sims.emplace_back(new CSimInterface(CIniFile().aesKeys[0]));
        CSimInterface& sim = *sims.back();
        sim.SetModelName(model);
        sim.defaultConfig[0] = char(config);
        bus->AddDevice(serial, "DMX interface", productId, 0, &sim);
        return sim;
    }
};

// A USB bus that notes, at every write, the text of the firmware status
// window on screen: what the operator sees while that packet goes out.
struct WatchedBus : CFakeFtdi {
    QStringList stages;
    int mostWindows = 0;   // status windows on screen together, at most

    Status Write(Handle handle, const unsigned char* bytes, unsigned long count, unsigned long& written) override
    {
        int windows = 0;
        for (QWidget* top : QApplication::topLevelWidgets()) {
            auto* status = qobject_cast<CFirmwareWnd*>(top);
            if (!status || !status->isVisible())
                continue;
            windows++;
            const QString text = status->findChild<QLabel*>()->text();
            if (stages.isEmpty() || stages.last() != text)
                stages << text;
        }
        mostWindows = std::max(mostWindows, windows);
        return CFakeFtdi::Write(handle, bytes, count, written);
    }
};
}

class TestInterfaces : public QObject {
    Q_OBJECT
private slots:
    // One interface of each product id: the second pass starts where the
    // first stopped. The ports follow the show loaded afterwards; a record
    // with mode 0 and universe -1 leaves the interface as it is.
    void usbInterfacesWithShowConfig()
    {
        UsbWindowFixture f;
        f.WriteSettings(false, QString());
        CSimInterface& a = f.Plug("A1", CDeviceManager::UsbProductId, "Vextor 512", 0x11);
        CSimInterface& b = f.Plug("B1", CDeviceManager::UsbProductId2, "Vextor 1024", 0x01);
        OwnedWindow window(new Tavrex);
        CDeviceManager& m = window->deviceManager;
        QCOMPARE(m.usbDevices.size(), 2);
        QCOMPARE(m.devices.size(), 2);
        QCOMPARE(m.usbDevices[0]->ftdiIndex, 0);
        QCOMPARE(m.usbDevices[0]->productId, CDeviceManager::UsbProductId);
        QCOMPARE(m.usbDevices[1]->ftdiIndex, 1);
        QCOMPARE(m.usbDevices[1]->productId, CDeviceManager::UsbProductId2);
        QVERIFY(window->loop.dmxOn);
        QVERIFY(!window->canRecord);
        QCOMPARE(int(a.inOut), 0x30);
        QCOMPARE(int(b.inOut), 0x40);

        m.usbDevices[0]->portModeA = PortInput;
        m.usbDevices[0]->universeA = 2;
        m.usbDevices[1]->portModeB = PortInput;
        m.usbDevices[1]->universeB = 3;
        QVERIFY(window->SaveFile(f.Path("ports.kv3")));
        QCOMPARE(window->show.dmxConfigs.size(), 2);
        window.reset();
        a.inOut = b.inOut = 0;

        window.Renew(f.Path("ports.kv3"));
        CDeviceManager& m2 = window->deviceManager;
        CUsbDevice* first = m2.usbDevices[0];
        CUsbDevice* second = m2.usbDevices[1];
        QCOMPARE(first->portModeA, int(PortInput));
        QCOMPARE(first->universeA, 2);
        QCOMPARE(second->portModeA, int(PortOutput));
        QCOMPARE(second->portModeB, int(PortInput));
        QCOMPARE(second->universeB, 3);
        QCOMPARE(int(a.inOut), int('1'));
        QCOMPARE(int(b.inOut), int('A'));
        QVERIFY(window->canRecord);

        window->show.dmxConfigs[m2.devices.indexOf(second)] = DeviceConfig();
        window->SetDmxConfig(second);
        QCOMPARE(second->portModeB, int(PortInput));
        QCOMPARE(second->universeB, 3);
    }

    // Two WiFi interfaces; the first goes ("RESET"), and a setting made on
    // the second is saved. Opened again beside the first, the second gets
    // it, and the first keeps its own.
    void settingStaysWithItsInterface()
    {
        struct TwoWifi {
            WifiDevice first;
            CSimInterface secondSim{CIniFile().aesKeys[1]};
            CSimWifiPeer secondPeer{secondSim, "127.0.0.2"};
            CVXDevice* second = nullptr;
            bool Open(Tavrex& w)
            {
                for (CSimInterface* sim : {&first.sim, &secondSim}) {
                    sim->SetModelName("Vextor 1024");
                    sim->defaultConfig[0] = char(0x20);
                }
                secondSim.wifiAddress = "127.0.0.2";
                if (!first.Open(w) || !secondPeer.Bind(first.peer.Port()))
                    return false;
                CDeviceManager& m = w.deviceManager;
                m.foundAddresses << "127.0.0.2";
                m.foundReady << true;
                QString report;
                if (!w.OpenWifiDevice(m.foundAddresses.size() - 1, report) || m.devices.size() != 2)
                    return false;
                second = m.devices.last();
                return m.devices.first() == first.device && static_cast<CWifiDevice*>(second)->ipAddress == "127.0.0.2";
            }
        };
        WindowFixture f;
        {
            OwnedWindow window(new Tavrex);
            CDeviceManager& m = window->deviceManager;
            TwoWifi two;
            QVERIFY(two.Open(*window));
            two.first.peer.Send("RESET", m.udpSocket->localPort(), QHostAddress("127.0.0.3"));
            QTRY_COMPARE(m.devices.size(), 1);
            QCOMPARE(m.devices.first(), two.second);
            // As the device page's DMX Apply does.
            two.second->universeA = 2;
            two.second->universeB = 3;
            window->SaveDmxConfig();
            QVERIFY(window->SaveFile(f.Path("two.kv3")));
        }
        OwnedWindow window(new Tavrex);
        TwoWifi two;
        QVERIFY(two.Open(*window));
        window->LoadFile(f.Path("two.kv3"));
        QCOMPARE(window->deviceManager.devices.size(), 2);
        QCOMPARE(two.second->universeA, 2);
        QCOMPARE(two.second->universeB, 3);
        QCOMPARE(two.first.device->universeA, -1);
        QCOMPARE(two.first.device->universeB, -1);
    }

    // A USB chip that keeps its 16 ms latency timer: the interface opens,
    // and the status bar says so.
    void usbChipKeepingSlowTimer()
    {
        UsbWindowFixture f;
        f.WriteSettings(false, QString());
        f.Plug("S16", CDeviceManager::UsbProductId, "Vextor 512", 0x11);
        f.bus->devices.back()->refuseLatency = true;
        OwnedWindow window(new Tavrex);
        QCOMPARE(window->deviceManager.usbDevices.size(), 1);
        auto* notes = window->findChild<QLabel*>("statusNotes");
        QVERIFY(notes);
        QVERIFY2(notes->text().contains("S16") && notes->text().contains("16 ms"), qPrintable(notes->text()));
    }

    // The Update Firmware button of the options' Device page, in the window
    // as the program starts it: the status window shows every stage while
    // the image goes out, and is gone once the update ends.
    void firmwareUpdateShowsStatusWindow()
    {
        UsbWindowFixture f;
        WatchedBus bus;
        f.bus = &bus;
        Tavrex::startFtdi = &bus;
        DialogRecorder boxes;
        CSimInterface& sim = f.Plug("A1", CDeviceManager::UsbProductId, "Vextor 512", 0x11);
        sim.requestCode = CIniFile().firmwareRequestCode;
        sim.firmware = QByteArray::fromHex("01000005");   // older than the image the program carries
        OwnedWindow window(new Tavrex);
        QCOMPARE(window->deviceManager.usbDevices.size(), 1);
        QFile image(f.Path(CDeviceManager::FirmwareFile(window->deviceManager.usbDevices[0])));
        QVERIFY(image.open(QIODevice::WriteOnly));
        image.write(QByteArray(20, '\x5a'));
        image.close();

        struct Answer {
            ~Answer() { Tavrex::execFrameDialog = nullptr; }
        } answer;
        bool pressed = false;
        Tavrex::execFrameDialog = [&](QDialog& dialog) {
            auto* options = qobject_cast<COptionsDlg*>(&dialog);
            if (options && options->pDevicePage->pUpdateFirmware->isEnabled()) {
                QTest::mousePress(options->pDevicePage->pUpdateFirmware, Qt::LeftButton);
                pressed = true;
            }
            return int(QDialog::Rejected);
        };
        window->pOptionsAct->trigger();
        QVERIFY(pressed);
        QCOMPARE(sim.bootImage, QByteArray(20, '\x5a'));
        QCOMPARE(bus.stages, (QStringList{"Initializing Interface", "Erasing Flash...",
                                 "Uploading... (Remaining Bytes: 20)", "Uploading... (Remaining Bytes: 4)",
                                 "Uploading... (Remaining Bytes: 0)"}));
        QCOMPARE(bus.mostWindows, 1);
        for (QWidget* top : QApplication::topLevelWidgets())
            QVERIFY(!qobject_cast<CFirmwareWnd*>(top));
        QCOMPARE(boxes.boxes.last(), QString(kProductName) + ": " + CVXTranslate::GetVXWord(310));
    }

    // "No connected Device." stays 4 s on the splash screen, unless a quit
    // by signal came before or during the wait: the wait ends then.
    void noInterface_data()
    {
        // On the program's clock, from the reason's showing; -1: no quit,
        // 0: a quit before the start.
        QTest::addColumn<int>("quitAfterMs");
        QTest::newRow("stays") << -1;
        QTest::newRow("quit meanwhile") << 0;
        QTest::newRow("quit during the wait") << 1000;
    }
    void noInterface()
    {
        QFETCH(int, quitAfterMs);
        WindowFixture f;
        f.WriteSettings(false, QString());
        const qint64 before = f.clock.now;
        CVXFile::quitting = quitAfterMs == 0;
        const auto restore = qScopeGuard([] { CVXFile::quitting = false; });
        // The reason's wait runs the events as it steps the clock.
        qint64 shownAt = -1;
        qint64 quitAt = -1;
        QTimer look;
        look.setInterval(0);
        connect(&look, &QTimer::timeout, [&] {
            for (QWidget* widget : QApplication::topLevelWidgets()) {
                auto* splash = qobject_cast<CVXSplashScreen*>(widget);
                if (!splash || !splash->isVisible() || splash->Message() != "No connected Device.")
                    continue;
                if (shownAt < 0)
                    shownAt = f.clock.now;
                if (quitAfterMs > 0 && quitAt < 0 && f.clock.now - shownAt >= quitAfterMs) {
                    quitAt = f.clock.now;
                    CVXFile::quitting = true;
                }
            }
        });
        look.start();
        OwnedWindow window(new Tavrex);
        look.stop();
        QVERIFY(window->deviceManager.devices.isEmpty());
        QVERIFY(!window->loop.dmxOn);
        QCOMPARE(f.clock.now - before >= 4000, quitAfterMs < 0);
        if (quitAfterMs > 0)
            QVERIFY(quitAt >= 0);
    }

    // Whole addresses only, for each network's pattern.
    void chooserPatterns_data()
    {
        QTest::addColumn<bool>("artNet");
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("private 192") << false << "192.168.1.10" << true;
        QTest::newRow("private 10") << false << "10.0.0.1" << true;
        QTest::newRow("private 172") << false << "172.16.4.2" << true;
        QTest::newRow("192 with more") << false << "192.168.1.100x" << false;
        QTest::newRow("ends in 10") << false << "110.0.0.1" << false;
        QTest::newRow("loopback") << false << "127.0.0.1" << false;
        QTest::newRow("art-net") << true << "2.0.0.5" << true;
        QTest::newRow("art-net, not 2") << true << "12.0.0.5" << false;
        QTest::newRow("art-net, short") << true << "2.0.5" << false;
        QTest::newRow("private for art-net") << true << "10.0.0.1" << false;
    }
    void chooserPatterns()
    {
        QFETCH(bool, artNet);
        QFETCH(QString, address);
        QFETCH(bool, accepted);
        QCOMPARE(CGetNiDlg::AcceptsAddress(artNet, address), accepted);
    }

    // The mode a node reply switches on: the show's saved mode, else 1 when
    // the user started Art-Net; with the device page busy, output waits.
    void artNetModes_data()
    {
        QTest::addColumn<int>("savedMode");
        QTest::addColumn<bool>("deviceBusy");
        QTest::addColumn<int>("mode");
        QTest::newRow("saved 2") << 2 << false << 2;
        QTest::newRow("saved 0, started by hand") << 0 << false << 1;
        QTest::newRow("device page busy") << 1 << true << 1;
    }
    void artNetModes()
    {
        QFETCH(int, savedMode);
        QFETCH(bool, deviceBusy);
        QFETCH(int, mode);
        NodeFixture f;
        OwnedWindow window(new Tavrex);
        window->show.dmxOutputMode = savedMode;
        window->deviceBusy = deviceBusy;
        window->UpdateShow();
        QCOMPARE(window->pArtNetManager != nullptr, savedMode != 0);
        if (savedMode == 0)
            window->StartArtNetServer(false);
        QVERIFY(window->pArtNetManager->IsConnected());
        QSignalSpy detected(window, SIGNAL(artNodeDetected()));
        f.Reply();
        f.WaitNodes(window, 1);
        QCOMPARE(window->loop.artNetMode, mode);
        QVERIFY(window->loop.artNet);
        QCOMPARE(window->loop.dmxOn, !deviceBusy);
        QCOMPARE(window->savedDmxOn, deviceBusy);
        QCOMPARE(detected.count(), 1);
        QVERIFY(!window->loop.netError[1]);
    }

    // Each load polls again from no node: a node answering once more is
    // listed once, and gets each universe once per tick.
    void reloadKeepsOneNode()
    {
        NodeFixture f;
        OwnedWindow window(new Tavrex);
        f.Listen(window);
        window->UpdateShow();
        QCOMPARE(window->pArtNetManager->GetNbNodes(), 0);
        f.Reply();
        f.WaitNodes(window, 1);
    }

    // An import leaves the output as it was set: the nodes found stay listed
    // and the next tick's frame goes out, with no poll to wait for. The
    // output goes on around the merge: the "Loading..." message, and what
    // the closed chooser uncovers, are painted with the tick at work, and a
    // frame leaves as the merge ends, before the windows repaint.
    void importKeepsTheNodes()
    {
        NodeFixture f;
        OwnedWindow window(new Tavrex);
        f.Listen(window);
        QTemporaryDir dir;
        OldShow old;
        old.Fixture(old.Library({vxChannelRed}), 1, 0, 0);
        old.StepFixt(old.Step(old.Scene(false, "S")), 1, QByteArray(1, char(7)));
        const QString file = old.Save(dir, "old.kv2");
        // No tick but the import's own.
        window->pTimer->stop();
        while (f.node.hasPendingDatagrams())
            f.node.receiveDatagram();
        QList<bool> busyAtLoading;
        struct LoadingPaint : QObject {
            std::function<void()> seen;
            bool eventFilter(QObject* o, QEvent* e) override
            {
                auto* splash = qobject_cast<CVXSplashScreen*>(o);
                if (e->type() == QEvent::Paint && splash && splash->Message() == "Loading...")
                    seen();
                return false;
            }
        } watch;
        watch.seen = [&] { busyAtLoading << window->loop.busy; };
        qApp->installEventFilter(&watch);
        ImportAccepted(*window, file);
        qApp->removeEventFilter(&watch);
        // On the chooser's new page.
        QCOMPARE(window->show.pages.last()->scenes.size(), 1);
        QVERIFY(!busyAtLoading.isEmpty());
        QVERIFY(!busyAtLoading.contains(true));
        QCOMPARE(WaitDatagram(f.node).size(), 530);
        QCOMPARE(window->pArtNetManager->GetNbNodes(), 1);
        QVERIFY(!f.NextLevels(window).isEmpty());
    }

    // A network that cannot be bound: the error icon shows and the saved
    // mode falls back to the interfaces; no node is polled.
    void artNetBindFailure()
    {
        NodeFixture f;
        OwnedWindow window(new Tavrex);
        window->iniFile.niArtNetAddress = "192.0.2.1";
        window->show.dmxOutputMode = 2;
        window->StartArtNetServer(true);
        QVERIFY(!window->pArtNetManager->IsConnected());
        QVERIFY(window->loop.netError[1]);
        QVERIFY(window->loop.networkError);
        QCOMPARE(window->show.dmxOutputMode, 0);
    }

    // From the show file to the wire: an RGB fixture at address 1 of
    // universe 1 playing full red, saved with Art-Net output; opened again,
    // the node that answers gets ArtDmx frames starting 255, 0, 0.
    void showToArtNetEndToEnd()
    {
        NodeFixture f;
        OwnedWindow window(new Tavrex);
        CShow& show = window->show;
        CFixture* fixture = Patch(show, MakeProfile({vxChannelRed, vxChannelGreen, vxChannelBlue}), 0);
        show.UpdateShow(true, false);
        CScene* scene = show.firstPage->AddScene("Red", false);
        auto* step = new CStep(scene, false, false);
        step->fade = 0;
        step->wait = 100000;
        auto* levels = new CFixtureLevels(fixture, scene, false, true);
        levels->SetLevel(0, 255, true, false);
        levels->SetLevel(1, 0, true, false);
        levels->SetLevel(2, 0, true, false);
        step->fixtureLevels.append(levels);
        scene->steps.append(step);
        scene->UpdateLen();
        show.firstPage->StartPlaying(scene, -1, -1, false, false);
        window->loop.artNetMode = CMainLoop::ArtNetOnly;
        QVERIFY(window->SaveFile(f.Path("red.kv3")));
        window.Renew(f.Path("red.kv3"));
        QCOMPARE(window->show.dmxOutputMode, 1);
        QVERIFY(window->pArtNetManager && window->pArtNetManager->IsConnected());
        f.Reply();
        f.WaitNodes(window, 1);
        QVERIFY(window->loop.dmxOn);
        QVERIFY(window->show.playing);
        while (f.node.hasPendingDatagrams())
            f.node.receiveDatagram();
        f.clock.Advance(25);
        window->OnTimer();
        const QByteArray frame = WaitDatagram(f.node);
        QCOMPARE(frame.size(), 530);
        QVERIFY(frame.startsWith(QByteArray("Art-Net\0", 8)));
        QCOMPARE(frame.mid(18, 3), QByteArray("\xff\x00\x00", 3));
    }

    // Input the operator gives while the tick waits for a WiFi interface's
    // input is handled once that tick is over: a click that opens a dialog
    // or a menu, or a key press (delivered once). The tick goes on under the
    // dialog (Art-Net, the interface's input and output), and Options' Device
    // page reads reach the interface and show their answers.
    void inputDuringRead_data()
    {
        QTest::addColumn<int>("kind");
        QTest::newRow("Options") << int(OpenOptions);
        QTest::newRow("About") << int(OpenAbout);
        QTest::newRow("file chooser") << int(OpenChooser);
        QTest::newRow("question box") << int(OpenQuestion);
        QTest::newRow("scene menu") << int(OpenMenu);
        QTest::newRow("key press") << int(PressKey);
    }
    void inputDuringRead()
    {
        QFETCH(int, kind);
        InputWindow f;
        QVERIFY(f.Start());
        Tavrex* window = f.window;
        WifiDevice& wifi = f.wifi;
        const auto reads = [&wifi] {
            int n = 0;
            for (CSimRequest const& r : wifi.sim.requests)
                n += r.group == VXFrame::GroupDmx && r.direction == VXFrame::DirRead ? 1 : 0;
            return n;
        };

        // Something the operator clicks that opens the dialog, or a field
        // that takes the key.
        QPushButton opener("Open");
        QObject::connect(&opener, &QPushButton::clicked, window, [&window, kind] {
            if (kind == OpenOptions)
                window->OnOptions();
            else if (kind == OpenAbout)
                window->About();
            else if (kind == OpenChooser)
                window->Open();
            else if (kind == OpenQuestion)
                window->AskQuestion("Question", "Go on?");
            else if (kind == OpenMenu)
                window->pPagesWnd->ShownPageView()->ShowSceneMenu(0, QPoint(10, 10));
        });
        QLineEdit field;
        QWidget* target = kind == PressKey ? static_cast<QWidget*>(&field) : &opener;
        target->show();
        QVERIFY(QTest::qWaitForWindowExposed(target));
        // A click injected while the new window's own start-up events are
        // still queued can be lost: let a few ticks' reads pass first.
        const int settled = reads() + 5;
        QTRY_VERIFY(reads() >= settled);
        if (kind == OpenMenu)
            window->show.firstPage->AddScene("Scene", false);
        if (kind == PressKey) {
            QApplication::setActiveWindow(&field);
            field.setFocus();
            QTRY_VERIFY(field.hasFocus());
        }
        int typed = 0;
        bool typedInside = false;
        QObject::connect(&field, &QLineEdit::textChanged, [&] {
            ++typed;
            typedInside = typedInside || window->deviceManager.ExchangeInProgress();
        });

        bool queued = false;
        wifi.peer.onRequest = [&](CSimRequest const& r) {
            if (queued || r.group != VXFrame::GroupDmx || r.direction != VXFrame::DirRead)
                return;
            queued = true;
            QWindow* handle = target->window()->windowHandle();
            if (kind == PressKey) {
                QWindowSystemInterface::handleKeyEvent(handle, QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, "x");
                QWindowSystemInterface::handleKeyEvent(handle, QEvent::KeyRelease, Qt::Key_X, Qt::NoModifier, "x");
                return;
            }
            const QPointF at(opener.width() / 2, opener.height() / 2);
            const QPointF global = opener.mapToGlobal(at.toPoint());
            QWindowSystemInterface::handleMouseEvent(handle, at, global, Qt::LeftButton, Qt::LeftButton,
                                                     QEvent::MouseButtonPress);
            QWindowSystemInterface::handleMouseEvent(handle, at, global, Qt::NoButton, Qt::LeftButton,
                                                     QEvent::MouseButtonRelease);
        };
        bool ran = false;
        bool insideExchange = true;
        int moreReads = 0, moreWrites = 0, artNetFrames = 0;
        // Stands for the open dialog or menu: the tick runs under it.
        const auto whileOpen = [&] {
            ran = true;
            insideExchange = window->deviceManager.ExchangeInProgress();
            while (f.node.hasPendingDatagrams())
                f.node.receiveDatagram();
            const int readsBefore = reads();
            const int writesBefore = wifi.sim.dmxFrames[1];
            QTest::qWait(300);
            moreReads = reads() - readsBefore;
            moreWrites = wifi.sim.dmxFrames[1] - writesBefore;
            while (f.node.hasPendingDatagrams())
                artNetFrames += f.node.receiveDatagram().data().size() == 530 ? 1 : 0;
        };
        QString firmware;
        int breakIndex = -1;
        Tavrex::execFrameDialog = [&](QDialog& dlg) {
            if (auto* page = dlg.findChild<CDevicePage*>()) {
                firmware = page->pVersionField->text();
                breakIndex = page->pBreakList->currentIndex();
            }
            whileOpen();
            return int(QDialog::Rejected);
        };
        SetVXFileDialog([&](bool, QWidget*, QString const&, QString const&, QString const&) {
            whileOpen();
            return QString();
        });
        SetVXMessageBox([&](QMessageBox::Icon, QWidget*, QString const&, QString const&, QMessageBox::StandardButtons) {
            whileOpen();
            return int(QMessageBox::No);
        });
        CPageWnd::execMenu = [&](QMenu&, QPoint const&) { whileOpen(); };
        const auto restore = qScopeGuard([&wifi] {
            Tavrex::execFrameDialog = nullptr;
            SetVXFileDialog({});
            SetVXMessageBox({});
            CPageWnd::execMenu = nullptr;
            wifi.peer.onRequest = nullptr;
        });
        QTRY_VERIFY(queued);
        if (kind == PressKey) {
            QTRY_COMPARE(typed, 1);
            QTest::qWait(50);
            QCOMPARE(typed, 1);
            QCOMPARE(field.text(), QString("x"));
            QVERIFY(!typedInside);
            return;
        }
        QTRY_VERIFY(ran);
        QVERIFY(!insideExchange);
        if (kind == OpenOptions) {
            QCOMPARE(firmware, QString("1.0.0.6"));
            QVERIFY(breakIndex >= 0);
        }
        QVERIFY(moreReads > 0);
        QVERIFY(moreWrites > 0);
        QVERIFY(artNetFrames > 0);
        QVERIFY(window->loop.dmxOn);
    }

    // An interface that answers every other read, or none from some point:
    // each 25 ms of the virtual clock brings the node a frame of levels; a
    // dropped read leaves the last input levels, and keeps the interface
    // busy until the request, sent again, is answered; the silent interface
    // is dropped once 5 s of reads went unanswered, and not before.
    void lostReplies_data()
    {
        QTest::addColumn<bool>("silent");
        QTest::newRow("every other reply dropped") << false;
        QTest::newRow("stops answering") << true;
    }
    void lostReplies()
    {
        QFETCH(bool, silent);
        InputWindow f;
        QVERIFY(f.Start());
        Tavrex* window = f.window;
        WifiDevice& wifi = f.wifi;
        CDeviceManager& m = window->deviceManager;
        // Each read answers levels of its own; the last ones answered are
        // the input.
        int asked = 0;
        unsigned char answered = 0;
        qint64 firstUnanswered = -1;
        wifi.peer.onRequest = [&](CSimRequest const& r) {
            if (r.group != VXFrame::GroupDmx || r.direction != VXFrame::DirRead)
                return;
            ++asked;
            const bool drop = silent ? asked > 4 : asked % 2 == 0;
            wifi.sim.faults.noReply = drop;
            if (drop && firstUnanswered < 0)
                firstUnanswered = f.clock.now;
            if (!drop)
                answered = quint8(asked);
            wifi.sim.inputUniverse[0] = QByteArray(512, char(asked));
        };
        const auto restore = qScopeGuard([&wifi] { wifi.peer.onRequest = nullptr; });

        const qint64 start = f.clock.now;
        int ticks = 0, frames = 0;
        qint64 lostAt = -1;
        while (f.clock.now - start < 6000) {
            const QByteArray levels = f.NextLevels(window);
            ++ticks;
            frames += levels.isEmpty() ? 0 : 1;
            if (lostAt < 0 && !m.wifiDevices.contains(wifi.device))
                lostAt = f.clock.now;
            if (lostAt < 0 && asked > 0)
                QCOMPARE(int(window->show.inputLevels[0][0]), int(answered));
        }
        // A tick holds the clock the reply's few milliseconds at most.
        QCOMPARE(frames, ticks);
        QVERIFY2(ticks >= 6000 / (25 + 2 * CDeviceManager::DmxReplyWaitMs), qPrintable(QString::number(ticks)));
        if (!silent) {
            QVERIFY2(asked >= ticks / 4, qPrintable(QString::number(asked)));
            QCOMPARE(lostAt, qint64(-1));
            return;
        }
        QVERIFY(firstUnanswered >= 0);
        QVERIFY2(lostAt - firstUnanswered >= 5000 && lostAt - firstUnanswered <= 5000 + 2 * 25,
            qPrintable(QString::number(lostAt - firstUnanswered)));
    }
    // An interface that goes while the window writes its ports at opening
    // (no reply, or its "RESET") is not reported open.
    void goneWhileOpened_data()
    {
        QTest::addColumn<bool>("reset");
        QTest::newRow("no reply") << false;
        QTest::newRow("reset") << true;
    }
    void goneWhileOpened()
    {
        QFETCH(bool, reset);
        WindowFixture f;
        OwnedWindow window(new Tavrex);
        CDeviceManager& m = window->deviceManager;
        WifiDevice wifi;
        wifi.peer.onRequest = [&](CSimRequest const& r) {
            if (r.group != VXFrame::GroupConfig || r.configCommand != CDeviceManager::CmdWriteInOut)
                return;
            if (reset)
                wifi.peer.Send("RESET", m.udpSocket->localPort(), QHostAddress("127.0.0.3"));
            else
                wifi.sim.faults.noReply = true;
        };
        QVERIFY(!wifi.Open(*window));
        QCOMPARE(wifi.report, QString());
        QVERIFY(m.devices.isEmpty());
        wifi.peer.onRequest = nullptr;
    }

    // Loading a show writes the ports of every interface still listed, once:
    // one that goes ("RESET") while the first one's ports are written is
    // left, and the others keep their turn.
    void loadSkipsGoneInterface_data()
    {
        QTest::addColumn<int>("gone");   // its place in the list of three
        QTest::newRow("second") << 1;
        QTest::newRow("last") << 2;
    }
    void loadSkipsGoneInterface()
    {
        QFETCH(int, gone);
        WindowFixture f;
        OwnedWindow window(new Tavrex);
        CDeviceManager& m = window->deviceManager;
        WifiDevice first;
        QVERIFY(first.Open(*window));
        // Two more on the same port, listed after the first by their addresses.
        std::vector<std::unique_ptr<CSimInterface>> more;
        std::vector<std::unique_ptr<CSimWifiPeer>> peers;
        QList<CSimInterface*> sims{&first.sim};
        for (const char* address : {"127.0.0.2", "127.0.0.4"}) {
            more.emplace_back(new CSimInterface(CIniFile().aesKeys[1]));
            peers.emplace_back(new CSimWifiPeer(*more.back(), address));
            QVERIFY(peers.back()->Bind(first.peer.Port()));
            more.back()->wifiAddress = address;
            sims << more.back().get();
            m.foundAddresses << address;
            m.foundReady << true;
            QString report;
            QVERIFY(window->OpenWifiDevice(m.foundAddresses.size() - 1, report));
        }
        QCOMPARE(m.devices.size(), 3);
        CVXDevice* const goneRecord = m.devices[gone];
        first.peer.onRequest = [&](CSimRequest const& r) {
            if (r.group == VXFrame::GroupConfig && r.configCommand == CDeviceManager::CmdWriteInOut)
                peers[std::size_t(gone - 1)]->Send("RESET", m.udpSocket->localPort(), QHostAddress("127.0.0.3"));
        };
        const auto restore = qScopeGuard([&first] { first.peer.onRequest = nullptr; });
        const auto portWrites = [&sims] {
            QList<int> counts;
            for (CSimInterface const* sim : sims) {
                int n = 0;
                for (CSimRequest const& r : sim->requests)
                    n += r.group == VXFrame::GroupConfig && r.configCommand == CDeviceManager::CmdWriteInOut ? 1 : 0;
                counts << n;
            }
            return counts;
        };
        QList<int> expected = portWrites();
        for (int i = 0; i < expected.size(); ++i)
            expected[i] += i == gone ? 0 : 1;

        window->LoadFile(f.Path("missing.kv3"));
        QCOMPARE(m.devices.size(), 2);
        QVERIFY(!m.devices.contains(goneRecord));
        QCOMPARE(portWrites(), expected);
    }
};
TAVREX_TEST(TestInterfaces)
#include "tst_interfaces.moc"
