/*
 * Checks the options dialog and its pages by driving real widgets against a started main window
 * and comparing what lands in the settings, the show, the managers and the window itself. A test
 * builds a fixture, adjusts the settings where needed, calls Start, and only then creates the page
 * or dialog, which reads the window's state as it is built. Modal dialogs run through replaceable
 * static hooks, so a test can act on the open dialog and choose its result. General and MIDI
 * changes wait for Apply, while Network, Commands and Art-Net changes take effect as they are
 * made. Network traffic stays on loopback addresses, with a plain UDP socket playing the Art-Net
 * node.
 */
#include "../artnet/ArtNetHelpers.h"
#include "../show/PatchHelpers.h"
#include "OptionsHelpers.h"
#include "TestRegistry.h"
#include "Common/ArtNet/ArtNetManager.h"
#include "base/VXTranslate.h"
#include "ui/options/ArtNetPage.h"
#include "ui/options/CommandsPage.h"
#include "ui/options/GeneralPage.h"
#include "ui/options/MidiPage.h"
#include "ui/options/NetworkPage.h"
#include "ui/live/TriggerDlg.h"
#include "ui/fixtures/FixturesWnd.h"
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QNetworkDatagram>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QUdpSocket>

namespace {
// Goes through the widget's own mouse handling, so a disabled button does not react, whereas
// setChecked or a direct call to the handler would still work on it.
void Press(QAbstractButton* button)
{
    QTest::mousePress(button, Qt::LeftButton);
    QTest::mouseRelease(button, Qt::LeftButton);
}

// Compares pixels, not resource names. The expected image is converted to the format of the shown
// one because images of different formats do not compare equal. Two null images do compare equal,
// so the null check keeps an empty label from matching a picture that failed to load.
bool ShowsPicture(QLabel* label, QString const& path)
{
    const QImage shown = label->pixmap(Qt::ReturnByValue).toImage();
    return !shown.isNull() && shown == QImage(path).convertToFormat(shown.format());
}
}

// Runs the dialog as a whole: page switching, and what Apply, OK and Cancel each leave behind. Qt
// Test calls the private slots as test functions, so a helper placed among them would be run as a
// test too.
class TestOptionsDialog : public QObject {
    Q_OBJECT
private slots:
    // Whatever was shown last time, a new dialog opens on General with
    // Apply enabled; Apply is enabled on General and MIDI only.
    void opensOnGeneralApplyPerPage()
    {
        OptionsFixture f;
        Tavrex& w = f.Start();
        // The first round leaves the dialog on page 3, where Apply is disabled. A page or button
        // state remembered between dialogs would therefore fail the checks at the start of the
        // second round.
        for (int round = 0; round < 2; round++) {
            COptionsDlg dlg(w, &w);
            QCOMPARE(dlg.nCurPage, 0);
            QCOMPARE(dlg.pPages->currentIndex(), 0);
            QVERIFY(dlg.pApplyButton->isEnabled());
            QCOMPARE(dlg.windowTitle(), CVXTranslate::GetVXWord(145));
            QCOMPARE(dlg.pIcons[COptionsDlg::ArtNet]->text(), QString("Art-Net"));
            QCOMPARE(dlg.pIcons[COptionsDlg::Device]->flags(), Qt::ItemIsSelectable | Qt::ItemIsEnabled);
            // Indexed by page number, so page 0 (General) and page 4 (MIDI) are the two that
            // enable Apply.
            const bool enabled[] = {true, false, false, false, true, false};
            // The order crosses between enabled and disabled pages in both directions, and 0 to 4
            // goes from one enabled page to another.
            for (int page : {1, 2, 3, 4, 5, 0, 4, 3}) {
                dlg.pIconList->setCurrentRow(page);
                QCOMPARE(dlg.pPages->currentIndex(), page);
                QCOMPARE(dlg.pApplyButton->isEnabled(), enabled[page]);
            }
        }
    }

    // Apply on General, then OK: General is applied twice (OK takes what
    // changed after Apply), the restart message comes once, and the
    // dialog is gone afterwards. The settings file written at exit has it.
    void applyThenOk()
    {
        OptionsFixture f;
        OptionsWindow& w = f.Start();
        // A QPointer turns null when its object is destroyed, which is how the test sees that the
        // dialog is gone. It would also be null if the hook had not run, but the settings checked
        // below would then be unchanged.
        QPointer<QDialog> shown;
        // Takes the place of the modal loop: the body acts as the user while the dialog exists,
        // and the returned value is the answer OnOptions gets.
        Tavrex::execFrameDialog = [&](QDialog& dialog) {
            auto& dlg = static_cast<COptionsDlg&>(dialog);
            shown = &dlg;
            // With nothing patched the list starts at 4 universes, so index 2 stands for 4 + 2 =
            // 6.
            dlg.pGeneralPage->pUniverseList->setCurrentIndex(2);
            Press(dlg.pApplyButton);
            // Changed after Apply, so only the second pass made by OK can store it.
            dlg.pGeneralPage->pStartLastShow->setChecked(false);
            return int(QDialog::Accepted);
        };
        w.OnOptions();
        QVERIFY(shown.isNull());
        // The universe count changed in the first pass only. A second message here would mean that
        // OK compared with the count from before Apply.
        QCOMPARE(f.boxes.boxes, QStringList{CVXTranslate::GetVXWord(70) + ": " + CVXTranslate::GetVXWord(351)});
        QCOMPARE(w.iniFile.nbUniverses, 6);
        QVERIFY(!w.iniFile.startLastShow);
        // The running show stays at 4 universes although the setting is now 6, which is why the
        // restart message is due.
        QCOMPARE(w.show.nbUniverses, 4);
        // The settings file is written when the window is destroyed, so the window has to go
        // before the text is read. Clearing the pointer keeps the fixture from holding a deleted
        // window.
        delete f.window;
        f.window = nullptr;
        QVERIFY(f.SettingsText().contains("NbUniverses=6"));
        QVERIFY(f.SettingsText().contains("LastShow=0"));
    }

    // Cancel keeps what Apply did and drops the rest.
    void cancelAfterApply()
    {
        OptionsFixture f;
        OptionsWindow& w = f.Start();
        const bool lastShow = w.iniFile.startLastShow;
        Tavrex::execFrameDialog = [&](QDialog& dialog) {
            auto& dlg = static_cast<COptionsDlg&>(dialog);
            dlg.pGeneralPage->pAutoPlay->setChecked(false);
            dlg.Apply();
            // Set to the opposite of the stored value rather than to a fixed one, so the box
            // really differs from the setting whatever the default is.
            dlg.pGeneralPage->pStartLastShow->setChecked(!lastShow);
            return int(QDialog::Rejected);
        };
        w.OnOptions();
        QVERIFY(!w.iniFile.startScenes);
        QCOMPARE(w.iniFile.startLastShow, lastShow);
        QVERIFY(f.boxes.boxes.isEmpty());
    }

    // Another language applied relabels the dialog, its pages and the main
    // window at once.
    void relabelAfterLanguage()
    {
        OptionsFixture f;
        Tavrex& w = f.Start();
        COptionsDlg dlg(w, &w);
        dlg.pGeneralPage->pLanguageList->setCurrentIndex(1);
        dlg.Apply();
        QCOMPARE(CVXTranslate::GetLanguage(), 1);
        const QString options = CVXTranslate::GetVXWord(145);
        // Guards the comparisons below: if no translation were loaded, they would compare English
        // with English and pass. One differing word is enough, since "Options" may be spelled the
        // same in the other language.
        QVERIFY(options != "Options" || CVXTranslate::GetVXWord(160) != "Apply");
        QCOMPARE(dlg.windowTitle(), options);
        QCOMPARE(dlg.pApplyButton->text(), CVXTranslate::GetVXWord(160));
        QCOMPARE(dlg.pIcons[COptionsDlg::Network]->text(), CVXTranslate::GetVXWord(458));
        QCOMPARE(dlg.pGeneralPage->pUniverseBox->title(), CVXTranslate::GetVXWord(68));
        QCOMPARE(dlg.pNetworkPage->pDevicesBox->title(), CVXTranslate::GetVXWord(307));
        QCOMPARE(dlg.pMidiPage->pInputBox->title(), CVXTranslate::GetVXWord(315));
        QCOMPARE(dlg.pArtNetPage->pRefreshButton->text(), CVXTranslate::GetVXWord(394));
        QCOMPARE(w.pFileMenu->title(), CVXTranslate::GetVXWord(19));
    }
};

// Builds the page directly on the window, without the dialog around it, and calls its Apply by
// hand.
class TestGeneralPage : public QObject {
    Q_OBJECT
private slots:
    void languages()
    {
        OptionsFixture f;
        Tavrex& w = f.Start();
        CGeneralPage page(w);
        // The order counts as much as the names: the row chosen in the list is used as the
        // language number, so a moved entry would select the wrong language.
        const QStringList names = {"English", "Français", "Deutsch", "Nederlands", "Español", "Italian",
            "Brasileiro", "Čeština", "Polish", "简体中文", "繁体中文", "한국 언어", "日本語"};
        QCOMPARE(page.pLanguageList->count(), names.size());
        for (int i = 0; i < names.size(); i++)
            QCOMPARE(page.pLanguageList->itemText(i), names[i]);
        QCOMPARE(page.pLanguageList->currentIndex(), CVXTranslate::GetLanguage());
    }

    // The counts offered start at the universes in use; the stored count is
    // chosen, and one the list does not offer is kept by Apply.
    void universes_data()
    {
        QTest::addColumn<int>("stored");
        QTest::addColumn<int>("patchedUniverse");  // -1: nothing patched
        QTest::addColumn<int>("first");
        QTest::addColumn<int>("current");
        // The index is the stored count minus the first one offered: 8 - 4 = 4 here, and 8 - 7 = 1
        // in the next row, where zero-based universe 6 makes 7 universes in use. A count the list
        // does not offer gives -1.
        QTest::newRow("nothing patched, 8 stored") << 8 << -1 << 4 << 4;
        QTest::newRow("universe 7 patched") << 8 << 6 << 7 << 1;
        QTest::newRow("stored above 32") << 40 << -1 << 4 << -1;
        QTest::newRow("stored below those in use") << 8 << 7 << 8 << 0;
    }
    void universes()
    {
        QFETCH(int, stored);
        QFETCH(int, patchedUniverse);
        QFETCH(int, first);
        QFETCH(int, current);
        OptionsFixture f;
        // The file gets at most 32, so the window starts with a count the list can offer. The
        // value under test is put into the settings in memory after the start.
        f.EditSettings([&](CIniFile& ini) { ini.nbUniverses = qMin(stored, 32); });
        OptionsWindow& w = f.Start();
        // Patching must come before the page is built, because the page works out its lowest count
        // at construction.
        if (patchedUniverse >= 0) {
            Patch(w.show, MakeProfile({vxChannelDimmer}), 0, patchedUniverse);
            w.show.UpdateShow(true, false);
        }
        w.iniFile.nbUniverses = stored;
        // This row lowers the setting to 5 once universe 7 is patched. Eight universes are then in
        // use, the list starts at 8, and 5 is not in it, so the expected index below is -1 instead
        // of the row's 0.
        if (QByteArray(QTest::currentDataTag()) == "stored below those in use")
            w.iniFile.nbUniverses = 5;
        CGeneralPage page(w);
        QCOMPARE(page.nMinUniverses, first);
        // Both ends are included: from 4 to 32 there are 29 entries, from 7 to 32 there are 26.
        QCOMPARE(page.pUniverseList->count(), 32 - first + 1);
        QCOMPARE(page.pUniverseList->itemText(0), QString("%1 %2").arg(first).arg(CVXTranslate::GetVXWord(68)));
        const int expected = QByteArray(QTest::currentDataTag()) == "stored below those in use" ? -1 : current;
        QCOMPARE(page.pUniverseList->currentIndex(), expected);
        // Nothing is chosen on the page, so Apply must leave the count as it was, even with no
        // current entry: 40 stays 40, and no restart message appears.
        const int before = w.iniFile.nbUniverses;
        page.Apply();
        QCOMPARE(w.iniFile.nbUniverses, before);
        QVERIFY(f.boxes.boxes.isEmpty());
    }

    // "2DViewRender" picks its radio; a value outside 1..4 picks none and is
    // kept unless one is checked.
    void viewRender_data()
    {
        QTest::addColumn<int>("stored");
        QTest::addColumn<int>("checkedId");
        QTest::addColumn<int>("press");  // radio pressed before Apply, 0 none
        QTest::addColumn<int>("after");
        // The row starts with radio 3 checked and then picks radio 1, so the view ends with a
        // period of 1 * 40 = 40 ms.
        QTest::newRow("3 is 120 ms") << 3 << 3 << 1 << 1;
        QTest::newRow("out of range, kept") << 9 << -1 << 0 << 9;
        QTest::newRow("out of range, chosen") << 0 << -1 << 4 << 4;
    }
    void viewRender()
    {
        QFETCH(int, stored);
        QFETCH(int, checkedId);
        QFETCH(int, press);
        QFETCH(int, after);
        OptionsFixture f;
        OptionsWindow& w = f.Start();
        // Set after the start and before the page is built, so the page meets the raw value,
        // including ones outside 1..4.
        w.iniFile.viewRender = stored;
        CGeneralPage page(w);
        QCOMPARE(page.pRenderGroup->checkedId(), checkedId);
        // Radio ids count from 1 and the array from 0, so id 4 is pRender[3].
        if (press)
            page.pRender[press - 1]->setChecked(true);
        page.Apply();
        QCOMPARE(w.iniFile.viewRender, after);
        // The fixture view repaints at the new period at once.
        QVERIFY(w.pFixturesWnd);
        // The period is the setting times 40 ms, also for a kept value out of range: 9 gives 360.
        QCOMPARE(w.pFixturesWnd->renderPeriod, after * 40);
    }

    // The same language applied leaves the main window's texts alone.
    void sameLanguageNoRelabel()
    {
        OptionsFixture f;
        Tavrex& w = f.Start();
        CGeneralPage page(w);
        // A relabel would overwrite this title, so finding it again after Apply shows that none
        // took place.
        w.pFileMenu->setTitle("marker");
        page.Apply();
        QCOMPARE(w.pFileMenu->title(), QString("marker"));
        page.pLanguageList->setCurrentIndex(2);
        page.Apply();
        QCOMPARE(w.pFileMenu->title(), CVXTranslate::GetVXWord(19));
    }
};

// No test here calls Apply: this page stores each change, and restarts Art-Net where needed, from
// the widgets' own signals.
class TestNetworkPage : public QObject {
    Q_OBJECT
private slots:
    // Built from the settings without acting; a check without an address
    // restarts nothing; the device network's icon follows its socket,
    // bound on loopback.
    void buildAndCheckWithoutAddress()
    {
        OptionsFixture f;
        OptionsWindow& w = f.Start();
        // A port of its own, as other test programs may hold the usual one.
        w.deviceManager.localPort = 0;
        // Connected before the page is built, so that the page finds the socket open and shows the
        // "on" picture for the device network.
        QVERIFY(w.deviceManager.Connect(ProcessLoopback(3), true));
        w.deviceManager.hostAddresses = [] {
            return QList<CDeviceManager::CHostAddress>{{"lo", "127.0.0.1"}};
        };
        CNetworkPage page(w);
        // Filling in the checks and address buttons at construction must not run the handlers that
        // a user's click would run.
        QVERIFY(w.restarts.isEmpty());
        QCOMPARE(page.pAddressField->text(), QString("Undefined..."));
        QVERIFY(page.pDevicesCheck->isChecked());
        QCOMPARE(page.pDevicesSelect->text(), ProcessLoopback(3));
        QVERIFY(!page.pArtNetCheck->isChecked());
        QVERIFY(!page.pArtNetSelect->isEnabled());
        QCOMPARE(page.pArtNetSelect->text(), QString("..."));
        QVERIFY(w.deviceManager.connected);
        QVERIFY(ShowsPicture(page.pDevicesState, ":/Tavrex/Images/Icons/DeviceNetworkOn.png"));
        QVERIFY(ShowsPicture(page.pArtNetState, ":/Tavrex/Images/Icons/ArtNetNetworkOff.png"));

        // The setting is stored at once, but with no address to bind there is nothing to restart,
        // and the button stays at "...".
        page.pArtNetCheck->setChecked(true);
        QVERIFY(w.iniFile.selectNIArtNet);
        QVERIFY(page.pArtNetSelect->isEnabled());
        QCOMPARE(page.pArtNetSelect->text(), QString("..."));
        QVERIFY(w.restarts.isEmpty());
        QVERIFY(!w.pArtNetManager);

        // A device address: stored and shown, nothing reconnected.
        w.chooser = QStringList{"192.168.7.7"};
        Press(page.pDevicesSelect);
        QCOMPARE(w.asked, QList<bool>{false});
        QCOMPARE(w.iniFile.niDevicesAddress, QString("192.168.7.7"));
        QCOMPARE(page.pDevicesSelect->text(), QString("192.168.7.7"));
        // The socket is still the one bound earlier, although the stored address is now a
        // different one.
        QVERIFY(w.deviceManager.connected);
        // Unchecked, the address is kept and comes back with the check.
        page.pDevicesCheck->setChecked(false);
        QCOMPARE(page.pDevicesSelect->text(), QString("..."));
        QVERIFY(!w.iniFile.selectNIDevices);
        page.pDevicesCheck->setChecked(true);
        QCOMPARE(page.pDevicesSelect->text(), QString("192.168.7.7"));
    }

    // A picked Art-Net address restarts Art-Net on it: a node on 127.0.0.1
    // is found there. A cancelled chooser changes nothing; unchecking keeps
    // the address and restarts without it.
    void artNetAddress()
    {
        OptionsFixture f;
        f.WriteSettings(false, QString(), "127.0.0.3");
        QUdpSocket node;
        QVERIFY(BindNode(node, "127.0.0.1", CArtNetManager::DefaultPort));
        OptionsWindow& w = f.Start();
        w.StartArtNetServer(false);
        QVERIFY(w.pArtNetManager->IsConnected());
        // Drops what the start above recorded, so that the counts below belong to the page alone.
        w.restarts.clear();
        CNetworkPage page(w);
        QCOMPARE(page.pArtNetSelect->text(), QString("127.0.0.3"));
        QVERIFY(ShowsPicture(page.pArtNetState, ":/Tavrex/Images/Icons/ArtNetNetworkOn.png"));

        w.chooser = QStringList{"127.0.0.2"};
        Press(page.pArtNetSelect);
        QCOMPARE(w.restarts, QList<bool>{true});
        QCOMPARE(w.iniFile.niArtNetAddress, QString("127.0.0.2"));
        QCOMPARE(w.pArtNetManager->LocalAddress(), QString("127.0.0.2"));
        QCOMPARE(page.pArtNetSelect->text(), QString("127.0.0.2"));
        // Sent to the new address, so it can only arrive if the manager's socket has really moved
        // there. The count is polled because the reply is handled in the event loop.
        node.writeDatagram(PollReply(0, 1, {0}), QHostAddress("127.0.0.2"), CArtNetManager::DefaultPort);
        QTRY_COMPARE(w.pArtNetManager->GetNbNodes(), 1);

        // The single answer given to the chooser is used up, so this press is the cancelled one:
        // the chooser was asked a second time, but no restart follows.
        Press(page.pArtNetSelect);
        QCOMPARE(w.asked.size(), 2);
        QCOMPARE(w.restarts.size(), 1);
        QCOMPARE(page.pArtNetSelect->text(), QString("127.0.0.2"));

        w.passOn = false;
        // Unchecking restarts although the stored address stays the same, because Art-Net has to
        // stop using it. Checking again is the third restart and brings the kept address back.
        page.pArtNetCheck->setChecked(false);
        QCOMPARE(w.restarts, (QList<bool>{true, true}));
        QCOMPARE(w.iniFile.niArtNetAddress, QString("127.0.0.2"));
        QCOMPARE(page.pArtNetSelect->text(), QString("..."));
        page.pArtNetCheck->setChecked(true);
        QCOMPARE(w.restarts.size(), 3);
        QCOMPARE(page.pArtNetSelect->text(), QString("127.0.0.2"));
    }

    // Without an Art-Net manager a picked address is only stored.
    void artNetNeverStarted()
    {
        OptionsFixture f;
        f.WriteSettings(false, QString(), "127.0.0.3");
        OptionsWindow& w = f.Start();
        CNetworkPage page(w);
        w.chooser = QStringList{"127.0.0.2"};
        Press(page.pArtNetSelect);
        QCOMPARE(w.iniFile.niArtNetAddress, QString("127.0.0.2"));
        // The check is the other way to a restart, so it is tried without a manager as well.
        page.pArtNetCheck->setChecked(false);
        QVERIFY(w.restarts.isEmpty());
        QVERIFY(!w.pArtNetManager);
    }
};

// Replaces the editor's modal loop, so each press of a button opens, operates and closes an editor
// before Press returns.
class TestCommandsPage : public QObject {
    Q_OBJECT
private slots:
    // Each button opens the editor on its own record with the flags of its
    // command; the main window holds the editor while it runs. OK stores the
    // record in the settings, Cancel keeps it; a live record never changes
    // its scenes twin.
    void editors()
    {
        OptionsFixture f;
        OptionsWindow& w = f.Start();
        QList<QPair<bool, bool>> flags;
        // The hook reads this by reference, so changing it later switches the same hook from
        // Cancel to OK.
        int answer = QDialog::Rejected;
        bool held = false;
        // The operator moves controller 7 on channel 1, then answers.
        CTriggerDlg::execDialog = [&](CTriggerDlg& editor) {
            // Recorded while the editor is open, as the window must hold it then and let go of it
            // afterwards.
            flags << qMakePair(editor.valueOnly, editor.allowAutoRelease);
            held = w.pTriggerDlg == &editor && w.windows.Shown(CMainWindows::TriggerDlg);
            editor.MidiEvent(midiControl, 1, 7, 64);
            if (answer == QDialog::Accepted)
                editor.OnOk();
            else
                editor.OnCancel();
            return editor.result();
        };
        CCommandsPage page(w);
        for (int i = 0; i < NbLiveCommands; i++)
            QCOMPARE(page.pButtons[i]->text(), QString("[...]"));
        QCOMPARE(page.pLabels[LiveNext]->text(), CVXTranslate::GetVXWord(2) + " :");

        for (int i = 0; i < NbLiveCommands; i++)
            Press(page.pButtons[i]);
        // The pairs are (valueOnly, allowAutoRelease), in the order the hook records them.
        const QPair<bool, bool> all(false, true), next(false, false), value(true, false);
        const QList<QPair<bool, bool>> table = {all, all, next, all, value, value};
        // The commands come in two halves of six with the same flags, the live ones and their
        // scenes twins. The comparison also fixes the number of commands at twelve, one editor for
        // each press.
        QCOMPARE(flags, table + table);
        QVERIFY(held);
        QVERIFY(!w.pTriggerDlg);
        // Cancel: nothing stored.
        for (int i = 0; i < NbLiveCommands; i++) {
            QCOMPARE(page.pButtons[i]->text(), QString("[...]"));
            QVERIFY(w.iniFile.liveMidiTriggers[i].isEmpty());
        }

        answer = QDialog::Accepted;
        Press(page.pButtons[LiveCommonBlackOut]);
        // Controller 7 from the simulated event is in the record, while the value 64 it was moved
        // to is not.
        QCOMPARE(w.iniFile.liveMidiTriggers[LiveCommonBlackOut], QString("2|1|7|1|127"));
        QCOMPARE(page.pButtons[LiveCommonBlackOut]->text(), page.triggers[LiveCommonBlackOut].GetStrTrigger());
        // Needed beside the line before it, which would also hold if both texts were still the
        // empty "[...]".
        QVERIFY(page.pButtons[LiveCommonBlackOut]->text() != "[...]");
        QVERIFY(w.iniFile.liveMidiTriggers[LiveBlackOut].isEmpty());
        QCOMPARE(page.pButtons[LiveBlackOut]->text(), QString("[...]"));
        // The hook is static and refers to locals of this test, so it must be cleared before they
        // go out of scope.
        CTriggerDlg::execDialog = nullptr;
    }

    // The buttons show the records; a cancelled editor changes nothing.
    void cancelledEditor()
    {
        OptionsFixture f;
        f.EditSettings([](CIniFile& ini) { ini.liveMidiTriggers[LiveSpeed] = "2|0|7|0|127"; });
        OptionsWindow& w = f.Start();
        CCommandsPage page(w);
        // The expected text comes from a separate trigger built from the same string, so it does
        // not depend on the page's own record.
        CVXTrigger t;
        t.SetMidiTrigger("2|0|7|0|127");
        QCOMPARE(page.pButtons[LiveSpeed]->text(), t.GetStrTrigger());
        CTriggerDlg::execDialog = [](CTriggerDlg& editor) {
            // Changes the editor before cancelling it, so an editor working directly on the stored
            // record would be noticed.
            editor.OnRadioMidiNone();
            editor.OnCancel();
            return editor.result();
        };
        Press(page.pButtons[LiveSpeed]);
        CTriggerDlg::execDialog = nullptr;
        QVERIFY(!w.pTriggerDlg);
        QCOMPARE(w.iniFile.liveMidiTriggers[LiveSpeed], QString("2|0|7|0|127"));
    }
};

// The fixture takes the names of the simulated inputs, and a name's place in that list is its port
// number.
class TestMidiPage : public QObject {
    Q_OBJECT
private slots:
    void noInput()
    {
        OptionsFixture f;
        OptionsWindow& w = f.Start();
        CMidiPage page(w);
        QVERIFY(page.inputs.isEmpty());
        QStringList labels;
        // Collects every label on the page, so the comparison also proves that nothing else is
        // labelled beside the notice.
        for (QLabel* label : page.findChildren<QLabel*>())
            labels << label->text();
        QCOMPARE(labels, QStringList{"!! NO MIDI INPUT !!"});
        page.Apply();
        QVERIFY(f.boxes.boxes.isEmpty());
    }

    // Unticked and applied, an input stops reaching the program; ticked
    // again it comes back.
    void closeAndReopen()
    {
        OptionsFixture f({"Keys", "Pads"});
        OptionsWindow& w = f.Start();
        CMidiPage page(w);
        QCOMPARE(page.inputs.size(), 2);
        QCOMPARE(page.inputs[1]->text(), QString("Pads"));
        QVERIFY(page.inputs[0]->isChecked() && page.inputs[1]->isChecked());
        page.inputs[0]->setChecked(false);
        page.Apply();
        QVERIFY(!w.midiManager.GetPortState(0));
        QVERIFY(w.midiManager.GetPortState(1));
        // The program's callback must be gone as well as the port state, since it is what delivers
        // the messages.
        QCOMPARE(f.midi.callbacks.count(0), size_t(0));
        page.inputs[0]->setChecked(true);
        page.Apply();
        QVERIFY(w.midiManager.GetPortState(0));
        QCOMPARE(f.midi.callbacks.count(0), size_t(1));
        QVERIFY(f.boxes.boxes.isEmpty());
    }

    // Two inputs that do not open: one warning naming both in port order,
    // each time the page is applied.
    void failuresInOneBox()
    {
        OptionsFixture f({"A", "B", "C"});
        // Ports 0 and 2 refuse to open while port 1 works, so "B" must be missing from the
        // warning.
        f.midi.neverOpens = {0, 2};
        OptionsWindow& w = f.Start();
        CMidiPage page(w);
        // An input that failed to open at the start begins unticked, so it has to be ticked before
        // Apply tries it again.
        QVERIFY(!page.inputs[0]->isChecked());
        for (QCheckBox* box : page.inputs)
            box->setChecked(true);
        page.Apply();
        page.Apply();
        const QString box = CVXTranslate::GetVXWord(69) + ": Cannot open midi device(s) :\n- A\n- C";
        QCOMPARE(f.boxes.boxes, (QStringList{box, box}));
        // The tick stays after a failure, which is why the second Apply tried again and gave the
        // second warning.
        QVERIFY(page.inputs[0]->isChecked());
    }
};

// The output radios act on the window's loop at once, and the node fields follow the selected node
// and port.
class TestArtNetPage : public QObject {
    Q_OBJECT
private slots:
    // Before Art-Net started: nothing listed, only "Device". Refresh starts
    // it; a two-port node answering the poll is listed at once, and the
    // output mode it switched on shows; "Art-Net" then sends it the
    // universes.
    void refreshFindsNode()
    {
        OptionsFixture f;
        f.WriteSettings(false, QString(), "127.0.0.2");
        QUdpSocket node;
        QVERIFY(BindNode(node, "127.0.0.1", CArtNetManager::DefaultPort));
        OptionsWindow& w = f.Start();
        CArtNetPage page(w);
        QCOMPARE(page.pNodeList->count(), 0);
        QVERIFY(page.pRadioDevice->isChecked());
        QVERIFY(!page.pRadioArtNet->isEnabled() && !page.pRadioAll->isEnabled());
        QVERIFY(page.pInterfaceField->text().isEmpty());

        Press(page.pRefreshButton);
        QVERIFY(w.pArtNetManager && w.pArtNetManager->IsConnected());
        QCOMPARE(page.pInterfaceField->text(), QString("127.0.0.2"));
        // Subnet 3 with port digits 3 and 4. DMX universes are numbered from 1, so they are subnet
        // * 16 + digit + 1: 3 * 16 + 3 + 1 = 52 and 3 * 16 + 4 + 1 = 53.
        node.writeDatagram(PollReply(0x03, 2, {3, 4}, "Two"), QHostAddress("127.0.0.2"), CArtNetManager::DefaultPort);
        QTRY_COMPARE(page.pNodeList->count(), 1);
        QCOMPARE(page.pNodeList->item(0)->text(), QString("Two"));
        QCOMPARE(page.pIpField->text(), QString("127.0.0.1"));
        QCOMPARE(page.pSubNetField->text(), QString("0x03"));
        QCOMPARE(page.pPortList->count(), 2);
        QCOMPARE(page.pPortList->itemText(1), QString("#2"));
        QVERIFY(page.pPortList->isEnabled());
        QCOMPARE(page.pPortUniverseField->text(), QString("0x03"));
        QCOMPARE(page.pDmxUniverse->text(), QString("52"));
        page.pPortList->setCurrentIndex(1);
        QCOMPARE(page.pPortUniverseField->text(), QString("0x04"));
        QCOMPARE(page.pDmxUniverse->text(), QString("53"));
        QVERIFY(page.pRadioArtNet->isChecked() && page.pRadioArtNet->isEnabled());

        // Subnet 0, digit 3: "0x03" and DMX universe 4.
        node.writeDatagram(PollReply(0, 1, {3}, "Zero", "Test node", 2), QHostAddress("127.0.0.2"), CArtNetManager::DefaultPort);
        QTRY_COMPARE(page.pNodeList->count(), 2);
        page.pNodeList->setCurrentRow(1);
        // Changing the row from code does not emit itemClicked, and the page shows a node on that
        // signal, so the test emits it itself.
        emit page.pNodeList->itemClicked(page.pNodeList->item(1));
        QCOMPARE(page.pPortUniverseField->text(), QString("0x03"));
        QCOMPARE(page.pDmxUniverse->text(), QString("4"));

        // Cleared first, so that the check below shows the radio itself marked the show as
        // modified.
        w.showModified = false;
        Press(page.pRadioAll);
        // The mode is 2 for "all" and 1 for Art-Net; the device alone is 0.
        QCOMPARE(w.loop.artNetMode, 2);
        QVERIFY(w.showModified);
        Press(page.pRadioArtNet);
        QCOMPARE(w.loop.artNetMode, 1);
        // Polls sent by the manager may already be waiting at the node. They are thrown away so
        // that the next datagram read is the universe frame.
        while (node.hasPendingDatagrams())
            node.receiveDatagram();
        // The clock is moved by hand and the timer handler called directly, so sending does not
        // depend on real time.
        f.clock.Advance(25);
        w.OnTimer();
        const QByteArray frame = WaitDatagram(node);
        // An 18-byte header followed by 512 channels.
        QCOMPARE(frame.size(), 530);
        // The length is given because the Art-Net identifier includes its closing zero byte, at
        // which a plain C string would end.
        QVERIFY(frame.startsWith(QByteArray("Art-Net\0", 8)));
    }

    // A node without ports (the manager lists such only as virtual nodes):
    // an empty, disabled port list and empty fields. Refresh drops found
    // nodes and keeps the virtual ones.
    void noPortsAndVirtual()
    {
        OptionsFixture f;
        f.WriteSettings(false, QString(), "127.0.0.2");
        QUdpSocket node;
        QVERIFY(BindNode(node, "127.0.0.1", CArtNetManager::DefaultPort));
        OptionsWindow& w = f.Start();
        // The virtual node needs a running manager to be added to. It goes in before the reply, so
        // it takes row 0 and is the node shown first.
        w.StartArtNetServer(false);
        w.pArtNetManager->AddVirtualNode(CArtNetNode("10.0.0.9", "0", "Manual", "Manual node", true));
        node.writeDatagram(PollReply(0, 1, {1}, "Found"), QHostAddress("127.0.0.2"), CArtNetManager::DefaultPort);
        QTRY_COMPARE(w.pArtNetManager->GetNbNodes(), 2);
        CArtNetPage page(w);
        QCOMPARE(page.pNodeList->count(), 2);
        QCOMPARE(page.pNodeList->item(0)->text(), QString("Manual"));
        QCOMPARE(page.pPortList->count(), 0);
        QVERIFY(!page.pPortList->isEnabled());
        QVERIFY(page.pPortUniverseField->text().isEmpty() && page.pDmxUniverse->text().isEmpty());
        // Clicking the node shown does nothing; another one is shown.
        page.pPortUniverseField->setText("marker");
        emit page.pNodeList->itemClicked(page.pNodeList->item(0));
        QCOMPARE(page.pPortUniverseField->text(), QString("marker"));
        emit page.pNodeList->itemClicked(page.pNodeList->item(1));
        // Subnet 0 and digit 1 give 0 * 16 + 1 + 1 = 2.
        QCOMPARE(page.pDmxUniverse->text(), QString("2"));

        w.passOn = false;
        // The page is on row 1, the found node, which Refresh removes. The current index must fall
        // back to 0, or it would point past the end of the list.
        Press(page.pRefreshButton);
        QCOMPARE(page.pNodeList->count(), 1);
        QCOMPARE(page.pNodeList->item(0)->text(), QString("Manual"));
        QCOMPARE(page.nCurNode, 0);
    }

    // The radios show the real mode also without a node, the Art-Net ones
    // disabled; a choice made on the page stays after Cancel.
    void radiosWithoutNodeAndCancel()
    {
        OptionsFixture f;
        OptionsWindow& w = f.Start();
        // Set directly, without starting Art-Net, so the mode is on while there is no node to
        // list.
        w.loop.artNetMode = 1;
        Tavrex::execFrameDialog = [&](QDialog& dialog) {
            auto& dlg = static_cast<COptionsDlg&>(dialog);
            dlg.pIconList->setCurrentRow(COptionsDlg::ArtNet);
            CArtNetPage* page = dlg.pArtNetPage;
            // QVERIFY returns without a value, which the hook cannot do as it returns int, so the
            // checks sit in a lambda of their own. A failed check leaves only that inner lambda,
            // and the dialog is still answered.
            [&] {
                QVERIFY(page->pRadioArtNet->isChecked());
                QVERIFY(!page->pRadioDevice->isChecked());
                QVERIFY(!page->pRadioArtNet->isEnabled() && !page->pRadioAll->isEnabled());
            }();
            Press(page->pRadioDevice);
            return int(QDialog::Rejected);
        };
        w.showModified = false;
        w.OnOptions();
        // Rejected closes the dialog without undoing the choice, because the radio had already
        // changed the loop when it was pressed.
        QCOMPARE(w.loop.artNetMode, 0);
        QVERIFY(w.showModified);
    }
};

// The test classes are declared in a .cpp file, so their generated meta-object code has to be
// included at its end, or the Q_OBJECT classes would not link.
TAVREX_TEST(TestOptionsDialog)
TAVREX_TEST(TestGeneralPage)
TAVREX_TEST(TestNetworkPage)
TAVREX_TEST(TestCommandsPage)
TAVREX_TEST(TestMidiPage)
TAVREX_TEST(TestArtNetPage)
#include "tst_options.moc"
