/*
 * Fills and runs the editor for what an effect scene holds apart from its effect, and offers icons
 * that lead on to editing an effect of a given kind. SetEffectScene loads the widgets from the
 * scene; what the user types stays in the widgets until Apply copies it back, which happens on a
 * commit and when a kind is clicked. Ok and the two apply buttons share one path: Apply, then the
 * show's ApplyEffect, then Close, which empties the generator. Cancel first compares widgets,
 * scene and pending effect, and offers to save.
 */
#include "EditEffectWnd.h"
#include "base/IniFile.h"
#include "base/VXTranslate.h"
#include "base/widgets/SmallControls.h"
#include "base/widgets/VXMessageBox.h"
#include "base/widgets/VXTimeEdit.h"
#include "effects/EffectGenerator.h"
#include "show/Group.h"
#include "show/MainHooks.h"
#include "show/Scene.h"
#include "show/Show.h"
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QToolBar>
#include <QVBoxLayout>

namespace {
// Indices of words for W(). They must match the table that CVXTranslate reads, so they cannot be
// renumbered here alone.
enum {
    TxName = 0, TxLoops = 1, TxSave = 80, TxParameters = 111, TxAlwaysLoop = 186, TxTriggers = 208, TxOk = 258,
    TxCancel = 259, TxFadeIn = 325, TxFadeOut = 326, TxApplyAll = 383, TxApplySelected = 384
};

// One icon of the list: the effect kind it opens, its picture file and the word index of its tool
// tip.
struct KindItem {
    eEffect kind;
    const char* icon;
    int text;
};
// UpdateSelection shows and hides these entries by position through its own array of flags. Moving
// an entry here without moving its flag there would offer the wrong kinds.
const KindItem kKinds[CEditEffectWnd::NbKinds] = {
    {effectGradient, "Gradient.png", 236},  {effectTrichro, "Color.png", 237},   {effectCurve, "Curve.png", 210},
    {effectPanTilt, "PanTilt.png", 238},    {effectPreset, "Preset.png", 36},    {effectMatrixAnim, "Matrix.png", 75},
    {effectMatrixGif, "GIF.png", 239},      {effectMatrixMedia, "Media.png", 240}, {effectMatrixText, "Text.png", 241},
};
// Row order of the Label enum and of the editors array in the constructor; the three must stay in
// step.
const int kLabels[CEditEffectWnd::NbLabels] = {TxName, TxFadeIn, TxFadeOut, TxLoops, TxTriggers};

QString W(int line)
{
    return CVXTranslate::GetVXWord(line);
}

QIcon DmxIcon(bool on)
{
    return QIcon(on ? QStringLiteral(":/Tavrex/Images/Icons/XLR.png")
                    : QStringLiteral(":/Tavrex/Images/Icons/XLR_Cross.png"));
}

bool SendEditDmx()
{
    // Without an ini file the output counts as off.
    return pIniFile && pIniFile->sendEditDmx;
}
}

int CEditEffectWnd::blinkMs = 0;
// True stands for the crossed icon, false for the plain one.
bool CEditEffectWnd::blinkOn = true;

CEditEffectWnd::CEditEffectWnd(QWidget* parent) : CLiveEditor(parent)
{
    m_pToolBar = new QToolBar(this);
    m_pToolBar->setStyleSheet(
        "QToolBar { border: 1px solid gray; background-image: url(\":/Tavrex/Images/Icons/HorzToolBar.png\") }");
    m_pToolBar->setIconSize(QSize(16, 16));
    m_pToolBar->setToolButtonStyle(Qt::ToolButtonIconOnly);
    m_pTitle = new CEffectTitleWidget(W(TxParameters), m_pToolBar);
    m_pToolBar->addWidget(m_pTitle);
    m_pToolBar->addSeparator();
    m_pDmxAct = m_pToolBar->addAction(DmxIcon(true), QString());
    connect(m_pDmxAct, SIGNAL(triggered()), this, SLOT(EnableDmx()));

    auto* grid = new QGridLayout;
    grid->setContentsMargins(10, 10, 10, 10);
    grid->setSpacing(10);
    for (int i = 0; i < NbLabels; i++) {
        m_pLabels[i] = new QLabel(this);
        grid->addWidget(m_pLabels[i], i, 0);
    }
    m_pName = new QLineEdit(this);
    m_pFadeIn = new CVXTimeEdit(this, true);
    m_pFadeOut = new CVXTimeEdit(this, true);
    m_pLoops = new QComboBox(this);
    m_pTriggers = new QPushButton(QStringLiteral("..."), this);
    connect(m_pTriggers, SIGNAL(pressed()), this, SLOT(OnTriggers()));
    // Label i and editor i share grid row i, so this follows the Label enum.
    QWidget* const editors[NbLabels] = {m_pName, m_pFadeIn, m_pFadeOut, m_pLoops, m_pTriggers};
    for (int i = 0; i < NbLabels; i++)
        grid->addWidget(editors[i], i, 1);
    // Kept at the top left.
    grid->setColumnStretch(2, 1);
    grid->setRowStretch(NbLabels, 1);

    m_pKinds = new QListWidget(this);
    m_pKinds->setViewMode(QListView::IconMode);
    m_pKinds->setIconSize(QSize(49, 49));
    m_pKinds->setResizeMode(QListView::Adjust);
    m_pKinds->setSpacing(6);
    m_pKinds->setDragEnabled(false);
    m_pKinds->setUniformItemSizes(true);
    for (int i = 0; i < NbKinds; i++) {
        auto* item = new QListWidgetItem(QIcon(QStringLiteral(":/Tavrex/Images/Effects/") + kKinds[i].icon), QString(),
                                         m_pKinds);
        // OnSelEffectChanged reads the kind from here, so a click does not depend on the item's
        // position.
        item->setData(Qt::UserRole, int(kKinds[i].kind));
        item->setToolTip(W(kKinds[i].text));
        item->setTextAlignment(Qt::AlignHCenter);
        // Clicked, never selected: the click hands over to the effect host.
        item->setFlags(Qt::ItemIsEnabled);
        // No kind is offered until UpdateSelection has looked at the selected fixtures.
        item->setHidden(true);
        m_pKindItems[i] = item;
    }
    connect(m_pKinds, SIGNAL(itemClicked(QListWidgetItem*)), this, SLOT(OnSelEffectChanged(QListWidgetItem*)));

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(6);
    buttons->addStretch();
    m_pOk = new QPushButton(W(TxOk), this);
    m_pApplySelected = new QPushButton(W(TxApplySelected), this);
    m_pApplyAll = new QPushButton(W(TxApplyAll), this);
    m_pCancel = new QPushButton(W(TxCancel), this);
    // They act as the mouse button goes down.
    connect(m_pOk, SIGNAL(pressed()), this, SLOT(OnOk()));
    connect(m_pApplySelected, SIGNAL(pressed()), this, SLOT(OnApplySelected()));
    connect(m_pApplyAll, SIGNAL(pressed()), this, SLOT(OnApplyAll()));
    connect(m_pCancel, SIGNAL(pressed()), this, SLOT(OnCancel()));
    for (QPushButton* button : {m_pOk, m_pApplySelected, m_pApplyAll, m_pCancel})
        buttons->addWidget(button);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_pToolBar);
    layout->addLayout(grid, 0);
    layout->addWidget(m_pKinds, 1);
    layout->addSpacing(6);
    layout->addLayout(buttons);
}

// ---------------------------------------------------------------- filling

void CEditEffectWnd::SetEffectScene(CEffectScene* scene, bool passOn)
{
    // A null scene is stored as well: the handlers that need a scene then return early, while the
    // widgets keep their old contents.
    m_pScene = scene;
    m_bPassOn = passOn;
    if (!scene)
        return;
    // Editing starts from the first step; a scene without steps keeps its curStep as it is.
    if (!scene->steps.isEmpty())
        scene->curStep = scene->steps.first();
    UpdateButtons();
    UpdateLanguage();
    UpdateScene();
    UpdateSelection();
    UpdateEnableDmx();
}

void CEditEffectWnd::UpdateScene()
{
    // Loading overwrites whatever was typed and not yet applied.
    if (!m_pScene)
        return;
    m_pName->setText(m_pScene->name);
    // Fades are stored in milliseconds and shown as a time counted from midnight: 2500 becomes
    // 00:00:02.500. QTime wraps after 24 hours.
    m_pFadeIn->setTime(QTime(0, 0).addMSecs(m_pScene->fadeInTime));
    m_pFadeOut->setTime(QTime(0, 0).addMSecs(m_pScene->fadeOutTime));
    m_pLoops->clear();
    // Entry 0 loops without end and entry i stands for i loops, so the index is the stored count
    // and Apply needs no conversion.
    m_pLoops->addItem(W(TxAlwaysLoop));
    for (int i = 1; i < 256; i++)
        m_pLoops->addItem(QString("%1 %2").arg(i).arg(W(TxLoops)));
    // A count outside the box (only from a file) shows at its nearest entry
    // and stays as it is unless another entry is chosen.
    m_nShownLoops = qBound(0, int(m_pScene->nbLoops), 255);
    // A stored 300 shows entry 255 and a stored -1 shows entry 0. As m_nShownLoops holds the index
    // shown, neither counts as an edit.
    m_pLoops->setCurrentIndex(m_nShownLoops);
    m_pTriggers->setText(m_pScene->trigger.GetStrTrigger());
}

void CEditEffectWnd::UpdateButtons()
{
    CGroup* group = pShow->curGroup;
    // Needs a current group with at least one selected fixture; Apply All instead needs the scene
    // to be playing.
    m_pApplySelected->setEnabled(group && !group->selectedFixtures.isEmpty());
    m_pApplyAll->setEnabled(m_pScene && pShow->IsPlaying(m_pScene));
}

void CEditEffectWnd::UpdateSelection()
{
    UpdateButtons();
    CSelection const& selection = pShow->selection;
    CGroup* group = pShow->curGroup;
    // Colour mixing in the beams' own channels: colour held only by master
    // groups gives Gradient and Sequencer no fixture to bind.
    const bool mixing = selection.hasColor;
    // Curve and preset ask just for some profile in the selection, whatever channels it has.
    const bool profiles = !selection.profiles.isEmpty();
    const bool panTilt = selection.hasPanTilt || selection.hasMasterPanTilt;
    // Matrix kinds need colour and exactly one selected matrix. With colour but no such matrix,
    // gradient and trichro show and the four matrix icons stay hidden.
    const bool matrix = mixing && group && group->OneMatrixOnlyIsSelected();
    // One flag per entry of kKinds, in the same order.
    const bool shown[NbKinds] = {mixing, mixing, profiles, panTilt, profiles, matrix, matrix, matrix, matrix};
    for (int i = 0; i < NbKinds; i++)
        m_pKindItems[i]->setHidden(!shown[i]);
}

void CEditEffectWnd::UpdateLanguage()
{
    m_pDmxAct->setToolTip(QStringLiteral("DMX On/Off"));
    m_pTitle->SetText(W(TxParameters));
    for (int i = 0; i < NbKinds; i++)
        m_pKindItems[i]->setToolTip(W(kKinds[i].text));
    for (int i = 0; i < NbLabels; i++)
        m_pLabels[i]->setText(W(kLabels[i]) + " :");
}

void CEditEffectWnd::UpdateEnableDmx()
{
    const bool on = SendEditDmx();
    m_pDmxAct->setIcon(DmxIcon(on));
    // The title turns red while edited levels are not sent, and grey when they are.
    m_pTitle->SetColor(on ? QColor(80, 80, 80) : QColor(255, 0, 0));
}

void CEditEffectWnd::EnableDmx()
{
    // The main window changes the setting; icon and title are then read back from it instead of
    // being toggled here, so they follow the setting itself.
    pMainWnd->EnableEditDmx();
    UpdateEnableDmx();
}

void CEditEffectWnd::OnTimer(int ms)
{
    // While levels are sent the blink clock rests, and UpdateEnableDmx alone sets the icon.
    if (SendEditDmx())
        return;
    blinkMs += ms;
    // The time beyond 500 ms is dropped: with ticks of 40 ms the icon swaps on the 13th, at 520
    // ms.
    if (blinkMs >= 500) {
        blinkMs = 0;
        blinkOn = !blinkOn;
        m_pDmxAct->setIcon(DmxIcon(!blinkOn));
    }
}

// ---------------------------------------------------------------- editing

void CEditEffectWnd::OnSelEffectChanged(QListWidgetItem* item)
{
    if (!item || !m_pScene)
        return;
    // What was typed, and the static levels set meanwhile, are kept even
    // when the effect host is cancelled, which clears the levels' flag.
    if (Changed() || m_pScene->staticLevelsChanged)
        pMainWnd->showModified = true;
    // Has to come after the test above: Apply makes scene and widgets equal, and then Changed
    // could no longer see what was typed.
    Apply();
    // The flag is true when the scene already holds an effect.
    emit editEffect(eEffect(item->data(Qt::UserRole).toInt()), !m_pScene->effects.isEmpty());
}

void CEditEffectWnd::OnTriggers()
{
    if (!m_pScene)
        return;
    // The main window runs the trigger editor, which learns MIDI meanwhile;
    // it edits the trigger in place, so Cancel here does not undo it.
    if (pMainWnd->EditTrigger(&m_pScene->trigger, false, true, this)) {
        m_pTriggers->setText(m_pScene->trigger.GetStrTrigger());
        pMainWnd->showModified = true;
    }
}

// Copies the widgets into the scene and does nothing else. Handing the scene to the show and
// marking the show as modified are left to the callers.
void CEditEffectWnd::Apply()
{
    if (!m_pScene)
        return;
    m_pScene->name = m_pName->text();
    m_pScene->SetFadeInTime(m_pFadeIn->time());
    m_pScene->SetFadeOutTime(m_pFadeOut->time());
    const int loops = m_pLoops->currentIndex();
    // An untouched entry leaves the count alone, so a stored 300 shown as 255 is still 300 after
    // Ok. An index of -1, a box with no current entry, is ignored too.
    if (loops >= 0 && loops != m_nShownLoops) {
        m_pScene->nbLoops = short(loops);
        // The new entry becomes the reference, so Changed stops reporting it.
        m_nShownLoops = loops;
    }
}

// ---------------------------------------------------------------- closing

void CEditEffectWnd::ApplyEffect(int mode)
{
    if (!m_pScene)
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Lets Qt handle waiting events, such as repaints, before the commit occupies the thread.
    QCoreApplication::processEvents();
    // This editor has no preview clock, hence -1 for both step and time.
    pShow->ApplyEffect(m_pScene, m_bPassOn, mode, -1, -1);
    // Override cursors are stacked, so the one set above needs exactly this one restore.
    QApplication::restoreOverrideCursor();
}

void CEditEffectWnd::Close()
{
    // The flag marks levels set during this edit. It is cleared with the edit, while the levels
    // themselves stay in the scene.
    if (m_pScene)
        m_pScene->staticLevelsChanged = false;
    pShow->effectGenerator.Release(true);
    emit closeWnd();
}

void CEditEffectWnd::Commit(int mode)
{
    // The scene must carry its new name, fades and loops before the show commits it, and Close
    // must come last because it releases the effect that ApplyEffect commits.
    Apply();
    ApplyEffect(mode);
    Close();
}

void CEditEffectWnd::OnOk()
{
    // The three committing buttons differ just in this mode, which goes through to the show: -1
    // here, 0 for Apply Selected, 1 for Apply All.
    Commit(-1);
}

void CEditEffectWnd::OnApplySelected()
{
    Commit(0);
}

void CEditEffectWnd::OnApplyAll()
{
    Commit(1);
}

// The pending effect is asked first, so a modified one counts even without a scene. Trigger edits
// are not seen, being written in place, and static levels are left to the callers to test.
bool CEditEffectWnd::Changed() const
{
    if (CEffect* effect = pShow->effectGenerator.effect)
        if (effect->modified)
            return true;
    if (!m_pScene)
        return false;
    return m_pName->text() != m_pScene->name || CScene::TimeToMs(m_pFadeIn->time()) != m_pScene->fadeInTime
        || CScene::TimeToMs(m_pFadeOut->time()) != m_pScene->fadeOutTime
        || m_pLoops->currentIndex() != m_nShownLoops;
}

void CEditEffectWnd::OnCancel()
{
    const bool changed = Changed();
    // Static levels alone do not raise the question, since they are kept either way. Yes saves
    // just as Ok does.
    if (changed && VXQuestion(this, QStringLiteral("Marlo DMX 1024"), W(TxSave)) == QMessageBox::Yes) {
        Commit(-1);
        return;
    }
    // Static levels set meanwhile (faders, Copy Live) stay whatever the answer.
    const bool levels = m_pScene && m_pScene->staticLevelsChanged;
    // Close is passed as a callback, to be run by CloseCancelled; the flag tells it whether there
    // were edits or new static levels.
    CloseCancelled(changed || levels, [this] { Close(); });
}

void CEditEffectWnd::KeyPressedEvent(int key, bool)
{
    // Key_Return is the main Return key; Enter on the keypad is Qt::Key_Enter and does nothing
    // here.
    if (key == Qt::Key_Escape)
        OnCancel();
    else if (key == Qt::Key_Return)
        OnOk();
}

void CEditEffectWnd::keyPressEvent(QKeyEvent* event)
{
    // Keys that reach this widget take the same route as those passed to KeyPressedEvent directly.
    // The event is not handed to QWidget, so it stays accepted and goes no further up.
    KeyPressedEvent(event->key(), event->modifiers() & Qt::ControlModifier);
}
