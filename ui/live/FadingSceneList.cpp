/*
 * Shows one of the two fade lists as a table and keeps the scenes' list flag, position and tick in
 * step with it. The lists of pages and scenes run parallel to the table rows, and a null entry
 * marks a gap. UpdateShow rebuilds the rows from the fields stored in the scenes, while lighter
 * updates go through Refresh, which rebuilds only if the rows no longer fit the show. Dropping a
 * scene appends it; dragging a row reorders the lists and writes the new positions back. A small
 * dialog for a delay and a fade time comes last.
 */
#include "FadingSceneList.h"
#include "base/IniFile.h"
#include "base/VXTranslate.h"
#include "base/widgets/FitText.h"
#include "base/widgets/VXTimeEdit.h"
#include "show/MainHooks.h"
#include "show/Page.h"
#include "show/Scene.h"
#include "show/Show.h"
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QDrag>
#include <QDropEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMimeData>
#include <QVBoxLayout>
#include <algorithm>

namespace {
const QColor playingColor(255, 225, 60);
const QColor idleColor(230, 230, 230);
const char* const sceneFadeFormat = "image/vx-scenefade";
}

std::function<Qt::DropAction(QDrag&)> CFadingSceneList::execDrag;

CCenterCheckBox::CCenterCheckBox(int row, bool ticked, QWidget* parent)
    : QWidget(parent)
{
    check = new QCheckBox(this);
    // The box carries its row number, by which OnCheckFade finds the scene; dropEvent renumbers it
    // when rows move.
    check->setProperty("checkfade", row);
    check->setChecked(ticked);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addSpacing(4);
    layout->addWidget(check);
}

CFadingSceneList::CFadingSceneList(bool fadeIn, QWidget* parent)
    : QTableWidget(0, 5, parent), fadeIn(fadeIn)
{
    setDragDropMode(QAbstractItemView::DragDrop);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    verticalHeader()->hide();
    verticalHeader()->setDefaultSectionSize(20);
    verticalHeader()->setMinimumSectionSize(20);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setDefaultSectionSize(120);
    horizontalHeader()->setMinimumSectionSize(20);
    setColumnWidth(0, 21);
    // The last column fills what the others leave; stretched from the
    // style's default width, which grows with the screen's dpi, it would
    // never shrink below it and run past the list's edge.
    setColumnWidth(4, 20);
    horizontalHeader()->setStretchLastSection(true);
    setFixedWidth(460);
}

bool& CFadingSceneList::InList(CScene* scene) const
{
    // These three accessors return references, so the same code reads and writes the fields of
    // whichever side this list stands for.
    return fadeIn ? scene->fadeInList : scene->fadeOutList;
}

int& CFadingSceneList::Position(CScene* scene) const
{
    return fadeIn ? scene->fadeInId : scene->fadeOutId;
}

bool& CFadingSceneList::Ticked(CScene* scene) const
{
    return fadeIn ? scene->checkInList : scene->checkOutList;
}

void CFadingSceneList::AddScene(CPage* page, CScene* scene, int row)
{
    // A scene has one row at most, and effects have none. Refusal is silent, so callers that
    // change a scene's fields have to test first.
    if (!page || !scene || scene->IsEffect() || scenes.contains(scene))
        return;
    // A negative row appends, a row during a drag from this list inserts and shifts the rest, and
    // otherwise the scene goes to exactly the given row.
    if (row < 0) {
        pages.append(page);
        scenes.append(scene);
        row = scenes.size() - 1;
        if (rowCount() < scenes.size())
            setRowCount(scenes.size());
    } else if (dragRow >= 0) {
        row = std::min(row, int(scenes.size()));
        pages.insert(row, page);
        scenes.insert(row, scene);
        insertRow(row);
    } else {
        // Rows before the wanted one are filled with gaps: position 3 in an empty list leaves null
        // entries at 0 to 2.
        while (scenes.size() <= row) {
            pages.append(nullptr);
            scenes.append(nullptr);
        }
        if (rowCount() < scenes.size())
            setRowCount(scenes.size());
        // A scene already on this row is replaced, so positions have to be distinct beforehand;
        // TidyPositions makes them so.
        pages[row] = page;
        scenes[row] = scene;
    }
    SetRowCells(row);
}

void CFadingSceneList::SetRowCells(int row)
{
    CScene* scene = scenes[row];
    auto* box = new CCenterCheckBox(row, Ticked(scene), this);
    // Connected after the constructor has set the tick, so building a row does not count as a
    // user's check.
    connect(box->check, SIGNAL(stateChanged(int)), this, SLOT(OnCheckFade(int)));
    setCellWidget(row, 0, box);
    auto* name = new QTableWidgetItem;
    // Leaving out the editable flag keeps the name from being typed over in the table.
    name->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    setItem(row, 1, name);
    for (int column = 2; column < 5; column++)
        setItem(row, column, new QTableWidgetItem);
    // FillRow writes only into cells that exist, so it comes after they are made.
    FillRow(row);
}

void CFadingSceneList::FillRow(int row)
{
    CScene* scene = scenes[row];
    SetTick(row);
    SetNameCell(row);
    UpdatePlayingScene(scene, pages[row]->IsPlaying(scene));
    const QString texts[3] = {fadeIn ? scene->GetStrDelayIn() : scene->GetStrDelayOut(),
                              fadeIn ? scene->GetStrCustomFadeIn() : scene->GetStrCustomFadeOut(),
                              fadeIn ? scene->GetStrFadeInType() : scene->GetStrFadeOutType()};
    for (int column = 2; column < 5; column++)
        if (QTableWidgetItem* cell = item(row, column))
            cell->setText(texts[column - 2]);
}

void CFadingSceneList::SetNameCell(int row)
{
    if (QTableWidgetItem* cell = item(row, 1))
        cell->setText(pages[row]->name + " - " + scenes[row]->name);
}

void CFadingSceneList::DropScene(CPage* page, CScene* scene)
{
    // The same tests as in AddScene, made here because the fields below would otherwise change for
    // a scene that gets no row.
    if (!page || !scene || scene->IsEffect() || scenes.contains(scene))
        return;
    bool& ticked = Ticked(scene);
    const bool newly = !ticked;
    // Set before AddScene so that the new row's box starts ticked and sends no signal of its own.
    ticked = true;
    AddScene(page, scene, -1);
    InList(scene) = true;
    const int last = scenes.size() - 1;
    Position(scene) = last;
    // The second argument is false when the scene had its tick already, so receivers can tell
    // whether it was set just now.
    emit sceneChecked(last, newly);
    pMainWnd->showModified = true;
}

void CFadingSceneList::UpdateShow(bool renumber)
{
    // Closes gaps in the present row order: rows A, gap, B become positions 0 and 1. This reads
    // the kept scenes, so they all have to be alive; after a change of show, pass false.
    if (renumber) {
        int n = 0;
        for (CScene* scene : scenes)
            if (scene && InList(scene))
                Position(scene) = n++;
    }
    clearContents();
    setRowCount(0);
    pages.clear();
    scenes.clear();
    // Scenes come in page order but land on the rows their positions name; those with a negative
    // position are appended.
    for (CPage* page : pShow->pages)
        for (CScene* scene : page->scenes)
            if (InList(scene))
                AddScene(page, scene, Position(scene));
    if (scenes.isEmpty())
        setRowCount(0);
}

bool CFadingSceneList::RowsMatch() const
{
    // Every listed scene of the show on its own row with its own page: a row
    // kept from a show that is gone could otherwise hold a page freed since.
    int listed = 0;
    for (CPage* page : pShow->pages)
        for (CScene* scene : page->scenes) {
            if (!InList(scene) || scene->IsEffect())
                continue;
            const int row = Position(scene);
            // The kept pointers are only compared here, never followed, since they may belong to a
            // show that is gone.
            if (row < 0 || row >= scenes.size() || scenes[row] != scene || pages[row] != page)
                return false;
            listed++;
        }
    // Catches rows left behind by scenes no longer listed: with three listed scenes and four
    // filled rows each scene may fit its row, yet the counts differ.
    return listed == scenes.size() - scenes.count(nullptr);
}

void CFadingSceneList::Refresh(void (CFadingSceneList::*fill)(int))
{
    if (!RowsMatch()) {
        // The rebuild fills every row itself, so the lighter fill is not needed after it.
        UpdateShow(false);
        return;
    }
    for (int row = 0; row < scenes.size(); row++)
        if (scenes[row])
            (this->*fill)(row);
}

void CFadingSceneList::UpdateRows()
{
    Refresh(&CFadingSceneList::FillRow);
}

void CFadingSceneList::UpdateTicks()
{
    Refresh(&CFadingSceneList::SetTick);
}

void CFadingSceneList::SetTick(int row)
{
    if (QCheckBox* check = GetCheckBox(row)) {
        // A tick set from the show is no user's check.
        const QSignalBlocker quiet(check);
        check->setChecked(Ticked(scenes[row]));
    }
}

// Makes the stored positions run from 0 without doubles. The first scene in page order keeps its
// claim to a position; later ones with the same number, and negative ones, go to the end. A 5, B
// 2, C 5, D -1 become B 0, A 1, C 2, D 3. The table is not touched, so its rows follow only with
// the next rebuild.
void CFadingSceneList::TidyPositions()
{
    QList<CScene*> placed;
    QList<CScene*> rest;
    for (CPage* page : pShow->pages)
        for (CScene* scene : page->scenes) {
            if (!InList(scene) || scene->IsEffect())
                continue;
            const int pos = Position(scene);
            const bool taken = std::any_of(placed.begin(), placed.end(),
                                           [&](CScene* other) { return Position(other) == pos; });
            if (pos < 0 || taken)
                rest.append(scene);
            else
                placed.append(scene);
        }
    std::stable_sort(placed.begin(), placed.end(),
                     [this](CScene* a, CScene* b) { return Position(a) < Position(b); });
    int n = 0;
    // Written only after all comparisons, which need the old numbers.
    for (CScene* scene : placed + rest)
        Position(scene) = n++;
}

void CFadingSceneList::UpdateSceneName(CScene* scene)
{
    const int row = RowOf(scene);
    // Gaps hold null in both lists, so a null scene must not get as far as SetNameCell, which
    // follows both pointers.
    if (scene && row >= 0)
        SetNameCell(row);
}

void CFadingSceneList::UpdateScenePage(CScene* scene, CPage* page)
{
    const int row = RowOf(scene);
    if (!scene || !page || row < 0)
        return;
    // The page is exchanged first because the name cell is built from it.
    pages[row] = page;
    SetNameCell(row);
}

void CFadingSceneList::UpdatePlayingScene(CScene* scene, bool playing)
{
    const int row = RowOf(scene);
    if (!scene || row < 0)
        return;
    if (QTableWidgetItem* cell = item(row, 1))
        cell->setBackground(playing ? playingColor : idleColor);
}

QCheckBox* CFadingSceneList::GetCheckBox(int row) const
{
    // A gap row has no cell widget, and the cast then gives null, which callers have to test for.
    auto* box = qobject_cast<CCenterCheckBox*>(cellWidget(row, 0));
    return box ? box->check : nullptr;
}

void CFadingSceneList::OnCheckFade(int state)
{
    // Called directly rather than by a signal there is no sender, and the row becomes -1.
    const int row = sender() ? sender()->property("checkfade").toInt() : -1;
    if (!ValidRow(row))
        return;
    const bool ticked = state == Qt::Checked;
    Ticked(scenes[row]) = ticked;
    emit sceneChecked(row, ticked);
    pMainWnd->showModified = true;
}

void CFadingSceneList::startDrag(Qt::DropActions)
{
    // dragRow marks a running drag of this list and tells dropEvent which row to move; it stays
    // set while the drag's exec call runs.
    dragRow = currentRow();
    if (!ValidRow(dragRow)) {
        dragRow = -1;
        return;
    }
    // The rows move here, in dropEvent; the format only has to be none of
    // the scene formats.
    QDrag drag(this);
    auto* data = new QMimeData;
    data->setData("application/x-vx-fadelistrow", QByteArray());
    drag.setMimeData(data);
    if (execDrag)
        execDrag(drag);
    else
        drag.exec(Qt::MoveAction);
    // Dropped elsewhere (or cancelled): no drag from here runs any more, and
    // the next rebuild must place rows by their positions.
    dragRow = -1;
}

void CFadingSceneList::dragEnterEvent(QDragEnterEvent* event)
{
    // dragRow belongs to this list alone, so a row dragged from another list is not taken here.
    if (event->mimeData()->hasFormat(sceneFadeFormat) || dragRow >= 0)
        event->accept();
    else
        event->ignore();
}

void CFadingSceneList::dragMoveEvent(QDragMoveEvent* event)
{
    if (event->mimeData()->hasFormat(sceneFadeFormat) || dragRow >= 0)
        event->accept();
    else
        event->ignore();
}

void CFadingSceneList::dragLeaveEvent(QDragLeaveEvent* event)
{
    event->accept();
}

void CFadingSceneList::dropEvent(QDropEvent* event)
{
    if (event->mimeData()->hasFormat(sceneFadeFormat)) {
        // The format names the page view's current scene on its page.
        CPage* page = pShow->curPage;
        CScene* scene = pMainWnd->GetCurScene();
        // The event is accepted even when the scene is not added, for instance because it is
        // listed already.
        if (page && scene && !pMainWnd->PageViewEffectMode() && page->scenes.contains(scene) && !InList(scene))
            DropScene(page, scene);
        event->accept();
        return;
    }
    if (!ValidRow(dragRow)) {
        event->ignore();
        return;
    }
    // Below the last row, or on a gap without items, there is no item; the target -1 then sends
    // the row to the end.
    QTableWidgetItem* under = itemAt(event->pos());
    const int target = under ? under->row() : -1;
    if (target == dragRow) {
        dragRow = -1;
        event->ignore();
        return;
    }
    // The target was counted before the removal, and the row ends up at just that index. In A B C
    // D, dragging A onto C gives B C A D, and dragging D onto B gives A D B C.
    CPage* page = pages.takeAt(dragRow);
    CScene* scene = scenes.takeAt(dragRow);
    removeRow(dragRow);
    // dragRow has to be still set here, or AddScene would overwrite the target row instead of
    // inserting.
    AddScene(page, scene, target);
    // Every row after a moved one may have a new number. Positions left stale would undo the move
    // at the next rebuild, and stale box properties would tick the wrong scene.
    for (int row = 0; row < scenes.size(); row++) {
        if (scenes[row])
            Position(scenes[row]) = row;
        if (QCheckBox* box = GetCheckBox(row))
            box->setProperty("checkfade", row);
    }
    dragRow = -1;
    pMainWnd->showModified = true;
    // Copy, so that the view's own drag code removes nothing afterwards.
    event->setDropAction(Qt::CopyAction);
    event->accept();
}

CTimeFadeDlg::CTimeFadeDlg(int delay, int fade, QWidget* parent)
    : QDialog(parent, Qt::Tool)
{
    setWindowTitle(CVXTranslate::GetVXWord(4));
    QPalette pal = palette();
    pal.setColor(QPalette::Window, pIniFile->themeColor);
    setPalette(pal);
    setAutoFillBackground(true);
    // Splits milliseconds into minutes, seconds and rest: 75250 becomes 1 min 15 s 250 ms. The
    // hour is fixed at 0, so values have to stay below 3600000, or QTime gets a minute above 59
    // and is invalid.
    auto toTime = [](int ms) { return QTime(0, ms / 60000, (ms % 60000) / 1000, ms % 1000); };
    auto* delayLabel = new QLabel(CVXTranslate::GetVXWord(252) + " :", this);
    auto* fadeLabel = new QLabel(CVXTranslate::GetVXWord(4) + " :", this);
    SetFixedWidthToFit(delayLabel, 80);
    SetFixedWidthToFit(fadeLabel, 80);
    delayEdit = new CVXTimeEdit(this, true);
    delayEdit->setTime(toTime(delay));
    fadeEdit = new CVXTimeEdit(this, true);
    fadeEdit->setTime(toTime(fade));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    // Ok and Cancel only close the dialog; nothing is written back here, and the entered times
    // stay in the two edits.
    connect(buttons, SIGNAL(accepted()), this, SLOT(accept()));
    connect(buttons, SIGNAL(rejected()), this, SLOT(reject()));
    auto* grid = new QGridLayout;
    grid->setContentsMargins(0, 0, 0, 0);
    grid->addWidget(delayLabel, 0, 0);
    grid->addWidget(delayEdit, 0, 1);
    grid->addWidget(fadeLabel, 1, 0);
    grid->addWidget(fadeEdit, 1, 1);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    // The grid was made without a parent; adding it here hands it to the dialog's layout.
    layout->addLayout(grid);
    layout->addWidget(buttons);
    SetFixedSizeToFit(this, QSize(260, 100));
}
