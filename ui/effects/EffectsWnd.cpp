/*
 * Hosts one effect editor at a time, with the tool bar, time display and buttons around it.
 * SetEffect prepares the show's edit channels, picks the effect and matrix, creates the editor for
 * the kind and puts it in the scroll area; timer ticks and selection changes are then passed on to
 * it. The edited effect lives in the generator, not here: ApplyEffect commits it to the scene,
 * OnParams leaves it there for the effect-scene editor, and OnCancel drops it and puts the static
 * levels back. Release removes the editor, so whatever is needed from it must be read first.
 */
#include "EffectsWnd.h"
#include "CurveEffectWnd.h"
#include "EffectWnd.h"
#include "GifEffectWnd.h"
#include "GradientEffectWnd.h"
#include "MatrixEffectWnd.h"
#include "MediaEffectWnd.h"
#include "PanTiltEffectWnd.h"
#include "PresetEffectWnd.h"
#include "TextEffectWnd.h"
#include "TrichroEffectWnd.h"
#include "base/IniFile.h"
#include "base/VXTranslate.h"
#include "base/widgets/VXMessageBox.h"
#include "base/widgets/VXTimeEdit.h"
#include "effects/EffectGenerator.h"
#include "effects/EffectKinds.h"
#include "show/Fixture.h"
#include "show/FixtureProfile.h"
#include "show/Group.h"
#include "show/MainHooks.h"
#include "show/Scene.h"
#include "show/Show.h"
#include "show/Step.h"
#include <QAction>
#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QToolBar>
#include <QVBoxLayout>
#include <cstring>

namespace {
// Indices of words for W(), tied to the table that CVXTranslate reads.
enum {
    TxAdd = 38, TxRemove = 42, TxPlay = 50, TxDefault = 57, TxSave = 80, TxParameters = 111, TxMove = 129,
    TxSwitchDirection = 130, TxStartPoint = 131, TxOk = 258, TxCancel = 259, TxCopyLive = 382, TxApplyAll = 383,
    TxApplySelected = 384
};

QString W(int line)
{
    return CVXTranslate::GetVXWord(line);
}

QIcon Icon(const char* file)
{
    return QIcon(QStringLiteral(":/Tavrex/Images/Icons/") + QLatin1String(file));
}

bool SendEditDmx()
{
    return pIniFile && pIniFile->sendEditDmx;
}

// One tool-bar action. A text of -1 means that no tool tip is taken from the word table; slot is
// the string form that the SLOT macro yields.
struct ActionDef {
    int text;
    const char* icon;
    bool checkable;
    const char* slot;
};
// In tool-bar order; the time widget and a separator stand before the last.
const ActionDef kActions[CEffectsWnd::NbActions] = {
    {TxCopyLive, "CopyLive.png", false, SLOT(CopyLive())},
    {TxApplySelected, "ApplySelected.png", true, SLOT(ApplySelected())},
    {TxPlay, "Play.png", false, SLOT(Play())},
    {TxSwitchDirection, "DirLeft.png", false, SLOT(SwitchDirection())},
    {TxDefault, "DefaultMode.png", true, SLOT(DefaultMode())},
    {TxStartPoint, "StartMode.png", true, SLOT(StartMode())},
    {TxMove, "MoveMode.png", true, SLOT(MoveMode())},
    {TxAdd, "AddMode.png", true, SLOT(AddMode())},
    {TxRemove, "RemoveMode.png", true, SLOT(RemoveMode())},
    {-1, "XLR.png", false, SLOT(EnableDmx())},
};
// Same order as the handlers array in the constructor, as one button index serves both.
const int kButtonTexts[CEffectsWnd::NbButtons] = {TxParameters, TxOk, TxApplySelected, TxApplyAll, TxCancel};
}

// Hooks shared by the hosts and set from outside. They may be empty, so each is tested before it
// is called.
std::function<void()> CEffectsWnd::displayColorPicker;
std::function<CColorPresetCtrl*()> CEffectsWnd::colorPicker;
std::function<void()> CEffectsWnd::releaseColorPicker;
std::function<void(CEffect*)> CEffectsWnd::selectEffectFixtures;
int CEffectsWnd::blinkMs = 0;
// True stands for the crossed icon, as in OnTimer.
bool CEffectsWnd::blinkOn = true;

CEffectsWnd::CEffectsWnd(CEffectGenerator* generator, QWidget* parent) : CLiveEditor(parent), m_pGenerator(generator)
{
    m_pToolBar = new QToolBar(this);
    m_pToolBar->setStyleSheet(
        "QToolBar { border: 1px solid gray; background-image: url(\":/Tavrex/Images/Icons/HorzToolBar.png\") }");
    m_pToolBar->setIconSize(QSize(16, 16));
    m_pToolBar->setToolButtonStyle(Qt::ToolButtonIconOnly);
    m_pTimeWidget = new CTimeWidget(0, this);
    m_pTimeWidget->setFixedHeight(16);
    m_pTimeWidget->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    for (int i = 0; i < NbActions; i++) {
        if (i == PlayAct)
            m_pToolBar->addSeparator();
        if (i == DmxAct) {
            m_pToolBar->addWidget(m_pTimeWidget);
            m_pToolBar->addSeparator();
        }
        QAction* action = m_pToolBar->addAction(Icon(kActions[i].icon), QString());
        action->setCheckable(kActions[i].checkable);
        connect(action, SIGNAL(triggered()), this, kActions[i].slot);
        // Kind-specific: shown by SetEffect.
        action->setVisible(i == CopyLiveAct || i == DmxAct);
        m_pActions[i] = action;
    }

    m_pScrollArea = new QScrollArea(this);
    // Lets the editor grow with the scroll area instead of keeping its own size.
    m_pScrollArea->setWidgetResizable(true);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(6);
    buttons->addStretch();
    const char* handlers[NbButtons] = {SLOT(OnParams()), SLOT(OnOk()), SLOT(OnApplySelected()), SLOT(OnApplyAll()),
                                    SLOT(OnCancel())};
    for (int i = 0; i < NbButtons; i++) {
        m_pButtons[i] = new QPushButton(this);
        // Acts as the mouse button goes down.
        connect(m_pButtons[i], SIGNAL(pressed()), this, handlers[i]);
        buttons->addWidget(m_pButtons[i]);
    }

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_pToolBar);
    layout->addWidget(m_pScrollArea);
    layout->addSpacing(6);
    layout->addLayout(buttons);
    setMinimumHeight(100);
    // Comes last because it writes to the actions and buttons created above.
    UpdateLanguage();
}

CEffectsWnd::~CEffectsWnd()
{
    // The editor holds a pointer to the time widget, a child of this host. Deleting it here,
    // before QWidget destroys the children, means that pointer is still valid in the editor's
    // destructor.
    if (m_pEffectWnd) {
        m_pScrollArea->takeWidget();
        delete m_pEffectWnd;
    }
}

// Maps a kind to its editor class. The casts are not checked at run time, so effect must be null
// or of the class that belongs to kind. The arguments differ by editor: curve and the matrix kinds
// take a matrix, for example, while gradient does not.
CEffectWnd* CEffectsWnd::CreateEditor(eEffect kind, CEffect* effect, CEffectGenerator* generator, CMatrix* matrix,
                                      CColorPresetCtrl* colorCtrl, CTimeWidget* timeWidget, bool isEffectScene,
                                      QWidget* parent)
{
    switch (kind) {
    case effectGradient:
        return new CGradientEffectWnd(static_cast<CGradientEffect*>(effect), generator, colorCtrl, timeWidget,
                                      isEffectScene, parent);
    case effectTrichro:
        return new CTrichroEffectWnd(static_cast<CTrichroEffect*>(effect), generator, matrix, colorCtrl, timeWidget,
                                     isEffectScene, parent);
    case effectMatrixMedia:
        return new CMediaEffectWnd(static_cast<CMatrixMediaEffect*>(effect), generator, matrix, timeWidget,
                                   isEffectScene, parent);
    case effectMatrixAnim:
        return new CMatrixEffectWnd(static_cast<CMatrixAnimEffect*>(effect), generator, matrix, colorCtrl, timeWidget,
                                    isEffectScene, parent);
    case effectMatrixText:
        return new CTextEffectWnd(static_cast<CMatrixTextEffect*>(effect), generator, matrix, colorCtrl, timeWidget,
                                  isEffectScene, parent);
    case effectCurve:
        return new CCurveEffectWnd(static_cast<CCurveEffect*>(effect), generator, matrix, timeWidget, isEffectScene,
                                   parent);
    case effectPanTilt:
        return new CPanTiltEffectWnd(static_cast<CPanTiltEffect*>(effect), generator, timeWidget, isEffectScene, parent);
    case effectPreset:
        return new CPresetEffectWnd(static_cast<CPresetEffect*>(effect), generator, timeWidget, isEffectScene, parent);
    case effectMatrixGif:
        return new CGifEffectWnd(static_cast<CMatrixGifEffect*>(effect), generator, matrix, timeWidget, isEffectScene,
                                 parent);
    default:
        // A kind this build does not know leaves the host empty.
        return nullptr;
    }
}

bool CEffectsWnd::IsMatrixKind() const
{
    // Relies on the matrix kinds standing next to one another in eEffect, from effectMatrixAnim to
    // effectMatrixText. A new matrix kind has to be placed between these two to be recognised.
    return m_nKind >= effectMatrixAnim && m_nKind <= effectMatrixText;
}

// ---------------------------------------------------------------- opening

void CEffectsWnd::SetEffect(CScene* scene, eEffect kind, bool editExisting)
{
    // A host that still holds an editor ignores the call; Release has to remove the old one first.
    if (m_pEffectWnd || !scene)
        return;
    m_pScene = scene;
    m_nKind = kind;
    m_bEditExisting = editExisting;
    const bool isEffectScene = scene->IsEffect();
    // A playing scene lends its speed to the preview. Otherwise 50 is used; OnTimer scales its
    // ticks by this value for the whole edit.
    m_nSpeed = pShow->IsPlaying(scene) ? scene->speed : 50;
    if (isEffectScene) {
        auto* effectScene = static_cast<CEffectScene*>(scene);
        // Copied before the edit can change them, for OnCancel to put back. The flag is reset
        // below so that it reports just the changes of this edit.
        m_savedProfileLevels = effectScene->profileLevels;
        m_savedStaticLevels = effectScene->staticLevels;
        effectScene->staticLevelsChanged = false;
        // Parameters and the two apply buttons belong to effect scenes; an ordinary scene is left
        // with Ok and Cancel.
        for (int i : {ParamsBt, ApplySelectedBt, ApplyAllBt})
            m_pButtons[i]->show();
        UpdateButtons();
    } else {
        for (int i : {ParamsBt, ApplySelectedBt, ApplyAllBt})
            m_pButtons[i]->hide();
    }
    UpdateEnableDmx();

    CEffect* effect = nullptr;
    // Set when there is nothing to edit. The return waits until the edit channels and static
    // levels have been updated, so these happen even when no editor opens.
    bool noEditor = false;
    if (editExisting) {
        if (isEffectScene) {
            // Just the scene's first effect is considered, and it must be of the clicked kind.
            // Otherwise effect stays null and the editor is created without one.
            if (!scene->effects.isEmpty() && scene->effects.first()->kind == kind)
                effect = scene->effects.first();
        } else {
            // In an ordinary scene the effect belongs to the current step; a missing step or
            // effect means that no editor opens.
            effect = scene->curStep ? scene->curStep->effect : nullptr;
            noEditor = !effect;
            // Runs before UpdateEditChannels, so that a selection changed by the hook is the one
            // that decides the channels and the matrix.
            if (effect && selectEffectFixtures)
                selectEffectFixtures(effect);
        }
    }
    // Also sets m_pMatrix from the selection, which the test below depends on.
    UpdateEditChannels(false);
    // A matrix editor needs a matrix. When the selection does not single one out, the group's
    // first one is taken; a group without matrices opens no editor.
    if (IsMatrixKind() && !m_pMatrix) {
        if (pShow->curGroup && !pShow->curGroup->matrices.isEmpty())
            m_pMatrix = pShow->curGroup->matrices.first();
        else
            noEditor = true;
    }
    if (isEffectScene) {
        pShow->UpdateStaticEffectLevels();
        pMainWnd->UpdateDmxLevels();
    }
    if (noEditor)
        return;

    // These are the four kinds whose editors take a colour control in CreateEditor, so the picker
    // is asked for one just for them.
    const bool colourKind = kind == effectGradient || kind == effectTrichro || kind == effectMatrixAnim
        || kind == effectMatrixText;
    CColorPresetCtrl* colorCtrl = colourKind && colorPicker ? colorPicker() : nullptr;
    m_pEffectWnd =
        CreateEditor(kind, effect, m_pGenerator, m_pMatrix, colorCtrl, m_pTimeWidget, isEffectScene, this);
    if (!m_pEffectWnd)
        return;
    // Both calls need the editor to exist: the pan/tilt icons are read from it, and the matrix
    // action from the effect in the generator.
    if (kind == effectPanTilt)
        ShowPanTiltActions();
    else if (IsMatrixKind())
        ShowMatrixActions();
    // Starts the preview where the playing scene stands, so that the two run together.
    if (isEffectScene)
        m_pEffectWnd->SetCurStep(pShow->GetPlayingEffectCurStep(static_cast<CEffectScene*>(scene)),
                                 scene->timeInStep);
    // From here on the scroll area owns the editor, which is why Release and the destructor call
    // takeWidget before deleting it.
    m_pScrollArea->setWidget(m_pEffectWnd);
}

// Sets the show's edit flags for the current kind and then chooses the matrix to bind. Curve and
// preset leave the three flags as they were.
void CEffectsWnd::UpdateEditChannels(bool refreshChannelModes)
{
    // An ordinary scene, as opposed to an effect scene.
    const bool plain = m_pScene && !m_pScene->IsEffect();
    if (plain)
        pShow->ResetNoSelectedEditChannels();
    CSelection const& selection = pShow->selection;
    switch (m_nKind) {
    case effectGradient:
    case effectTrichro:
    case effectMatrixAnim:
    case effectMatrixGif:
    case effectMatrixMedia:
    case effectMatrixText:
        pShow->colorFxEdit = true;
        // The dimmer stands in for colour just when the selection has a dimmer and no colour
        // mixing.
        pShow->dimmerFxEdit = !selection.hasColor && selection.hasDimmer;
        pShow->panTiltFxEdit = false;
        if (displayColorPicker)
            displayColorPicker();
        pShow->UpdateTrichroEditChannels();
        if (pShow->dimmerFxEdit && plain)
            pShow->UpdateDimmerEditChannels();
        break;
    case effectCurve:
    case effectPreset:
        // The cast gives null while no editor is open or when the editor lacks this interface, and
        // the refresh is then skipped.
        if (refreshChannelModes)
            if (auto* ops = dynamic_cast<CChanModeEditorOps*>(m_pEffectWnd))
                ops->UpdatePresetsChanMode();
        break;
    case effectPanTilt:
        pShow->colorFxEdit = false;
        pShow->dimmerFxEdit = false;
        pShow->panTiltFxEdit = true;
        pShow->UpdatePanTiltEditChannels();
        break;
    default:
        break;
    }
    CGroup* group = pShow->curGroup;
    // Chosen afresh on each call. A matrix is bound when exactly one is selected and the selection
    // has colour; an ordinary scene also accepts a selection with just a dimmer. In other cases it
    // stays null.
    m_pMatrix = nullptr;
    if (group && group->OneMatrixOnlyIsSelected()
        && (selection.hasColor || (plain && selection.hasDimmer)))
        m_pMatrix = group->selectedMatrices.first();
}

void CEffectsWnd::UpdateSelection()
{
    if (!m_pEffectWnd)
        return;
    if (m_pScene && m_pScene->IsEffect())
        UpdateButtons();
    // Must precede the editor's update, which receives the matrix chosen here. Unlike SetEffect,
    // this path does not fall back to the group's first matrix, so the editor may be given null.
    UpdateEditChannels(false);
    m_pEffectWnd->UpdateSelection(m_pMatrix);
    // Asked again once the editor has taken the new selection, so that the icon matches its
    // playing state.
    if (m_nKind == effectPanTilt)
        ShowPlayIcon();
}

void CEffectsWnd::UpdateButtons()
{
    if (!m_pScene || !m_pScene->IsEffect())
        return;
    CGroup* group = pShow->curGroup;
    m_pButtons[ApplySelectedBt]->setEnabled(group && !group->selectedFixtures.isEmpty());
    // Applying to playing copies needs an existing effect under edit as well as a scene that is
    // playing.
    m_pButtons[ApplyAllBt]->setEnabled(m_bEditExisting && pShow->IsPlaying(m_pScene));
}

void CEffectsWnd::UpdateLanguage()
{
    for (int i = 0; i < NbActions; i++)
        if (kActions[i].text >= 0)
            m_pActions[i]->setToolTip(W(kActions[i].text));
    for (int i = 0; i < NbButtons; i++)
        m_pButtons[i]->setText(W(kButtonTexts[i]));
    // There is no editor yet when the constructor calls this.
    if (m_pEffectWnd)
        m_pEffectWnd->UpdateLanguage();
}

void CEffectsWnd::UpdateEnableDmx()
{
    const bool on = SendEditDmx();
    m_pActions[DmxAct]->setIcon(Icon(on ? "XLR.png" : "XLR_Cross.png"));
    // Grey while edited levels are sent, red while they are not.
    m_pTimeWidget->SetColor(on ? QColor(80, 80, 80) : QColor(255, 0, 0));
}

// ---------------------------------------------------------------- tool bar

void CEffectsWnd::ShowPanTiltActions()
{
    // Needs the action indices from PlayAct to RemoveAct to run without a gap, in the order of
    // kActions.
    for (int i = PlayAct; i <= RemoveAct; i++)
        m_pActions[i]->setVisible(true);
    // Checks the default mode and clears the other four, whatever an earlier pan/tilt edit left
    // behind.
    for (int i = DefaultAct; i <= RemoveAct; i++)
        m_pActions[i]->setChecked(i == DefaultAct);
    ShowPlayIcon();
    ShowDirectionIcon();
}

void CEffectsWnd::HidePanTiltActions()
{
    for (int i = PlayAct; i <= RemoveAct; i++)
        m_pActions[i]->setVisible(false);
}

void CEffectsWnd::ShowMatrixActions()
{
    // The kind is tested before the cast, so no effect, or one that is not a matrix effect, leaves
    // the action hidden.
    auto* effect = m_pGenerator->effect && m_pGenerator->effect->IsMatrixEffect()
        ? static_cast<CMatrixColorEffect*>(m_pGenerator->effect)
        : nullptr;
    if (!effect)
        return;
    m_pActions[ApplySelectedAct]->setVisible(true);
    m_pActions[ApplySelectedAct]->setChecked(effect->applyToSelection);
}

void CEffectsWnd::HideMatrixActions()
{
    m_pActions[ApplySelectedAct]->setVisible(false);
}

void CEffectsWnd::ShowPlayIcon()
{
    auto* ops = dynamic_cast<CPanTiltEditorOps*>(m_pEffectWnd);
    // The icon shows what a click will do: Stop while the figure plays, Play otherwise.
    m_pActions[PlayAct]->setIcon(Icon(ops && ops->IsPlaying() ? "Stop.png" : "Play.png"));
}

void CEffectsWnd::ShowDirectionIcon()
{
    auto* ops = dynamic_cast<CPanTiltEditorOps*>(m_pEffectWnd);
    m_pActions[DirectionAct]->setIcon(Icon(ops && ops->IsReversed() ? "DirRight.png" : "DirLeft.png"));
}

void CEffectsWnd::Play()
{
    // For another kind, or with no editor open, ops is null and the click does nothing.
    auto* ops = m_nKind == effectPanTilt ? dynamic_cast<CPanTiltEditorOps*>(m_pEffectWnd) : nullptr;
    if (!ops)
        return;
    ops->Play();
    ShowPlayIcon();
}

void CEffectsWnd::SwitchDirection()
{
    auto* ops = m_nKind == effectPanTilt ? dynamic_cast<CPanTiltEditorOps*>(m_pEffectWnd) : nullptr;
    if (!ops)
        return;
    ops->SwitchDirection();
    ShowDirectionIcon();
}

void CEffectsWnd::PanTiltMode(int mode)
{
    auto* ops = m_nKind == effectPanTilt ? dynamic_cast<CPanTiltEditorOps*>(m_pEffectWnd) : nullptr;
    if (!ops)
        return;
    ops->SetMode(mode);
    // The five mode actions work as a radio group: mode 3 checks the action at DefaultAct + 3 and
    // clears the rest. Clicking the current mode makes Qt uncheck it, and this loop checks it
    // again.
    for (int i = DefaultAct; i <= RemoveAct; i++)
        m_pActions[i]->setChecked(i - DefaultAct == mode);
}

bool CEffectsWnd::PanTiltNotComputed() const
{
    // False for the other kinds and when no editor is open.
    auto* ops = m_nKind == effectPanTilt ? dynamic_cast<CPanTiltEditorOps*>(m_pEffectWnd) : nullptr;
    return ops && ops->NotComputed();
}

void CEffectsWnd::ApplySelected()
{
    if (!IsMatrixKind() || !m_pGenerator->effect || !m_pGenerator->effect->IsMatrixEffect())
        return;
    auto* effect = static_cast<CMatrixColorEffect*>(m_pGenerator->effect);
    // The effect holds the setting, and the action's check mark is set from it, not from the
    // click, so the two agree.
    effect->applyToSelection = !effect->applyToSelection;
    m_pActions[ApplySelectedAct]->setChecked(effect->applyToSelection);
    // Lets the editor work out its fixtures again under the new setting.
    UpdateSelection();
}

void CEffectsWnd::EnableDmx()
{
    // The main window changes the setting; the icon and time colour are then read back from it.
    pMainWnd->EnableEditDmx();
    UpdateEnableDmx();
}

// Copies the live levels of the current group's fixtures into the effect scene's static levels.
// AddStaticLevel is given the profile and channel index, not the fixture. Without a current group
// no level is added, though the show is still refreshed.
void CEffectsWnd::CopyLive()
{
    if (!m_pScene || !m_pScene->IsEffect())
        return;
    auto* scene = static_cast<CEffectScene*>(m_pScene);
    if (CGroup* group = pShow->curGroup) {
        for (CFixture* fixture : group->fixtures) {
            CVXMode* mode = fixture->profile ? fixture->profile->GetCurMode() : nullptr;
            const int u = fixture->universe;
            // Skips a fixture without a profile or current mode, and one in a universe the show
            // does not have.
            if (!mode || u < 0 || u >= pShow->nbUniverses)
                continue;
            for (CVXChannel* channel : mode->channels) {
                // A fixture patched past the universe's end has no level there.
                const int address = fixture->address + channel->index;
                // Addresses run from 0 to 511: a fixture at 500 with channel index 12 gives 512
                // and is left out.
                if (address < 0 || address >= 512)
                    continue;
                // A channel whose live flag is not set is passed over, and the scene keeps what it
                // had for it.
                if (pShow->liveFlags[u][address])
                    scene->AddStaticLevel(fixture->profile, channel->index, pShow->liveLevels[u][address]);
            }
        }
    }
    // Called once after the loops, so the show is refreshed with the complete set of levels.
    pShow->UpdateStaticEffectLevels();
    pMainWnd->UpdateDmxLevels();
    pMainWnd->UpdateActivChannels();
}

// ---------------------------------------------------------------- ticks and keys

int CEffectsWnd::ScaleTime(int speed, int ms)
{
    return CScene::Advance(speed, ms);
}

void CEffectsWnd::OnTimer(int ms)
{
    // The blink counts unscaled milliseconds while the editor gets scaled ones, so the speed of
    // the scene does not change the blink.
    if (!SendEditDmx()) {
        blinkMs += ms;
        if (blinkMs >= 500) {
            blinkMs = 0;
            blinkOn = !blinkOn;
            m_pActions[DmxAct]->setIcon(Icon(blinkOn ? "XLR_Cross.png" : "XLR.png"));
        }
    }
    if (m_pEffectWnd)
        m_pEffectWnd->OnTimer(ScaleTime(m_nSpeed, ms));
}

void CEffectsWnd::KeyPressedEvent(int key, bool)
{
    if (key == Qt::Key_Escape)
        OnCancel();
    else if (key == Qt::Key_Return)
        OnOk();
}

void CEffectsWnd::keyPressEvent(QKeyEvent* event)
{
    KeyPressedEvent(event->key(), event->modifiers() & Qt::ControlModifier);
}

// ---------------------------------------------------------------- closing

void CEffectsWnd::ApplyEffect(int mode)
{
    // The effect comes from the generator, so a commit works on the edited copy and not on the one
    // stored in the scene.
    CEffect* effect = m_pGenerator->effect;
    if (!effect || !m_pScene)
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QCoreApplication::processEvents();
    // An empty name, or one beginning with "Effect", counts as a default and is replaced: "Effect
    // 3" is renamed, while "My Effect" and "effect 3" are kept.
    if (m_pScene->name.isEmpty() || m_pScene->name.startsWith(QLatin1String("Effect"))) {
        m_pScene->name = effect->GetDefaultName();
        // The fade lists and the time-line blocks name the scene anew.
        pMainWnd->UpdateSceneName(m_pScene);
    }
    // When the effect of an ordinary scene is edited again, fixtures without a selected beam leave
    // it, and their channels are no longer marked active in the scene.
    if (m_bEditExisting && !m_pScene->IsEffect()) {
        // Runs backwards because RemoveFixture shortens the list; counting up would skip the entry
        // after each removed one.
        for (int i = effect->fixtures.size() - 1; i >= 0; i--) {
            CFixture* fixture = effect->fixtures[i];
            if (fixture->selectedBeams.contains(true))
                continue;
            effect->RemoveFixture(fixture);
            const int u = fixture->universe;
            // Channels past the universe's end are not counted.
            const int count = fixture->GetChannelsInUniverse(fixture->GetNbChannels());
            // The universe is checked against the scene's own count, since activChannels belongs
            // to the scene. One byte is cleared per channel, starting at the fixture's address.
            if (u >= 0 && u < m_pScene->nbUniverses && count > 0)
                std::memset(m_pScene->activChannels[u] + fixture->address, 0, size_t(count));
        }
    }
    // Has to be set before the show's ApplyEffect: a figure that has not been played yet has not
    // been computed either.
    m_pGenerator->recomputeOnApply = PanTiltNotComputed();
    // The preview position goes with the commit so that playing copies can carry on from it;
    // without an editor both values are -1.
    const int step = m_pEffectWnd ? m_pEffectWnd->GetCurStep() : -1;
    const int ms = m_pEffectWnd ? m_pEffectWnd->GetCurStepTime() : -1;
    pShow->ApplyEffect(m_pScene, m_bEditExisting, mode, step, ms);
    QApplication::restoreOverrideCursor();
    pMainWnd->showModified = true;
}

// Removes the editor and forgets the matrix, but leaves the generator's effect alone. With full
// set, it also gives back the colour picker and hides the actions of the kind.
void CEffectsWnd::Release(bool full)
{
    if (m_pEffectWnd) {
        // Takes ownership back from the scroll area before the editor is deleted.
        m_pScrollArea->takeWidget();
        delete m_pEffectWnd;
        m_pEffectWnd = nullptr;
    }
    m_pMatrix = nullptr;
    if (!full)
        return;
    if (releaseColorPicker)
        releaseColorPicker();
    // m_nKind still names the kind just closed, which tells whose actions to hide.
    if (IsMatrixKind())
        HideMatrixActions();
    if (m_nKind == effectPanTilt) {
        HidePanTiltActions();
        m_pTimeWidget->UpdateTime(0);
    }
}

void CEffectsWnd::Close(int mode)
{
    // The commit reads the editor's clock and pan/tilt state, so it has to come before Release
    // deletes the editor.
    ApplyEffect(mode);
    Release(true);
    emit closeWnd(true, false);
}

void CEffectsWnd::OnParams()
{
    // The effect stays in the generator for the effect-scene editor.
    if (m_pGenerator->effect)
        m_pGenerator->recomputeOnApply = PanTiltNotComputed();
    // The pan/tilt state had to be read above, because this call deletes the editor that holds it.
    Release(true);
    emit closeWnd(false, true);
}

void CEffectsWnd::OnCancel()
{
    auto* effectScene = m_pScene && m_pScene->IsEffect() ? static_cast<CEffectScene*>(m_pScene) : nullptr;
    const bool staticChanged = effectScene && effectScene->staticLevelsChanged;
    // Static levels count as a change here, because they are undone below unless the user saves.
    const bool changed = (m_pGenerator->effect && m_pGenerator->effect->modified) || staticChanged;
    if (changed && VXQuestion(this, QStringLiteral("Marlo DMX 1024"), W(TxSave)) == QMessageBox::Yes) {
        Close(-1);
        return;
    }
    if (staticChanged) {
        // Puts back both copies taken by SetEffect, so that profile and static levels match each
        // other again.
        effectScene->profileLevels = m_savedProfileLevels;
        effectScene->staticLevels = m_savedStaticLevels;
        effectScene->staticLevelsChanged = false;
    }
    // Drops the edited effect, which OnParams would have kept. The host's own Release then removes
    // the editor.
    m_pGenerator->Release(true);
    Release(true);
    // Release has already run, so the callback just has to emit the signal.
    CloseCancelled(changed, [this] { emit closeWnd(true, true); });
}
