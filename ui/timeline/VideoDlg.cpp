/*
 * Builds the video window and keeps it in step with the settings held in the line, which the tool
 * bar, the context menu and the keys change. Most handlers write the line first and then apply it
 * to the player or the window, so the line is what the next Show() starts from. Show() turns those
 * settings into window flags, sound and geometry. The normal place is written back before full
 * screen is entered and on closing, and is left alone while full screen is on.
 */
#include "VideoDlg.h"
#include "VideoPlayer.h"
#include "show/MainHooks.h"
#include "show/Show.h"
#include "show/TimeLine.h"
#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QGuiApplication>
#include <QMenu>
#include <QScreen>
#include <QToolBar>
#include <QVBoxLayout>

std::function<void(QMenu&, QPoint const&)> CVideoDlg::execMenu;

namespace {
const char kIcons[] = ":/Tavrex/Images/Icons/";

QIcon Icon(const char* name)
{
    return QIcon(QString(kIcons) + name);
}
}

CVideoDlg::CVideoDlg(CMediaTimeLine* videoLine, QWidget* parent)
    : QDialog(parent), line(videoLine)
{
    setWindowTitle(tr("Video"));
    setAutoFillBackground(true);
    setMinimumSize(320, 220);

    topAct = new QAction(Icon("OnTop.png"), tr("Always on top"), this);
    topAct->setCheckable(true);
    topAct->setChecked(line->onTop);
    connect(topAct, SIGNAL(triggered()), this, SLOT(OnTop()));
    soundAct = new QAction(Icon(line->sound ? "SoundOn.png" : "SoundOff.png"), tr("Sound"), this);
    connect(soundAct, SIGNAL(triggered()), this, SLOT(OnSound()));
    maxAct = new QAction(Icon("Maximize.png"), QString(), this);
    connect(maxAct, SIGNAL(triggered()), this, SLOT(OnMaximize()));

    displayCombo = new QComboBox;
    displayCombo->addItem(Icon("ImageStretch.png"), tr("Stretch"));
    displayCombo->addItem(Icon("ImageAdjust.png"), tr("Adjust"));
    displayCombo->addItem(Icon("ImageCenter.png"), tr("Center"));
    // Set before the signal is connected: OnDisplayChanged uses the player, which is not created
    // until further down. The clamp keeps a stored value on an existing entry, so 5 selects index
    // 2.
    displayCombo->setCurrentIndex(std::clamp(line->display, 0, 2));
    connect(displayCombo, SIGNAL(currentIndexChanged(int)), this, SLOT(OnDisplayChanged(int)));

    // The stretching spacer pushes the maximize button to the right end of the bar.
    auto* spacer = new QWidget;
    spacer->setFixedHeight(16);
    spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);

    toolBar = new QToolBar;
    toolBar->setIconSize(QSize(16, 16));
    toolBar->setToolButtonStyle(Qt::ToolButtonIconOnly);
    toolBar->setStyleSheet(QString("QToolBar { border: 1px solid gray; background-image: url(%1HorzToolBar.png) }").arg(kIcons));
    toolBar->addAction(topAct);
    toolBar->addAction(soundAct);
    toolBar->addWidget(displayCombo);
    toolBar->addWidget(spacer);
    toolBar->addAction(maxAct);

    player = new CVideoPlayer(this);
    player->setDisplayMode(std::clamp(line->display, 0, 2));

    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(0);
    box->addWidget(toolBar, 0);
    box->addWidget(player, 1);
}

// A quarter of the free screen area each way, centred: an area of 1920 x 1040 at the origin gives
// 480 x 260 at (720, 390).
QRect CVideoDlg::DefaultRect() const
{
    QScreen* screen = mainWindow ? mainWindow->screen() : QGuiApplication::primaryScreen();
    const QRect area = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
    const int w = area.width();
    const int h = area.height();
    return QRect(3 * w / 8, 3 * h / 8, w / 4, h / 4);
}

void CVideoDlg::Show()
{
    // The flags of the first window shown: every later state starts from them.
    static Qt::WindowFlags baseFlags;
    static bool captured = false;
    if (!captured) {
        baseFlags = windowFlags();
        captured = true;
    }
    // Built from the base rather than the current flags, so a hint whose setting was switched off
    // drops out.
    Qt::WindowFlags flags = baseFlags;
    if (line->maximized)
        flags |= Qt::FramelessWindowHint;
    if (line->onTop)
        flags |= Qt::WindowStaysOnTopHint;
    // Changing the flags hides a window, so it is done only on a difference, and show() has to
    // follow.
    if (flags != windowFlags())
        setWindowFlags(flags);
    show();
    SetSound(line->sound);
    if (!line->rcVideo.isValid())
        line->rcVideo = DefaultRect();
    if (line->maximized) {
        toolBar->hide();
        QScreen* screen = this->screen();
        if (screen)
            setGeometry(screen->geometry());
        showFullScreen();
    } else {
        toolBar->show();
        showNormal();
        // Placed after showNormal(), so that the stored place wins over the one restored on
        // leaving full screen.
        setGeometry(line->rcVideo);
    }
}

// Applies the state without storing it in the line; OnSound() does the storing. The show's volume
// is passed on only when sound goes on.
void CVideoDlg::SetSound(bool on)
{
    soundAct->setIcon(Icon(on ? "SoundOn.png" : "SoundOff.png"));
    player->setSound(on);
    if (on && pShow)
        player->setVolume(pShow->volume);
}

void CVideoDlg::SavePos()
{
    if (!line->maximized)
        line->rcVideo = geometry();
}

void CVideoDlg::Close()
{
    close();
}

void CVideoDlg::Lock()
{
    // Hidden, not closed: closed() is not emitted and Restore() can bring the window back. A
    // window clear of the main one stays up.
    if (line->onTop && mainWindow && frameGeometry().intersects(mainWindow->frameGeometry()))
        hide();
}

void CVideoDlg::Restore()
{
    if (line->onTop && !isVisible())
        show();
}

void CVideoDlg::ShowMenu(QPoint const& pos)
{
    QMenu menu(this);
    menu.setStyleSheet("QMenu { background: rgb(195, 195, 190) }");
    QAction* top = menu.addAction(tr("Always on top"), this, SLOT(OnTop()));
    top->setCheckable(true);
    top->setChecked(line->onTop);
    QAction* sound = menu.addAction(tr("Sound"), this, SLOT(OnSound()));
    sound->setCheckable(true);
    sound->setChecked(line->sound);
    // The tool bar with its maximize button is hidden in full screen, so the menu offers the way
    // back.
    if (line->maximized)
        menu.addAction(tr("Exit"), this, SLOT(OnMaximize()));
    const QPoint global = mapToGlobal(pos);
    if (execMenu)
        execMenu(menu, global);
    else
        menu.exec(global);
}

void CVideoDlg::OnMaximize()
{
    // The place must be read before the flag flips and Show() resizes the window; afterwards it
    // would be the full screen's.
    if (!line->maximized)
        line->rcVideo = geometry();
    line->maximized = !line->maximized;
    Show();
    pMainWnd->showModified = true;
}

void CVideoDlg::OnTop()
{
    line->onTop = !line->onTop;
    topAct->setChecked(line->onTop);
    // Works on the current flags, so a full screen window stays frameless. The change hides the
    // window, hence the show() after it.
    setWindowFlags(line->onTop ? windowFlags() | Qt::WindowStaysOnTopHint : windowFlags() & ~Qt::WindowStaysOnTopHint);
    show();
    pMainWnd->showModified = true;
}

void CVideoDlg::OnSound()
{
    line->sound = !line->sound;
    SetSound(line->sound);
    emit soundChanged();
    pMainWnd->showModified = true;
}

// The entry's index is the mode itself, so the order of the combo's entries must match the
// player's modes.
void CVideoDlg::OnDisplayChanged(int mode)
{
    line->display = mode;
    player->setDisplayMode(mode);
}

void CVideoDlg::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::RightButton)
        ShowMenu(event->pos());
}

void CVideoDlg::keyPressEvent(QKeyEvent* event)
{
    // Repeats are dropped so that one held Escape does not leave full screen and then close the
    // window too.
    if (event->isAutoRepeat() || event->key() != Qt::Key_Escape)
        return;
    if (line->maximized) {
        line->maximized = false;
        Show();
        pMainWnd->showModified = true;
    } else {
        close();
    }
}

void CVideoDlg::closeEvent(QCloseEvent* event)
{
    // Stored before closed() goes out, so a directly connected receiver finds the final place in
    // the line.
    if (!line->maximized)
        line->rcVideo = geometry();
    emit closed();
    event->accept();
}
