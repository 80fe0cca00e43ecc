/*
 * Provides what the controls of the presets panel share: stored display type and size, the display
 * menu, minimizing, sizing beside a neighbour, and drag and drop between controls. Menu slots call
 * the virtual SetDisplayType or SetDisplaySize, whose overrides lead back to UpdatePresetCtrlSize
 * and SetPresetCtrlSize. A derived class calls CreatePresetCtrlActions from its own constructor
 * before it uses the actions. Drops are announced by id through a signal, which leaves the
 * rearranging to the receiver.
 */
#include "PresetCtrl.h"
#include "PresetsWnd.h"
#include "base/IniFile.h"
#include "show/Group.h"
#include "show/Show.h"
#include <QAction>
#include <QActionGroup>
#include <QCursor>
#include <QDataStream>
#include <QDragEnterEvent>
#include <QMenu>
#include <QMimeData>
#include <QPainter>

char const* const CPresetCtrl::MimeType = "image/vx-presetwnd";

bool ReadDraggedPresetId(QMimeData const* data, int& id)
{
    if (!data || !data->hasFormat(CPresetCtrl::MimeType))
        return false;
    QByteArray bytes = data->data(CPresetCtrl::MimeType);
    QDataStream in(&bytes, QIODevice::ReadOnly);
    in >> id;
    // Data too short for an int fails here, and id may have been overwritten by then, so use it
    // only when the result is true.
    return in.status() == QDataStream::Ok;
}

CPresetCtrl::CPresetCtrl(int ctrlId, CFixtureProfile* profile, int channelType, int index, bool isMaster,
                         CPresetsWnd* owner)
    : QWidget(owner), panel(owner), id(ctrlId), master(isMaster)
{
    setAcceptDrops(true);
    if (pShow && pShow->curGroup)
        config = pShow->curGroup->GetPresetConfig(profile, channelType, index);
    if (config) {
        // A negative stored value means that nothing was chosen yet and selects the default type
        // or the big size.
        displayType = config->displayType < 0 ? displayDefault : eDisplayType(config->displayType);
        displaySize = config->displaySize < 0 ? displayBig : eDisplaySize(config->displaySize);
    }
}

void CPresetCtrl::CreatePresetCtrlActions()
{
    minimizeAct = new QAction(QIcon(":/Tavrex/Images/Icons/Moins.png"), QString(), this);
    connect(minimizeAct, SIGNAL(triggered()), this, SLOT(OnMinimize()));
    // The group is exclusive, so the three types act as radio buttons. Big stays outside it and
    // toggles on its own.
    auto* group = new QActionGroup(this);
    cursorAct = new QAction(tr("Cursor"), group);
    presetAct = new QAction(tr("Preset"), group);
    defaultAct = new QAction(tr("Default"), group);
    for (QAction* act : {cursorAct, presetAct, defaultAct})
        act->setCheckable(true);
    connect(cursorAct, SIGNAL(triggered()), this, SLOT(OnDisplayCursor()));
    connect(presetAct, SIGNAL(triggered()), this, SLOT(OnDisplayPreset()));
    connect(defaultAct, SIGNAL(triggered()), this, SLOT(OnDisplayDefault()));
    bigAct = new QAction(tr("Big"), this);
    bigAct->setCheckable(true);
    connect(bigAct, SIGNAL(triggered()), this, SLOT(OnDisplayBig()));
    displayMenu = new QMenu(this);
    displayMenu->setStyleSheet("QMenu { background: rgb(195, 195, 190) }");
    displayMenu->addAction(cursorAct);
    displayMenu->addAction(presetAct);
    displayMenu->addAction(defaultAct);
    displayMenu->addSeparator();
    displayMenu->addAction(bigAct);
    minimizeAct->setMenu(displayMenu);
}

void CPresetCtrl::ExecSaveMenu(int index, char const* slot)
{
    QMenu menu(this);
    menu.setStyleSheet("QMenu { background: rgb(195, 195, 190) }");
    QAction* save = menu.addAction(QIcon(":/Tavrex/Images/Icons/Save.png"), tr("Save"));
    save->setData(index);
    // The slot is found by name in the class of this object, so it may be declared in a derived
    // class. It reads the index from its sender, which lives on the stack until exec returns.
    connect(save, SIGNAL(triggered()), this, slot);
    menu.exec(QCursor::pos());
}

void CPresetCtrl::UpdatePresetCtrlTypeActions()
{
    // The actions are null until CreatePresetCtrlActions has run. setChecked does not emit
    // triggered, so syncing the menu does not start another display change.
    if (!cursorAct)
        return;
    if (displayType == displayCursor)
        cursorAct->setChecked(true);
    else if (displayType == displayPreset)
        presetAct->setChecked(true);
    else
        defaultAct->setChecked(true);
}

void CPresetCtrl::UpdatePresetCtrlSizeActions()
{
    if (bigAct)
        bigAct->setChecked(displaySize == displayBig);
}

void CPresetCtrl::Maximize()
{
    SetDisplaySize(displaySize, true);
    show();
    minimized = false;
}

void CPresetCtrl::UpdatePresetCtrlSize(bool offset)
{
    if (!offset) {
        UpdateSize(true);
        return;
    }
    // Here the control is sized alone and the panel moves the others; the branch above matches
    // widths with the neighbour instead.
    UpdateSize(false);
    panel->OffsetLayout(this);
}

void CPresetCtrl::SetPresetCtrlSize(int w, int h, bool withNeighbour)
{
    CPresetCtrl* neighbour = withNeighbour ? panel->GetNeighbour(this) : nullptr;
    if (!neighbour) {
        setFixedSize(w, h);
        return;
    }
    // Brings the neighbour back to its natural width, so an earlier widening does not persist.
    // Passing false keeps it from calling back here without end. Both then take the larger width:
    // 139 beside 215 makes both 215.
    neighbour->UpdateSize(false);
    const int width = qMax(w, neighbour->width());
    setFixedSize(width, h);
    neighbour->setFixedWidth(width);
}

void CPresetCtrl::OnDisplayBig()
{
    // The click has already toggled the checkable action, so the actions need no update.
    SetDisplaySize(displaySize == displayBig ? displaySmall : displayBig, false);
}

void CPresetCtrl::OnMinimize()
{
    emit minimize(id);
    hide();
    minimized = true;
}

void CPresetCtrl::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    // A drag over the control takes precedence over the master colour, and that over the theme;
    // the last grey serves when no settings are loaded.
    QColor fill = dragHover ? QColor(219, 219, 232)
        : master            ? QColor(205, 205, 200)
        : pIniFile          ? pIniFile->themeColor
                            : QColor(175, 175, 170);
    p.fillRect(rect(), fill);
    p.setPen(QColor(115, 115, 110));
    p.drawRect(rect().adjusted(0, 0, -1, -1));
}

void CPresetCtrl::SetHover(bool on)
{
    // Move events arrive continuously during a drag, so a repaint is requested just on a change.
    if (dragHover == on)
        return;
    dragHover = on;
    update();
}

void CPresetCtrl::dragEnterEvent(QDragEnterEvent* event)
{
    // A drag that is not accepted on entry brings no move or drop events to this widget.
    if (event->mimeData()->hasFormat(MimeType))
        event->acceptProposedAction();
}

void CPresetCtrl::dragMoveEvent(QDragMoveEvent* event)
{
    if (!event->mimeData()->hasFormat(MimeType))
        return;
    SetHover(true);
    event->setDropAction(Qt::MoveAction);
    event->accept();
}

void CPresetCtrl::dragLeaveEvent(QDragLeaveEvent*)
{
    SetHover(false);
}

void CPresetCtrl::dropEvent(QDropEvent* event)
{
    int dragged = 0;
    if (!ReadDraggedPresetId(event->mimeData(), dragged))
        return;
    // A drop is not followed by a leave event, so the highlight is cleared here.
    SetHover(false);
    // The two ids are equal when a control is dropped on itself, and the signal goes out in that
    // case too.
    emit dropPreset(dragged, id);
    event->setDropAction(Qt::MoveAction);
    event->accept();
}
