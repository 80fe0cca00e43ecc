/*
 * Tests the device page of the options dialog against simulated USB and WiFi interfaces. A test
 * plugs in its USB interfaces and edits settings before the window starts, opens a WiFi interface
 * on the running window, and then builds the page, which fills its widgets from the device
 * records. Presses and slot calls then drive the page, and the results are read back from the
 * bytes the simulation received, the device record, the show, the settings and the recorded
 * message boxes. Many tests also check that DMX output is back after an action that talks to the
 * interface.
 */
#include "OptionsHelpers.h"
#include "SimInterface.h"
#include "../app/WifiWindow.h"
#include "TestRegistry.h"
#include "base/Product.h"
#include "devices/FirmwareStatus.h"
#include "ui/options/DevicePage.h"
#include "ui/options/FirmwareVersionDlg.h"
#include <QCheckBox>
#include <QGroupBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <memory>
#include <vector>

namespace {
// USB interfaces of our range on the fake bus, opened by the window at start.
struct DeviceFixture : OptionsFixture {
    // The fake bus holds plain pointers to these objects. Each lives on the heap, so its address
    // stays the same when the vector grows.
    std::vector<std::unique_ptr<CSimInterface>> sims;
    QStringList firmwareTexts;

    // Has to be called before StartWindow, since the window looks for its interfaces as it starts.
    // The config byte decides which ports the page offers, as ports_data shows for 0x11, 0x21 and
    // 0x22.
    CSimInterface& Plug(QByteArray const& serial, unsigned char config, QString const& model = "Vextor 512")
    {
        sims.emplace_back(new CSimInterface(CIniFile().aesKeys[0]));
        CSimInterface& sim = *sims.back();
        sim.SetModelName(model);
        sim.defaultConfig[0] = char(config);
        ftdi.AddDevice(serial, "DMX interface", CDeviceManager::UsbProductId, 0, &sim);
        return sim;
    }
    OptionsWindow& StartWindow()
    {
        OptionsWindow& w = Start();
        // Stands in for the firmware progress window: nothing is shown and the messages go to the
        // fixture's list.
        struct Recorded : CFirmwareStatus {
            QStringList* texts;
            explicit Recorded(QStringList* t) : texts(t) {}
            void ShowStatus() override {}
            void Message(QString const& text) override { *texts << text; }
            void CloseStatus() override {}
        };
        // Installed after Start because the hook belongs to the window's own device manager. It
        // captures the fixture, which must therefore outlive the window.
        w.deviceManager.makeFirmwareWnd = [this](QWidget*) -> CFirmwareStatus* { return new Recorded(&firmwareTexts); };
        return w;
    }
    ~DeviceFixture()
    {
        // The window goes first, here and not in the base destructor: by the time that runs, sims
        // and firmwareTexts are already destroyed while the window could still use them. The null
        // pointer keeps the base from deleting it again.
        delete window;
        window = nullptr;
        // The hook is static and tests set it to lambdas that refer to their local variables, so
        // it must not survive the test.
        CDevicePage::execDialog = nullptr;
    }
    // The firmware images are looked up in the working folder.
    void WriteImage(QString const& name, QByteArray const& bytes)
    {
        QFile file(Path(name));
        // A failure marks the test as failed but returns only from this helper. On success the
        // file is closed, and so flushed, when it goes out of scope.
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
};

// Sends both halves of a click, so slots connected to the press and slots connected to the click
// have both run on return.
void Press(QPushButton* button)
{
    QTest::mousePress(button, Qt::LeftButton);
    QTest::mouseRelease(button, Qt::LeftButton);
}

// Calls a slot by name, so it need not be public. A name that the page does not have fails here
// instead of being passed over, though the test itself runs on.
void Invoke(CDevicePage& page, const char* slot)
{
    QVERIFY(QMetaObject::invokeMethod(&page, slot));
}

// Takes the number as shown, counted from 1, while the records count from 0: universeA 2 is passed
// as 3.
QString Universe(int n)
{
    return QString("# %1 %2").arg(CVXTranslate::GetVXWord(68)).arg(n);
}
}

class TestDevicePage : public QObject {
    Q_OBJECT
private slots:
    void noDevice()
    {
        DeviceFixture f;
        OptionsWindow& w = f.StartWindow();
        CDevicePage page(w);
        QVERIFY(!page.pDeviceList);
        const QList<QLabel*> labels = page.findChildren<QLabel*>();
        QCOMPARE(labels.size(), 1);
        QCOMPARE(labels[0]->text(), QString("!! %1 !!").arg(CVXTranslate::GetVXWord(184)));
        // Without a device there is no list to fill. Both calls have to cope with that; a crash is
        // the failure looked for here.
        page.UpdateLanguage();
        page.Init();
    }

    // Built, the timing labels end in " :"; a relabelling sets the bare texts.
    // Group titles and buttons carry their texts from the start.
    void timingLabels()
    {
        DeviceFixture f;
        f.Plug("A1", 0x11);
        OptionsWindow& w = f.StartWindow();
        CDevicePage page(w);
        // Word numbers in the order of pSpeedLabels; the comparisons below go by position.
        const int texts[4] = {249, 250, 251, 252};
        // Reads the labels anew at each call, so it serves both before and after the relabelling.
        const auto labels = [&page] {
            QStringList list;
            for (QLabel* label : page.pSpeedLabels)
                list << label->text();
            return list;
        };
        QStringList built, bare;
        for (int text : texts) {
            built << CVXTranslate::GetVXWord(text) + " :";
            bare << CVXTranslate::GetVXWord(text);
        }
        QCOMPARE(labels(), built);
        QCOMPARE((QStringList{page.pFirmwareBox->title(), page.pSpeedBox->title(), page.pUpdateFirmware->text(),
                     page.pDefaultButton->text(), page.pSpeedApply->text()}),
            (QStringList{CVXTranslate::GetVXWord(247), CVXTranslate::GetVXWord(110), CVXTranslate::GetVXWord(248),
                CVXTranslate::GetVXWord(57), CVXTranslate::GetVXWord(160)}));
        page.UpdateLanguage();
        QCOMPARE(labels(), bare);
    }

    // The four lists, and what a byte read from the interface selects.
    void timingLists()
    {
        DeviceFixture f;
        CSimInterface& sim = f.Plug("A1", 0x11);
        OptionsWindow& w = f.StartWindow();
        CDevicePage page(w);
        QCOMPARE(page.pBreakList->count(), 179);
        QCOMPARE(page.pMabList->count(), 171);
        QCOMPARE(page.pPeriodList->count(), 58);
        // One entry for each byte value, showing the byte plus one: 0 shows "1" and 0xff shows
        // "256".
        QCOMPARE(page.pDelayList->count(), 256);
        QCOMPARE(page.pBreakList->itemText(178), QString("268 us"));
        // The break codes have gaps, so a row number is not the byte to send: row 3 holds code 5.
        // Code 1 has no row.
        QCOMPARE(page.breakCodes.mid(1, 3), (QList<unsigned char>{2, 3, 5}));
        QCOMPARE(page.pMabList->itemText(170), QString("246 us"));
        QCOMPARE(page.pPeriodList->itemText(8), QString("45 ms"));
        QCOMPARE(page.pDelayList->itemText(255), QString("256"));

        struct Case {
            QByteArray bytes;   // break, mark after break, period, delay
            QStringList shown;  // "" for no selection
        };
        // In the first case break 0x01 and period 0x08 match no entry, so those lists show
        // nothing. The mark 0x32 is lower than 0x55 and still shows 20 us, the text of 0x55, while
        // 0x56 shows the next one, 21 us.
        const Case cases[] = {
            {QByteArray::fromHex("01320800"), {"", "20 us", "", "1"}},
            {QByteArray::fromHex("02550aff"), {"91 us", "20 us", "45 ms", "256"}},
            {QByteArray::fromHex("0556ff00"), {"93 us", "21 us", "535 ms", "1"}},
        };
        for (Case const& c : cases) {
            // The page fetches the bytes from the interface in ReadSpeedConfig, so they have to be
            // in place before the call.
            sim.speed = c.bytes;
            page.ReadSpeedConfig();
            QCOMPARE((QStringList{page.pBreakList->currentText(), page.pMabList->currentText(),
                         page.pPeriodList->currentText(), page.pDelayList->currentText()}),
                c.shown);
        }
        // Default then Apply sends 0, 85, 0, 0; output is on again after.
        QVERIFY(w.loop.dmxOn);
        Press(page.pDefaultButton);
        Press(page.pSpeedApply);
        QCOMPARE(sim.speed, QByteArray::fromHex("00550000"));
        QVERIFY(w.loop.dmxOn);
        QVERIFY(!w.deviceBusy);
        // A list showing no selection keeps the interface's byte.
        sim.speed = QByteArray::fromHex("01600801");
        // As in the first case above, 0x01 and 0x08 select nothing. The Apply must send these two
        // from what was read, since the lists have no value to give.
        page.ReadSpeedConfig();
        Press(page.pSpeedApply);
        QCOMPARE(sim.speed, QByteArray::fromHex("01600801"));
        // The flag alone does not prove that output runs. Advancing the clock by 25 and ticking
        // once must make the simulation count another frame.
        const int frames = sim.dmxFrames[0];
        f.clock.Advance(25);
        w.OnTimer();
        QVERIFY(sim.dmxFrames[0] > frames);
        QVERIFY(f.boxes.boxes.isEmpty());
    }

    // Lines count every record; a lost interface and one in boot code are
    // listed without configuration.
    void lines()
    {
        DeviceFixture f;
        f.Plug("A1", 0x11);
        f.Plug("B1", 0x21, "Vextor 1024");
        OptionsWindow& w = f.StartWindow();
        CDeviceManager& m = w.deviceManager;
        QCOMPARE(m.devices.size(), 2);
        // Puts the record into the lost state by hand; the simulated interface itself stays on the
        // bus.
        static_cast<CUsbDevice*>(m.devices[0])->failureCount = -1;
        CDevicePage page(w);
        QCOMPARE(page.pDeviceList->item(0)->text(), "Device #1 : " + CVXTranslate::GetVXWord(277));
        // The row shows a product name in place of the model name the simulation reports, and both
        // universes counted from 1.
        QCOMPARE(page.pDeviceList->item(1)->text(),
            "Device #2 : Quorra Desk 1024 | AB Out | " + Universe(m.devices[1]->universeA + 1) + " | "
                + Universe(m.devices[1]->universeB + 1));
        QVERIFY(!page.pDmxApply->isEnabled() && !page.pSpeedApply->isEnabled());
        QVERIFY(!page.pUpdateFirmware->isEnabled());
        QVERIFY(!page.pDirection[0]->isEnabled() && page.pBreakList->currentIndex() == -1);
        QVERIFY(!page.pRadioAdHoc->isEnabled());
        QCOMPARE(page.pIpField->text(), QString("000.000.000.000"));

        // failureCount is still -1, so this also shows that boot code takes precedence over lost
        // in the row text. Of the two states only boot code offers the firmware update.
        m.devices[0]->inBootCode = true;
        page.Init();
        QCOMPARE(page.pDeviceList->item(0)->text(), "Device #1 : " + CVXTranslate::GetVXWord(276));
        QVERIFY(page.pUpdateFirmware->isEnabled());
        QVERIFY(!page.pDmxApply->isEnabled());

        // Selecting a row from code does not emit itemClicked, so the signal is sent by hand as a
        // user's click would.
        emit page.pDeviceList->itemClicked(page.pDeviceList->item(1));
        QCOMPARE(page.CurrentDevice(), m.devices[1]);
        QVERIFY(page.pDmxApply->isEnabled());
        QCOMPARE(page.pVersionField->text(), QString("1.0.0.6"));
        QVERIFY(w.loop.dmxOn);
    }

    // Port widgets by configuration code, and the direction byte sent.
    void ports_data()
    {
        // The row names give this byte in decimal: 0x22 is 34, 0x11 is 17 and 0x21 is 33.
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("modeA");          // the record's port A mode before
        QTest::addColumn<QStringList>("shown");  // directions A, B as shown
        // In the order direction A, universe A, direction B, universe B.
        QTest::addColumn<QList<bool>>("enabled");
        QTest::addColumn<int>("sent");
        // With this code the directions are fixed and shown but disabled, leaving just the
        // universes to choose.
        QTest::newRow("34") << 0x22 << int(PortInput) << QStringList{"In", "Out"}
                            << QList<bool>{false, true, false, true} << 0x42;
        // An empty direction is still applied as an output: 0x30 is sent and the record changes
        // from PortNone to PortOutput. With port A as input the next row sends 0x31.
        QTest::newRow("17, mode none") << 0x11 << int(PortNone) << QStringList{"", ""}
                                       << QList<bool>{true, true, false, false} << 0x30;
        QTest::newRow("33, A in") << 0x21 << int(PortInput) << QStringList{"In", ""}
                                  << QList<bool>{true, true, true, true} << 0x31;
    }
    void ports()
    {
        QFETCH(int, code);
        QFETCH(int, modeA);
        QFETCH(QStringList, shown);
        QFETCH(QList<bool>, enabled);
        QFETCH(int, sent);
        DeviceFixture f;
        CSimInterface& sim = f.Plug("A1", (unsigned char)code);
        OptionsWindow& w = f.StartWindow();
        CVXDevice* device = w.deviceManager.devices[0];
        // Set before the page is built, because the page takes the shown direction from the
        // record.
        device->portModeA = modeA;
        CDevicePage page(w);
        QCOMPARE((QStringList{page.pDirection[0]->currentText(), page.pDirection[1]->currentText()}), shown);
        QCOMPARE((QList<bool>{page.pDirection[0]->isEnabled(), page.pUniverse[0]->isEnabled(),
                     page.pDirection[1]->isEnabled(), page.pUniverse[1]->isEnabled()}),
            enabled);
        QCOMPARE(page.pUniverse[0]->currentIndex(), device->universeA);
        page.pUniverse[0]->setCurrentIndex(2);
        // Cleared so that a true value further down can come only from the Apply.
        w.showModified = false;
        Press(page.pDmxApply);
        QCOMPARE(int(sim.inOut), sent);
        QCOMPARE(device->universeA, 2);
        QCOMPARE(device->portModeA, sent == 0x30 ? int(PortOutput) : int(PortInput));
        // The Apply also stores the choice in the show, under entry 0, which is why the show then
        // counts as modified.
        QCOMPARE(w.show.dmxConfigs.value(0).portAUniverse, 2);
        QVERIFY(w.showModified);
        QVERIFY(w.loop.dmxOn);
        // Index 2 is shown as universe 3. The port B part is expected only if the record has that
        // port.
        QVERIFY(page.pDeviceList->item(0)->text().endsWith(Universe(3) + (device->hasPortB ? " | " + Universe(device->universeB + 1) : QString())));
        QVERIFY(f.boxes.boxes.isEmpty());
    }

    // Refused: a port in use without a universe (code 0 shows none); and a
    // write the interface does not answer keeps the old configuration.
    void portMends()
    {
        DeviceFixture f;
        CSimInterface& sim = f.Plug("A1", 0x00);
        OptionsWindow& w = f.StartWindow();
        CVXDevice* device = w.deviceManager.devices[0];
        CDevicePage page(w);
        QVERIFY(page.pDmxApply->isEnabled());
        QCOMPARE(page.pUniverse[0]->currentIndex(), -1);
        // An unchanged count after the press proves that the refusal came before anything was
        // sent.
        const int requests = sim.requests.size();
        w.showModified = false;
        Press(page.pDmxApply);
        QCOMPARE(f.boxes.boxes.size(), 1);
        QVERIFY(f.boxes.boxes[0].startsWith(CVXTranslate::GetVXWord(69) + ": "));
        QCOMPARE(sim.requests.size(), requests);
        QCOMPARE(device->portModeA, int(PortNone));
        QVERIFY(!w.showModified);
        QVERIFY(w.show.dmxConfigs.isEmpty());

        f.boxes.boxes.clear();
        // Enabled by hand and given a universe, so this Apply passes the check that stopped the
        // first one and reaches the interface.
        page.pUniverse[0]->setEnabled(true);
        page.pUniverse[0]->setCurrentIndex(1);
        // Stays set to the end of the test, so the speed write below fails in the same way.
        sim.faults.noReply = true;
        Press(page.pDmxApply);
        QCOMPARE(f.boxes.boxes, QStringList{CVXTranslate::GetVXWord(69) + ": Writing DMX Config Failed"});
        // The record must change only once the interface has answered. The universe stays 0
        // although the list shows index 1.
        QCOMPARE(device->portModeA, int(PortNone));
        QCOMPARE(device->universeA, 0);
        QVERIFY(!w.showModified);
        QVERIFY(w.show.dmxConfigs.isEmpty());
        QVERIFY(w.loop.dmxOn);
        Press(page.pSpeedApply);
        // The box of the DMX failure is still in the list, so only the last one is compared.
        QCOMPARE(f.boxes.boxes.last(), CVXTranslate::GetVXWord(69) + ": Writing Speed Config Failed");
        QVERIFY(w.loop.dmxOn);
    }
};

class TestFirmwareUpdate : public QObject {
    Q_OBJECT
private slots:
    // An interface in boot code: the generation chosen (first choice by
    // default) picks the image uploaded from the working folder.
    void bootCode_data()
    {
        QTest::addColumn<int>("press");  // radio pressed, -1 none
        QTest::addColumn<QString>("image");
        QTest::addColumn<int>("family");
        QTest::newRow("default choice") << -1 << "KV01-SA.aeb" << 1;
        QTest::newRow("third choice") << 2 << "KV02.aeb" << 2;
    }
    void bootCode()
    {
        QFETCH(int, press);
        QFETCH(QString, image);
        QFETCH(int, family);
        DeviceFixture f;
        CSimInterface& sim = f.Plug("A1", 0x11);
        OptionsWindow& w = f.StartWindow();
        // Only the expected image exists in the folder, so choosing another name could not upload
        // these 20 bytes.
        f.WriteImage(image, QByteArray(20, '\x5a'));
        auto* device = static_cast<CUsbDevice*>(w.deviceManager.devices[0]);
        // The simulation and the record have to agree: this makes the interface behave as a boot
        // loader, and the lines below put the record into the matching state. With the port
        // closed, the update has to open it again itself.
        sim.bootLoader = true;
        device->inBootCode = true;
        device->failureCount = -1;
        w.deviceManager.CloseUsbComPort(device->handle);
        CDevicePage page(w);
        QStringList radios;
        // Runs in place of the modal dialog, which would wait for a user, and its return value
        // stands for the dialog's result. It captures local variables by reference, so it is valid
        // just for this test.
        CDevicePage::execDialog = [&](QDialog& dialog) {
            for (QRadioButton* radio : dialog.findChildren<QRadioButton*>())
                radios << radio->text();
            // With -1 nothing is pressed and the dialog is accepted as it opened, which tests the
            // preset choice.
            if (press >= 0)
                QTest::mousePress(dialog.findChildren<QRadioButton*>().at(press), Qt::LeftButton);
            return int(QDialog::Accepted);
        };
        Invoke(page, "UpdateFirmware");
        // The texts are appended at each run, so three of them also show that the dialog ran
        // exactly once.
        QCOMPARE(radios.size(), 3);
        QVERIFY(radios[0].startsWith("Quorra Desk 512 / Quorra Desk 1024"));
        QVERIFY(radios[2].startsWith("Quorra Solo 512 / Quorra Solo 1024"));
        QCOMPARE(int(device->family), family);
        QCOMPARE(sim.bootImage, QByteArray(20, '\x5a'));
        QCOMPARE(f.boxes.boxes, QStringList{QString(kProductName) + ": " + CVXTranslate::GetVXWord(310)});
        // After the upload the row shows the interface as disconnected, not as one in boot code.
        QCOMPARE(page.pDeviceList->item(0)->text(), "Device #1 : " + CVXTranslate::GetVXWord(277));
        QVERIFY(w.loop.dmxOn);
    }

    void cancelAndFailures()
    {
        DeviceFixture f;
        CSimInterface& sim = f.Plug("A1", 0x11);
        OptionsWindow& w = f.StartWindow();
        auto* device = static_cast<CUsbDevice*>(w.deviceManager.devices[0]);
        CDevicePage page(w);
        // A working interface: the warning first, then the upload, whose own
        // error is shown when no image ships.
        Invoke(page, "UpdateFirmware");
        // The order matters: the warning comes before the attempt to open the image. The fixture
        // wrote no image, so the upload ends there.
        QCOMPARE(f.boxes.boxes, (QStringList{QString(kProductName) + ": " + CVXTranslate::GetVXWord(167),
                                    QString(kProductName) + ": Failed to open binary file"}));
        QVERIFY(w.loop.dmxOn);
        // In boot code, cancelled: nothing changes, nothing is sent.
        f.boxes.boxes.clear();
        // This flag makes the page ask for the generation instead of showing the warning, so the
        // cancelled path can be tested on the same record.
        device->inBootCode = true;
        const int requests = sim.requests.size();
        CDevicePage::execDialog = [](QDialog&) { return int(QDialog::Rejected); };
        Invoke(page, "UpdateFirmware");
        QVERIFY(f.boxes.boxes.isEmpty());
        QVERIFY(device->inBootCode);
        QCOMPARE(sim.requests.size(), requests);
    }

    void generationDialog()
    {
        CFirmwareVersionDlg dialog;
        QCOMPARE(dialog.version, int(FirmwareGen1Sa));
        QList<QRadioButton*> radios = dialog.findChildren<QRadioButton*>();
        QVERIFY(radios[0]->isChecked());
        // A press without a release is enough: the dialog updates its version at once, not when it
        // is accepted.
        QTest::mousePress(radios[1], Qt::LeftButton);
        QCOMPARE(dialog.version, int(FirmwareGen1Sa2014));
        QCOMPARE(dialog.size(), QSize(550, 220));
    }
};

class TestNetworkConfig : public QObject {
    Q_OBJECT
private slots:
    void routerKeys_data()
    {
        // The index of the security type as in the page's list: 0 none, 1 WEP, 2 WPA.
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("key");
        QTest::addColumn<bool>("fits");
        // A WEP key fits with 5 or 13 characters of text, or with 10 or 26 hexadecimal digits. A
        // WPA key fits with 8 to 63 characters, and at 64 it has to be hexadecimal. The rows sit
        // on both sides of these limits.
        QTest::newRow("WEP 5") << 1 << "abcde" << true;
        QTest::newRow("WEP 13") << 1 << "abcdefghijklm" << true;
        QTest::newRow("WEP 10 hex") << 1 << "0123456789" << true;
        QTest::newRow("WEP 10 not hex") << 1 << "012345678z" << false;
        QTest::newRow("WEP 26 hex") << 1 << QString(26, 'f') << true;
        QTest::newRow("WEP 6") << 1 << "abcdef" << false;
        QTest::newRow("WPA 7") << 2 << "abcdefg" << false;
        QTest::newRow("WPA 8") << 2 << "abcdefgh" << true;
        QTest::newRow("WPA 63") << 2 << QString(63, 'x') << true;
        QTest::newRow("WPA 64 hex") << 2 << QString(64, 'A') << true;
        QTest::newRow("WPA 64 text") << 2 << QString(64, 'x') << false;
        QTest::newRow("none") << 0 << "" << true;
    }
    void routerKeys()
    {
        QFETCH(int, type);
        QFETCH(QString, key);
        QFETCH(bool, fits);
        QCOMPARE(CDevicePage::RouterKeyFits(type, key), fits);
    }

    // The address fields take octets 0 to 255, the private first octets
    // for the IP and the gateway; the keys are masked.
    void fields()
    {
        DeviceFixture f;
        f.Plug("A1", 0x11);
        OptionsWindow& w = f.StartWindow();
        CDevicePage page(w);
        QCOMPARE(page.pAdHocKey->echoMode(), QLineEdit::Password);
        QCOMPARE(page.pRouterKey->echoMode(), QLineEdit::Password);
        struct Case {
            QLineEdit* field;
            QString text;
            QValidator::State state;
        };
        // Invalid refuses the text as it is typed, while Intermediate means it may still become
        // valid. A lone "8" is refused at once since no permitted first octet starts with it, and
        // three complete octets just lack the fourth.
        const Case cases[] = {
            {page.pIpField, "8", QValidator::Invalid},
            {page.pIpField, "192.168.1.299", QValidator::Invalid},
            {page.pIpField, "192.168.1", QValidator::Intermediate},
            {page.pIpField, "10.0.0.255", QValidator::Acceptable},
            {page.pGatewayField, "172.16.0.1", QValidator::Acceptable},
            {page.pMaskField, "255.255.255.0", QValidator::Acceptable},
            {page.pMaskField, "256.0.0.0", QValidator::Invalid},
        };
        for (Case const& c : cases) {
            // The validator takes its text by non-const reference and may change it, so it gets a
            // copy of the constant case.
            QString text = c.text;
            int pos = 0;
            QCOMPARE(c.field->validator()->validate(text, pos), c.state);
        }
        // USB: the group is off, the fields show no address.
        QVERIFY(!page.pNetworkApply->isEnabled());
        QCOMPARE(page.pMaskField->text(), QString("000.000.000.000"));
        QVERIFY(!page.pMaskField->isEnabled());
    }
};

class TestWifiNetwork : public QObject {
    Q_OBJECT
private slots:
    // The WiFi line shows the address, also after a DMX Apply rewrites it.
    void wifiLine()
    {
        DeviceFixture f;
        OptionsWindow& w = f.StartWindow();
        WifiDevice wifi;
        // Opening needs the running window, and the page has to be built afterwards to list the
        // interface. With nothing plugged in on USB it is in row 0.
        QVERIFY(wifi.Open(w));
        CDevicePage page(w);
        QCOMPARE(page.pDeviceList->item(0)->text(),
            "Device #1 : 127.0.0.1 | Quorra Desk 512 | A Out | " + Universe(wifi.device->universeA + 1));
        QVERIFY(page.pNetworkApply->isEnabled());
        page.pUniverse[0]->setCurrentIndex(0);
        Press(page.pDmxApply);
        QCOMPARE(page.pDeviceList->item(0)->text(), "Device #1 : 127.0.0.1 | Quorra Desk 512 | A Out | " + Universe(1));
    }

    // A WiFi interface in boot code is taken as second generation and
    // updated without a warning; no image ships, so the upload's error shows.
    void firmwareInBootCode()
    {
        DeviceFixture f;
        OptionsWindow& w = f.StartWindow();
        WifiDevice wifi;
        QVERIFY(wifi.Open(w));
        CDevicePage page(w);
        // Set after the page was built, so the update has to look at the record and not at what
        // the page showed.
        wifi.device->inBootCode = true;
        Invoke(page, "UpdateFirmware");
        QCOMPARE(int(wifi.device->family), int(DeviceGen2));
        QCOMPARE(f.boxes.boxes, QStringList{QString(kProductName) + ": Failed to open binary file"});
        // Compared with the saved state rather than with true: the update must restore output to
        // what it was, on or off. The busy flag must be clear even though the upload failed.
        QVERIFY(w.loop.dmxOn == w.savedDmxOn && !w.deviceBusy);
    }

    // Ad-hoc: a nine-digit key is refused and kept in the settings; ten
    // are written, and the interface leaves the list, row 0 selected.
    void adHoc()
    {
        DeviceFixture f;
        f.Plug("A1", 0x11);
        OptionsWindow& w = f.StartWindow();
        WifiDevice wifi;
        QVERIFY(wifi.Open(w));
        CDevicePage page(w);
        // Looked up instead of assumed, since the USB interface is in the same list.
        const int row = w.deviceManager.devices.indexOf(wifi.device);
        QCOMPARE(w.deviceManager.devices.size(), 2);
        emit page.pDeviceList->itemClicked(page.pDeviceList->item(row));
        QCOMPARE(page.CurrentDevice(), static_cast<CVXDevice*>(wifi.device));
        QTest::mousePress(page.pRadioAdHoc, Qt::LeftButton);
        // The choice reaches the settings at the press, before any Apply.
        QVERIFY(w.iniFile.netAdHoc);
        QVERIFY(page.pAdHocKey->isEnabled() && !page.pRouterKey->isEnabled());
        page.pAdHocKey->setText("123456789");
        page.pAdHocSsid->setText("Stage");
        Press(page.pNetworkApply);
        QCOMPARE(f.boxes.boxes, QStringList{"AdHoc Config: Password must contain 10 hexadecimal characters"});
        // The fields are stored before the key is checked, so a refused key is not lost, yet no
        // command goes out.
        QCOMPARE(w.iniFile.adHocKey, QString("123456789"));
        QCOMPARE(w.iniFile.adHocSsid, QString("Stage"));
        QCOMPARE(wifi.Writes(CDeviceManager::CmdWriteAdHoc), 0);

        page.pAdHocKey->setText("0123456789");
        Press(page.pNetworkApply);
        // Still the one box from the refused attempt; the accepted key adds none.
        QCOMPARE(f.boxes.boxes.size(), 1);
        QCOMPARE(wifi.Writes(CDeviceManager::CmdWriteAdHoc), 1);
        QCOMPARE(w.deviceManager.devices.size(), 1);
        QCOMPARE(page.pDeviceList->count(), 1);
        // The USB interface is the one left, so row and current device must both point at it.
        QCOMPARE(page.pDeviceList->currentRow(), 0);
        QCOMPARE(page.nCurDevice, 0);
        QVERIFY(w.loop.dmxOn);
        // The key goes to the credential store at exit, not into the file.
        delete f.window;
        // Deleting the window is what writes the settings read below. The pointer is cleared
        // because the fixture's destructor deletes the window too.
        f.window = nullptr;
        QVERIFY(f.SettingsText().contains("Stage"));
        QVERIFY(!f.SettingsText().contains("0123456789"));
        QVERIFY(f.secrets.values.values().contains("0123456789"));
    }

    // Router, WPA: no key index to choose, the stored one goes out; with
    // DHCP the fields show no address and the stored ones stay. Without
    // DHCP only complete addresses and fitting keys are sent.
    void router()
    {
        DeviceFixture f;
        // The window loads its settings at start, so they are edited first.
        f.EditSettings([](CIniFile& ini) {
            ini.netAdHoc = false;
            ini.routerSecurity = 2;
            ini.routerKeyIndex = 3;
            ini.routerKey = "stagekey";
            ini.dhcp = true;
        });
        OptionsWindow& w = f.StartWindow();
        WifiDevice wifi;
        QVERIFY(wifi.Open(w));
        CDevicePage page(w);
        QVERIFY(page.pRadioRouter->isChecked());
        QCOMPARE(page.pRouterType->currentIndex(), 2);
        QCOMPARE(page.pKeyIndex->currentIndex(), -1);
        QVERIFY(!page.pKeyIndex->isEnabled());
        QCOMPARE(page.pIpField->text(), QString("000.000.000.000"));
        QVERIFY(!page.pIpField->isEnabled());
        page.pRouterType->setCurrentIndex(1);
        // The stored index counts from 1 and the list from 0, so 3 selects entry 2. Switching to
        // WPA and back must not lose it.
        QCOMPARE(page.pKeyIndex->currentIndex(), 2);
        page.pRouterType->setCurrentIndex(2);

        page.pDhcp->setChecked(false);
        QCOMPARE(page.pIpField->text(), QString("192.168.0.2"));
        // Three octets are a valid start but no complete address, so the Apply is refused and the
        // stored address stays.
        page.pIpField->setText("192.168.1");
        Press(page.pNetworkApply);
        QCOMPARE(f.boxes.boxes.size(), 1);
        QVERIFY(f.boxes.boxes[0].startsWith("Network Config: "));
        QCOMPARE(w.iniFile.ipAddress, QString("192.168.0.2"));
        // Now the address is complete but the key has five characters, fewer than the eight WPA
        // needs.
        page.pIpField->setText("192.168.1.20");
        page.pRouterKey->setText("short");
        Press(page.pNetworkApply);
        QCOMPARE(f.boxes.boxes.size(), 2);
        // The address is kept even though the key was refused, and still neither command has been
        // sent.
        QCOMPARE(w.iniFile.ipAddress, QString("192.168.1.20"));
        QCOMPARE(wifi.Writes(CDeviceManager::CmdWriteNetwork) + wifi.Writes(CDeviceManager::CmdWriteRouter), 0);

        page.pRouterKey->setText("stagekey");
        page.pDhcp->setChecked(true);
        Press(page.pNetworkApply);
        QCOMPARE(f.boxes.boxes.size(), 2);
        // The sum is tested because the settings may go out through either command.
        QVERIFY(wifi.Writes(CDeviceManager::CmdWriteNetwork) + wifi.Writes(CDeviceManager::CmdWriteRouter) > 0);
        QVERIFY(w.iniFile.dhcp);
        // The list showed no selection under WPA, and that -1 must not overwrite the stored 3. The
        // stored address likewise survives an Apply with DHCP on.
        QCOMPARE(w.iniFile.routerKeyIndex, (unsigned char)3);
        QCOMPARE(w.iniFile.ipAddress, QString("192.168.1.20"));
        QVERIFY(w.deviceManager.devices.isEmpty());
        QVERIFY(w.loop.dmxOn == w.savedDmxOn);
    }
};

// The page open on a WiFi interface that the manager then removes; each
// action of the page follows. The row shows the interface disconnected, and
// nothing reaches the freed record.
class TestRemovedInterface : public QObject {
    Q_OBJECT
private slots:
    void actions_data()
    {
        QTest::addColumn<QString>("removal");
        QTest::addColumn<QString>("action");
        // Three ways to lose the interface times four slots of the page gives twelve rows. The
        // inner names are the slots themselves, called by name later.
        for (const char* removal : {"silence", "reset", "failed command"})
            for (const char* action : {"UpdateDmxConfig", "UpdateSpeedConfig", "UpdateNetworkConfig", "UpdateFirmware"})
                QTest::addRow("%s, %s", removal, action) << QString(removal) << QString(action);
    }
    void actions()
    {
        QFETCH(QString, removal);
        QFETCH(QString, action);
        DeviceFixture f;
        OptionsWindow& w = f.StartWindow();
        WifiDevice wifi;
        QVERIFY(wifi.Open(w));
        CDeviceManager& m = w.deviceManager;
        CDevicePage page(w);
        QVERIFY(page.pDmxApply->isEnabled() && page.pNetworkApply->isEnabled());
        // Enough chosen for every action to reach the interface.
        page.pUniverse[0]->setCurrentIndex(1);
        page.pAdHocKey->setText("0123456789");
        w.iniFile.netAdHoc = true;
        // No USB interface is plugged in, so output is switched on by hand; the check at the end
        // then shows that the action left it on.
        w.loop.dmxOn = true;
        if (removal == "silence") {
            // Port A's reads go unanswered until the tick gives it up.
            wifi.InputAOutputB(0);
            wifi.sim.faults.noReply = true;
            // At most 400 ticks of 25 ms, which is 10 seconds on the fake clock. If the interface
            // is still listed then, the check after the branches fails.
            for (int i = 0; i < 400 && m.wifiDevices.contains(wifi.device); ++i) {
                f.clock.Advance(25);
                w.OnTimer();
            }
        } else if (removal == "reset") {
            wifi.peer.Send("RESET", m.udpSocket->localPort(), QHostAddress("127.0.0.3"));
            // The datagram is handled by the event loop, so this keeps processing events until the
            // record is gone or the wait times out.
            QTRY_VERIFY(!m.wifiDevices.contains(wifi.device));
        } else {
            // The unanswered write is itself what removes the interface, and it leaves one box
            // behind.
            wifi.sim.faults.noReply = true;
            Invoke(page, "UpdateDmxConfig");
            QCOMPARE(f.boxes.boxes, QStringList{CVXTranslate::GetVXWord(69) + ": Writing DMX Config Failed"});
        }
        QVERIFY(!m.wifiDevices.contains(wifi.device));
        QVERIFY(m.devices.isEmpty());
        // The manager has freed the record, so the helper's pointer must not be used again.
        wifi.device = nullptr;
        // The counts are taken after the removal, since the removal itself may send requests or
        // show a box. The action below must add to neither.
        const int requests = wifi.sim.requests.size();
        const int boxes = f.boxes.boxes.size();
        w.showModified = false;

        Invoke(page, action.toLatin1().constData());
        QCOMPARE(wifi.sim.requests.size(), requests);
        QCOMPARE(f.boxes.boxes.size(), boxes);
        QVERIFY(!w.showModified);
        QVERIFY(w.loop.dmxOn && !w.deviceBusy);
        QCOMPARE(page.pDeviceList->item(0)->text(), "Device #1 : " + CVXTranslate::GetVXWord(277));
        for (QWidget* control : std::initializer_list<QWidget*>{page.pDmxApply, page.pSpeedApply, page.pNetworkApply,
                 page.pUpdateFirmware, page.pDirection[0], page.pUniverse[0], page.pBreakList})
            QVERIFY(!control->isEnabled());
    }

    // Another interface going leaves every row with its own: the one gone
    // shows disconnected, with no firmware version (the one last read is
    // another's), the one selected is still the one configured.
    void otherRowsKeepTheirInterface()
    {
        DeviceFixture f;
        CSimInterface& usb = f.Plug("A1", 0x11);
        // The two versions differ, so the version field tells which interface was read. Both are
        // set before their interface is opened.
        usb.firmware = QByteArray::fromHex("01020304");
        OptionsWindow& w = f.StartWindow();
        WifiDevice wifi;
        wifi.sim.firmware = QByteArray::fromHex("03030303");
        QVERIFY(wifi.Open(w));
        CDeviceManager& m = w.deviceManager;
        CDevicePage page(w);
        const int wifiRow = m.devices.indexOf(wifi.device);
        // There are two rows, 0 and 1, so the other one is 1 minus this. The check below rules out
        // -1, which would give row 2.
        const int usbRow = 1 - wifiRow;
        QVERIFY(wifiRow >= 0);
        // The click makes the page switch its device and the next line moves the highlight;
        // neither call does both.
        emit page.pDeviceList->itemClicked(page.pDeviceList->item(usbRow));
        page.pDeviceList->setCurrentRow(usbRow);
        wifi.peer.Send("RESET", m.udpSocket->localPort(), QHostAddress("127.0.0.3"));
        QTRY_VERIFY(!m.wifiDevices.contains(wifi.device));
        wifi.device = nullptr;

        // The list keeps both rows although the manager now holds one device.
        QCOMPARE(page.pDeviceList->count(), 2);
        QCOMPARE(page.pDeviceList->item(wifiRow)->text(),
            QString("Device #%1 : %2").arg(wifiRow + 1).arg(CVXTranslate::GetVXWord(277)));
        QVERIFY(page.pDeviceList->item(usbRow)->text().contains("Quorra Desk 512"));
        page.pUniverse[0]->setCurrentIndex(2);
        // If the WiFi interface was in row 0, the USB record has moved from index 1 to index 0 in
        // the manager. The page must therefore find its device by the record it remembers and not
        // by the row number.
        Press(page.pDmxApply);
        QCOMPARE(m.devices.size(), 1);
        QCOMPARE(m.devices[0]->universeA, 2);
        QCOMPARE(int(usb.inOut), 0x30);

        // Clicking the lost row must not read from the USB interface instead, so its request count
        // has to stay as it is.
        const int requests = usb.requests.size();
        QCOMPARE(page.pVersionField->text(), QString("1.2.3.4"));
        emit page.pDeviceList->itemClicked(page.pDeviceList->item(wifiRow));
        QVERIFY(!page.pDmxApply->isEnabled() && !page.pSpeedApply->isEnabled());
        QCOMPARE(page.pVersionField->text(), QString());
        QCOMPARE(usb.requests.size(), requests);
    }
};

TAVREX_TEST(TestWifiNetwork)
TAVREX_TEST(TestDevicePage)
TAVREX_TEST(TestFirmwareUpdate)
TAVREX_TEST(TestNetworkConfig)
TAVREX_TEST(TestRemovedInterface)
#include "tst_devicepage.moc"
