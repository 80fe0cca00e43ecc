// The main window's child windows, its two splitter layouts with the split
// bar that switches them, the tool tabs, and the sound volume.
#include "Tavrex.h"
#include "ToolsWnd.h"
#include "VXSplitBar.h"
#include "base/widgets/SmallControls.h"
#include "base/widgets/VXTabs.h"
#include "ui/fixtures/FixturesView.h"
#include "ui/fixtures/FixturesWnd.h"
#include "ui/patch/AddFixturesDlg.h"
#include "ui/effects/EditEffectWnd.h"
#include "ui/effects/EffectWnd.h"
#include "ui/effects/EffectsWnd.h"
#include "ui/live/FadingWnd.h"
#include "ui/live/LiveCommandsWnd.h"
#include "ui/live/PageWnd.h"
#include "ui/live/PagesWnd.h"
#include "ui/scene/CursorsWnd.h"
#include "ui/scene/EditMasksWnd.h"
#include "ui/scene/EditSceneWnd.h"
#include "ui/scene/PresetsWnd.h"
#include "ui/scene/RecordDmxDlg.h"
#include "ui/timeline/TimeLineCtrl.h"
#include "ui/timeline/TimeLineHeader.h"
#include "ui/timeline/TimeLineWnd.h"
#include <QAction>
#include <QScreen>
#include <QSignalBlocker>
#include <QSplitter>
#include <QTimer>

namespace {
const int kSplitBarSize = 9;
const int kHandleWidth = 2;

QSplitter* NewSplitter(Qt::Orientation orientation, QWidget* parent, QWidget* first, QWidget* second)
{
    auto* splitter = new QSplitter(orientation, parent);
    splitter->setHandleWidth(kHandleWidth);
    splitter->addWidget(first);
    splitter->addWidget(second);
    return splitter;
}
}

void Tavrex::CreateWindows()
{
    pPagesWnd = new CPagesWnd(this);
    CPagesWnd::createEditor = [](int view, QWidget* parent) -> CLiveEditor* {
        if (view == CLiveEditor::SceneEditor)
            return new CEditSceneWnd(parent);
        if (view == CLiveEditor::EffectSceneEditor)
            return new CEditEffectWnd(parent);
        if (view == CLiveEditor::MasksEditor)
            return new CEditMasksWnd(parent);
        if (view == CLiveEditor::EffectEditor)
            return new CEffectsWnd(&pShow->effectGenerator, parent);
        return nullptr;
    };
    CEditMasksWnd::addMask = [] {
        if (Tavrex::Instance())
            Tavrex::Instance()->AddMask();
    };
    CEditSceneWnd::hasDmxInput = [] { return Tavrex::Instance() && Tavrex::Instance()->loop.HasInputPort(); };
    CEditSceneWnd::isRecording = [] { return Tavrex::Instance() && Tavrex::Instance()->loop.recording; };
    CEditSceneWnd::createRecordDlg = []() -> QDialog* { return new CRecordDmxDlg(Tavrex::Instance()); };
    CRecordDmxDlg::stopMainRecording = [] {
        if (Tavrex::Instance())
            Tavrex::Instance()->StopRecording();
    };
    CRecordDmxDlg::recordingTime = [] { return Tavrex::Instance() ? Tavrex::Instance()->loop.recordTime : 0; };
    // A scene drag's format follows the tool tab shown.
    CPageWnd::displayTab = [] { return Tavrex::Instance() ? Tavrex::Instance()->nCurTab : int(TabPresets); };
    CFixturesWnd::createAddFixturesDlg = [](int, QWidget* parent) { return new CAddFixturesDlg(parent); };
    pFixturesWnd = new CFixturesWnd(this);
    pFixtView = pFixturesWnd->view;
    pToolsWnd = new CToolsWnd(this);
    pPresetsWnd = new CPresetsWnd(this);
    // The effect host borrows the panel's colour control for colour effects.
    CEffectsWnd::displayColorPicker = [] {
        if (Tavrex::Instance())
            Tavrex::Instance()->pPresetsWnd->DisplayEffectColorPicker();
    };
    CEffectsWnd::colorPicker = [] { return Tavrex::Instance() ? Tavrex::Instance()->pPresetsWnd->ColorCtrl() : nullptr; };
    CEffectsWnd::releaseColorPicker = [] {
        if (Tavrex::Instance())
            Tavrex::Instance()->pPresetsWnd->ReleaseEffectColorPicker();
    };
    CEffectsWnd::selectEffectFixtures = [](CEffect* effect) {
        if (Tavrex::Instance())
            Tavrex::Instance()->pFixturesWnd->SelectEffectFixtures(effect);
    };
    pPresetsWnd->openColorEditor = []() -> CColorEditorLink* {
        CPagesWnd* pages = Tavrex::Instance() ? Tavrex::Instance()->pPagesWnd : nullptr;
        auto* host = pages ? qobject_cast<CEffectsWnd*>(pages->editors[CLiveEditor::EffectEditor]) : nullptr;
        return host ? host->m_pEffectWnd : nullptr;
    };
    pToolsWnd->pTabBar->AddTab(":/Tavrex/Images/Icons/Presets.png");
    pCursorsWnd = new CCursorsWnd(this);
    CCursorsWnd::openOptions = [] {
        if (Tavrex::Instance())
            Tavrex::Instance()->OnOptions();
    };
    // An open effect editor marks its channels again on the universe shown.
    CDmxChannelsWnd::updateEffectChannels = [] {
        CPagesWnd* pages = Tavrex::Instance() ? Tavrex::Instance()->pPagesWnd : nullptr;
        if (!pages || (pages->nShownView != CLiveEditor::EffectSceneEditor && pages->nShownView != CLiveEditor::EffectEditor))
            return;
        if (CLiveEditor* host = pages->editors[CLiveEditor::EffectEditor])
            host->UpdateEditChannels(true);
    };
    pCursorsWnd->UpdateUniverse(-1);
    pCursorsWnd->hide();
    pToolsWnd->pTabBar->AddTab(":/Tavrex/Images/Icons/Cursors.png");
    pLiveCommandsWnd = new CLiveCommandsWnd(this);
    CLiveCommandsWnd::nextLocked = [] {
        Tavrex* window = Tavrex::Instance();
        return window && (window->loop.editMode || window->windows.PageViewEffectMode());
    };
    pLiveCommandsWnd->hide();
    pToolsWnd->pTabBar->AddTab(":/Tavrex/Images/Icons/Commands.png");
    pFadingWnd = new CFadingWnd(this);
    pFadingWnd->hide();
    pToolsWnd->pTabBar->AddTab(":/Tavrex/Images/Icons/Fading.png");
    pTimeLineWnd = new CTimeLineWnd(this);
    // A scene dropped on the time line is the page view's current one.
    CTimeLineCtrl::dragSource = [](CPage*& page, CScene*& scene) {
        page = nullptr;
        scene = nullptr;
        if (Tavrex::Instance())
            Tavrex::Instance()->GetCurPageScene(page, scene);
    };
    pTimeLineWnd->hide();
    pToolsWnd->pTabBar->AddTab(":/Tavrex/Images/Icons/Timeline.png");
    // The scene button menu hands scenes to the fading lists and time lines.
    CPageWnd::fadeList = [](bool fadeIn) -> CFadingSceneList* {
        Tavrex* window = Tavrex::Instance();
        if (!window || !window->pFadingWnd)
            return nullptr;
        return fadeIn ? window->pFadingWnd->inList : window->pFadingWnd->outList;
    };
    CPageWnd::addTimeLine = [](int index) {
        if (Tavrex* window = Tavrex::Instance())
            window->pTimeLineWnd->pLineHeader->AddLine(index);
    };
    CPageWnd::dropOnTimeLine = [](CPage* page, CScene* scene, CTimeLine* line, int time) {
        if (Tavrex* window = Tavrex::Instance())
            window->pTimeLineWnd->pCtrl->DropSceneAt(page, scene, line, time);
    };
    // No scene editor opens while a cross-fade runs or the time line plays;
    // a renamed page's scenes are named anew in the fading lists and blocks.
    CPagesWnd::editLocked = [] {
        Tavrex* window = Tavrex::Instance();
        return window && (window->pFadingWnd->fading || window->timeLines.playing);
    };
    CPagesWnd::sceneRenamed = [](CScene* scene) { pMainWnd->UpdateSceneName(scene); };
    pToolsWnd->SetWnd(pPresetsWnd, Qt::AlignLeft, Qt::ScrollBarAlwaysOff);
    connect(pToolsWnd->pTabBar, SIGNAL(tabChanged(int)), this, SLOT(OnTabChanged(int)));

    pSplitBar = new CVXSplitBar(this);
    connect(pSplitBar, SIGNAL(vxSplitPressed(bool)), this, SLOT(OnVxSplitPressed(bool)));
    if (iniFile.bVertLayout)
        SetVertSplitConfig();
    else
        SetHorzSplitConfig();
}

void Tavrex::KeepColumnSizes(QSplitter* columns)
{
    // A layout never shown has no sizes yet; the stored ones stay.
    const QList<int> sizes = columns->sizes();
    int total = 0;
    for (int size : sizes)
        total += size;
    if (total > 0)
        iniFile.splitterSizes = sizes;
}

void Tavrex::InitColumnSizes(QSplitter* replaced)
{
    // The columns keep their widths from one layout to the other.
    if (replaced)
        KeepColumnSizes(replaced);
    const int width = screen()->availableGeometry().width();
    if (iniFile.splitterSizes.isEmpty())
        iniFile.splitterSizes = {width / 2, width / 2};
}

void Tavrex::SetVertSplitConfig()
{
    InitColumnSizes(pHorzSplitter);
    pSplitBar->bVertical = true;
    pVertTopSplitter = NewSplitter(Qt::Horizontal, this, pPagesWnd, pFixturesWnd);
    pVertBottomSplitter = NewSplitter(Qt::Horizontal, this, pSplitBar, pToolsWnd);
    connect(pVertBottomSplitter, SIGNAL(splitterMoved(int, int)), this, SLOT(OnSplitterMoved(int, int)));
    pVertSplitter = NewSplitter(Qt::Vertical, this, pVertTopSplitter, pVertBottomSplitter);
    SetVertSplitSizes();
    // The old layout, emptied of the child windows, goes later.
    setCentralWidget(pVertSplitter);
    pHorzSplitter = pHorzLeftSplitter = pHorzRightSplitter = nullptr;
    splitterState = pVertBottomSplitter->saveState();
    iniFile.bVertLayout = true;
}

void Tavrex::SetHorzSplitConfig()
{
    InitColumnSizes(pVertTopSplitter);
    pSplitBar->bVertical = false;
    pHorzLeftSplitter = NewSplitter(Qt::Vertical, this, pPagesWnd, pSplitBar);
    // The window is lower than the screen: the pages window gives up the
    // difference, the bar keeps its 9 pixels.
    pHorzLeftSplitter->setStretchFactor(0, 1);
    pHorzLeftSplitter->setStretchFactor(1, 0);
    connect(pHorzLeftSplitter, SIGNAL(splitterMoved(int, int)), this, SLOT(OnSplitterMoved(int, int)));
    pHorzRightSplitter = NewSplitter(Qt::Vertical, this, pFixturesWnd, pToolsWnd);
    pHorzSplitter = NewSplitter(Qt::Horizontal, this, pHorzLeftSplitter, pHorzRightSplitter);
    SetHorzSplitSizes();
    setCentralWidget(pHorzSplitter);
    pVertSplitter = pVertTopSplitter = pVertBottomSplitter = nullptr;
    splitterState = pHorzLeftSplitter->saveState();
    iniFile.bVertLayout = false;
}

void Tavrex::SetVertSplitSizes()
{
    const int width = screen()->availableGeometry().width();
    pVertBottomSplitter->setSizes({kSplitBarSize, width - kSplitBarSize});
    if (!iniFile.splitterSizes.isEmpty())
        pVertTopSplitter->setSizes(iniFile.splitterSizes);
}

void Tavrex::SetHorzSplitSizes()
{
    const int height = screen()->availableGeometry().height();
    pHorzLeftSplitter->setSizes({height - kSplitBarSize, kSplitBarSize});
    if (!iniFile.splitterSizes.isEmpty())
        pHorzSplitter->setSizes(iniFile.splitterSizes);
}

void Tavrex::OnVxSplitPressed(bool vertical)
{
    if (vertical)
        SetHorzSplitConfig();
    else
        SetVertSplitConfig();
}

void Tavrex::OnSplitterMoved(int, int)
{
    // A drag that began before a switch still moves the old layout's handle.
    QSplitter* const barSplitter = iniFile.bVertLayout ? pVertBottomSplitter : pHorzLeftSplitter;
    if (layoutSwitchPending || (sender() && sender() != barSplitter))
        return;
    // The bar may grow up to the pages window's width (vertical layout) or
    // the tool area's height (horizontal layout) before the layout turns.
    const bool snapBack = iniFile.bVertLayout
                              ? pVertBottomSplitter->sizes().value(0) <= pVertTopSplitter->sizes().value(0)
                              : pHorzLeftSplitter->sizes().value(1) <= pHorzRightSplitter->sizes().value(1);
    if (snapBack) {
        barSplitter->restoreState(splitterState);
        return;
    }
    // The other layout takes the bar out of this splitter, which deletes the
    // handle whose drag is reporting: the switch waits for the event loop.
    layoutSwitchPending = true;
    QTimer::singleShot(0, this, [this] {
        layoutSwitchPending = false;
        OnVxSplitPressed(iniFile.bVertLayout);
    });
}

void Tavrex::SetCurrentTab(eDisplayTab tab, QWidget* wnd, Qt::Alignment alignment, Qt::ScrollBarPolicy policy)
{
    if (tab == nCurTab)
        return;
    if (QWidget* old = pToolsWnd->SetWnd(wnd, alignment, policy)) {
        // Out of the scroll area it would have no owner: it stays the main
        // window's, so that it goes with the other child windows, before the show.
        old->setParent(this);
        old->hide();
    }
    pTabActs[nCurTab]->setChecked(false);
    nCurTab = tab;
    // Keys and Delete go to the tool window shown.
    router.curTab = tab;
    wnd->show();
    pTabActs[tab]->setChecked(true);
    if (tab == TabPresets) {
        pToolsWnd->setFixedHeight(CToolsWnd::PresetsHeight);
        pPresetsWnd->UpdateSelection();
        return;
    }
    // The other tool windows grow with the splitter. Both limits are set
    // directly: a fixed height of the widget maximum, even for a moment,
    // lays the tool area out millions of pixels tall.
    pToolsWnd->setMinimumHeight(CToolsWnd::PresetsHeight);
    pToolsWnd->setMaximumHeight(QWIDGETSIZE_MAX);
    if (tab == TabCursors)
        pCursorsWnd->UpdateUniverse(-1);
    else if (tab == TabFading)
        pFadingWnd->UpdateLanguage();
}

void Tavrex::ShowTab(int tab)
{
    QWidget* const windows[NbDisplayTabs] = {pPresetsWnd, pCursorsWnd, pLiveCommandsWnd, pFadingWnd, pTimeLineWnd};
    if (tab == TabPresets)
        SetCurrentTab(TabPresets, windows[tab], Qt::AlignLeft, Qt::ScrollBarAlwaysOff);
    else
        SetCurrentTab(eDisplayTab(tab), windows[tab], Qt::AlignCenter, Qt::ScrollBarAsNeeded);
}

void Tavrex::OnTabChanged(int tab)
{
    if (tab >= 0 && tab < NbDisplayTabs)
        ShowTab(tab);
}

void Tavrex::SelectTab(int tab)
{
    if (pToolsWnd->pTabBar->TabCount() > tab) {
        pToolsWnd->pTabBar->m_nCurTab = tab;
        pToolsWnd->pTabBar->update();
    }
    // Triggering the checked action unchecks it, though its tab stays current.
    if (tab == nCurTab)
        pTabActs[tab]->setChecked(true);
    ShowTab(tab);
}

void Tavrex::OnPresets() { SelectTab(TabPresets); }
void Tavrex::OnCursors() { SelectTab(TabCursors); }
void Tavrex::OnCommands() { SelectTab(TabCommands); }
void Tavrex::OnFading() { SelectTab(TabFading); }
void Tavrex::OnTimeLine() { SelectTab(TabTimeLine); }

void Tavrex::ShowPresets() { ShowTab(TabPresets); }
void Tavrex::ShowCursors() { ShowTab(TabCursors); }
void Tavrex::ShowCommands() { ShowTab(TabCommands); }
void Tavrex::ShowFading() { ShowTab(TabFading); }
void Tavrex::ShowTimeLine() { ShowTab(TabTimeLine); }

void Tavrex::OnVolumeChanged(int volume)
{
    show.SetVolume(volume);
    nVolume = volume;
}

void Tavrex::OnVolume()
{
    static const QIcon on(":/Tavrex/Images/Icons/SoundOn.png");
    static const QIcon off(":/Tavrex/Images/Icons/SoundOff.png");
    bSoundOn = !bSoundOn;
    pVolumeAct->setIcon(bSoundOn ? on : off);
    {
        // The slider shows 0 while muted; the level to come back to stays.
        const QSignalBlocker blocker(pVolumeSlider);
        pVolumeSlider->setValue(bSoundOn ? nVolume : 0);
    }
    pVolumeSlider->setEnabled(bSoundOn);
    show.SetVolume(bSoundOn ? nVolume : 0);
}

void Tavrex::Minimize()
{
    showMinimized();
}

void Tavrex::Maximize()
{
    if (isMaximized())
        showNormal();
    else
        showMaximized();
}

void Tavrex::RestoreWindowParams()
{
    // The pages window's tab index: page n is tab n + 1.
    const int page = iniFile.curPage;
    if (page >= 1 && page <= show.pages.size())
        pPagesWnd->SetCurPage(page - 1);
    const int tab = iniFile.curToolTab;
    if (tab > 0) {
        if (pToolsWnd->pTabBar->TabCount() > tab)
            pToolsWnd->pTabBar->m_nCurTab = tab;
        pToolsWnd->pTabBar->update();
        OnTabChanged(tab);
    }
}

void Tavrex::StoreWindowParams()
{
    iniFile.curPage = pPagesWnd->nCurTab;
    iniFile.curToolTab = pToolsWnd->pTabBar->m_nCurTab;
    KeepColumnSizes(iniFile.bVertLayout ? pVertTopSplitter : pHorzSplitter);
}
