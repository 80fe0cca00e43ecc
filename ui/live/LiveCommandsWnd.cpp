/*
 * Draws the live command panels and passes what the user does there to the global show. Mouse
 * positions on a fader become values in TrackPoint and leave as sliderMoved, which the command
 * window's slots hand to pShow; UpdateCurPos goes the other way, from value to cursor, and emits
 * nothing. Blackout, beam on and pause invert the show's flag through setters that also swap the
 * icons. The slots use pShow unchecked, so a show must exist before a command arrives.
 */
#include "LiveCommandsWnd.h"
#include "LiveColorPicker.h"
#include "base/IniFile.h"
#include "base/VXTranslate.h"
#include "base/widgets/ControlPaint.h"
#include "base/widgets/SmallControls.h"
#include "show/Page.h"
#include "show/PlayScene.h"
#include "show/Scene.h"
#include "show/Show.h"
#include <QBoxLayout>
#include <QCheckBox>
#include <QGridLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <cmath>

namespace {
const QString sliderFolder = QStringLiteral(":/Tavrex/Images/Sliders/LiveSlider/");
const QString liveFolder = QStringLiteral(":/Tavrex/Images/Live/");

QColor ThemeColor()
{
    // Falls back to a fixed grey while there are no settings to read.
    return pIniFile ? pIniFile->themeColor : QColor(175, 175, 170);
}

QIcon LiveIcon(QString const& name)
{
    return QIcon(liveFolder + name);
}

QPushButton* CommandButton(QWidget* parent, QString const& picture)
{
    auto* button = new QPushButton(parent);
    button->setFixedSize(80, 70);
    button->setIconSize(QSize(48, 48));
    button->setIcon(LiveIcon(picture));
    return button;
}
}

// ---- CLiveSlider

CLiveSlider::CLiveSlider(QWidget* parent) : QWidget(parent)
{
    setFixedWidth(60);
    setMinimumHeight(20);
}

// Maps the value to a y, the maximum at the top. At height 240 the travel is 200 pixels, so 50 of
// 0..100 gives 219 - 200 * 50 / 100 = 119.
void CLiveSlider::UpdateCurPos()
{
    const int h = height();
    if (h <= 40)
        // No travel: the cursor rests in the middle.
        m_nCurPos = h / 2;
    else if (m_nValue < m_nMin)
        m_nCurPos = h - 1;
    else {
        // Equal limits would divide by zero, so the cursor then rests at the bottom of the travel.
        const int pos = m_nMax == m_nMin ? h - 21 : (h - 21) - (h - 40) * (m_nValue - m_nMin) / (m_nMax - m_nMin);
        // The maximum works out one pixel too high (219 - 200 = 19 at height 240), and a larger
        // value higher still; the clamp holds the cursor in the travel.
        m_nCurPos = qBound(20, pos, h - 21);
    }
    update();
}

// Renders the track into a pixmap that paintEvent reuses. The theme colour is baked in, so a
// colour change needs another call, not just a repaint.
void CLiveSlider::UpdateBackground()
{
    // Function statics, because a QPixmap needs the QGuiApplication to exist first; they load at
    // the first call and serve every fader.
    static const QPixmap top(sliderFolder + QStringLiteral("SliderTop.png"));
    static const QPixmap bottom(sliderFolder + QStringLiteral("SliderBot.png"));
    static const QPixmap centre(sliderFolder + QStringLiteral("SliderCenter.png"));
    const int h = height();
    m_background = QPixmap(ShownPictureSize(this, size()));
    m_background.fill(ThemeColor());
    QPainter p(&m_background);
    p.drawPixmap(0, 0, top);
    p.drawPixmap(0, h - 21, bottom);
    if (h > 40)
        p.drawPixmap(QRect(0, 20, 60, h - 40), centre);
}

// The inverse of UpdateCurPos, with both ends snapping to the limits. At height 240, y 119 gives
// 100 * (219 - 119) / 200 = 50, while y 20 gives only 99, so the full maximum needs y 19 or less.
// When it returns false, value and cursor are unchanged.
bool CLiveSlider::TrackPoint(QPointF const& pos)
{
    const int h = height();
    if (h <= 40)
        return false;
    const int y = int(std::lround(pos.y()));
    if (y <= 19) {
        m_nValue = m_nMax;
        m_nCurPos = 20;
    } else if (y <= h - 21) {
        m_nValue = m_nMin + (m_nMax - m_nMin) * (h - 21 - y) / (h - 40);
        m_nCurPos = y;
    } else {
        m_nValue = m_nMin;
        m_nCurPos = h - 21;
    }
    return true;
}

// The value goes out before sliderPressed, so a plain click already sets it. A press on a fader
// without travel starts no tracking, so the moves and release after it are ignored too.
void CLiveSlider::mousePressEvent(QMouseEvent* event)
{
    if (!TrackPoint(event->localPos()))
        return;
    m_bTracking = true;
    emit sliderMoved(m_nValue);
    update();
    emit sliderPressed();
}

void CLiveSlider::mouseMoveEvent(QMouseEvent* event)
{
    // The tracking test must come first, since TrackPoint overwrites value and cursor.
    if (!m_bTracking || !TrackPoint(event->localPos()))
        return;
    emit sliderMoved(m_nValue);
    update();
}

void CLiveSlider::mouseReleaseEvent(QMouseEvent*)
{
    if (!m_bTracking)
        return;
    m_bTracking = false;
    emit sliderReleased();
}

void CLiveSlider::resizeEvent(QResizeEvent*)
{
    UpdateBackground();
    UpdateCurPos();
}

void CLiveSlider::paintEvent(QPaintEvent*)
{
    static const QPixmap cursor(sliderFolder + QStringLiteral("Cursor.png"));
    QPainter p(this);
    if (!m_background.isNull())
        p.drawPixmap(0, 0, m_background);
    // The picture starts 15 rows above the cursor position; with no value (h - 1) at most its top
    // 16 rows stay inside the widget.
    p.drawPixmap(0, m_nCurPos - 15, cursor);
}

// ---- panels

CLivePanel::CLivePanel(QWidget* parent) : QWidget(parent)
{
    setAutoFillBackground(true);
}

void CLivePanel::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), ThemeColor());
    p.setPen(ControlPalette::frame);
    p.setBrush(Qt::NoBrush);
    // A one-pixel pen covers one pixel more than the rectangle's size, so the reduction keeps the
    // right and bottom lines visible.
    p.drawRect(QRect(0, 0, width() - 1, height() - 1));
}

CColorWnd::CColorWnd(QWidget* parent) : CLivePanel(parent)
{
    m_pColorPicker = new CLiveColorPicker(this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_pColorPicker);
}

CLiveFaderWnd::CLiveFaderWnd(QWidget* parent) : CLivePanel(parent)
{
    m_pDefault = new QPushButton(this);
    m_pDefault->setIcon(QIcon(sliderFolder + QStringLiteral("Default.png")));
    m_pDefault->setFixedSize(58, 30);
    m_pDefault->setIconSize(QSize(58, 30));
    m_pSlider = new CLiveSlider(this);
    auto* column = new QVBoxLayout;
    column->setContentsMargins(0, 0, 0, 0);
    column->addStretch();
    column->addWidget(m_pDefault);
    column->addStretch();
    auto* layout = new QHBoxLayout(this);
    layout->addLayout(column);
    layout->addWidget(m_pSlider);
}

CLiveButtonsWnd::CLiveButtonsWnd(QWidget* parent) : CLivePanel(parent)
{
    m_pBlackOut = CommandButton(this, QStringLiteral("BlackOut.png"));
    m_pBeamOn = CommandButton(this, QStringLiteral("BeamOn.png"));
    m_pNext = CommandButton(this, QStringLiteral("Next.png"));
    m_pPause = CommandButton(this, QStringLiteral("Pause.png"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 10, 10, 10);
    for (QPushButton* button : {m_pBlackOut, m_pBeamOn, m_pNext, m_pPause})
        layout->addWidget(button);
}

// ---- CLiveCommandsWnd

std::function<bool()> CLiveCommandsWnd::nextLocked;

CLiveCommandsWnd::CLiveCommandsWnd(QWidget* parent) : QWidget(parent)
{
    setAutoFillBackground(true);
    for (CTitleWnd*& title : m_pTitles)
        title = new CTitleWnd(QString(), this);
    m_pColorWnd = new CColorWnd(this);
    m_pSpeedWnd = new CSpeedWnd(this);
    m_pDimmerWnd = new CDimmerWnd(this);
    m_pButtonsWnd = new CLiveButtonsWnd(this);

    CLiveColorPicker* picker = m_pColorWnd->m_pColorPicker;
    connect(picker, SIGNAL(colorChanged(unsigned char, unsigned char, unsigned char)), this,
            SLOT(OnColorChanged(unsigned char, unsigned char, unsigned char)));
    connect(picker, SIGNAL(whiteChanged(unsigned char)), this, SLOT(OnWhiteChanged(unsigned char)));
    connect(picker->m_pCheckColor, SIGNAL(stateChanged(int)), this, SLOT(OnCheckColor(int)));
    connect(m_pSpeedWnd->m_pDefault, SIGNAL(pressed()), this, SLOT(OnDefaultSpeed()));
    connect(m_pSpeedWnd->m_pSlider, SIGNAL(sliderMoved(int)), this, SLOT(OnSpeedChanged(int)));
    connect(m_pDimmerWnd->m_pDefault, SIGNAL(pressed()), this, SLOT(OnDefaultDimmer()));
    connect(m_pDimmerWnd->m_pSlider, SIGNAL(sliderMoved(int)), this, SLOT(OnDimmerChanged(int)));
    // Connected to pressed, not clicked: the command acts as the button goes down.
    connect(m_pButtonsWnd->m_pBlackOut, SIGNAL(pressed()), this, SLOT(OnBlackOut()));
    connect(m_pButtonsWnd->m_pBeamOn, SIGNAL(pressed()), this, SLOT(OnBeamOn()));
    connect(m_pButtonsWnd->m_pNext, SIGNAL(pressed()), this, SLOT(OnNext()));
    connect(m_pButtonsWnd->m_pPause, SIGNAL(pressed()), this, SLOT(OnPause()));

    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);
    for (int i = 0; i < 4; i++)
        grid->addWidget(m_pTitles[i], 0, i);
    // The empty fifth column takes the spare width and keeps the panels packed to the left.
    auto* stretch = new QHBoxLayout;
    stretch->addStretch();
    grid->addLayout(stretch, 0, 4);
    grid->addWidget(m_pColorWnd, 1, 0);
    grid->addWidget(m_pSpeedWnd, 1, 1);
    grid->addWidget(m_pDimmerWnd, 1, 2);
    grid->addWidget(m_pButtonsWnd, 1, 3);

    // Nothing is emitted here, so showing 50 leaves the show's speed and dimmer untouched.
    for (CLiveSlider* slider : {m_pSpeedWnd->m_pSlider, m_pDimmerWnd->m_pSlider}) {
        slider->m_nValue = 50;
        slider->UpdateCurPos();
    }
    UpdateLanguage();
}

void CLiveCommandsWnd::UpdateLanguage()
{
    m_pColorWnd->m_pColorPicker->UpdateLanguage();
    // Word numbers in the order of the grid columns: colour, speed, dimmer, buttons.
    static const int lines[4] = {31, 110, 143, 466};
    for (int i = 0; i < 4; i++) {
        m_pTitles[i]->m_strText = CVXTranslate::GetVXWord(lines[i]);
        m_pTitles[i]->update();
    }
}

void CLiveCommandsWnd::OnColorChanged(unsigned char r, unsigned char g, unsigned char b)
{
    pShow->SetColor(r, g, b);
}

void CLiveCommandsWnd::OnWhiteChanged(unsigned char w)
{
    pShow->SetW(w);
}

void CLiveCommandsWnd::OnCheckColor(int state)
{
    pShow->SetLiveColor(state == Qt::Checked);
}

void CLiveCommandsWnd::OnDefaultSpeed()
{
    CLiveSlider* slider = m_pSpeedWnd->m_pSlider;
    slider->m_nValue = 50;
    slider->UpdateCurPos();
    // UpdateCurPos is silent, so the signal is sent by hand to reach OnSpeedChanged and the show.
    emit slider->sliderMoved(50);
}

void CLiveCommandsWnd::OnDefaultDimmer()
{
    CLiveSlider* slider = m_pDimmerWnd->m_pSlider;
    slider->m_nValue = 50;
    slider->UpdateCurPos();
    emit slider->sliderMoved(50);
}

void CLiveCommandsWnd::OnSpeedChanged(int value)
{
    pShow->SetSpeed(value);
}

void CLiveCommandsWnd::OnDimmerChanged(int value)
{
    pShow->SetDimmer(value);
}

void CLiveCommandsWnd::OnBlackOut()
{
    SetBlackOut(!pShow->blackOut);
}

void CLiveCommandsWnd::OnBeamOn()
{
    SetBeamOn(!pShow->beamOn);
}

void CLiveCommandsWnd::OnPause()
{
    SetPause(!pShow->pause);
}

void CLiveCommandsWnd::SetBlackOut(bool on)
{
    // The show's setter leaves the other global flag alone; the two exclude
    // each other here, so the next press on the other button turns it on.
    if (on && pShow->beamOn) {
        m_pButtonsWnd->m_pBeamOn->setIcon(LiveIcon(QStringLiteral("BeamOn.png")));
        pShow->SetBeamOn(false);
    }
    // Beam on is already cleared when blackout goes on. Turning blackout off skips that branch and
    // leaves beam on as it is.
    pShow->SetBlackOut(on);
    m_pButtonsWnd->m_pBlackOut->setIcon(LiveIcon(on ? QStringLiteral("BlackOutSel.png") : QStringLiteral("BlackOut.png")));
}

void CLiveCommandsWnd::SetBeamOn(bool on)
{
    // The mirror of SetBlackOut: an active blackout is cleared, flag and icon, before beam on is
    // set.
    if (on && pShow->blackOut) {
        m_pButtonsWnd->m_pBlackOut->setIcon(LiveIcon(QStringLiteral("BlackOut.png")));
        pShow->SetBlackOut(false);
    }
    pShow->SetBeamOn(on);
    m_pButtonsWnd->m_pBeamOn->setIcon(LiveIcon(on ? QStringLiteral("BeamOnSel.png") : QStringLiteral("BeamOn.png")));
}

// Pause excludes neither blackout nor beam on, so it touches only its own flag and icon.
void CLiveCommandsWnd::SetPause(bool on)
{
    pShow->SetPause(on);
    m_pButtonsWnd->m_pPause->setIcon(LiveIcon(on ? QStringLiteral("PauseSel.png") : QStringLiteral("Pause.png")));
}

void CLiveCommandsWnd::OnNext()
{
    // Calling an empty std::function throws, hence the test before the call.
    if (nextLocked && nextLocked())
        return;
    CPage* page = pShow->curPage;
    // Calling first() needs a non-empty list, so with nothing playing Next does nothing.
    if (!page || page->playScenes.isEmpty())
        return;
    page->NextScene(page->playScenes.first()->scene);
}
