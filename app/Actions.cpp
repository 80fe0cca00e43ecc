// The main window's actions, its three menus and its tool bar, their texts in
// the current language, the window palette and the options command.
#include "Tavrex.h"
#include "base/VXTranslate.h"
#include "base/widgets/SmallControls.h"
#include "base/widgets/VXMessageBox.h"
#include "ui/fixtures/FixturesWnd.h"
#include "ui/live/FadingWnd.h"
#include "ui/live/LiveCommandsWnd.h"
#include "ui/live/PagesWnd.h"
#include "ui/options/OptionsDlg.h"
#include "ui/scene/CursorsWnd.h"
#include "ui/scene/DMXLevelsDlg.h"
#include "ui/scene/PresetsWnd.h"
#include "ui/timeline/TimeLineWnd.h"
#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QTimer>
#include <QToolBar>
#include <utility>

// Makes the actions, with the window as their parent and owner. CreateToolBarAndMenus and
// UpdateLanguage use these pointers without a test, so this has to run before both, and nCurTab
// must already be a valid tab index. The texts given here stand until UpdateLanguage replaces
// them.
void Tavrex::CreateActions()
{
    // An empty icon name gives an action without a picture, a null slot one that is connected to
    // nothing. Slots are passed as SLOT() text, so a misspelt name compiles and fails only when
    // connect runs.
    const auto action = [this](QString const& icon, QString const& text, char const* slot) {
        auto* act = new QAction(icon.isEmpty() ? QIcon() : QIcon(":/Tavrex/Images/Icons/" + icon), text, this);
        if (slot)
            connect(act, SIGNAL(triggered()), this, slot);
        return act;
    };
    pNewAct = action("New.png", tr("&New"), SLOT(New()));
    pNewAct->setShortcuts(QKeySequence::New);
    pOpenAct = action("Open.png", tr("&Open..."), SLOT(Open()));
    pOpenAct->setShortcuts(QKeySequence::Open);
    pImportAct = action("Import.png", tr("&Import..."), SLOT(Import()));
    pSaveAct = action("Save.png", tr("&Save"), SLOT(Save()));
    pSaveAct->setShortcuts(QKeySequence::Save);
    pSaveAsAct = action(QString(), tr("Save &As..."), SLOT(SaveAs()));
    // Some desktops bind no key to Save As.
    const QList<QKeySequence> saveAsKeys = QKeySequence::keyBindings(QKeySequence::SaveAs);
    pSaveAsAct->setShortcuts(saveAsKeys.isEmpty() ? QList<QKeySequence>{QKeySequence("Ctrl+Shift+S")} : saveAsKeys);
    pPrintAct = action(QString(), tr("Print..."), SLOT(Print()));
    pPrintAct->setShortcuts(QKeySequence::Print);
    pPrintPreviewAct = action(QString(), tr("Print Preview"), SLOT(PrintPreview()));
    pSavePatchAct = action(QString(), tr("Save Patch"), SLOT(SavePatch()));
    pCloseAct = action("Close.png", tr("&Close"), SLOT(close()));
    pCloseAct->setShortcut(QKeySequence(tr("Ctrl+W"), QKeySequence::NativeText));
    // Kept in their own menus where a platform would move them.
    pOptionsAct = action("Options.png", tr("Options"), SLOT(OnOptions()));
    pOptionsAct->setMenuRole(QAction::NoRole);
    pAboutAct = action("About.png", tr("&About"), SLOT(About()));
    pAboutAct->setMenuRole(QAction::NoRole);
    pShortCutsAct = action("ShortCut.png", tr("Shortcuts"), SLOT(OnShortCuts()));

    // One slot for each manual, as triggered() does not tell which manual was chosen. The array
    // takes its size from NbManuals, so raising that without adding a slot leaves null entries at
    // the end, and connect fails for those.
    static char const* const manualSlots[NbManuals] = {
        SLOT(OnManual1()), SLOT(OnManual2()), SLOT(OnManual3()), SLOT(OnManual4()), SLOT(OnManual5()),
        SLOT(OnManual6()), SLOT(OnManual7()), SLOT(OnManual8()), SLOT(OnManual9()), SLOT(OnManual10())};
    const QIcon manualIcon(":/Tavrex/Images/Icons/Manual.png");
    for (int i = 0; i < NbManuals; i++) {
        pManualActs[i] = new QAction(manualIcon, tr("Manual %1").arg(i + 1), this);
        connect(pManualActs[i], SIGNAL(triggered()), this, manualSlots[i]);
    }

    pAddSceneAct = action("AddScene.png", tr("Add Scene"), SLOT(AddScene()));
    // Nothing plays and no live channel is held yet.
    pReleaseScenesAct = action("ReleaseScenes.png", tr("Release Scenes"), SLOT(ReleaseScenes()));
    pReleaseScenesAct->setEnabled(false);
    pReleaseEffectsAct = action("ReleaseEffects.png", tr("Release Effects"), SLOT(ReleaseEffects()));
    pReleaseEffectsAct->setEnabled(false);
    pReleaseLiveAct = action("ReleaseLive.png", tr("Release Live"), SLOT(ReleaseLive()));
    pReleaseLiveAct->setEnabled(false);
    pDmxLevelsAct = action("Levels.png", tr("DMX Levels"), SLOT(DmxLevels()));
    pDmxLevelsAct->setCheckable(true);
    pVolumeAct = action("SoundOn.png", QString(), SLOT(OnVolume()));

    pTabActs[TabPresets] = action("Presets.png", tr("Presets"), SLOT(OnPresets()));
    pTabActs[TabCursors] = action("Cursors.png", tr("Cursors"), SLOT(OnCursors()));
    pTabActs[TabCommands] = action("Commands.png", tr("Commands"), SLOT(OnCommands()));
    pTabActs[TabFading] = action("Fading.png", tr("Fading"), SLOT(OnFading()));
    pTabActs[TabTimeLine] = action("Timeline.png", tr("Timeline"), SLOT(OnTimeLine()));
    // Each element of pTabActs is used here, so every tab index needs its action set above. No
    // action group is made for them, so checking one does not by itself uncheck the others.
    for (QAction* act : pTabActs)
        act->setCheckable(true);
    // setChecked emits toggled() but not triggered(), so the starting tab is marked without
    // running its slot.
    pTabActs[nCurTab]->setChecked(true);

    // The state icons of the two networks, shown only while one is down.
    pDeviceNetworkAct = action("DeviceNetworkOff.png", QString(), nullptr);
    pArtNetNetworkAct = action("ArtNetNetworkOff.png", QString(), nullptr);
    pDeviceNetworkAct->setVisible(false);
    pArtNetNetworkAct->setVisible(false);
}

// Places the actions made by CreateActions. The same QAction sits in a menu and in the tool bar,
// so its text, icon, enabled and checked state change in both at once. The show's volume must be
// set by now, as the slider starts from it.
void Tavrex::CreateToolBarAndMenus()
{
    pToolBar = addToolBar(tr("Toolbar"));
    // QMainWindow saves and restores a tool bar's place by its object name, so under another name
    // a stored state no longer matches.
    pToolBar->setObjectName("MainToolBar");
    pToolBar->setFloatable(false);
    pToolBar->setMovable(false);
    pToolBar->setIconSize(QSize(16, 16));
    pToolBar->setToolButtonStyle(Qt::ToolButtonIconOnly);

    menuBar()->setNativeMenuBar(false);
    pFileMenu = menuBar()->addMenu(tr("&File"));
    pFileMenu->addActions({pNewAct, pOpenAct, pImportAct, pSaveAct, pSaveAsAct});
    pFileMenu->addSeparator();
    pFileMenu->addActions({pPrintAct, pPrintPreviewAct, pSavePatchAct});
    pFileMenu->addSeparator();
    pFileMenu->addAction(pCloseAct);

    pToolsMenu = menuBar()->addMenu(tr("&Tools"));
    pToolsMenu->addActions({pOptionsAct, pDmxLevelsAct});
    pToolsMenu->addSeparator();
    for (QAction* act : pTabActs)
        pToolsMenu->addAction(act);

    pHelpMenu = menuBar()->addMenu(tr("&Help"));
    pHelpMenu->addActions({pAboutAct, pShortCutsAct});
    pHelpMenu->addSeparator();
    for (QAction* act : pManualActs)
        pHelpMenu->addAction(act);

    pToolBar->addActions({pNewAct, pOpenAct, pSaveAct});
    pToolBar->addSeparator();
    pToolBar->addActions({pAddSceneAct, pReleaseScenesAct, pReleaseEffectsAct, pReleaseLiveAct});
    pToolBar->addSeparator();
    pToolBar->addAction(pDmxLevelsAct);
    pToolBar->addSeparator();
    pToolBar->addAction(pVolumeAct);

    pVolumeSlider = new CVXSlider(Qt::Horizontal, this);
    // The range comes before the value because a Qt slider clamps: with its default range of 0 to
    // 99, a volume of 100 would end up as 99.
    pVolumeSlider->setRange(0, 100);
    pVolumeSlider->setValue(show.volume);
    pVolumeSlider->setFixedWidth(200);
    // Connected only after setValue, so filling in the show's volume does not call
    // OnVolumeChanged.
    connect(pVolumeSlider, SIGNAL(valueChanged(int)), this, SLOT(OnVolumeChanged(int)));
    pToolBar->addWidget(pVolumeSlider);

    // The network icons sit at the right end of the bar.
    auto* spacer = new QWidget(pToolBar);
    spacer->setFixedHeight(16);
    spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    pToolBar->addWidget(spacer);
    pToolBar->addActions({pDeviceNetworkAct, pArtNetNetworkAct});
    auto* end = new QWidget(pToolBar);
    end->setFixedSize(10, 16);
    pToolBar->addWidget(end);
}

// Needs the actions, the menus and the child windows to exist: only pDmxLevelsDlg is tested for
// null. The texts are fetched by number again on each call, so it can be repeated after a change
// of language.
void Tavrex::UpdateLanguage()
{
    pFileMenu->setTitle(CVXTranslate::GetVXWord(19));
    pToolsMenu->setTitle(CVXTranslate::GetVXWord(157));
    pHelpMenu->setTitle(CVXTranslate::GetVXWord(21));
    // An action missing from this list keeps the text it was created with. The volume action and
    // the two network actions are not in it; CreateActions makes them with an empty text.
    const std::pair<QAction*, int> texts[] = {
        {pNewAct, 5}, {pOpenAct, 6}, {pImportAct, 135}, {pSaveAct, 7}, {pSaveAsAct, 8}, {pPrintAct, 265},
        {pPrintPreviewAct, 267}, {pSavePatchAct, 268}, {pCloseAct, 9}, {pAddSceneAct, 38},
        {pReleaseScenesAct, 415}, {pReleaseEffectsAct, 333}, {pReleaseLiveAct, 334}, {pDmxLevelsAct, 81},
        {pTabActs[TabPresets], 35}, {pTabActs[TabCursors], 431}, {pTabActs[TabCommands], 466},
        {pTabActs[TabFading], 407}, {pTabActs[TabTimeLine], 346}, {pOptionsAct, 145}, {pAboutAct, 11},
        {pShortCutsAct, 356}};
    for (auto [act, line] : texts) {
        act->setText(CVXTranslate::GetVXWord(line));
        // Set along with the text: once an action has a tool tip of its own, the tip no longer
        // follows the text.
        act->setToolTip(CVXTranslate::GetVXWord(line));
    }
    // The manuals use consecutive words: manual 1 takes 474 and manual 10 takes 483.
    for (int i = 0; i < NbManuals; i++) {
        pManualActs[i]->setText(CVXTranslate::GetVXWord(474 + i));
        pManualActs[i]->setToolTip(CVXTranslate::GetVXWord(474 + i));
    }

    pPagesWnd->UpdateLanguage();
    pFixturesWnd->UpdateLanguage();
    pPresetsWnd->UpdateLanguage();
    pCursorsWnd->UpdateLanguage();
    if (pDmxLevelsDlg)
        pDmxLevelsDlg->UpdateLanguage();
    pLiveCommandsWnd->UpdateLanguage();
    pFadingWnd->UpdateLanguage();
    pTimeLineWnd->UpdateLanguage();
    // The notes' button.
    ShowMediaStatus(mediaStatus);
}

// Starts from a fresh palette that Qt derives from the theme colour and then overrides single
// roles, so nothing of an earlier theme stays in the member. setPalette at the end hands the
// result to the window.
void Tavrex::UpdateThemeColor()
{
    static const QColor alternateBase(210, 218, 238);
    static const QColor highlight(175, 175, 170);
    static const QColor highlightedText(229, 121, 72);
    static const QColor disabledText(120, 120, 120);
    palette = QPalette(iniFile.themeColor);
    palette.setBrush(QPalette::Base, QColor(245, 245, 240));
    // Black texts, grey where the control is disabled.
    for (QPalette::ColorRole role : {QPalette::Text, QPalette::ButtonText, QPalette::WindowText}) {
        palette.setBrush(role, Qt::black);
        // setBrush above fills every colour group, the disabled one too, so the grey has to come
        // after it.
        palette.setColor(QPalette::Disabled, role, disabledText);
    }
    palette.setColor(QPalette::AlternateBase, alternateBase);
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        palette.setColor(group, QPalette::Highlight, highlight);
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        palette.setColor(group, QPalette::HighlightedText, highlightedText);
    // The base style's scroll bar handle is nearly the colour of its groove
    // under this palette.
    CVXScrollBarStyle::Install();
    setPalette(palette);
}

void Tavrex::OnOptions()
{
    // The lock spans the dialog's whole life: the inner block destroys the dialog before the
    // on-top windows are restored.
    LockOnTopWnds();
    {
        COptionsDlg dlg(*this, this);
        // execFrameDialog, when set, runs the dialog in place of exec() and must return the same
        // result codes. The pages are applied only on Accepted, while the dialog still exists.
        if ((execFrameDialog ? execFrameDialog(dlg) : dlg.exec()) == QDialog::Accepted)
            dlg.ApplyPages();
    }
    RestoreOnTopWnds();
}

// Each call must be paired with EndOutputPause and must not be nested. With dmxOn true, the first
// call saves true; a second one would save false, and EndOutputPause would then leave the output
// off.
void Tavrex::BeginOutputPause()
{
    savedDmxOn = loop.dmxOn;
    loop.dmxOn = false;
    deviceBusy = true;
}

void Tavrex::EndOutputPause()
{
    // Puts back the value from the start of the pause, so a change made to loop.dmxOn in between
    // is lost.
    loop.dmxOn = savedDmxOn;
    deviceBusy = false;
}

// Marks the show modified even when the mode is the one already set, so MaybeSave will ask about
// saving.
void Tavrex::SetOutputMode(int mode)
{
    loop.artNetMode = mode;
    showModified = true;
}
