#include "SmokeFixture.h"

// The whole program as a user walks through it: every window and dialog its
// menus, tool bar, tool tabs and fixture tool bar reach, both layouts, a
// scene played and stopped; no Qt warning and no widget beyond 4096 pixels.
class TestSmoke : public QObject {
    Q_OBJECT
private slots:
    void wholeProgram()
    {
        SmokeFixture f;
        Tavrex* w = f.window;
        f.BuildShow();
        QVERIFY(w->show.globalGroup->GetMatrixFromID(1));
        QVERIFY(!w->show.effectScenes.isEmpty());
        // The pictures are seen as the program names them: the main window's
        // and the time line's tool bars join a folder and a name.
        for (char const* path : {":/Tavrex/Images/Icons/New.png", ":/Tavrex/Images/TimeLine/Play.png"})
            QVERIFY2(f.pictures.Asked().contains(path), path);

        // Saved and opened again through the file commands.
        f.answers << f.Path("Smoke.kv3");
        w->pSaveAct->trigger();
        QVERIFY(w->FinishShowWrite());
        QVERIFY(QFileInfo::exists(f.Path("Smoke.kv3")));
        f.answers << f.Path("Smoke.kv3");
        w->pOpenAct->trigger();
        f.Settle();
        QCOMPARE(w->show.firstPage->scenes.size(), 2);
        CHECK_CLEAN(f);

        // A show just opened offers every command of the menus and the tool
        // bar but the releases, which wait for something to release (the
        // network icons, hidden while the networks are up, are disabled so).
        const QList<QAction*> releases{w->pReleaseScenesAct, w->pReleaseEffectsAct, w->pReleaseLiveAct};
        for (QWidget* holder : {static_cast<QWidget*>(w->pFileMenu), static_cast<QWidget*>(w->pToolsMenu),
                                static_cast<QWidget*>(w->pHelpMenu), static_cast<QWidget*>(w->pToolBar)})
            for (QAction* action : holder->actions())
                if (!action->isSeparator() && action->isVisible() && !releases.contains(action))
                    QVERIFY2(action->isEnabled(), qPrintable(action->text()));

        // Menus and tool bar: the tool bar closes the DMX levels window the
        // menu opened, and turns the sound off.
        for (QMenu* menu : {w->pFileMenu, w->pToolsMenu, w->pHelpMenu})
            f.TriggerAll(menu->actions());
        QVERIFY(w->pDmxLevelsDlg && w->pDmxLevelsDlg->isVisible());
        f.TriggerAll(w->pToolBar->actions());
        QVERIFY(!w->pDmxLevelsDlg->isVisible());
        QVERIFY(!w->bSoundOn);
        for (char const* name : {"COptionsDlg", "CAboutDlg"})
            QVERIFY2(f.dialogs.contains(name), qPrintable(f.dialogs.join(' ')));
        // The temporary folder holds no manuals.
        QCOMPARE(f.boxes.count("Info: There is no manual..."), int(Tavrex::NbManuals));
        CHECK_CLEAN(f);

        // The fixture view's tool bar, everything selected (the lock, which
        // disables the placing buttons, last); the patch dialog is
        // modeless: its tabs are visited and it is cancelled.
        CFixturesWnd* fixtures = w->pFixturesWnd;
        fixtures->SelectAll();
        QList<QToolButton*> buttons = fixtures->toolBar->findChildren<QToolButton*>();
        buttons.removeOne(fixtures->lockButton);
        buttons << fixtures->lockButton << fixtures->lockButton;
        for (QToolButton* button : buttons) {
            if (!button->isVisible() || !button->isEnabled())
                continue;
            QTest::mouseClick(button, Qt::LeftButton);
            f.Settle();
            if (CAddFixturesDlg* patch = fixtures->addFixturesDlg) {
                for (int i = 0; i < patch->tabs->count(); i++) {
                    patch->tabs->setCurrentIndex(i);
                    f.Settle();
                }
                patch->reject();
                QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
                f.dialogs << "CAddFixturesDlg";
            }
        }
        for (char const* name : {"CAddFixturesDlg", "CAssignIdsDlg", "CGroupOptionsDlg", "CMatrixDimDlg"})
            QVERIFY2(f.dialogs.contains(name), qPrintable(f.dialogs.join(' ')));
        CHECK_CLEAN(f);

        // Every tool tab from every other, in both layouts: the split bar
        // turns the vertical layout horizontal, and back.
        QVERIFY(w->iniFile.bVertLayout);
        for (bool vertical : {false, true}) {
            f.SwitchAllTabs();
            QTest::mouseClick(w->pSplitBar, Qt::LeftButton);
            f.Settle();
            QCOMPARE(w->iniFile.bVertLayout, vertical);
            QCOMPARE(w->pSplitBar->bVertical, vertical);
        }
        CHECK_CLEAN(f);

        // A scene played from its button reaches the output, and stops. The
        // tool bar's default levels held the cell live: released first.
        w->pPagesWnd->SetCurPage(0);
        f.Settle();
        CPageWnd* view = w->pPagesWnd->ShownPageView();
        QVERIFY(view && !view->butRects.isEmpty());
        CFixture* cell = w->show.globalGroup->GetFixtureFromID(100);
        QVERIFY(cell);
        w->ReleaseLive();
        w->ReleaseEffects();
        f.clock.Advance(25);
        w->OnTimer();
        QCOMPARE(int(w->show.finalLevels[cell->universe][cell->address]), 0);
        QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier, view->butRects[0].center());
        f.clock.Advance(25);
        w->OnTimer();
        QCOMPARE(view->marks, QList<int>{0});
        QCOMPARE(int(w->show.finalLevels[cell->universe][cell->address]), 255);
        QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier, view->butRects[0].center());
        for (int i = 0; i < 40; i++) {
            f.clock.Advance(25);
            w->OnTimer();
        }
        QVERIFY(view->marks.isEmpty());
        QCOMPARE(int(w->show.finalLevels[cell->universe][cell->address]), 0);
        CHECK_CLEAN(f);

        // A new show, then the window closes.
        f.button = QMessageBox::Discard;
        w->pNewAct->trigger();
        f.Settle();
        f.Close();
    }

    // The id assignment over every fixture of four full universes: more
    // tiles than a screen holds, yet the dialog stays on the screen.
    void assignIdsOfManyFixtures()
    {
        SmokeFixture f;
        Tavrex* w = f.window;
        CFixtureProfile* dimmer = MakeProfile({vxChannelDimmer});
        w->show.profiles << dimmer;
        CPatchLists lists;
        std::vector<std::unique_ptr<CDrawFixture>> records;
        for (int k = 0; k < 4 * 512; k++) {
            records.emplace_back(new CDrawFixture(dimmer, k / 512, k % 512, -1));
            records.back()->id = k + 1;
            records.back()->name = QString("Dimmer.%1").arg(k + 1);
            lists.fixtures << records.back().get();
        }
        w->pFixturesWnd->ApplyPatch(lists);
        w->pFixturesWnd->SelectAll();
        QTest::mouseClick(w->pFixturesWnd->assignIdsButton, Qt::LeftButton);
        f.Settle();
        QVERIFY2(f.dialogs.contains("CAssignIdsDlg"), qPrintable(f.dialogs.join(' ')));
        CHECK_CLEAN(f);
    }

    // Inside the tool tabs: the universe button of the channel faders, every
    // live command, the fading lists' import, time and check commands and a
    // fading button with its menu, and the time line's block menu, default
    // menu and tool bar.
    void toolTabs()
    {
        SmokeFixture f;
        Tavrex* w = f.window;
        f.BuildShow();
        w->pPagesWnd->SetCurPage(0);
        f.Settle();

        w->OnCursors();
        f.Settle();
        f.dialogs.clear();
        QTest::mouseClick(w->pCursorsWnd->pSelUniverse, Qt::LeftButton, Qt::NoModifier, QPoint(54, 20));
        f.Settle();
        QCOMPARE(f.dialogs, QStringList{"COptionsDlg"});
        CHECK_CLEAN(f);

        // Each command twice: the pause and the live colour end as they
        // began; beam on, pressed after blackout, ends it and stays on.
        w->OnCommands();
        f.Settle();
        for (bool first : {true, false}) {
            f.ClickAll(w->pLiveCommandsWnd->findChildren<QPushButton*>());
            f.ClickAll(w->pLiveCommandsWnd->findChildren<QCheckBox*>());
            QCOMPARE(w->show.pause, first);
            QCOMPARE(w->show.liveColor, first);
            QVERIFY(w->show.beamOn);
            QVERIFY(!w->show.blackOut);
        }
        CHECK_CLEAN(f);

        w->OnFading();
        f.Settle();
        CFadingWnd* fading = w->pFadingWnd;
        fading->outActs[3]->trigger();
        fading->inActs[3]->trigger();
        f.Settle();
        QCOMPARE(fading->outList->rowCount(), 2);
        fading->outList->selectAll();
        fading->inList->selectAll();
        for (int act : {2, 0}) {
            fading->outActs[act]->trigger();
            fading->inActs[act]->trigger();
            f.Settle();
        }
        QCOMPARE(f.dialogs.count("CTimeFadeDlg"), 2);
        f.ClickAll(QList<QToolButton*>{fading->addBut, fading->invertBut, fading->playBut, fading->pauseBut,
                                       fading->endBut, fading->stopBut});
        QCOMPARE(w->show.fadingButtons.size(), 1);
        QTest::mouseClick(fading->buttonsWnd, Qt::RightButton, Qt::NoModifier,
                          w->show.fadingButtons.first()->rect.center());
        QCOMPARE(f.menu.size(), 3);
        fading->outActs[1]->trigger();
        fading->inActs[1]->trigger();
        f.Settle();
        CHECK_CLEAN(f);

        // Every entry of the block's menu but Remove, then the default menu:
        // a marker added and the copied block pasted.
        w->OnTimeLine();
        f.Settle();
        CTimeLineWnd* timeLine = w->pTimeLineWnd;
        CTimeLineCtrl* ctrl = timeLine->pCtrl;
        CTimeLine* line = w->timeLines.lines.first();
        auto onBlock = [&] { return line->blocks.first()->rect.center(); };
        QTest::mouseClick(ctrl, Qt::RightButton, Qt::NoModifier, onBlock());
        const QStringList entries = f.menu;
        QVERIFY(entries.size() >= 5);
        for (QString const& entry : entries)
            if (entry != "-" && entry != CVXTranslate::GetVXWord(42)) {
                f.menuPick = entry;
                QTest::mouseClick(ctrl, Qt::RightButton, Qt::NoModifier, onBlock());
                f.Settle();
            }
        for (char const* name : {"CTimeDlg", "CColorDlg"})
            QVERIFY2(f.dialogs.contains(name), qPrintable(f.dialogs.join(' ')));
        // The marker goes where the mouse is.
        const QPoint empty(ctrl->width() - 20, onBlock().y());
        QTest::mouseMove(ctrl, empty);
        QTest::mouseClick(ctrl, Qt::RightButton, Qt::NoModifier, empty);
        for (QString const& entry : QStringList(f.menu)) {
            f.menuPick = entry;
            QTest::mouseClick(ctrl, Qt::RightButton, Qt::NoModifier, empty);
            f.Settle();
        }
        f.menuPick.clear();
        QCOMPARE(w->timeLines.markers.size(), 1);
        QCOMPARE(line->blocks.size(), 2);
        CHECK_CLEAN(f);

        // The tool bar with a block selected; Remove left out, Stop last.
        QTest::mouseClick(ctrl, Qt::LeftButton, Qt::NoModifier, onBlock());
        f.Settle();
        QVERIFY(timeLine->colorBlockBtn->isEnabled());
        QList<QToolButton*> buttons = timeLine->toolBar->findChildren<QToolButton*>();
        buttons.removeOne(timeLine->stopBtn);
        buttons << timeLine->stopBtn;
        f.ClickAll(buttons, {timeLine->removeBlockBtn, timeLine->toolBar->findChild<QWidget*>("qt_toolbar_ext_button")});
        QVERIFY(!w->timeLines.playing);
        QCOMPARE(line->blocks.size(), 2);
        CHECK_CLEAN(f);
        f.Close();
    }

    // The scene editor opened from a scene button, with its dialogs and the
    // masks editor over it; the effect-scene editor with the editor of every
    // effect kind in the effect host, the matrix ones on the matrix.
    void editors()
    {
        SmokeFixture f;
        Tavrex* w = f.window;
        f.BuildShow();
        CPagesWnd* pages = w->pPagesWnd;
        pages->SetCurPage(0);
        f.Settle();
        CPageWnd* view = pages->ShownPageView();
        QVERIFY(view && !view->butRects.isEmpty());
        QTest::mouseClick(view, Qt::LeftButton, Qt::ControlModifier, view->butRects[0].center());
        f.Settle();
        auto* scene = qobject_cast<CEditSceneWnd*>(pages->editors[CLiveEditor::SceneEditor]);
        QVERIFY(scene);
        QCOMPARE(pages->nShownView, int(CLiveEditor::SceneEditor));

        // Recording needs an input port; the simulated bus has none.
        const auto hasInput = CEditSceneWnd::hasDmxInput;
        CEditSceneWnd::hasDmxInput = [] { return true; };
        scene->SelectStep(0);
        f.Settle();
        // Each button, the ones that toggle twice; Remove last.
        QList<QToolButton*> buttons;
        for (int b : {CEditSceneWnd::AddBt, CEditSceneWnd::TimeBt, CEditSceneWnd::CopyBt, CEditSceneWnd::PasteBt,
                      CEditSceneWnd::UndoBt, CEditSceneWnd::RedoBt, CEditSceneWnd::PlayBt, CEditSceneWnd::PlayBt,
                      CEditSceneWnd::RecordBt, CEditSceneWnd::CopyLiveBt, CEditSceneWnd::DmxBt, CEditSceneWnd::DmxBt,
                      CEditSceneWnd::CutBt, CEditSceneWnd::RemoveBt})
            buttons << scene->pButtons[b];
        f.ClickAll(buttons);
        CEditSceneWnd::hasDmxInput = hasInput;
        QVERIFY(f.pictures.Asked().contains(":/Tavrex/Images/Icons/CopyLive.png"));
        f.ClickAll(QList<QPushButton*>{scene->pPlayModeInfo, scene->pTriggers, scene->pMedias});
        // The release list is a play mode.
        f.AnswerNextModal();
        scene->pPlayMode->setCurrentIndex(4);
        f.Settle();
        scene->pPlayMode->setCurrentIndex(0);
        for (char const* name : {"CTimeStepDlg", "CRecordDmxDlg", "CTriggerDlg", "CSceneMediaDlg", "CScenesListDlg"})
            QVERIFY2(f.dialogs.contains(name), qPrintable(f.dialogs.join(' ')));
        QVERIFY(!scene->IsPlaying());
        CHECK_CLEAN(f);

        w->EditMask();
        f.Settle();
        auto* masks = qobject_cast<CEditMasksWnd*>(pages->editors[CLiveEditor::MasksEditor]);
        QVERIFY(masks);
        masks->OnCancel();
        f.Settle();
        QCOMPARE(pages->nShownView, int(CLiveEditor::SceneEditor));
        scene->OnCancel();
        f.Settle();
        QCOMPARE(pages->nShownView, int(CLiveEditor::PageView));
        CHECK_CLEAN(f);

        // An empty effect scene on the Effects tab opens the effect-scene
        // editor; each kind the selection offers opens the host, and
        // Parameters comes back. The matrix first, then the moving heads.
        WalkEffectKinds(f, [](CEffectsWnd*) {});
        if (QTest::currentTestFailed())
            return;
        CHECK_CLEAN(f);
        f.Close();
    }

    // The media lines from a WAV file and a short clip written here: the
    // video window, and the band filter dialog of each line's block at each
    // of its kinds.
    void mediaLines()
    {
        SmokeFixture f;
        Tavrex* w = f.window;
        f.BuildShow();
        MediaFixture::Audio audio;
        audio.channels = 1;
        audio.rate = 8000;
        audio.samples = 16000;
        audio.value = MediaFixture::Square([](int, long long) { return 1000.0; });
        QCOMPARE(MediaFixture::Write(f.Path("Music.wav"), "wav", nullptr, &audio), QString());
        MediaFixture::Video video;
        video.colour = [](int frame) { return frame < 25 ? QColor(Qt::red) : QColor(Qt::blue); };
        QCOMPARE(MediaFixture::Write(f.Path("Clip.mkv"), "matroska", &video, &audio), QString());

        w->OnTimeLine();
        f.Settle();
        CTimeLineWnd* timeLine = w->pTimeLineWnd;
        for (char const* name : {"Music.wav", "Clip.mkv"}) {
            f.answers << f.Path(name);
            timeLine->Open();
            f.Settle();
        }
        CTimeLineState& lines = w->timeLines;
        QVERIFY(lines.musicLine && lines.videoLine);
        QVERIFY(!lines.musicLine->blocks.isEmpty() && !lines.videoLine->blocks.isEmpty());
        timeLine->pCtrl->SetVideoVisible(true, true);
        f.Settle();
        CVideoDlg* videoWindow = timeLine->pCtrl->videoDlg;
        // No sound server on a test machine: the media player says so once.
        f.messages.Remove("PulseAudioService: pa_context_connect() failed");
        QVERIFY(videoWindow && videoWindow->isVisible());
        videoWindow->grab();
        CHECK_CLEAN(f);

        const auto resetFilter = qScopeGuard([] { CFilterDlg::execDialog = {}; });
        CFilterDlg::execDialog = [&f](CFilterDlg& dialog) {
            dialog.show();
            dialog.m_pCheckApply->setChecked(true);
            for (QRadioButton* kind : {dialog.m_pRadioHP, dialog.m_pRadioBP, dialog.m_pRadioLP}) {
                QTest::mouseClick(kind, Qt::LeftButton);
                f.Settle();
                dialog.grab();
            }
            return f.Visit(dialog);
        };
        CTimeLineCtrl* ctrl = timeLine->pCtrl;
        f.menuPick = CVXTranslate::GetVXWord(362);
        for (CTimeLine* line : {static_cast<CTimeLine*>(lines.musicLine), static_cast<CTimeLine*>(lines.videoLine)}) {
            const QPoint onBlock = line->blocks.first()->rect.center();
            QTest::mouseClick(ctrl, Qt::LeftButton, Qt::NoModifier, onBlock);
            QTest::mouseClick(ctrl, Qt::RightButton, Qt::NoModifier, onBlock);
            f.Settle();
        }
        f.menuPick.clear();
        QCOMPARE(f.dialogs.count("CFilterDlg"), 2);
        CHECK_CLEAN(f);
        f.Close();
    }
};
TAVREX_TEST(TestSmoke)
// The same walks in every other language, two languages a process so that
// each keeps a time limit of its own: under the sanitizers one language's
// walks take over a minute.
class LanguageWalk : public TestSmoke {
    Q_OBJECT
public:
    explicit LanguageWalk(QList<int> languages) : languages(std::move(languages)) {}

private slots:
    void initTestCase_data()
    {
        static const char* const names[CVXTranslate::NbLanguages] = {
            "English", "French", "German", "Dutch", "Spanish", "Italian", "Brazilian",
            "Czech", "Polish", "Simplified Chinese", "Traditional Chinese", "Korean", "Japanese"};
        QTest::addColumn<int>("language");
        for (int language : languages)
            QTest::newRow(names[language]) << language;
    }
    // The settings the fixture writes carry the language; the window reads it.
    void init()
    {
        QFETCH_GLOBAL(int, language);
        CVXTranslate::SetLanguage(language);
    }
    void cleanup() { CVXTranslate::SetLanguage(0); }

private:
    QList<int> languages;
};

TAVREX_TEST_AS(TestSmokeFrenchGerman, LanguageWalk, QList<int>{1, 2})
TAVREX_TEST_AS(TestSmokeDutchSpanish, LanguageWalk, QList<int>{3, 4})
TAVREX_TEST_AS(TestSmokeItalianBrazilian, LanguageWalk, QList<int>{5, 6})
TAVREX_TEST_AS(TestSmokeCzechPolish, LanguageWalk, QList<int>{7, 8})
TAVREX_TEST_AS(TestSmokeChinese, LanguageWalk, QList<int>{9, 10})
TAVREX_TEST_AS(TestSmokeKoreanJapanese, LanguageWalk, QList<int>{11, 12})
#include "tst_smoke.moc"
