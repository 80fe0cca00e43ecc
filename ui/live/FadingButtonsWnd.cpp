/*
 * Lays out, paints and edits the show's fading buttons, each of which remembers the scenes ticked
 * in the fade-out and fade-in lists. A button's position number is what lasts; UpdateRects derives
 * its rectangle from it and the current width, and painting and hit tests use that rectangle. A
 * press stores the button's index, which the menu slots and the drop then act on. UpdateSelected
 * compares the buttons with the current ticks to find those drawn as selected. Buttons belong to
 * the show's list, and the other members hold plain pointers to them.
 */
#include "FadingButtonsWnd.h"
#include "base/IniFile.h"
#include "base/VXTranslate.h"
#include "base/widgets/VXMessageBox.h"
#include "show/FadingButton.h"
#include "show/MainHooks.h"
#include "show/Page.h"
#include "show/Scene.h"
#include "show/Show.h"
#include "base/VXFonts.h"
#include <QDrag>
#include <QDropEvent>
#include <QInputDialog>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>

namespace {
const char* const fadingButFormat = "image/vx-fadingbut";

VXTextInputFn& TextInput()
{
    // A local static is built at the first call, so it is ready whenever an input function is
    // installed.
    static VXTextInputFn input;
    return input;
}

// A scene ticked for fading out counts for that side only.
bool TickedOut(CScene* scene)
{
    // A tick left on a scene that is not in the list does not count.
    return scene->fadeOutList && scene->checkOutList;
}

bool TickedIn(CScene* scene)
{
    return scene->fadeInList && scene->checkInList && !TickedOut(scene);
}

QRect PlayRect(QRect const& button)
{
    // Has to match the place where paintEvent draws the play icon, or clicks on the icon would
    // only select.
    return QRect(button.x() + 5, button.y() + 14, 32, 32);
}
}

void SetVXTextInput(VXTextInputFn input)
{
    TextInput() = std::move(input);
}

bool VXGetText(QWidget* parent, QString const& title, QString const& label, QString& text)
{
    // An installed function replaces the dialog completely, including the window locking around
    // it.
    if (TextInput())
        return TextInput()(parent, title, label, text);
    bool ok = false;
    LockOnTopWnds();
    const QString entered = QInputDialog::getText(parent, title, label, QLineEdit::Normal, text, &ok);
    RestoreOnTopWnds();
    // Cancel leaves the caller's text untouched.
    if (ok)
        text = entered;
    return ok;
}

std::function<Qt::DropAction(QDrag&)> CFadingButtonsWnd::execDrag;
std::function<void(QMenu&, QPoint const&)> CFadingButtonsWnd::execMenu;

CFadingButtonsWnd::CFadingButtonsWnd(QWidget* parent)
    : QWidget(parent)
{
    setMinimumWidth(220);
    setAcceptDrops(true);
}

CFadingButton* CFadingButtonsWnd::Current() const
{
    // The index is checked on every use because the list can shrink after the press that set it.
    return curButton >= 0 && curButton < pShow->fadingButtons.size() ? pShow->fadingButtons[curButton] : nullptr;
}

void CFadingButtonsWnd::UpdateRects(bool repaint)
{
    QList<CFadingButton*>& buttons = pShow->fadingButtons;
    // Below one cell's width Columns() is 0 and the divisions below would fail; the old rectangles
    // are then kept.
    if (buttons.isEmpty() || width() < CellWidth || height() < CellHeight)
        return;
    // Positions come from the file: one far off would make a grid of
    // thousands of rows, and row x 60 could overflow.
    for (CFadingButton* button : buttons)
        if (button->pos < -1 || button->pos >= MaxPos)
            button->pos = -1;
    const int columns = Columns();
    int bottom = 0;
    for (CFadingButton* button : buttons) {
        // Looks for the lowest free position. After each hit the search starts over (i becomes 0
        // after the loop's increment), because a button already passed may hold the next number.
        // With positions 1, 0 and -1 the last button tries 0, then 1, and settles on 2.
        if (button->pos == -1) {
            int pos = 0;
            for (int i = 0; i < buttons.size(); i++)
                if (buttons[i] != button && buttons[i]->pos == pos) {
                    pos++;
                    i = -1;
                }
            button->pos = pos;
        }
        // Positions count row by row: at width 650 there are 3 columns, so position 7 lies in
        // column 1, row 2, at (200, 120). A new width moves the buttons without changing their
        // numbers.
        button->rect = QRect(button->pos % columns * CellWidth, button->pos / columns * CellHeight, CellWidth,
                             CellHeight);
        bottom = std::max(bottom, button->rect.y() + CellHeight);
    }
    setMinimumHeight(bottom);
    if (repaint)
        update();
}

void CFadingButtonsWnd::UpdateSelected()
{
    matching.clear();
    for (CFadingButton* button : pShow->fadingButtons) {
        // A button matches when all its scenes are ticked on their side; further ticked scenes do
        // not matter, and a button without scenes matches whatever is ticked.
        const bool out = std::all_of(button->outScenes.begin(), button->outScenes.end(), TickedOut);
        const bool in = std::all_of(button->inScenes.begin(), button->inScenes.end(), TickedIn);
        if (out && in)
            matching.append(button);
    }
    update();
}

void CFadingButtonsWnd::SaveSelection(CFadingButton* button)
{
    // Pages and scenes are parallel lists, so both are emptied and filled in step; UpdateScenePage
    // relies on equal indexes.
    button->outPages.clear();
    button->outScenes.clear();
    button->inPages.clear();
    button->inScenes.clear();
    for (CPage* page : pShow->pages)
        for (CScene* scene : page->scenes) {
            if (TickedOut(scene)) {
                button->outPages.append(page);
                button->outScenes.append(scene);
            } else if (TickedIn(scene)) {
                button->inPages.append(page);
                button->inScenes.append(scene);
            }
        }
    // The button was just filled from the current ticks, so it matches them. The others need no
    // new check, as no tick has changed.
    if (!matching.contains(button))
        matching.append(button);
    update();
}

void CFadingButtonsWnd::AddButton()
{
    QString name = CVXTranslate::GetVXWord(5);
    if (!VXGetText(this, CVXTranslate::GetVXWord(0), CVXTranslate::GetVXWord(0) + " :", name) || name.isEmpty())
        return;
    auto* button = new CFadingButton(name);
    SaveSelection(button);
    pShow->fadingButtons.append(button);
    // Gives the new button its rectangle, without which it could be neither drawn nor hit in its
    // cell.
    UpdateRects(true);
    pMainWnd->showModified = true;
}

void CFadingButtonsWnd::OnRenameButton()
{
    CFadingButton* button = Current();
    if (!button)
        return;
    QString name = button->name;
    // An empty name counts as a cancel, here as in AddButton.
    if (!VXGetText(this, CVXTranslate::GetVXWord(0), CVXTranslate::GetVXWord(0) + " :", name) || name.isEmpty())
        return;
    button->name = name;
    update();
    pMainWnd->showModified = true;
}

void CFadingButtonsWnd::OnSaveButton()
{
    if (CFadingButton* button = Current()) {
        SaveSelection(button);
        pMainWnd->showModified = true;
    }
}

void CFadingButtonsWnd::OnRemoveButton()
{
    CFadingButton* button = Current();
    if (!button)
        return;
    // Has to go before the delete: a stale pointer could later equal a new button at the same
    // address and show it as selected.
    matching.removeAll(button);
    pShow->fadingButtons.removeAt(curButton);
    delete button;
    // The index would now name the following button. The others keep their positions, so the freed
    // cell stays empty until a button is put there.
    curButton = -1;
    update();
    pMainWnd->showModified = true;
}

void CFadingButtonsWnd::RemoveScene(CScene* scene)
{
    for (CFadingButton* button : pShow->fadingButtons)
        button->RemoveScene(scene);
    // A button that lost its only unticked scene may match now.
    UpdateSelected();
}

void CFadingButtonsWnd::UpdateScenePage(CScene* scene, CPage* page)
{
    for (CFadingButton* button : pShow->fadingButtons) {
        const int out = button->outScenes.indexOf(scene);
        // The scene's index is used in the page list, so it is checked against that list's own
        // length.
        if (out >= 0 && out < button->outPages.size())
            button->outPages[out] = page;
        const int in = button->inScenes.indexOf(scene);
        if (in >= 0 && in < button->inPages.size())
            button->inPages[in] = page;
    }
}

void CFadingButtonsWnd::UpdateScene(CScene* oldScene, CScene* copy)
{
    for (CFadingButton* button : pShow->fadingButtons) {
        // Replacing in place keeps each scene at the index of its page.
        std::replace(button->outScenes.begin(), button->outScenes.end(), oldScene, copy);
        std::replace(button->inScenes.begin(), button->inScenes.end(), oldScene, copy);
    }
}

QRect CFadingButtonsWnd::CellAt(QPoint const& point) const
{
    // Integer division rounds towards zero: x = -5 would give column 0 and so hit a cell from
    // outside.
    if (point.x() < 0 || point.y() < 0)
        return QRect();
    // Point (450, 70) gives the cell at (400, 60). It counts at width 650, but at width 550 its
    // right part is missing and the result is null.
    const QRect cell(point.x() / CellWidth * CellWidth, point.y() / CellHeight * CellHeight, CellWidth, CellHeight);
    return rect().contains(cell) ? cell : QRect();
}

void CFadingButtonsWnd::paintEvent(QPaintEvent*)
{
    // The pixmaps are loaded once, at the first paint, when the application they need is running.
    static const QPixmap button(":/Tavrex/Images/Live/ButFading.png");
    static const QPixmap selected(":/Tavrex/Images/Live/ButFadingSel.png");
    static const QPixmap gridOff(":/Tavrex/Images/Live/ButFadingGridOff.png");
    static const QPixmap gridOn(":/Tavrex/Images/Live/ButFadingGridOn.png");
    static const QPixmap play(":/Tavrex/Images/Icons/PlayBig.png");
    QPainter p(this);
    p.fillRect(rect(), pIniFile->themeColor);
    // The grid shows just the full cells, the same ones that CellAt accepts as targets.
    if (dragging && width() >= CellWidth && height() >= CellHeight)
        for (int row = 0; row < height() / CellHeight; row++)
            for (int column = 0; column < Columns(); column++)
                p.drawPixmap(column * CellWidth, row * CellHeight, gridOff);
    p.setFont(VXArial(9));
    p.setPen(Qt::black);
    for (CFadingButton* b : pShow->fadingButtons) {
        p.drawPixmap(b->rect.topLeft(), matching.contains(b) ? selected : button);
        p.drawPixmap(b->rect.x() + 5, b->rect.y() + 14, play);
        p.drawText(QRect(QPoint(b->rect.x() + 40, b->rect.y()), QPoint(b->rect.right() - 10, b->rect.bottom())),
                   Qt::AlignCenter, b->name);
    }
    // Drawn last so that the target cell stays visible over a button lying there.
    if (dragging && !dropRect.isNull())
        p.drawPixmap(dropRect.topLeft(), gridOn);
}

void CFadingButtonsWnd::mousePressEvent(QMouseEvent* event)
{
    curButton = -1;
    const QList<CFadingButton*>& buttons = pShow->fadingButtons;
    for (int i = 0; i < buttons.size(); i++)
        if (buttons[i]->rect.contains(event->pos())) {
            curButton = i;
            break;
        }
    CFadingButton* button = Current();
    if (!button)
        return;
    if (event->button() == Qt::RightButton) {
        // The slots find their button through curButton, so it has to stay set while the menu
        // runs.
        QMenu menu(window());
        menu.setStyleSheet("QMenu { background: rgb(195, 195, 190) }");
        menu.addAction(QIcon(":/Tavrex/Images/Icons/Rename.png"), CVXTranslate::GetVXWord(76), this,
                       SLOT(OnRenameButton()));
        menu.addAction(QIcon(":/Tavrex/Images/Icons/Save.png"), CVXTranslate::GetVXWord(7), this,
                       SLOT(OnSaveButton()));
        menu.addAction(QIcon(":/Tavrex/Images/Icons/Remove.png"), CVXTranslate::GetVXWord(42), this,
                       SLOT(OnRemoveButton()));
        if (execMenu)
            execMenu(menu, event->globalPos());
        else
            menu.exec(event->globalPos());
        return;
    }
    // Without Shift the press itself selects, or plays when it lands on the icon; no release is
    // awaited.
    if (!(event->modifiers() & Qt::ShiftModifier)) {
        emit buttonSelected(curButton, PlayRect(button->rect).contains(event->pos()));
        return;
    }
    QDrag drag(this);
    auto* data = new QMimeData;
    // The payload is empty because the format alone marks the drag; dropEvent takes the button
    // from curButton.
    data->setData(fadingButFormat, QByteArray());
    drag.setMimeData(data);
    drag.setPixmap(QPixmap(":/Tavrex/Images/Live/ButFading.png"));
    // Keeps the picture under the pointer at the point where the button was gripped.
    drag.setHotSpot(event->pos() - button->rect.topLeft());
    dragging = true;
    update();
    const Qt::DropAction done = execDrag ? execDrag(drag) : drag.exec(Qt::MoveAction);
    // After a move dropEvent has already reset these fields; a cancelled or refused drag has to
    // clear the grid here.
    if (done != Qt::MoveAction) {
        dropRect = QRect();
        dragging = false;
        update();
    }
}

void CFadingButtonsWnd::mouseReleaseEvent(QMouseEvent*)
{
    curButton = -1;
}

void CFadingButtonsWnd::resizeEvent(QResizeEvent*)
{
    UpdateRects(true);
}

void CFadingButtonsWnd::dragEnterEvent(QDragEnterEvent* event)
{
    if (!event->mimeData()->hasFormat(fadingButFormat)) {
        event->ignore();
        return;
    }
    dragging = true;
    update();
    event->accept();
}

void CFadingButtonsWnd::dragMoveEvent(QDragMoveEvent* event)
{
    if (event->mimeData()->hasFormat(fadingButFormat)) {
        dropRect = CellAt(event->pos());
        event->setDropAction(Qt::MoveAction);
        event->accept();
    } else {
        dropRect = QRect();
        event->ignore();
    }
    update();
}

void CFadingButtonsWnd::dragLeaveEvent(QDragLeaveEvent* event)
{
    dropRect = QRect();
    dragging = false;
    update();
    event->accept();
}

void CFadingButtonsWnd::dropEvent(QDropEvent* event)
{
    dropRect = QRect();
    dragging = false;
    if (!event->mimeData()->hasFormat(fadingButFormat)) {
        update();
        event->ignore();
        return;
    }
    CFadingButton* dragged = Current();
    const QRect cell = CellAt(event->pos());
    if (dragged && !cell.isNull()) {
        // The inverse of the layout in UpdateRects, with the same column count: at 3 columns the
        // cell at (400, 60) is 1 * 3 + 2 = 5.
        const int pos = cell.y() / CellHeight * Columns() + cell.x() / CellWidth;
        for (CFadingButton* other : pShow->fadingButtons)
            if (other->rect == cell) {
                // The button in the target cell takes the old position, so no two share one.
                // Dropped on its own cell, a button meets itself here and stays put.
                other->pos = dragged->pos;
                break;
            }
        dragged->pos = pos;
        pMainWnd->showModified = true;
    }
    // The swap changed only position numbers; the rectangles follow here.
    UpdateRects(true);
    // Reported as a move even when no full cell was hit, so that mousePressEvent sees the drag as
    // finished.
    event->setDropAction(Qt::MoveAction);
    event->accept();
}
