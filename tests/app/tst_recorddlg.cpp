#include "LoopHelpers.h"
#include "TestRegistry.h"
#include "../scene/SceneEditorHelpers.h"
#include "ui/scene/RecordDmxDlg.h"
#include <QAction>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QGroupBox>
#include <QRadioButton>
#include <QSpinBox>
#include <QTimer>
#include <QToolBar>

namespace {
// The scene editor's hooks, with the recording started in the loop.
struct RecordHooks : EditorHooks {
    CMainLoop* loop = nullptr;
    void StartRecording() override { loop->StartRecording(); }
};

// The loop's window calls: ticks reach the editor, a recording that ends
// reaches the editor's dialog.
struct EditorLoopHost : CRecordingHost {
    CEditSceneWnd* editor = nullptr;
    void PagesTick(int ms) override
    {
        if (editor)
            editor->OnTimer(ms);
    }
    void StopEditorRecording() override
    {
        CRecordingHost::StopEditorRecording();
        if (editor)
            editor->StopRecording();
    }
};

// A scene editor over a show whose one interface feeds universe 0 through
// its input port, the main loop recording from it as the main window does.
struct RecordFixture : EditorFixture {
    RecordHooks recordHooks;
    EditorLoopHost host;
    std::unique_ptr<CRecordingDevices> devicesOwner{new CRecordingDevices};
    CRecordingDevices& devices = *devicesOwner;
    bool liveChanged = false;
    CMainLoop loop{*show, devices, host, liveChanged};
    // The dialog the editor's Record made, and what runs once it is shown.
    CRecordDmxDlg* dialog = nullptr;
    std::function<void(CRecordDmxDlg&)> script;

    RecordFixture()
    {
        recordHooks.ini = &ini;
        recordHooks.loop = &loop;
        pMainWnd = &recordHooks;
        devices.log = &host.log;
        devices.AddUsb("I", PortInput, 0);
        loop.dmxOn = true;
        loop.editMode = true;
        CEditSceneWnd::isRecording = [this] { return loop.recording; };
        CRecordDmxDlg::stopMainRecording = [this] { loop.StopRecording(); };
        CRecordDmxDlg::recordingTime = [this] { return loop.recordTime; };
        CEditSceneWnd::createRecordDlg = [this]() -> QDialog* {
            dialog = new CRecordDmxDlg(nullptr);
            QTimer::singleShot(0, dialog, [this] {
                if (script)
                    script(*dialog);
                // A failed check inside the script must not leave the dialog running.
                if (dialog->isVisible())
                    dialog->OnCancel();
            });
            return dialog;
        };
    }
    ~RecordFixture()
    {
        CEditSceneWnd::isRecording = nullptr;
        CRecordDmxDlg::stopMainRecording = nullptr;
        CRecordDmxDlg::recordingTime = nullptr;
        CEditSceneWnd::createRecordDlg = nullptr;
        host.editor = nullptr;
        editor.reset();
        devicesOwner.reset();
    }
    CEditSceneWnd& OpenEditor(CScene* scene)
    {
        Open(scene);
        recordHooks.editor = editor.get();
        host.editor = editor.get();
        return *editor;
    }
    // Ticks of 40 ms with the input port giving `level` on every channel.
    void Ticks(int n, int level)
    {
        devices.input = (unsigned char)level;
        for (int i = 0; i < n; i++)
            loop.Tick(40);
    }
    // The steps of a scene as "fade/wait=level of channel 5".
    QString Steps(CScene const* scene) const
    {
        QStringList out;
        for (CStep* step : scene->steps)
            out << QString("%1/%2=%3").arg(step->fade).arg(step->wait).arg(
                       LevelOf(step, show->GetVirtualFixture(0, 5)));
        return out.join(' ');
    }
    // Nothing of the show points to a scene any more.
    bool Forgotten(CScene* scene) const
    {
        if (show->recordScene == scene)
            return false;
        for (CPage* page : show->pages) {
            if (page->stopScenes.contains(scene) || page->IsPlaying(scene))
                return false;
        }
        return true;
    }
};

void Trigger(QAction* action)
{
    QVERIFY(action->isEnabled());
    action->trigger();
}
}

class TestRecordDlg : public QObject {
    Q_OBJECT
private slots:
    // The controls as the stored configuration sets them: an unknown period
    // shows "40 ms"; of two stored stop flags only the length stays.
    void opening_data()
    {
        QTest::addColumn<QString>("config"); // period fade autostart stoptime seconds stopsteps steps
        QTest::addColumn<QString>("period");
        QTest::addColumn<QString>("shown"); // fade hold auto maxlen len(enabled) maxsteps steps(enabled)
        QTest::newRow("defaults") << "40 1 0 0 60 0 100" << "40 ms" << "1 0 0 0 60(0) 0 100(0)";
        QTest::newRow("1 mn, hold, auto, length")
            << "60000 0 1 1 120 0 100" << "1 mn" << "0 1 1 1 120(1) 0 100(0)";
        QTest::newRow("unknown period") << "150 1 0 0 60 1 30" << "40 ms" << "1 0 0 0 60(0) 1 30(1)";
        QTest::newRow("both stop flags") << "5000 1 0 1 10 1 30" << "5 s" << "1 0 0 1 10(1) 0 30(0)";
    }
    void opening()
    {
        QFETCH(QString, config);
        QFETCH(QString, period);
        QFETCH(QString, shown);
        RecordFixture f;
        SetRecordConfig(f.ini, config);
        CRecordDmxDlg dlg(nullptr);
        QCOMPARE(dlg.pPeriod->currentText(), period);
        const auto on = [](bool b) { return QString::number(int(b)); };
        const QString got = QStringList{on(dlg.pFade->isChecked()), on(dlg.pHold->isChecked()),
                                        on(dlg.pAutoStart->isChecked()), on(dlg.pMaxLen->isChecked()),
                                        QString("%1(%2)").arg(dlg.pLen->value()).arg(dlg.pLen->isEnabled()),
                                        on(dlg.pMaxSteps->isChecked()),
                                        QString("%1(%2)").arg(dlg.pSteps->value()).arg(dlg.pSteps->isEnabled())}
                                .join(' ');
        QCOMPARE(got, shown);
        QVERIFY(!dlg.pPlayAction->isEnabled());
        QVERIFY(dlg.pRecordAction->isEnabled());
        QCOMPARE(dlg.windowTitle(), QString("DMX Recording"));
        QVERIFY(!(dlg.windowFlags() & Qt::WindowCloseButtonHint));
    }

    // The boxes: ranges, steps, wrapping and suffixes; the periods of every
    // index both ways; the two stop boxes exclude each other.
    void boxesAndPeriods()
    {
        RecordFixture f;
        CRecordDmxDlg dlg(nullptr);
        QCOMPARE(dlg.pPeriod->count(), 10);
        const QList<int> periods = {40, 100, 200, 500, 1000, 2000, 5000, 10000, 20000, 60000};
        for (int i = 0; i < periods.size(); i++) {
            QCOMPARE(CRecordDmxDlg::PeriodMs(i), periods[i]);
            QCOMPARE(CRecordDmxDlg::PeriodIndex(periods[i]), i);
        }
        QCOMPARE(CRecordDmxDlg::PeriodMs(-1), 40);
        QCOMPARE(CRecordDmxDlg::PeriodMs(10), 40);
        QCOMPARE(QString("%1..%2 %3 %4 '%5'").arg(dlg.pLen->minimum()).arg(dlg.pLen->maximum()).arg(
                     dlg.pLen->singleStep()).arg(dlg.pLen->wrapping()).arg(dlg.pLen->suffix()),
                 QString("0..600 10 1 ' s'"));
        QCOMPARE(QString("%1..%2 %3 %4 '%5'").arg(dlg.pSteps->minimum()).arg(dlg.pSteps->maximum()).arg(
                     dlg.pSteps->singleStep()).arg(dlg.pSteps->wrapping()).arg(dlg.pSteps->suffix()),
                 QString("0..1000 10 1 ' Steps'"));

        dlg.pMaxSteps->setChecked(true);
        QVERIFY(dlg.pSteps->isEnabled());
        dlg.pMaxLen->setChecked(true);
        QVERIFY(!dlg.pMaxSteps->isChecked());
        QVERIFY(!dlg.pSteps->isEnabled());
        QVERIFY(dlg.pLen->isEnabled());
        dlg.pMaxSteps->setChecked(true);
        QVERIFY(!dlg.pMaxLen->isChecked());
        QVERIFY(!dlg.pLen->isEnabled());
        dlg.pMaxSteps->setChecked(false);
        QVERIFY(!dlg.pSteps->isEnabled());

        dlg.pPeriod->setCurrentIndex(9);
        dlg.pHold->setChecked(true);
        dlg.pLen->setValue(30);
        dlg.GetRecordingParameters();
        QCOMPARE(QString("%1 %2 %3 %4 %5 %6 %7").arg(f.ini.recPeriod).arg(f.ini.recFade).arg(f.ini.recAutoStart)
                     .arg(f.ini.recStopOnTime).arg(f.ini.recTime).arg(f.ini.recStopOnSteps).arg(f.ini.recSteps),
                 QString("60000 0 0 0 30 0 100"));
    }

    // The whole road from the editor's Record: the interface's input is
    // recorded, stopped, recorded again into the same scene, played back,
    // and OK puts the steps after the current row with one undo point,
    // which Undo takes back.
    void recordPlayAndKeep()
    {
        RecordFixture f;
        CScene* scene = f.Scene("A");
        AddVirtualStep(scene, 0, 1000, {{5, 10}});
        AddVirtualStep(scene, 0, 1000, {{5, 20}});
        CEditSceneWnd& editor = f.OpenEditor(scene);
        f.ClickRow(0);
        const int undoRows = f.Undos()->rowCount();
        QStringList seen;
        f.script = [&](CRecordDmxDlg& dlg) {
            dlg.pHold->setChecked(true);
            Trigger(dlg.pRecordAction);
            QVERIFY(f.loop.recording);
            QVERIFY(!dlg.pRecordAction->isEnabled());
            QCOMPARE(f.show->recordScene->name, QString("DMX Record"));
            f.Ticks(3, 7);
            f.Ticks(1, 9);
            seen << dlg.pTime->Text();
            Trigger(dlg.pPlayAction);
            QVERIFY(!f.loop.recording);
            QVERIFY(dlg.pRecordAction->isEnabled());
            seen << dlg.pTime->Text() << f.Steps(f.show->recordScene);
            // A second recording appends to the same scene.
            CScene* first = f.show->recordScene;
            Trigger(dlg.pRecordAction);
            f.Ticks(1, 12);
            Trigger(dlg.pPlayAction);
            QCOMPARE(f.show->recordScene, first);
            seen << f.Steps(first);
            // Played back: the time display follows the scene.
            Trigger(dlg.pPlayAction);
            QVERIFY(dlg.playing);
            f.Ticks(2, 12);
            // What plays is what was recorded, on every channel of the input
            // (channel 5 shows the edited scene).
            seen << QString::number(f.show->curPage->IsPlaying(first)) << dlg.pTime->Text()
                 << QString::number(f.show->finalLevels[0][300]);
            QTest::mouseClick(dlg.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok), Qt::LeftButton);
        };
        editor.Record();
        // The editor's tick comes before that tick's sample.
        QCOMPARE(seen[0], CTimeWidget(120, nullptr).Text());
        QCOMPARE(seen[1], CTimeWidget(0, nullptr).Text());
        QCOMPARE(seen[2], QString("0/120=7 0/40=9"));
        QCOMPARE(seen[3], QString("0/120=7 0/40=9 0/40=12"));
        QCOMPARE(seen[4], QString("1"));
        QCOMPARE(seen[5], CTimeWidget(80, nullptr).Text());
        QCOMPARE(seen[6], QString("7"));
        QVERIFY(!f.loop.recording);
        QVERIFY(f.show->recordScene == nullptr);
        QVERIFY(!f.show->curPage->hasStopScenes);
        QVERIFY(f.recordHooks.showModified);
        QCOMPARE(f.ini.recFade, false);
        QCOMPARE(f.Steps(scene), QString("0/1000=10 0/120=7 0/40=9 0/40=12 0/1000=20"));
        // The scene drives the recorded channels, so that the steps play them.
        QVERIFY(scene->activChannels[0][300]);
        QCOMPARE(f.Undos()->rowCount(), undoRows + 1);
        QCOMPARE(f.UndoNames().last(), QString("Paste Step(s)"));
        // The freed record scene is read by no later tick.
        f.Ticks(3, 0);
        editor.Undo();
        QCOMPARE(f.Steps(scene), QString("0/1000=10 0/1000=20"));
    }

    // Auto start without a change of the input records nothing and the
    // time stays at 0; OK with nothing recorded adds no step and no undo.
    void autoStartWithoutChange()
    {
        RecordFixture f;
        CScene* scene = f.Scene("A");
        AddVirtualStep(scene, 0, 1000, {{5, 10}});
        CEditSceneWnd& editor = f.OpenEditor(scene);
        const int undoRows = f.Undos()->rowCount();
        f.ini.recAutoStart = true;
        f.devices.input = 4;
        QString time;
        int steps = -1;
        f.script = [&](CRecordDmxDlg& dlg) {
            Trigger(dlg.pRecordAction);
            f.Ticks(5, 4);
            steps = f.show->recordScene->steps.size();
            time = dlg.pTime->Text();
            dlg.OnOk();
        };
        editor.Record();
        QCOMPARE(steps, 0);
        QCOMPARE(time, CTimeWidget(0, nullptr).Text());
        QVERIFY(!f.loop.recording);
        QCOMPARE(f.Steps(scene), QString("0/1000=10"));
        QCOMPARE(f.Undos()->rowCount(), undoRows);
    }

    // Cancel and Escape, while recording and while playing back: nothing
    // goes on, the record scene is gone from the show and every page list
    // (later ticks would read it freed), the edited scene is untouched.
    void cancelAndEscape_data()
    {
        QTest::addColumn<bool>("escape");
        QTest::addColumn<bool>("playing");
        QTest::newRow("cancel while recording") << false << false;
        QTest::newRow("escape while recording") << true << false;
        QTest::newRow("cancel while playing") << false << true;
        QTest::newRow("escape while playing") << true << true;
    }
    void cancelAndEscape()
    {
        QFETCH(bool, escape);
        QFETCH(bool, playing);
        RecordFixture f;
        CScene* scene = f.Scene("A");
        AddVirtualStep(scene, 0, 1000, {{5, 10}});
        CEditSceneWnd& editor = f.OpenEditor(scene);
        f.ini.recPeriod = 200;
        CScene* recorded = nullptr;
        bool forgotten = false;
        f.script = [&](CRecordDmxDlg& dlg) {
            dlg.pPeriod->setCurrentIndex(1);
            Trigger(dlg.pRecordAction);
            recorded = f.show->recordScene;
            f.Ticks(3, 7);
            if (playing) {
                Trigger(dlg.pPlayAction);
                Trigger(dlg.pPlayAction);
                QVERIFY(dlg.playing);
                f.Ticks(1, 7);
            }
            QVERIFY(f.loop.recording != playing);
            if (escape)
                QTest::keyClick(&dlg, Qt::Key_Escape);
            else
                QTest::mouseClick(dlg.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Cancel),
                                  Qt::LeftButton);
            forgotten = f.Forgotten(recorded);
        };
        editor.Record();
        QVERIFY(recorded);
        QVERIFY(forgotten);
        QVERIFY(!f.loop.recording);
        QVERIFY(f.show->recordScene == nullptr);
        QVERIFY(!f.show->playing);
        // Settings stored by Record stay; no paste.
        QCOMPARE(f.ini.recPeriod, 100);
        QCOMPARE(f.Steps(scene), QString("0/1000=10"));
        f.Ticks(3, 9);
        QVERIFY(!f.loop.recording);
    }

    // Cancel without a recording leaves the stored settings as read.
    void cancelKeepsSettings()
    {
        RecordFixture f;
        CRecordDmxDlg dlg(nullptr);
        dlg.pPeriod->setCurrentIndex(4);
        dlg.pAutoStart->setChecked(true);
        dlg.OnCancel();
        QCOMPARE(f.ini.recPeriod, 40);
        QVERIFY(!f.ini.recAutoStart);
        QCOMPARE(dlg.result(), int(QDialog::Rejected));
        // Play without a record scene does nothing.
        dlg.Play();
        QVERIFY(!dlg.playing);
    }
};

TAVREX_TEST(TestRecordDlg)
#include "tst_recorddlg.moc"
