/*
 * Edits the live options of one scene in place, from a small tool window. A flag button flips a
 * field of the scene, a slider writes its speed or dimmer, and both then go through UpdateEffect,
 * which marks the show modified and passes effect scenes on to the show. SetSpeed and SetDimmer
 * only move the sliders, so the default buttons call them and then the matching change slot. The
 * scene pointer can be null after ClearScene, so whatever writes to the scene tests it first.
 */
#include "LiveOptWnd.h"
#include "base/IniFile.h"
#include "base/VXTranslate.h"
#include "base/widgets/TavSlider.h"
#include "show/MainHooks.h"
#include "show/Page.h"
#include "show/Scene.h"
#include "show/Show.h"
#include <QBoxLayout>
#include <QCloseEvent>
#include <QPushButton>

namespace {
const QColor windowColour(195, 195, 190);

QString LivePicture(QString const& name, bool selected)
{
    return QStringLiteral(":/Tavrex/Images/Live/%1%2.png").arg(name, selected ? QStringLiteral("Sel") : QString());
}

QPushButton* FlagButton(QWidget* parent)
{
    auto* button = new QPushButton(parent);
    button->setFixedSize(32, 32);
    button->setIconSize(QSize(24, 24));
    return button;
}

QPushButton* DefaultButton(QWidget* parent)
{
    auto* button = new QPushButton(parent);
    button->setIcon(QIcon(QStringLiteral(":/Tavrex/Images/Icons/Default.png")));
    button->setFixedSize(34, 24);
    return button;
}

CTavSlider* LiveSlider(QString const& label, QWidget* parent)
{
    auto* slider = new CTavSlider(label, false, parent);
    slider->m_nMin = 0;
    slider->m_nMax = 100;
    slider->m_clrBackground = windowColour;
    // The label whole above the down arrow, in every language.
    slider->setMinimumHeight(qMax(slider->minimumHeight(), slider->HeightForLabel()));
    return slider;
}

QVBoxLayout* SliderColumn(CTavSlider* slider, QPushButton* button)
{
    auto* column = new QVBoxLayout;
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    column->addWidget(slider);
    column->addWidget(button);
    return column;
}

// The value is held to the slider's own range, so with 0 to 100 a value of 130 shows as 100 and -5
// as 0. The field is set directly, which is why UpdateCurPos has to come after it.
void ShowValue(CTavSlider* slider, int value)
{
    slider->m_nValue = qBound(slider->m_nMin, value, slider->m_nMax);
    slider->UpdateCurPos();
}
}

CLiveOptWnd::CLiveOptWnd(CScene* scene, QWidget* parent) : QDialog(parent, Qt::Tool)
{
    setFixedWidth(112);
    setMinimumHeight(240);
    // Starts from the palette of the parent's window and replaces only the Window colour. All
    // three groups are set, so the background still matches the sliders' when the window is
    // inactive or disabled.
    QPalette palette = parent ? parent->window()->palette() : QPalette();
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        palette.setColor(group, QPalette::Window, windowColour);
    setPalette(palette);
    setAutoFillBackground(true);

    m_pPause = FlagButton(this);
    m_pBlackOut = FlagButton(this);
    m_pBeamOn = FlagButton(this);
    m_pSpeed = LiveSlider(CVXTranslate::GetVXWord(110), this);
    m_pDimmer = LiveSlider(CVXTranslate::GetVXWord(143), this);
    m_pDefaultSpeed = DefaultButton(this);
    m_pDefaultDimmer = DefaultButton(this);
    m_pEdit = new QPushButton(QIcon(QStringLiteral(":/Tavrex/Images/Icons/Params.png")), CVXTranslate::GetVXWord(66), this);
    m_pEdit->setFixedWidth(81);
    // The buttons act on pressed, when the mouse goes down, not on a completed click.
    connect(m_pPause, SIGNAL(pressed()), this, SLOT(OnPause()));
    connect(m_pBlackOut, SIGNAL(pressed()), this, SLOT(OnBlackOut()));
    connect(m_pBeamOn, SIGNAL(pressed()), this, SLOT(OnBeamOn()));
    connect(m_pSpeed, SIGNAL(sliderMoved(int)), this, SLOT(OnSpeedValueChanged(int)));
    connect(m_pDimmer, SIGNAL(sliderMoved(int)), this, SLOT(OnDimmerValueChanged(int)));
    connect(m_pDefaultSpeed, SIGNAL(pressed()), this, SLOT(OnDefaultSpeed()));
    connect(m_pDefaultDimmer, SIGNAL(pressed()), this, SLOT(OnDefaultDimmer()));
    connect(m_pEdit, SIGNAL(pressed()), this, SLOT(OnEdit()));

    auto* flags = new QHBoxLayout;
    flags->setContentsMargins(0, 0, 0, 0);
    flags->setSpacing(4);
    flags->addWidget(m_pPause);
    flags->addWidget(m_pBlackOut);
    flags->addWidget(m_pBeamOn);
    auto* sliders = new QHBoxLayout;
    sliders->setContentsMargins(0, 0, 0, 0);
    sliders->setSpacing(4);
    sliders->addLayout(SliderColumn(m_pSpeed, m_pDefaultSpeed));
    sliders->addLayout(SliderColumn(m_pDimmer, m_pDefaultDimmer));
    auto* edit = new QHBoxLayout;
    edit->setContentsMargins(0, 0, 0, 0);
    edit->addWidget(m_pEdit);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->setSpacing(6);
    layout->addLayout(flags);
    layout->addLayout(sliders);
    layout->addLayout(edit);

    // Comes last because it writes to the sliders and buttons created above.
    SetScene(scene);
}

void CLiveOptWnd::SetScene(CScene* scene)
{
    if (!scene)
        return;
    // The scene is kept by pointer and not owned: whoever frees it must first call ClearScene or
    // set another scene.
    m_pScene = scene;
    setWindowTitle(scene->name);
    ShowValue(m_pSpeed, scene->speed);
    ShowValue(m_pDimmer, scene->dimmer);
    UpdatePictures();
}

// Without a scene all three flags show as off.
void CLiveOptWnd::UpdatePictures()
{
    const bool pause = m_pScene && m_pScene->pause;
    const bool blackOut = m_pScene && m_pScene->blackOut;
    const bool beamOn = m_pScene && m_pScene->beamOn;
    m_pPause->setIcon(QIcon(LivePicture(QStringLiteral("Pause"), pause)));
    m_pBlackOut->setIcon(QIcon(LivePicture(QStringLiteral("BlackOut"), blackOut)));
    m_pBeamOn->setIcon(QIcon(LivePicture(QStringLiteral("BeamOn"), beamOn)));
}

// Callers have tested m_pScene already; it is used here without a check. IsEffect guards the cast,
// and dimmerOnly tells the show that nothing but the dimmer changed.
void CLiveOptWnd::UpdateEffect(bool dimmerOnly)
{
    pMainWnd->showModified = true;
    if (m_pScene->IsEffect())
        pShow->UpdatePlayingEffectsLiveOpts(static_cast<CEffectScene*>(m_pScene), dimmerOnly);
}

void CLiveOptWnd::SetPause(bool on)
{
    if (!m_pScene)
        return;
    m_pScene->pause = on;
    UpdatePictures();
    UpdateEffect(false);
}

// Switching blackout on clears beam on, but switching it off leaves beam on as it is, so both can
// be off together. The pictures are refreshed after both fields are set, so that they show the
// final pair.
void CLiveOptWnd::SetBlackOut(bool on)
{
    if (!m_pScene)
        return;
    m_pScene->blackOut = on;
    if (on)
        m_pScene->beamOn = false;
    UpdatePictures();
    UpdateEffect(false);
}

void CLiveOptWnd::SetBeamOn(bool on)
{
    if (!m_pScene)
        return;
    m_pScene->beamOn = on;
    if (on)
        m_pScene->blackOut = false;
    UpdatePictures();
    UpdateEffect(false);
}

void CLiveOptWnd::SetSpeed(int value)
{
    ShowValue(m_pSpeed, value);
}

void CLiveOptWnd::SetDimmer(int value)
{
    ShowValue(m_pDimmer, value);
}

void CLiveOptWnd::OnPause()
{
    if (m_pScene)
        SetPause(!m_pScene->pause);
}

void CLiveOptWnd::OnBlackOut()
{
    if (m_pScene)
        SetBlackOut(!m_pScene->blackOut);
}

void CLiveOptWnd::OnBeamOn()
{
    if (m_pScene)
        SetBeamOn(!m_pScene->beamOn);
}

// The slider is the source of the value here, so it is not moved again.
void CLiveOptWnd::OnSpeedValueChanged(int value)
{
    if (!m_pScene)
        return;
    m_pScene->speed = value;
    UpdateEffect(false);
}

void CLiveOptWnd::OnDimmerValueChanged(int value)
{
    if (!m_pScene)
        return;
    m_pScene->dimmer = value;
    UpdateEffect(true);
    // UpdateEffect reaches only effect scenes. For a plain scene the current page is asked to take
    // over the new dimmer, after the field has been written.
    if (!m_pScene->IsEffect() && pShow->curPage)
        pShow->curPage->UpdateDimmer(m_pScene);
}

void CLiveOptWnd::OnDefaultSpeed()
{
    if (!m_pScene)
        return;
    // 50 is the middle of the slider's range. SetSpeed shows it without storing it, so the slot is
    // called by hand to write it to the scene.
    SetSpeed(50);
    OnSpeedValueChanged(50);
}

void CLiveOptWnd::OnDefaultDimmer()
{
    if (!m_pScene)
        return;
    SetDimmer(50);
    OnDimmerValueChanged(50);
}

void CLiveOptWnd::OnEdit()
{
    // The signal goes out before the window closes: CPageWnd::OnEditScene, connected directly,
    // reads GetScene while it runs.
    emit edit();
    close();
}

// Only the height is remembered, as the width is fixed. CPageWnd::OpenLiveOptWnd reads it back the
// next time the window is shown.
void CLiveOptWnd::closeEvent(QCloseEvent* event)
{
    if (pIniFile)
        pIniFile->liveOptWnd = height();
    event->accept();
}
