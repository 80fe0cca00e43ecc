/*
 * Runs a cross-fade between scenes ticked in two lists, one fading out and one fading in, under a
 * slider that shows and sets its progress. Play, Space, a fading button or a pull on the slider
 * gathers the ticked scenes with GetSelectedScenes and hands them to StartFading, which stops one
 * side, starts the other and picks the scene with the longest total as the reference. The slider
 * and clock follow that reference alone, and the fade state ends with it through StopPlaying. List
 * edits write straight into the scenes' own fields, then refresh the rows and the fading buttons.
 * Page and scene lists of a fade run index by index together, so they must change together.
 */
#include "FadingWnd.h"
#include "FadingButtonsWnd.h"
#include "FadingSceneList.h"
#include "base/IniFile.h"
#include "base/VXTranslate.h"
#include "base/widgets/ControlPaint.h"
#include "base/widgets/SmallControls.h"
#include "base/widgets/VXDelegates.h"
#include "base/widgets/VXMessageBox.h"
#include "base/widgets/VXTimeEdit.h"
#include "show/FadingButton.h"
#include "show/MainHooks.h"
#include "show/Page.h"
#include "show/Scene.h"
#include "show/Show.h"
#include "base/VXFonts.h"
#include <QAction>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

// ---------------------------------------------------------------- play slider

namespace {
const char* const sliderFolder = ":/Tavrex/Images/Sliders/PlaySlider/";
}

CPlaySlider::CPlaySlider(QWidget* parent)
    : QWidget(parent)
{
    // MapX and UpdateCurPos leave 60 pixels at each end outside the track, so this width keeps at
    // least 20 pixels of travel.
    setMinimumWidth(140);
    setFixedHeight(60);
}

// Turns a mouse x into a value. The track runs from 60 to w - 61, and positions beyond it give the
// exact minimum or maximum. At a width of 320, x = 110 gives 50 / 200, a quarter of the range.
void CPlaySlider::MapX(int x)
{
    const int w = width();
    if (x <= 59)
        value = minimum;
    else if (x > w - 61)
        value = maximum;
    else
        value = minimum + (maximum - minimum) * (x - 60) / std::max(1, w - 120);
    // The cursor follows the mouse past the track's ends, though the value stays at its limit
    // there, and stops 25 pixels from the widget's edges.
    cursorX = std::max(25, std::min(x, w - 26));
}

// The reverse of MapX, for values set by code. A value below the minimum parks the cursor at 25,
// left of the track, which is how the window shows that no fade runs. Equal limits are caught
// before the division. At a width of 320, a quarter of the range gives 60 + 50 = 110.
void CPlaySlider::UpdateCurPos()
{
    const int w = width();
    if (value < minimum)
        cursorX = 25;
    else if (minimum == maximum)
        cursorX = 60;
    else
        cursorX = std::max(60, std::min(60 + (w - 120) * (value - minimum) / (maximum - minimum), w - 61));
    update();
}

// Draws the track into a pixmap once per resize, so that paintEvent, which runs for every cursor
// step, has just two pictures to copy.
void CPlaySlider::UpdateBackground()
{
    const int w = width();
    const int h = height();
    background = QPixmap(ShownPictureSize(this, QSize(std::max(1, w), std::max(1, h))));
    background.fill(pIniFile->themeColor);
    QPainter p(&background);
    const QString folder = sliderFolder;
    p.drawPixmap(0, 0, QPixmap(folder + "SliderLeft.png"));
    p.drawPixmap(w - 21, 0, QPixmap(folder + "SliderRight.png"));
    p.drawPixmap(QRect(20, 0, w - 40, 60), QPixmap(folder + "SliderCenter.png"));
    p.setPen(QColor(115, 115, 110));
    p.setBrush(QColor(200, 200, 200));
    // The ends of the track, above and below it.
    for (int x : {59, w - 62}) {
        p.drawRect(QRect(QPoint(x, 0), QPoint(x + 1, 13)));
        p.drawRect(QRect(QPoint(x, h - 15), QPoint(x + 1, h - 2)));
    }
}

void CPlaySlider::paintEvent(QPaintEvent*)
{
    static const QPixmap cursor(QString(sliderFolder) + "Cursor.png");
    QPainter p(this);
    p.drawPixmap(0, 0, background);
    p.drawPixmap(cursorX - 15, 0, cursor);
}

void CPlaySlider::mousePressEvent(QMouseEvent* event)
{
    pressed = true;
    MapX(event->pos().x());
    // Sent before sliderPressed: the window ignores this move because it does not yet count the
    // slider as held, and OnSliderPressed then applies the value itself, once the scenes are on
    // hold.
    emit sliderMoved(value);
    update();
    emit sliderPressed();
}

void CPlaySlider::mouseMoveEvent(QMouseEvent* event)
{
    if (!pressed)
        return;
    MapX(event->pos().x());
    emit sliderMoved(value);
    update();
}

void CPlaySlider::mouseReleaseEvent(QMouseEvent*)
{
    pressed = false;
    emit sliderReleased();
}

void CPlaySlider::resizeEvent(QResizeEvent*)
{
    UpdateBackground();
    // The cursor's pixel position depends on the width, so it is worked out again from the value.
    UpdateCurPos();
}

// ---------------------------------------------------------------- window

std::function<int(QDialog&)> CFadingWnd::execDialog;

namespace {
QString W(int line)
{
    return CVXTranslate::GetVXWord(line);
}

void Modified()
{
    pMainWnd->showModified = true;
}
}

// Builds the tool bar above one list and hands back its four actions and its label. The order
// check, remove, times, import is relied on elsewhere: UpdateLanguage sets tool tips by index and
// SelChanged switches the first three.
QToolBar* CFadingWnd::SideToolBar(bool fadeIn, QAction** acts, QLabel*& label)
{
    auto* bar = new QToolBar(this);
    bar->setIconSize(QSize(16, 16));
    bar->setToolButtonStyle(Qt::ToolButtonIconOnly);
    bar->setStyleSheet("QToolBar { border: 1px solid gray; background-image: url(:/Tavrex/Images/Icons/HorzToolBar.png) }");
    const char* const outSlots[4] = {SLOT(CheckOut()), SLOT(DelOut()), SLOT(TimeOut()), SLOT(ImportScenesOut())};
    const char* const inSlots[4] = {SLOT(CheckIn()), SLOT(DelIn()), SLOT(TimeIn()), SLOT(ImportScenesIn())};
    const QString icons[4] = {":/Tavrex/Images/Icons/Check.png", ":/Tavrex/Images/Icons/Remove.png",
                              fadeIn ? ":/Tavrex/Images/Icons/TimeIn.png" : ":/Tavrex/Images/Icons/TimeOut.png",
                              ":/Tavrex/Images/Icons/AllDown.png"};
    for (int i = 0; i < 4; i++) {
        acts[i] = bar->addAction(QIcon(icons[i]), QString(), this, fadeIn ? inSlots[i] : outSlots[i]);
        // Import needs no selection and starts enabled; the other three wait for SelChanged to
        // find selected rows.
        acts[i]->setEnabled(i == 3);
    }
    label = new QLabel(bar);
    label->setAlignment(Qt::AlignCenter);
    label->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    bar->addWidget(label);
    return bar;
}

QToolButton* CFadingWnd::TransportButton(QString const& icon, char const* slot)
{
    auto* button = new QToolButton(this);
    button->setFixedSize(32, 32);
    button->setIconSize(QSize(24, 24));
    button->setIcon(QIcon(icon));
    // The slot comes as a SLOT() string, so a wrong name shows up as a warning at run time and not
    // as a compile error.
    connect(button, SIGNAL(released()), this, slot);
    return button;
}

CFadingWnd::CFadingWnd(QWidget* parent)
    : QWidget(parent)
{
    slider = new CPlaySlider(this);
    outList = new CFadingSceneList(false, this);
    inList = new CFadingSceneList(true, this);
    buttonsWnd = new CFadingButtonsWnd(this);

    // The delegates' signals carry a new value but no row or column. One delegate per list and
    // column lets each slot know which field to write; the scene comes from the list's current
    // row.
    delayOutDelegate = new CTimeBoxDelegate(this);
    fadeOutDelegate = new CTimeBoxDelegate(this);
    delayInDelegate = new CTimeBoxDelegate(this);
    fadeInDelegate = new CTimeBoxDelegate(this);
    kindOutDelegate = new CComboFadeDelegate(this);
    kindInDelegate = new CComboFadeDelegate(this);
    outList->setItemDelegateForColumn(2, delayOutDelegate);
    outList->setItemDelegateForColumn(3, fadeOutDelegate);
    outList->setItemDelegateForColumn(4, kindOutDelegate);
    inList->setItemDelegateForColumn(2, delayInDelegate);
    inList->setItemDelegateForColumn(3, fadeInDelegate);
    inList->setItemDelegateForColumn(4, kindInDelegate);
    connect(delayOutDelegate, SIGNAL(timeChanged(QTime)), this, SLOT(OnTimeDelayOutChanged(QTime)));
    connect(fadeOutDelegate, SIGNAL(timeChanged(QTime)), this, SLOT(OnTimeFadeOutChanged(QTime)));
    connect(delayInDelegate, SIGNAL(timeChanged(QTime)), this, SLOT(OnTimeDelayInChanged(QTime)));
    connect(fadeInDelegate, SIGNAL(timeChanged(QTime)), this, SLOT(OnTimeFadeInChanged(QTime)));
    connect(kindOutDelegate, SIGNAL(comboChanged(int)), this, SLOT(OnComboFadeOutChanged(int)));
    connect(kindInDelegate, SIGNAL(comboChanged(int)), this, SLOT(OnComboFadeInChanged(int)));
    connect(outList, SIGNAL(itemSelectionChanged()), this, SLOT(OnSelOutChanged()));
    connect(inList, SIGNAL(itemSelectionChanged()), this, SLOT(OnSelInChanged()));
    connect(outList, SIGNAL(sceneChecked(int, bool)), this, SLOT(OnSceneOutChecked(int, bool)));
    connect(inList, SIGNAL(sceneChecked(int, bool)), this, SLOT(OnSceneInChecked(int, bool)));
    connect(buttonsWnd, SIGNAL(buttonSelected(int, bool)), this, SLOT(OnFadingButtonSel(int, bool)));
    connect(slider, SIGNAL(sliderPressed()), this, SLOT(OnSliderPressed()));
    connect(slider, SIGNAL(sliderMoved(int)), this, SLOT(OnSliderMoved(int)));
    connect(slider, SIGNAL(sliderReleased()), this, SLOT(OnSliderReleased()));

    QToolBar* outBar = SideToolBar(false, outActs, outLabel);
    QToolBar* inBar = SideToolBar(true, inActs, inLabel);

    auto* transport = new QToolBar(this);
    transport->setIconSize(QSize(32, 32));
    transport->setStyleSheet(
        "QToolBar { border: 1px solid gray; background-image: url(:/Tavrex/Images/Icons/HorzToolBarBig.png) }");
    playBut = TransportButton(":/Tavrex/Images/Icons/PlayBig.png", SLOT(Play()));
    pauseBut = TransportButton(":/Tavrex/Images/Icons/PauseBig.png", SLOT(Pause()));
    pauseBut->setCheckable(true);
    endBut = TransportButton(":/Tavrex/Images/Icons/NextBig.png", SLOT(End()));
    stopBut = TransportButton(":/Tavrex/Images/Icons/StopBig.png", SLOT(Stop()));
    clock = new CTimeWidget(0, this);
    clock->setFont(VXArial(24));
    clock->setMinimumSize(160, 32);
    clock->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    addBut = TransportButton(":/Tavrex/Images/Icons/AddFadingBut.png", SLOT(AddFadingButton()));
    invertBut = TransportButton(":/Tavrex/Images/Icons/InvertCheck.png", SLOT(Invert()));
    for (QWidget* w : {static_cast<QWidget*>(playBut), static_cast<QWidget*>(pauseBut),
                       static_cast<QWidget*>(endBut), static_cast<QWidget*>(stopBut), static_cast<QWidget*>(clock),
                       static_cast<QWidget*>(addBut), static_cast<QWidget*>(invertBut)})
        transport->addWidget(w);
    // Children go in the order they came: the style after the buttons that use it.
    buttonStyle = new CTBToolButtonStyle;
    buttonStyle->setParent(this);
    for (QToolButton* button : {playBut, pauseBut, endBut, stopBut, addBut, invertBut})
        button->setStyle(buttonStyle);
    // A zero interval fires once the events already waiting are handled, and repeated starts
    // before that merge into one run of EnableLists.
    listsState = new QTimer(this);
    listsState->setSingleShot(true);
    listsState->setInterval(0);
    connect(listsState, &QTimer::timeout, this, &CFadingWnd::EnableLists);
    // Must follow the creation of the buttons, lists and timer. The window is not visible yet, so
    // this goes straight to EnableLists, which stops the timer.
    EnableTransport();

    auto* left = new QVBoxLayout;
    left->setContentsMargins(0, 0, 0, 0);
    left->setSpacing(0);
    left->addWidget(outBar);
    left->addWidget(outList);
    auto* middle = new QVBoxLayout;
    middle->setSpacing(6);
    middle->addWidget(transport);
    middle->addWidget(buttonsWnd, 1);
    auto* right = new QVBoxLayout;
    right->setContentsMargins(0, 0, 0, 0);
    right->setSpacing(0);
    right->addWidget(inBar);
    right->addWidget(inList);
    auto* columns = new QHBoxLayout;
    columns->setContentsMargins(0, 0, 0, 0);
    columns->setSpacing(6);
    columns->addLayout(left, 0);
    columns->addLayout(middle, 1);
    columns->addLayout(right, 0);
    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(6);
    layout->addWidget(slider);
    layout->addLayout(columns);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, pIniFile->themeColor);
    setPalette(pal);
    // Without this a child widget does not paint its palette's window colour, and the theme colour
    // would not show.
    setAutoFillBackground(true);
    UpdateLanguage();
}

// Brings the buttons in line with the fading flag, so it has to be called after the flag changes.
// Play, add and invert belong to the idle state; pause, end and stop belong to a running fade.
void CFadingWnd::EnableTransport()
{
    playBut->setEnabled(!fading);
    addBut->setEnabled(!fading);
    invertBut->setEnabled(!fading);
    pauseBut->setEnabled(fading);
    endBut->setEnabled(fading);
    stopBut->setEnabled(fading);
    // A shown list repaints every row when enabled or disabled. That waits
    // for a pass of its own, after the paint of the click (or of the tick
    // that ended the fade), so that a due tick can run between the two.
    if (isVisible())
        listsState->start();
    else
        EnableLists();
}

// Reads the flag when it runs, not when the timer was started, so a fade that starts and ends in
// between leaves the lists in the final state. Stopping the timer drops a pass still pending when
// this is called directly.
void CFadingWnd::EnableLists()
{
    listsState->stop();
    outList->setEnabled(!fading);
    inList->setEnabled(!fading);
}

void CFadingWnd::UpdateLanguage()
{
    for (QAction** acts : {outActs, inActs}) {
        acts[1]->setToolTip(W(42));
        acts[2]->setToolTip(W(4));
        acts[3]->setToolTip(W(137));
    }
    playBut->setToolTip(W(50));
    pauseBut->setToolTip(W(371));
    endBut->setToolTip(W(353));
    stopBut->setToolTip(W(134));
    addBut->setToolTip(W(38));
    invertBut->setToolTip(W(153));
    outLabel->setText(W(326));
    inLabel->setText(W(325));
    outList->setHorizontalHeaderLabels({QString(), W(0), W(252), W(326), W(124)});
    inList->setHorizontalHeaderLabels({QString(), W(0), W(252), W(325), W(124)});
    // The custom fade's column, 120 wide, and its list with it grow where a
    // translation's header needs more.
    for (CFadingSceneList* list : {outList, inList}) {
        const int column = qMax(120, list->horizontalHeader()->sectionSizeHint(3));
        list->setColumnWidth(3, column);
        // The list is 460 wide with the fade column at its usual 120. A header that needs 150
        // makes the list 490, so the other columns keep their room.
        list->setFixedWidth(460 + column - 120);
    }
}

// ---------------------------------------------------------------- show changes

void CFadingWnd::UpdateShow()
{
    // The scenes of a cross-fade of the previous show are gone with it.
    fadingOutPages.clear();
    fadingOutScenes.clear();
    fadingInPages.clear();
    fadingInScenes.clear();
    // Lifting a pause walks the fading lists, so they are emptied first; otherwise this would
    // write to scenes of the previous show.
    StopPlaying();
    outSelection.clear();
    inSelection.clear();
    // Comes before UpdateRows, which compares rows with the stored positions and needs them dense
    // and unique.
    outList->TidyPositions();
    inList->TidyPositions();
    // Rows that still match the show keep their widgets: making 200 rows
    // anew held the output 100 ms after an Import while the window showed.
    // No row stays current or selected, as on rows made anew.
    for (CFadingSceneList* list : {outList, inList}) {
        list->UpdateRows();
        list->setCurrentIndex(QModelIndex());
    }
    buttonsWnd->UpdateRects(false);
    buttonsWnd->UpdateSelected();
}

// Takes a scene out of everything this window holds: both lists, the fading buttons, the
// selections, the running fade and the longest marks. Call it while the scene still exists, since
// its fields are read and written here. A null scene is ignored.
void CFadingWnd::RemoveScene(CScene* scene)
{
    if (!scene)
        return;
    // Without its reference a fade has nothing to measure progress by, so its state ends. Done
    // while the scene is still in the fading lists, so that a pause is lifted from it too.
    if (scene == refScene)
        StopPlaying();
    if (scene->fadeOutList) {
        scene->fadeOutList = false;
        scene->fadeOutId = -1;
        // The membership is cleared first, so the rebuild leaves the scene out and closes the gap
        // in the positions.
        outList->UpdateShow(true);
    }
    if (scene->fadeInList) {
        scene->fadeInList = false;
        scene->fadeInId = -1;
        inList->UpdateShow(true);
    }
    buttonsWnd->RemoveScene(scene);
    outSelection.removeAll(scene);
    inSelection.removeAll(scene);
    // Walks backwards, so a removal does not shift entries still to be visited, and removes at the
    // same index from pages and scenes to keep them paired.
    for (auto lists : {std::make_pair(&fadingOutPages, &fadingOutScenes), std::make_pair(&fadingInPages, &fadingInScenes)})
        for (int i = lists.second->size() - 1; i >= 0; i--)
            if (lists.second->at(i) == scene) {
                lists.second->removeAt(i);
                lists.first->removeAt(i);
            }
    if (longestOut == scene)
        longestOut = nullptr;
    if (longestIn == scene)
        longestIn = nullptr;
}

// Puts a copy in the old scene's place wherever the window keeps the pointer, without touching
// order or rows. The reference and the longest marks must change together, because RefTotal and
// RefElapsed tell the side by comparing them.
void CFadingWnd::UpdateScene(CScene* oldScene, CScene* copy)
{
    for (CFadingSceneList* list : {outList, inList})
        std::replace(list->scenes.begin(), list->scenes.end(), oldScene, copy);
    buttonsWnd->UpdateScene(oldScene, copy);
    for (QList<CScene*>* scenes : {&outSelection, &inSelection, &fadingOutScenes, &fadingInScenes})
        std::replace(scenes->begin(), scenes->end(), oldScene, copy);
    for (CScene** kept : {&longestOut, &longestIn, &refScene})
        if (*kept == oldScene)
            *kept = copy;
}

void CFadingWnd::UpdateSceneName(CScene* scene)
{
    outList->UpdateSceneName(scene);
    inList->UpdateSceneName(scene);
}

void CFadingWnd::UpdateScenePage(CScene* scene, CPage* page)
{
    outList->UpdateScenePage(scene, page);
    inList->UpdateScenePage(scene, page);
    buttonsWnd->UpdateScenePage(scene, page);
}

void CFadingWnd::UpdatePlayingScene(CScene* scene, bool playing)
{
    outList->UpdatePlayingScene(scene, playing);
    inList->UpdatePlayingScene(scene, playing);
}

void CFadingWnd::SetEditMode(bool edit)
{
    // A cross-fade that runs keeps Play disabled until it ends.
    playBut->setEnabled(!edit && !fading);
    // Entering the editor changes no row. On leaving, the edited scene must still be set in the
    // show when this is called, or the rows are not refreshed.
    if (edit || !pShow->editScene)
        return;
    // The editor may have brought back the scene's fading fields (an undo,
    // Cancel); the other rows are as they were.
    outList->UpdateRows();
    inList->UpdateRows();
}

// ---------------------------------------------------------------- cross-fade

void CFadingWnd::GetSelectedScenes()
{
    // Starts a fresh set from the ticks, in show order. These lists are left filled when a fade
    // ends, so they are emptied here before the next one.
    fadingOutPages.clear();
    fadingOutScenes.clear();
    fadingInPages.clear();
    fadingInScenes.clear();
    for (CPage* page : pShow->pages)
        for (CScene* scene : page->scenes) {
            // A scene open in the editor and effects take no part in a cross-fade, even when
            // ticked.
            if (scene == pShow->editScene || scene->IsEffect())
                continue;
            // A scene ticked on both sides counts for the fade-out side.
            if (scene->fadeOutList && scene->checkOutList) {
                fadingOutPages.append(page);
                fadingOutScenes.append(scene);
            } else if (scene->fadeInList && scene->checkInList) {
                fadingInPages.append(page);
                fadingInScenes.append(scene);
            }
        }
}

namespace {
// Delay plus custom fade, summed in 64 bits because two large int times could overflow; the later
// multiplication by a percentage has room as well.
qint64 OutTotal(CScene* scene)
{
    return qint64(scene->delayOutTime) + scene->customFadeOutTime;
}

qint64 InTotal(CScene* scene)
{
    return qint64(scene->delayInTime) + scene->customFadeInTime;
}
}

// Starts the fade for the lists that GetSelectedScenes has just filled, dropping entries that
// cannot take part. Returns false when a fade already runs or when there is nothing with a length
// to follow.
bool CFadingWnd::StartFading()
{
    if (fading)
        return false;
    longestOut = longestIn = nullptr;
    // The index moves on only for entries that stay; after a removal the next entry has slid into
    // the same place.
    for (int i = 0; i < fadingOutScenes.size();) {
        CPage* page = fadingOutPages[i];
        CScene* scene = fadingOutScenes[i];
        if (!page->IsPlaying(scene)) {
            fadingOutPages.removeAt(i);
            fadingOutScenes.removeAt(i);
            continue;
        }
        // The strict comparison keeps the first of several equally long scenes.
        if (!longestOut || OutTotal(scene) > OutTotal(longestOut))
            longestOut = scene;
        page->StopPlaying(scene, false, true, true, true);
        i++;
    }
    for (int i = 0; i < fadingInScenes.size();) {
        CPage* page = fadingInPages[i];
        CScene* scene = fadingInScenes[i];
        // A scene that already plays has nothing to fade in. The check against the fade-out list
        // keeps a scene on one side, which RefTotal relies on.
        if (!scene->CanPlay() || page->IsPlaying(scene) || fadingOutScenes.contains(scene)) {
            fadingInPages.removeAt(i);
            fadingInScenes.removeAt(i);
            continue;
        }
        if (!longestIn || InTotal(scene) > InTotal(longestIn))
            longestIn = scene;
        if (page->StartPlaying(scene, -1, -1, true, false)) {
            pMainWnd->StartPlayingScene(page, scene);
            UpdatePlayingScene(scene, true);
        }
        i++;
    }
    if (longestOut && longestIn)
        refScene = InTotal(longestIn) > OutTotal(longestOut) ? longestIn : longestOut;
    else
        refScene = longestOut ? longestOut : longestIn;
    // The stops and starts above have been given by now, so a cut without any length still takes
    // place. Just the timed state is skipped, which would have no total to divide by.
    if (!refScene || RefTotal() <= 0) {
        refScene = longestOut = longestIn = nullptr;
        return false;
    }
    fading = true;
    EnableTransport();
    // A repaint only: a rebuild would close an open live options popup and
    // mark the show modified.
    pMainWnd->RedrawPageView();
    return true;
}

// Length of the reference's delay and fade. Which pair of times applies follows from whether the
// reference is the longest outgoing scene.
qint64 CFadingWnd::RefTotal() const
{
    if (!refScene)
        return 0;
    return refScene == longestOut ? OutTotal(refScene) : InTotal(refScene);
}

// Delay and fade have separate counters; their sum is the place on the same scale as RefTotal.
qint64 CFadingWnd::RefElapsed() const
{
    if (!refScene)
        return 0;
    if (refScene == longestOut)
        return qint64(refScene->delayOutElapsed) + refScene->fadeOutElapsed;
    return qint64(refScene->delayInElapsed) + refScene->fadeInElapsed;
}

// Takes progress from a scene and shows it if that scene is the reference. While the slider is
// held the hand sets the position, so updates are ignored. An elapsed 1500 of 6000 puts the slider
// at 25.
void CFadingWnd::UpdateFadingTime(CScene* scene)
{
    if (scene != refScene || !fading || sliderHeld)
        return;
    const qint64 total = RefTotal();
    if (total <= 0)
        return;
    const qint64 elapsed = RefElapsed();
    slider->value = int(elapsed * 100 / total);
    slider->UpdateCurPos();
    clock->UpdateTime(int(elapsed));
}

// Takes a scene out of its custom fade. When it is the reference, the longest one, the whole
// cross-fade counts as over and the window returns to idle.
void CFadingWnd::StopFading(CScene* scene)
{
    if (!scene)
        return;
    scene->customFade = false;
    if (scene == refScene)
        StopPlaying();
    pMainWnd->RedrawPageView();
}

// Ends the window's fade state without stopping any scene; Stop and End deal with the scenes
// before calling it. Does nothing while no fade runs, so callers need not check.
void CFadingWnd::StopPlaying()
{
    if (!fading)
        return;
    fading = false;
    // Scenes that play on would otherwise keep their pause flag after the fade is over.
    if (paused) {
        SetPause(false);
        paused = false;
        pauseBut->setChecked(false);
    }
    refScene = longestOut = longestIn = nullptr;
    slider->value = -1;
    slider->UpdateCurPos();
    clock->UpdateTime(0);
    EnableTransport();
}

// Sets the hold on the scenes and leaves the member paused alone. That member records the Pause
// button, while a held slider uses the same hold for a moment and must not look like a pause.
void CFadingWnd::SetPause(bool pause)
{
    for (CScene* scene : fadingOutScenes)
        scene->pause = pause;
    for (CScene* scene : fadingInScenes)
        scene->pause = pause;
}

void CFadingWnd::EndFadeOut(CPage* page, CScene* scene)
{
    // A stop that has not advanced yet (counters still 0) is not ended by a
    // second stop: end its delay and fade here.
    if (scene->stopping && scene->customFade) {
        scene->delayOutElapsed = scene->delayOutTime;
        scene->fadeOutElapsed = scene->fadeOutLen;
    }
    page->StopPlaying(scene, false, false, true, true);
}

void CFadingWnd::Play()
{
    if (fading)
        return;
    GetSelectedScenes();
    StartFading();
}

void CFadingWnd::Pause()
{
    if (!fading)
        return;
    paused = !paused;
    SetPause(paused);
    // A click toggles the checkable button by itself; setting it here keeps it in step with the
    // member however the slot is reached.
    pauseBut->setChecked(paused);
}

void CFadingWnd::End()
{
    if (!fading)
        return;
    for (int i = 0; i < fadingOutScenes.size(); i++)
        EndFadeOut(fadingOutPages[i], fadingOutScenes[i]);
    // Incoming scenes are moved close to their end and keep playing. A fade of 3000 goes to 2960,
    // and one of 20 goes to 0 rather than below it.
    for (CScene* scene : fadingInScenes) {
        scene->delayInElapsed = scene->delayInTime;
        scene->fadeInElapsed = std::max(0, scene->customFadeInTime - 40);
    }
    // Comes after the counters are set and lifts a pause, so the incoming scenes can run the last
    // stretch.
    StopPlaying();
}

// Breaks the fade off by stopping the scenes of both sides, the incoming ones included, unlike
// End, which leaves those playing.
void CFadingWnd::Stop()
{
    if (!fading)
        return;
    for (int i = 0; i < fadingOutScenes.size(); i++)
        fadingOutPages[i]->StopPlaying(fadingOutScenes[i], false, false, false, false);
    for (int i = 0; i < fadingInScenes.size(); i++)
        fadingInPages[i]->StopPlaying(fadingInScenes[i], false, false, false, false);
    StopPlaying();
}

// Space starts a fade when idle and otherwise toggles its pause. The result tells the caller
// whether the key was used.
bool CFadingWnd::KeyPressedEvent(int key, bool)
{
    if (key != Qt::Key_Space)
        return false;
    if (fading) {
        paused = !paused;
        SetPause(paused);
        pauseBut->setChecked(paused);
    } else {
        GetSelectedScenes();
        StartFading();
    }
    return true;
}

void CFadingWnd::OnSliderPressed()
{
    // Set before OnSliderMoved is called below, which ignores moves while the slider is not held.
    sliderHeld = true;
    // The scenes stand still under the hand. The member paused stays false, so the release knows
    // to let them run again.
    if (fading && !paused)
        SetPause(true);
    OnSliderMoved(slider->value);
}

void CFadingWnd::OnSliderMoved(int value)
{
    if (!sliderHeld)
        return;
    // Pulling the slider from idle starts a fade, but a value below 1 does not, so a click at the
    // very start leaves the scenes alone.
    if (!fading) {
        if (value < 1)
            return;
        GetSelectedScenes();
        StartFading();
        // The scenes just started would advance by themselves; they are held at once because the
        // slider places them from here on.
        if (fading && !paused)
            SetPause(true);
    }
    // Nothing ticked that could fade: no reference, nothing to position.
    if (!fading)
        return;
    if (value >= 100) {
        // A pause has to be cleared first, or OnSliderReleased below would leave the scenes on
        // hold.
        if (paused) {
            paused = false;
            pauseBut->setChecked(false);
        }
        // The outgoing side is ended from copies, so the loop does not depend on the members while
        // the stops run. The release also clears the held flag, so further mouse moves do nothing
        // until the next press.
        const QList<CPage*> pages = fadingOutPages;
        const QList<CScene*> scenes = fadingOutScenes;
        OnSliderReleased();
        for (int i = 0; i < scenes.size(); i++)
            EndFadeOut(pages[i], scenes[i]);
        return;
    }
    // One common time serves all scenes, measured on the reference's scale: 25 of a total of 6000
    // is 1500. A value below the start counts as 0.
    const int t = int(RefTotal() * (value < 1 ? 0 : value) / 100);
    clock->UpdateTime(t);
    for (CScene* scene : fadingOutScenes)
        scene->SetCustomFadeTime(t, true);
    for (CScene* scene : fadingInScenes)
        scene->SetCustomFadeTime(t, false);
}

void CFadingWnd::OnSliderReleased()
{
    sliderHeld = false;
    // Scenes go on from where the slider left them, unless the Pause button was down before the
    // pull.
    if (fading && !paused)
        SetPause(false);
    // The pull started nothing, so the cursor goes back to its idle place.
    if (!fading) {
        slider->value = -1;
        slider->UpdateCurPos();
    }
}

// ---------------------------------------------------------------- lists

void CFadingWnd::CheckList(CFadingSceneList* list, QList<CScene*> const& selection)
{
    if (selection.isEmpty())
        return;
    // The first selected scene decides for the whole selection: if it is ticked, every selected
    // scene is unticked, whatever its own state was.
    const bool state = !list->Ticked(selection.first());
    // The selection is a member that SelChanged rewrites on a selection signal, so the loop walks
    // its own copy.
    const QList<CScene*> scenes = selection;
    for (CScene* scene : scenes) {
        list->Ticked(scene) = state;
        if (list == outList)
            OnSceneOutChecked(list->RowOf(scene), state);
        else
            OnSceneInChecked(list->RowOf(scene), state);
    }
    // The loop wrote the scenes' fields directly; the check boxes take them over here.
    list->UpdateRows();
    Modified();
}

void CFadingWnd::CheckOut()
{
    CheckList(outList, outSelection);
}

void CFadingWnd::CheckIn()
{
    CheckList(inList, inSelection);
}

// Keeps a scene from being ticked on both sides: a tick in one list clears the mark in the other.
// Unticking, a bad row or an empty slot just refreshes the fading buttons.
void CFadingWnd::SceneChecked(CFadingSceneList* list, CFadingSceneList* other, int row, bool ticked)
{
    if (ticked && row >= 0 && row < list->scenes.size() && list->scenes[row]) {
        CScene* scene = list->scenes[row];
        bool& otherMark = other->Ticked(scene);
        if (otherMark) {
            // Cleared even when the scene is not listed on the other side, so a stale mark does
            // not come back when it is added there later.
            otherMark = false;
            if (other->InList(scene))
                if (QCheckBox* box = other->GetCheckBox(other->RowOf(scene))) {
                    // The box must not report this change as a user's click; the former blocking
                    // state is put back afterwards.
                    const bool blocked = box->blockSignals(true);
                    box->setChecked(false);
                    box->blockSignals(blocked);
                }
        }
    }
    buttonsWnd->UpdateSelected();
}

void CFadingWnd::OnSceneOutChecked(int row, bool ticked)
{
    SceneChecked(outList, inList, row, ticked);
}

void CFadingWnd::OnSceneInChecked(int row, bool ticked)
{
    SceneChecked(inList, outList, row, ticked);
}

// Swaps the sides of scenes listed in both lists. Walking the fade-out list is enough, since a
// scene missing from it does not qualify. Scenes ticked on neither side stay as they are.
void CFadingWnd::Invert()
{
    bool changed = false;
    for (CScene* scene : outList->scenes) {
        if (!scene || !scene->fadeInList)
            continue;
        if (scene->checkOutList) {
            scene->checkOutList = false;
            scene->checkInList = true;
            changed = true;
        } else if (scene->checkInList) {
            scene->checkInList = false;
            scene->checkOutList = true;
            changed = true;
        }
    }
    if (!changed)
        return;
    buttonsWnd->UpdateSelected();
    outList->UpdateRows();
    inList->UpdateRows();
    Modified();
}

void CFadingWnd::DelList(CFadingSceneList* list, QList<CScene*>& selection)
{
    if (selection.isEmpty())
        return;
    const QList<CScene*> scenes = selection;
    // Emptied before the rebuild, so the selection does not hold scenes that have left the list.
    selection.clear();
    for (CScene* scene : scenes) {
        list->InList(scene) = false;
        list->Position(scene) = -1;
        buttonsWnd->RemoveScene(scene);
    }
    // Renumbering closes the gaps: after removing the middle one of positions 0, 1, 2, the last
    // scene moves from 2 to 1.
    list->UpdateShow(true);
    Modified();
}

void CFadingWnd::DelOut()
{
    DelList(outList, outSelection);
}

void CFadingWnd::DelIn()
{
    DelList(inList, inSelection);
}

// Opens the time dialog with the first selected scene's values and, once accepted, gives both
// times to the whole selection, including scenes whose times differed.
void CFadingWnd::TimeList(CFadingSceneList* list, QList<CScene*> const& selection)
{
    if (selection.isEmpty())
        return;
    CScene* first = selection.first();
    const bool in = list->fadeIn;
    CTimeFadeDlg dialog(in ? first->delayInTime : first->delayOutTime,
                        in ? first->customFadeInTime : first->customFadeOutTime, this);
    LockOnTopWnds();
    const int result = execDialog ? execDialog(dialog) : dialog.exec();
    // Comes before the result is checked, so that a cancelled dialog restores the windows too.
    RestoreOnTopWnds();
    if (result != QDialog::Accepted)
        return;
    // Copied before the rows are rebuilt; the rebuild can change the selection this refers to.
    const QList<CScene*> scenes = selection;
    for (CScene* scene : scenes) {
        if (in) {
            scene->SetDelayInTime(dialog.delayEdit->time());
            scene->SetCustomFadeInTime(dialog.fadeEdit->time());
        } else {
            scene->SetDelayOutTime(dialog.delayEdit->time());
            scene->SetCustomFadeOutTime(dialog.fadeEdit->time());
        }
    }
    list->UpdateShow(false);
    Modified();
}

void CFadingWnd::TimeOut()
{
    TimeList(outList, outSelection);
}

void CFadingWnd::TimeIn()
{
    TimeList(inList, inSelection);
}

// Appends the current page's scenes to a list, ticked. Effects and scenes already listed are
// passed over, so a repeated import adds no duplicates.
void CFadingWnd::ImportScenes(CFadingSceneList* list)
{
    CPage* page = pShow->curPage;
    if (!page || pMainWnd->PageViewEffectMode())
        return;
    for (CScene* scene : page->scenes) {
        if (scene->IsEffect() || list->InList(scene))
            continue;
        bool& ticked = list->Ticked(scene);
        // Remembered before the tick is set. The signal below reports a tick just for a fresh one,
        // and SceneChecked clears the other side's mark in that case alone.
        const bool newly = !ticked;
        ticked = true;
        list->AddScene(page, scene, -1);
        list->InList(scene) = true;
        // AddScene appends for a negative row, so the new scene is in the last row, and that index
        // becomes its stored position.
        const int row = list->scenes.size() - 1;
        list->Position(scene) = row;
        emit list->sceneChecked(row, newly);
        Modified();
    }
}

void CFadingWnd::ImportScenesOut()
{
    ImportScenes(outList);
}

void CFadingWnd::ImportScenesIn()
{
    ImportScenes(inList);
}

void CFadingWnd::SelChanged(CFadingSceneList* list, QList<CScene*>& selection, QAction** acts, int area)
{
    // While a fade runs the selection stays as it was, along with the state of the actions.
    if (fading)
        return;
    selection.clear();
    for (QTableWidgetItem* item : list->selectedItems()) {
        const int row = item->row();
        // The selection comes as cells, not rows. Counting column 1 alone gives one entry per
        // selected row, and empty slots are skipped.
        if (item->column() == 1 && row < list->scenes.size() && list->scenes[row]
            && !selection.contains(list->scenes[row]))
            selection.append(list->scenes[row]);
    }
    // The fourth action, import, works without a selection and is left out.
    for (int i = 0; i < 3; i++)
        acts[i]->setEnabled(!selection.isEmpty());
    lastSelectedArea = area;
}

void CFadingWnd::OnSelOutChanged()
{
    SelChanged(outList, outSelection, outActs, 3);
}

void CFadingWnd::OnSelInChanged()
{
    SelChanged(inList, inSelection, inActs, 4);
}

// The scene whose cell is being edited, taken from the list's current row. Null when there is no
// current row or its slot is empty, and the edit slots then change nothing.
CScene* CFadingWnd::CurrentScene(CFadingSceneList* list) const
{
    const int row = list->currentRow();
    return row >= 0 && row < list->scenes.size() ? list->scenes[row] : nullptr;
}

void CFadingWnd::OnTimeDelayOutChanged(QTime const& time)
{
    if (CScene* scene = CurrentScene(outList)) {
        scene->SetDelayOutTime(time);
        Modified();
    }
}

void CFadingWnd::OnTimeFadeOutChanged(QTime const& time)
{
    if (CScene* scene = CurrentScene(outList)) {
        scene->SetCustomFadeOutTime(time);
        Modified();
    }
}

void CFadingWnd::OnTimeDelayInChanged(QTime const& time)
{
    if (CScene* scene = CurrentScene(inList)) {
        scene->SetDelayInTime(time);
        Modified();
    }
}

void CFadingWnd::OnTimeFadeInChanged(QTime const& time)
{
    if (CScene* scene = CurrentScene(inList)) {
        scene->SetCustomFadeInTime(time);
        Modified();
    }
}

void CFadingWnd::OnComboFadeOutChanged(int index)
{
    if (CScene* scene = CurrentScene(outList)) {
        // The second entry of the combo box selects the dynamic fade; any other index turns it
        // off.
        scene->dynamicFadeOut = index == 1;
        Modified();
    }
}

void CFadingWnd::OnComboFadeInChanged(int index)
{
    if (CScene* scene = CurrentScene(inList)) {
        scene->dynamicFadeIn = index == 1;
        Modified();
    }
}

// ---------------------------------------------------------------- fading buttons

void CFadingWnd::AddFadingButton()
{
    buttonsWnd->AddButton();
}

// Loads a fading button's scene sets into the ticks and, if asked, starts the fade. A click during
// a running fade still changes the ticks but starts nothing.
void CFadingWnd::OnFadingButtonSel(int index, bool play)
{
    if (index < 0 || index >= pShow->fadingButtons.size())
        return;
    CFadingButton* button = pShow->fadingButtons[index];
    for (CPage* page : pShow->pages)
        for (CScene* scene : page->scenes) {
            // Scenes outside a list keep their mark for it. A listed scene that the button does
            // not hold is unticked, so the ticks match the button and do not add to earlier ones.
            if (scene->fadeOutList)
                scene->checkOutList = button->outScenes.contains(scene);
            if (scene->fadeInList)
                scene->checkInList = button->inScenes.contains(scene);
        }
    outList->UpdateTicks();
    inList->UpdateTicks();
    buttonsWnd->UpdateSelected();
    Modified();
    if (play && !fading) {
        // Reads the ticks just written, so it has to follow the loop above.
        GetSelectedScenes();
        StartFading();
    }
}
