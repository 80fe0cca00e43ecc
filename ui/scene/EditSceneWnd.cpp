#include "EditSceneWnd.h"
#include "RecordDmxDlg.h"
#include "base/IniFile.h"
#include "base/VXTranslate.h"
#include "base/widgets/FitText.h"
#include "base/widgets/SmallControls.h"
#include "base/widgets/VXDelegates.h"
#include "base/widgets/VXMessageBox.h"
#include "base/widgets/VXTimeEdit.h"
#include "effects/Effect.h"
#include "show/Group.h"
#include "show/MainHooks.h"
#include "show/Page.h"
#include "show/Scene.h"
#include "show/Show.h"
#include "show/Step.h"
#include "base/VXFonts.h"
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDragEnterEvent>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTableWidget>
#include <QToolBar>
#include <QToolButton>
#include <algorithm>

std::function<QDialog*()> CEditSceneWnd::createRecordDlg;
std::function<bool()> CEditSceneWnd::hasDmxInput;
std::function<bool()> CEditSceneWnd::isRecording;

namespace {
QString W(int line)
{
    return CVXTranslate::GetVXWord(line);
}

// Text lines of the window.
enum {
    TxName = 0, TxLoops = 1, TxNext = 2, TxHold = 3, TxFade = 4, TxTime = 12, TxTotal = 13, TxHelp = 21,
    TxDuration = 37, TxAdd = 38, TxRemove = 42, TxPlay = 50, TxCut = 52, TxCopy = 53, TxPaste = 54, TxEdit = 66,
    TxSave = 80, TxRecord = 133, TxStop = 134, TxAlwaysLoop = 186, TxTriggers = 208, TxFadeIn = 325,
    TxFadeOut = 326, TxSound = 365, TxPicture = 366, TxCopyLive = 382, TxJump = 404, TxPlayMode = 408,
    TxUndo = 444, TxRedo = 445, TxModeHelp = 460
};
const int kPlayModes[5] = {409, 410, 416, 418, 419};

struct EffectKind {
    eEffect kind;
    int text;
    const char* icon;
};
const EffectKind kEffectKinds[8] = {
    {effectGradient, 236, "Gradient.png"}, {effectTrichro, 237, "Color.png"},   {effectCurve, 210, "Curve.png"},
    {effectPanTilt, 238, "PanTilt.png"},   {effectMatrixAnim, 75, "Matrix.png"}, {effectMatrixGif, 239, "GIF.png"},
    {effectMatrixMedia, 240, "Media.png"}, {effectMatrixText, 241, "Text.png"},
};
const EffectKind* FindKind(eEffect kind)
{
    for (auto const& k : kEffectKinds)
        if (k.kind == kind)
            return &k;
    return nullptr;
}

QString Icon(QString const& name)
{
    return ":/Tavrex/Images/Icons/" + name;
}

QString TimeText(int ms)
{
    return QTime(0, 0).addMSecs(ms).toString("mm'm' ss's' zzz");
}

QTime MsTime(int ms)
{
    return QTime(0, 0).addMSecs(ms);
}

// The blink of the DMX output button while edited levels are not sent: one
// clock for every editor, surviving each of them.
int blinkMs = 0;
bool blinkOn = false;

bool SendEditDmx()
{
    return pIniFile && pIniFile->sendEditDmx;
}

void SetRowsHeight(QTableWidget* table)
{
    table->verticalHeader()->setMinimumSectionSize(20);
    table->verticalHeader()->setDefaultSectionSize(20);
    table->horizontalHeader()->setHighlightSections(false);
}
}

void CEffectsList::dragEnterEvent(QDragEnterEvent* event)
{
    event->ignore();
}

void CEffectsList::dropEvent(QDropEvent* event)
{
    event->ignore();
}

// ---------------------------------------------------------------- building

CEditSceneWnd::CEditSceneWnd(QWidget* parent)
    : CLiveEditor(parent)
    , strHeaderOn("QHeaderView::section {color: black;}")
    , strHeaderOff("QHeaderView::section {color: red;}")
{
    bBusy = true;
    auto* main = new QHBoxLayout(this);
    main->setContentsMargins(0, 0, 0, 0);
    main->setSpacing(0);
    auto* left = new QGridLayout;
    left->setContentsMargins(0, 0, 0, 0);
    left->setSpacing(0);
    main->addLayout(left, 1);

    pToolBar = new QToolBar(this);
    pToolBar->setStyleSheet(
        "QToolBar { border: 1px solid gray; background-image: url(\":/Tavrex/Images/Icons/HorzToolBarBig2.png\") }");
    auto* grid = new QWidget(pToolBar);
    auto* gridLayout = new QGridLayout(grid);
    gridLayout->setContentsMargins(0, 0, 0, 0);
    gridLayout->setSpacing(0);
    struct Tool {
        int button, row, column;
        const char* icon;
        const char* slot;
    };
    const Tool tools[] = {
        {AddBt, 0, 0, "Add.png", SLOT(AddStep())},         {RemoveBt, 1, 0, "Remove.png", SLOT(DelSteps())},
        {CopyBt, 0, 1, "Copy.png", SLOT(CopySteps())},      {CutBt, 1, 1, "Cut.png", SLOT(CutSteps())},
        {PasteBt, 0, 2, "Paste.png", SLOT(PasteSteps())},   {TimeBt, 1, 2, "Time.png", SLOT(TimeSteps())},
        {UndoBt, 0, 3, "Undo.png", SLOT(Undo())},           {RedoBt, 1, 3, "Redo.png", SLOT(Redo())},
        {PlayBt, 0, 4, "Play.png", SLOT(Play())},           {RecordBt, 1, 4, "Record.png", SLOT(Record())},
        {CopyLiveBt, 0, 5, "CopyLive.png", SLOT(CopyLive())},
    };
    // One style for every tool button; given to the window last, so that it
    // outlives the buttons when the window's children are deleted.
    auto* buttonStyle = new CTBToolButtonStyle;
    for (auto const& t : tools) {
        auto* button = new QToolButton(grid);
        button->setFixedSize(24, 24);
        button->setIconSize(QSize(16, 16));
        button->setIcon(QIcon(Icon(t.icon)));
        button->setStyle(buttonStyle);
        connect(button, SIGNAL(pressed()), this, t.slot);
        gridLayout->addWidget(button, t.row, t.column);
        pButtons[t.button] = button;
    }
    pToolBar->addWidget(grid);
    pToolBar->addSeparator();
    pClock = new CTimeWidget(0, pToolBar);
    pClock->setFixedHeight(32);
    pClock->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    pClock->setFont(VXArial(24));
    pToolBar->addWidget(pClock);
    pToolBar->addSeparator();
    auto* dmx = new QToolButton(pToolBar);
    dmx->setFixedSize(32, 32);
    dmx->setIconSize(QSize(32, 32));
    dmx->setStyle(buttonStyle);
    connect(dmx, SIGNAL(pressed()), this, SLOT(EnableDmx()));
    pToolBar->addWidget(dmx);
    pButtons[DmxBt] = dmx;
    left->addWidget(pToolBar, 0, 0, 1, 2);

    pStepTable = new QTableWidget(0, 3, this);
    pStepTable->setSelectionBehavior(QAbstractItemView::SelectRows);
    SetRowsHeight(pStepTable);
    pStepTable->horizontalHeader()->setMinimumSectionSize(100);
    pStepTable->horizontalHeader()->setDefaultSectionSize(140);
    pStepTable->horizontalHeader()->setStretchLastSection(true);
    pStepTable->setFixedWidth(440);
    pFadeDelegate = new CTimeBoxDelegate(this);
    pHoldDelegate = new CTimeBoxDelegate(this);
    pStepTable->setItemDelegateForColumn(0, pFadeDelegate);
    pStepTable->setItemDelegateForColumn(1, pHoldDelegate);
    pStepTable->verticalHeader()->setStyleSheet(strHeaderOn);
    connect(pStepTable, SIGNAL(itemSelectionChanged()), this, SLOT(OnSelStepChanged()));
    connect(pStepTable, SIGNAL(itemPressed(QTableWidgetItem*)), this, SLOT(OnSelStepClicked(QTableWidgetItem*)));
    connect(pStepTable, SIGNAL(cellChanged(int, int)), this, SLOT(OnCelStepChanged(int, int)));
    connect(pStepTable, SIGNAL(cellDoubleClicked(int, int)), this, SLOT(OnCelStepDoubleClicked(int, int)));
    connect(pFadeDelegate, SIGNAL(timeChanged(QTime)), this, SLOT(OnTimeFadeChanged(QTime)));
    connect(pHoldDelegate, SIGNAL(timeChanged(QTime)), this, SLOT(OnTimeWaitChanged(QTime)));
    left->addWidget(pStepTable, 1, 0);

    pUndoTable = new QTableWidget(0, 1, this);
    pUndoTable->setSelectionBehavior(QAbstractItemView::SelectRows);
    pUndoTable->setSelectionMode(QAbstractItemView::SingleSelection);
    pUndoTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    SetRowsHeight(pUndoTable);
    pUndoTable->horizontalHeader()->setMinimumSectionSize(20);
    pUndoTable->horizontalHeader()->setDefaultSectionSize(40);
    pUndoTable->horizontalHeader()->setStretchLastSection(true);
    pUndoTable->verticalHeader()->setStyleSheet(strHeaderOn);
    connect(pUndoTable, SIGNAL(itemSelectionChanged()), this, SLOT(OnSelUndoChanged()));
    left->addWidget(pUndoTable, 1, 1);

    pEffectsList = new CEffectsList(this);
    pEffectsList->setViewMode(QListView::IconMode);
    pEffectsList->setIconSize(QSize(24, 24));
    pEffectsList->setResizeMode(QListView::Adjust);
    pEffectsList->setSpacing(6);
    pEffectsList->setDragEnabled(false);
    pEffectsList->setUniformItemSizes(true);
    pEffectsList->setFixedHeight(46);
    for (auto const& k : kEffectKinds)
        AddEffectItem(":/Tavrex/Images/Effects/" + QString(k.icon), W(k.text), k.kind);
    connect(pEffectsList, SIGNAL(itemClicked(QListWidgetItem*)), this, SLOT(OnSelEffectChanged(QListWidgetItem*)));
    left->addWidget(pEffectsList, 2, 0, 1, 2);

    auto* right = new QVBoxLayout;
    main->addLayout(right, 0);
    auto* props = new QGridLayout;
    props->setContentsMargins(6, 6, 6, 6);
    props->setSpacing(6);
    for (int i = 0; i < 9; i++) {
        pLabels[i] = new QLabel(this);
        props->addWidget(pLabels[i], i, 0);
    }
    pName = new QLineEdit(this);
    pDuration = new QLineEdit(this);
    pDuration->setAlignment(Qt::AlignCenter);
    pDuration->setEnabled(false);
    pFadeIn = new CVXTimeEdit(this, true);
    pFadeOut = new CVXTimeEdit(this, true);
    pLoops = new QComboBox(this);
    pJump = new QComboBox(this);
    QWidget* fields[] = {pName, pDuration, pFadeIn, pFadeOut, pLoops, pJump};
    for (int i = 0; i < 6; i++) {
        // The time editors grow where their fields need more.
        SetFixedWidthToFit(fields[i], 160);
        props->addWidget(fields[i], i, 1);
    }
    connect(pLoops, SIGNAL(currentIndexChanged(int)), this, SLOT(OnLoopsChanged(int)));
    auto* modeRow = new QHBoxLayout;
    modeRow->setContentsMargins(0, 0, 0, 0);
    modeRow->setSpacing(4);
    pPlayMode = new QComboBox(this);
    pPlayMode->setFixedWidth(140);
    for (int line : kPlayModes)
        pPlayMode->addItem(W(line));
    connect(pPlayMode, SIGNAL(currentIndexChanged(int)), this, SLOT(OnPlayModeChanged(int)));
    pPlayModeInfo = new QPushButton(this);
    pPlayModeInfo->setFixedSize(16, 16);
    pPlayModeInfo->setIcon(QIcon(Icon("About.png")));
    connect(pPlayModeInfo, SIGNAL(pressed()), this, SLOT(OnPlayModeInfo()));
    modeRow->addWidget(pPlayMode);
    modeRow->addWidget(pPlayModeInfo);
    props->addLayout(modeRow, 6, 1);
    pTriggers = new QPushButton("...", this);
    pTriggers->setFixedWidth(160);
    connect(pTriggers, SIGNAL(pressed()), this, SLOT(OnTriggers()));
    props->addWidget(pTriggers, 7, 1);
    pMedias = new QPushButton("...", this);
    pMedias->setFixedWidth(160);
    connect(pMedias, SIGNAL(pressed()), this, SLOT(OnMedias()));
    props->addWidget(pMedias, 8, 1);
    pTabCheck = new QCheckBox(W(429), this);
    props->addWidget(pTabCheck, 9, 0, 1, 2);
    right->addLayout(props);
    right->addStretch();
    auto* box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(box, SIGNAL(accepted()), this, SLOT(OnOk()));
    connect(box, SIGNAL(rejected()), this, SLOT(OnCancel()));
    right->addWidget(box);

    buttonStyle->setParent(this);
    bPlaying = false;
    nUndoIndex = -1;
    bBusy = false;
}

CEditSceneWnd::~CEditSceneWnd()
{
    ReleaseUndo();
    ReleaseCopySteps();
}

void CEditSceneWnd::AddEffectItem(QString const& icon, QString const& name, eEffect kind)
{
    auto* item = new QListWidgetItem(QIcon(icon), QString(), pEffectsList);
    item->setToolTip(name);
    item->setTextAlignment(Qt::AlignCenter);
    item->setData(Qt::UserRole, int(kind));
    item->setFlags(Qt::ItemIsEnabled);
    item->setHidden(true);
    for (auto& slot : pEffectItems)
        if (!slot) {
            slot = item;
            break;
        }
}

void CEditSceneWnd::UpdateLanguage()
{
    const QString tips[NbButtons] = {W(TxAdd) + " (CTRL + 'M')", W(TxRemove) + " ('Delete')", W(TxTime),
                                     W(TxCut) + " (CTRL + 'X')", W(TxCopy) + " (CTRL + 'C')",
                                     W(TxPaste) + " (CTRL + 'V')", W(TxUndo), W(TxRedo), W(TxPlay), W(TxRecord),
                                     W(TxCopyLive), "DMX On/Off"};
    for (int i = 0; i < NbButtons; i++)
        pButtons[i]->setToolTip(tips[i]);
    pStepTable->setHorizontalHeaderLabels({W(TxFade), W(TxHold), W(TxTotal)});
    pUndoTable->setHorizontalHeaderLabels({W(TxUndo)});
    for (int i = 0; i < 8; i++)
        pEffectItems[i]->setToolTip(W(kEffectKinds[i].text));
    const QString labels[9] = {W(TxName), W(TxDuration), W(TxFadeIn), W(TxFadeOut), W(TxLoops), W(TxJump),
                               W(TxPlayMode), W(TxTriggers), W(TxSound) + "/" + W(TxPicture)};
    for (int i = 0; i < 9; i++)
        pLabels[i]->setText(labels[i] + " :");
    for (int i = 0; i < 5; i++)
        pPlayMode->setItemText(i, W(kPlayModes[i]));
    SetFixedWidthToFit(pPlayMode, 140);
    pPlayModeInfo->setToolTip(W(TxHelp));
    UpdateJumpList();
}

// ---------------------------------------------------------------- filling

void CEditSceneWnd::SetScene(CPage* page, CScene* scene, bool playing)
{
    pPage = page;
    pScene = scene;
    bPlaying = playing;
    UpdateLanguage();
    UpdateScene(true);
    UpdateSelection();
    UpdateEnableDmx();
    AddUndoPoint(1, "Edit");
    if (pScene)
        pOpening = new CScene(*pScene, true, true, true);
    if (playing)
        StartPlaying(false);
    else
        StopPlaying(false);
}

void CEditSceneWnd::UpdateScene(bool releaseUndo)
{
    bBusy = true;
    pName->setText(pScene->name);
    pFadeIn->setTime(MsTime(pScene->fadeInTime));
    pFadeOut->setTime(MsTime(pScene->fadeOutTime));
    pLoops->clear();
    pLoops->addItem(W(TxAlwaysLoop));
    for (int i = 1; i < 256; i++)
        pLoops->addItem(QString("%1 %2").arg(i).arg(W(TxLoops)));
    pLoops->setCurrentIndex(qBound(0, int(pScene->nbLoops), 255));
    UpdateJumpList();
    pPlayMode->setCurrentIndex(pScene->playMode);
    pTriggers->setText(pScene->trigger.GetStrTrigger());
    pTabCheck->setChecked(!pScene->playInAllPages);
    UpdateSteps(0);
    UpdateSceneLen();
    if (releaseUndo) {
        ReleaseUndo();
        pUndoTable->setRowCount(0);
    }
    UpdateUndoButton();
    nLastUndoType = 0;
    bBusy = false;
}

void CEditSceneWnd::UpdateSteps(int row)
{
    const bool wasBusy = bBusy;
    bBusy = true;
    pStepTable->clearContents();
    const int rows = pScene ? pScene->GetNbDisplaySteps() : 0;
    pStepTable->setRowCount(rows);
    int total = 0;
    for (int r = 0; r < rows; r++) {
        const int first = pScene->GetDisplayStepIndex(r);
        CStep* s = pScene->steps[first];
        auto* c0 = new QTableWidgetItem;
        auto* c1 = new QTableWidgetItem;
        auto* c2 = new QTableWidgetItem;
        c2->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
        if (!s->effect) {
            c0->setText(TimeText(s->fade));
            c1->setText(TimeText(s->wait));
            total += s->wait + (r > 0 ? s->fade : 0);
            pStepTable->setRowHeight(r, 20);
        } else {
            if (const EffectKind* kind = FindKind(s->effect->kind)) {
                c0->setText(W(kind->text));
                c0->setIcon(QIcon(":/Tavrex/Images/Effects/" + QString(kind->icon)));
            }
            int run = 0;
            for (int i = first; i < pScene->steps.size() && pScene->steps[i]->effect == s->effect; i++)
                run += pScene->steps[i]->fade + pScene->steps[i]->wait;
            c1->setText(TimeText(run));
            total += run - (r == 0 ? s->fade : 0);
            const QColor fx(175, 175, 205);
            c0->setBackground(fx);
            c1->setBackground(fx);
            // The run's times are the effect's: not edited here.
            c0->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
            c1->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
            pStepTable->setRowHeight(r, 40);
        }
        c2->setText(TimeText(total));
        pStepTable->setItem(r, 0, c0);
        pStepTable->setItem(r, 1, c1);
        pStepTable->setItem(r, 2, c2);
    }
    pStepTable->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    pStepTable->clearSelection();
    if (row >= 0 && row < rows)
        pStepTable->setCurrentCell(row, 0);
    else
        OnSelStepChanged();
    bBusy = wasBusy;
}

void CEditSceneWnd::UpdateSceneLen()
{
    if (!pScene)
        return;
    pScene->UpdateLen();
    pClock->UpdateTime(pScene->loopLen);
    pDuration->setText(pScene->GetStrLen());
    pButtons[PlayBt]->setEnabled(pScene->CanPlay());
}

void CEditSceneWnd::UpdateSceneName()
{
    // Else OK would write the old name back.
    if (pScene)
        pName->setText(pScene->name);
}

void CEditSceneWnd::UpdateSelection()
{
    const CSelection& s = pShow->selection;
    CGroup* group = pShow->curGroup;
    const bool any = group && !group->selectedFixtures.isEmpty();
    // Colour mixing, or a dimmer other than a master one that carries a
    // dimmer preset.
    const bool colorOrDimmer = any && (s.hasColor || s.hasDimmer);
    // The effect binds the group's first selected matrix: exactly one, and
    // nothing else selected.
    const bool onlyMatrix = group && group->OneMatrixOnlyIsSelected();
    const bool shown[8] = {colorOrDimmer, colorOrDimmer,           any,         any && s.hasPanTilt,
                           onlyMatrix && colorOrDimmer, onlyMatrix && colorOrDimmer, onlyMatrix && colorOrDimmer,
                           onlyMatrix && colorOrDimmer};
    for (int i = 0; i < 8; i++)
        pEffectItems[i]->setHidden(!shown[i]);
}

void CEditSceneWnd::UpdateJumpList()
{
    const bool wasBusy = bBusy;
    bBusy = true;
    pJump->clear();
    jumpScenes.clear();
    pJump->addItem(W(TxStop));
    pJump->addItem(W(TxNext));
    if (pShow && pShow->curPage)
        for (CScene* scene : pShow->curPage->scenes)
            if (scene != pScene) {
                jumpScenes << scene;
                pJump->addItem(scene->name);
            }
    if (pScene) {
        pJump->setEnabled(pScene->nbLoops != 0);
        if (pScene->nbLoops == 0)
            pJump->setCurrentIndex(0);
        else if (pScene->autoJump)
            pJump->setCurrentIndex(1);
        else if (!pScene->jumpScene)
            pJump->setCurrentIndex(0);
        else {
            const int i = jumpScenes.indexOf(pScene->jumpScene);
            pJump->setCurrentIndex(i >= 0 ? i + 2 : -1);
        }
    }
    bBusy = wasBusy;
}

void CEditSceneWnd::JumpOf(bool& autoJump, CScene*& target) const
{
    const int i = pJump->currentIndex();
    autoJump = i == 1;
    target = i >= 2 && i - 2 < jumpScenes.size() ? jumpScenes[i - 2] : nullptr;
}

void CEditSceneWnd::Apply()
{
    if (pName->text() != pScene->name) {
        pScene->name = pName->text();
        pMainWnd->UpdateSceneName(pScene);
    }
    pScene->SetFadeInTime(pFadeIn->time());
    pScene->SetFadeOutTime(pFadeOut->time());
    pScene->nbLoops = short(qMax(0, pLoops->currentIndex()));
    if (pScene->nbLoops != 0) {
        JumpOf(pScene->autoJump, pScene->jumpScene);
    } else {
        pScene->autoJump = false;
        pScene->jumpScene = nullptr;
    }
    // The target's place in the page, not its index field: that is only
    // brought up to date when the page is written or rearranged.
    pScene->jump = !pScene->jumpScene ? -1
        : pPage                        ? int(pPage->scenes.indexOf(pScene->jumpScene))
                                       : pScene->jumpScene->index;
    pScene->playMode = qMax(0, pPlayMode->currentIndex());
    pScene->playInAllPages = !pTabCheck->isChecked();
    pMainWnd->showModified = true;
}

void CEditSceneWnd::OnLoopsChanged(int index)
{
    if (bBusy || !pScene || index < 0)
        return;
    if (index == 0) {
        pJump->setCurrentIndex(0);
        pJump->setEnabled(false);
    } else if (!pJump->isEnabled()) {
        pJump->setEnabled(true);
    }
    pScene->nbLoops = short(index);
    UpdateSceneLen();
}

void CEditSceneWnd::OnPlayModeInfo()
{
    const int mode = pPlayMode->currentIndex();
    if (mode >= 0 && mode < 5)
        VXInformation(this, W(TxHelp), W(TxModeHelp + mode));
}

// ---------------------------------------------------------------- steps

void CEditSceneWnd::OnSelStepChanged()
{
    if (bPlaying || !pScene)
        return;
    pScene->ResetSelectedSteps();
    for (QTableWidgetItem* item : pStepTable->selectedItems())
        if (item->column() == 0)
            pScene->AddSelectedStep(item->row());
    pShow->UpdateDmxLevels(true);
    EnableButtons();
    nLastUndoType = 0;
}

void CEditSceneWnd::EnableButtons()
{
    const bool cur = pScene && pScene->curStep;
    pButtons[AddBt]->setEnabled(true);
    for (int b : {RemoveBt, TimeBt, CutBt, CopyBt, CopyLiveBt})
        pButtons[b]->setEnabled(cur);
    pButtons[PasteBt]->setEnabled(!clipSteps.isEmpty());
    pButtons[PlayBt]->setEnabled(pScene && pScene->CanPlay());
    pButtons[RecordBt]->setEnabled(hasDmxInput && hasDmxInput());
}

void CEditSceneWnd::SelectStep(int row)
{
    pStepTable->clearSelection();
    if (row >= 0 && row < pStepTable->rowCount())
        pStepTable->selectRow(row);
    else
        OnSelStepChanged();
}

void CEditSceneWnd::SelectAllSteps()
{
    pStepTable->selectAll();
}

void CEditSceneWnd::SetStepTime(QTime const& time, bool fade)
{
    CStep* step = pScene ? pScene->curStep : nullptr;
    if (!step || step->effect)
        return;
    (fade ? step->fade : step->wait) = CScene::TimeToMs(time);
    if (step->fade == 0 && step->wait == 0)
        step->wait = 40;
    UpdateSceneLen();
}

void CEditSceneWnd::OnTimeFadeChanged(QTime const& time)
{
    SetStepTime(time, true);
}

void CEditSceneWnd::OnTimeWaitChanged(QTime const& time)
{
    SetStepTime(time, false);
}

void CEditSceneWnd::OnCelStepChanged(int, int)
{
    if (bBusy || bPlaying)
        return;
    AddUndoPoint(3, "Time Step(s)");
    UpdateSteps(pStepTable->currentRow());
}

void CEditSceneWnd::OnCelStepDoubleClicked(int, int)
{
    if (bBusy || bPlaying)
        return;
    EditEffect();
}

void CEditSceneWnd::EditEffect()
{
    if (bBusy || !pScene || !pScene->curStep || !pScene->curStep->effect)
        return;
    emit editEffect(pScene->curStep->effect->kind, true);
}

void CEditSceneWnd::OnSelStepClicked(QTableWidgetItem*)
{
    if (!(QGuiApplication::mouseButtons() & Qt::RightButton))
        return;
    if (!pScene || !pScene->curStep || !pScene->curStep->effect)
        return;
    QMenu menu(this);
    menu.setStyleSheet("QMenu { background: rgb(195, 195, 190) }");
    menu.addAction(QIcon(Icon("Params.png")), W(TxEdit), this, SLOT(EditEffect()));
    menu.exec(QCursor::pos());
}

void CEditSceneWnd::OnSelEffectChanged(QListWidgetItem* item)
{
    if (bPlaying || !item)
        return;
    nLastUndoType = 0;
    emit editEffect(eEffect(item->data(Qt::UserRole).toInt()), false);
}

// ---------------------------------------------------------------- undo

void CEditSceneWnd::AddUndoPoint(int type, QString const& name)
{
    if (!pScene || (type == nLastUndoType && type != 3))
        return;
    const bool wasBusy = bBusy;
    bBusy = true;
    nLastUndoType = type;
    if (nUndoIndex >= 0) {
        for (int i = undoPoints.size() - 1; i > nUndoIndex; i--) {
            delete undoPoints.takeAt(i);
            pUndoTable->removeRow(i);
        }
        nUndoIndex = -1;
        pUndoTable->clearSelection();
    } else {
        UpdateLastUndo();
    }
    auto* copy = new CScene(*pScene, true, true, true);
    if (pUndoTable->rowCount() >= MaxUndo) {
        pUndoTable->removeRow(0);
        delete undoPoints.takeFirst();
    }
    const int row = pUndoTable->rowCount();
    pUndoTable->insertRow(row);
    auto* item = new QTableWidgetItem(name);
    item->setData(Qt::UserRole, type);
    pUndoTable->setItem(row, 0, item);
    undoPoints.append(copy);
    pButtons[UndoBt]->setEnabled(undoPoints.size() >= 2);
    pButtons[RedoBt]->setEnabled(false);
    bBusy = wasBusy;
}

void CEditSceneWnd::UpdateLastUndo()
{
    const int rows = pUndoTable->rowCount();
    if (rows == 0 || undoPoints.isEmpty() || pUndoTable->item(rows - 1, 0)->data(Qt::UserRole).toInt() < 4)
        return;
    delete undoPoints.takeLast();
    undoPoints.append(new CScene(*pScene, true, true, true));
}

void CEditSceneWnd::UpdateUndoButton()
{
    pButtons[UndoBt]->setEnabled(nUndoIndex != 0 && undoPoints.size() >= 2);
    pButtons[RedoBt]->setEnabled(nUndoIndex >= 0 && nUndoIndex < undoPoints.size() - 1);
}

void CEditSceneWnd::ReleaseUndo()
{
    qDeleteAll(undoPoints);
    undoPoints.clear();
    nUndoIndex = -1;
    delete pOpening;
    pOpening = nullptr;
}

void CEditSceneWnd::ReleaseClosing()
{
    ReleaseCopySteps();
    pScene = nullptr;
    pPage = nullptr;
    jumpScenes.clear();
}

void CEditSceneWnd::Undo()
{
    if (nUndoIndex == 0 || undoPoints.isEmpty())
        return;
    const int row = nUndoIndex < 0 ? undoPoints.size() - 2 : nUndoIndex - 1;
    if (row >= 0)
        pUndoTable->selectRow(row);
}

void CEditSceneWnd::Redo()
{
    if (nUndoIndex < 0 || nUndoIndex >= undoPoints.size() - 1)
        return;
    pUndoTable->selectRow(nUndoIndex + 1);
}

void CEditSceneWnd::OnSelUndoChanged()
{
    if (bBusy || bPlaying || !pScene)
        return;
    const QModelIndexList rows = pUndoTable->selectionModel()->selectedRows();
    const int row = rows.isEmpty() ? -1 : rows.first().row();
    if (row < 0 || row >= undoPoints.size())
        return;
    if (nUndoIndex == -1)
        UpdateLastUndo();
    nUndoIndex = row;
    pScene->RestoreFrom(*undoPoints[row]);
    Apply();
    UpdateScene(false);
}

// ---------------------------------------------------------------- playing

void CEditSceneWnd::Play()
{
    if (bPlaying)
        StopPlaying(true);
    else
        StartPlaying(true);
}

void CEditSceneWnd::StartPlaying(bool startScene)
{
    for (QWidget* w : {static_cast<QWidget*>(pStepTable), static_cast<QWidget*>(pUndoTable),
                       static_cast<QWidget*>(pEffectsList)})
        w->setEnabled(false);
    for (int b = 0; b < NbButtons; b++)
        if (b != PlayBt && b != DmxBt)
            pButtons[b]->setEnabled(false);
    pButtons[PlayBt]->setIcon(QIcon(Icon("Stop.png")));
    bPlaying = true;
    if (startScene && pShow->curPage) {
        const int step = pScene->curStep ? pScene->steps.indexOf(pScene->curStep) : -1;
        pShow->curPage->StartPlaying(pScene, step, 0, false, false);
    }
    UpdateCurStep(pScene);
    pMainWnd->EnableToolPanels(false);
}

void CEditSceneWnd::StopPlaying(bool stopScene)
{
    bPlaying = false;
    if (stopScene && pShow->curPage)
        pShow->curPage->StopPlaying(pScene, false, false, true, true);
    for (QWidget* w : {static_cast<QWidget*>(pStepTable), static_cast<QWidget*>(pUndoTable),
                       static_cast<QWidget*>(pEffectsList)})
        w->setEnabled(true);
    EnableButtons();
    UpdateUndoButton();
    pButtons[PlayBt]->setIcon(QIcon(Icon("Play.png")));
    if (pScene)
        pClock->UpdateTime(pScene->loopLen);
    pMainWnd->EnableToolPanels(true);
    OnSelStepChanged();
}

void CEditSceneWnd::UpdateCurStep(CScene* scene)
{
    if (!bPlaying || !scene || scene != pScene)
        return;
    pStepTable->clearSelection();
    const int row = scene->curStep ? scene->GetDisplayStepRow(scene->curStep) : -1;
    if (row >= 0 && row < pStepTable->rowCount())
        pStepTable->selectRow(row);
    else
        OnSelStepChanged();
}

void CEditSceneWnd::Record()
{
    if ((isRecording && isRecording()) || !createRecordDlg)
        return;
    pRecordDlg = createRecordDlg();
    if (!pRecordDlg)
        return;
    ExecDialog(*pRecordDlg);
    auto* dialog = qobject_cast<CRecordDmxDlg*>(pRecordDlg);
    CScene* recorded = dialog ? dialog->TakeRecording() : nullptr;
    delete pRecordDlg;
    pRecordDlg = nullptr;
    // What OK kept goes into the scene after the current row, as a paste.
    if (recorded && !recorded->steps.isEmpty() && pScene && !bPlaying) {
        bBusy = true;
        int row = pStepTable->currentRow();
        if (row < 0)
            row = pStepTable->rowCount() - 1;
        // The recorded steps play only the channels their scene drives.
        const int universes = std::min(pScene->nbUniverses, recorded->nbUniverses);
        for (int u = 0; u < universes; u++)
            for (int c = 0; c < 512; c++)
                pScene->activChannels[u][c] |= recorded->activChannels[u][c];
        pScene->AddSteps(row, recorded->steps);
        UpdateSteps(row);
        UpdateSceneLen();
        pMainWnd->UpdateActivChannels();
        AddUndoPoint(3, "Paste Step(s)");
        bBusy = false;
    }
    delete recorded;
}

void CEditSceneWnd::StopRecording()
{
    if (auto* dialog = qobject_cast<CRecordDmxDlg*>(pRecordDlg))
        dialog->StopRecording();
}

// ---------------------------------------------------------------- output

void CEditSceneWnd::EnableDmx()
{
    pMainWnd->EnableEditDmx();
    UpdateEnableDmx();
}

void CEditSceneWnd::ShowDmxIcon(bool on)
{
    pButtons[DmxBt]->setIcon(QIcon(Icon(on ? "XLR.png" : "XLR_Cross.png")));
}

void CEditSceneWnd::UpdateEnableDmx()
{
    const bool on = SendEditDmx();
    ShowDmxIcon(on);
    pClock->SetColor(on ? QColor(80, 80, 80) : QColor(255, 0, 0));
    pStepTable->verticalHeader()->setStyleSheet(on ? strHeaderOn : strHeaderOff);
}

void CEditSceneWnd::OnTimer(int ms)
{
    if (!SendEditDmx()) {
        blinkMs += ms;
        if (blinkMs >= 500) {
            blinkMs = 0;
            blinkOn = !blinkOn;
            ShowDmxIcon(blinkOn);
        }
    }
    if (bPlaying && pScene)
        pClock->UpdateTime(pScene->curTime);
    if (auto* dialog = qobject_cast<CRecordDmxDlg*>(pRecordDlg))
        dialog->UpdateCurrentTime();
}

// ---------------------------------------------------------------- keys

void CEditSceneWnd::KeyPressedEvent(int key, bool ctrl)
{
    if (bPlaying)
        return;
    switch (key) {
    case Qt::Key_Escape:
        OnCancel();
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        OnOk();
        return;
    case Qt::Key_Delete:
        DelSteps();
        return;
    default:
        break;
    }
    if (!ctrl)
        return;
    switch (key) {
    case Qt::Key_M:
        AddStep();
        break;
    case Qt::Key_C:
        CopySteps();
        break;
    case Qt::Key_X:
        CutSteps();
        break;
    case Qt::Key_V:
        PasteSteps();
        break;
    case Qt::Key_A:
        SelectAllSteps();
        break;
    default:
        break;
    }
}

void CEditSceneWnd::keyPressEvent(QKeyEvent* event)
{
    KeyPressedEvent(event->key(), event->modifiers() & Qt::ControlModifier);
}

// ---------------------------------------------------------------- closing

void CEditSceneWnd::OnOk()
{
    Apply();
    if (bPlaying)
        StopPlaying(false);
    ReleaseUndo();
    ReleaseClosing();
    emit closeWnd();
}

bool CEditSceneWnd::StepsChanged() const
{
    return undoPoints.size() >= 2;
}

bool CEditSceneWnd::FieldsChanged() const
{
    const CScene* opening = pOpening;
    if (!opening)
        return false;
    bool autoJump = false;
    CScene* target = nullptr;
    JumpOf(autoJump, target);
    return !(pName->text() == opening->name && CScene::TimeToMs(pFadeIn->time()) == opening->fadeInTime
             && CScene::TimeToMs(pFadeOut->time()) == opening->fadeOutTime
             && pLoops->currentIndex() == opening->nbLoops && autoJump == opening->autoJump
             && target == opening->jumpScene && pPlayMode->currentIndex() == opening->playMode
             && pTabCheck->isChecked() == !opening->playInAllPages);
}

void CEditSceneWnd::OnCancel()
{
    bool changed = false;
    if (CScene* opening = pOpening) {
        // A name passed on while editing (an applied effect names the scene)
        // is passed back with the opening state.
        const QString edited = pScene->name;
        const bool stepsChanged = StepsChanged();
        const bool same = !FieldsChanged();
        changed = stepsChanged || !same;
        if (changed) {
            const int answer = VXQuestion(this, "Marlo DMX 1024", W(TxSave));
            if (answer == QMessageBox::Yes) {
                OnOk();
                return;
            }
            // Only a No drops the edits: a box that could not show, or was
            // closed unanswered, leaves the editor as it was.
            if (answer != QMessageBox::No)
                return;
        }
        if (stepsChanged) {
            pScene->RestoreFrom(*opening);
        } else if (!same) {
            pScene->name = opening->name;
            pScene->fadeInTime = opening->fadeInTime;
            pScene->fadeOutTime = opening->fadeOutTime;
            pScene->nbLoops = opening->nbLoops;
            pScene->autoJump = opening->autoJump;
            pScene->jumpScene = opening->jumpScene;
            pScene->jump = opening->jump;
            pScene->playMode = opening->playMode;
            pScene->playInAllPages = opening->playInAllPages;
            pScene->defaultButPic = opening->defaultButPic;
            pScene->butPicPath = opening->butPicPath;
            // The button shows the picture the scene names again.
            pScene->UpdateButtonPic();
            pScene->UpdateLen();
        }
        if (pScene->name != edited)
            pMainWnd->UpdateSceneName(pScene);
    }
    if (bPlaying)
        StopPlaying(false);
    ReleaseUndo();
    ReleaseClosing();
    CloseCancelled(changed, [this] { emit closeWnd(); });
}

