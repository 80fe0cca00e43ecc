/*
 * Drives the channel editor without a user: presets arrive as synthetic drops, values are typed
 * into row widgets, and results are read from the dialog's own copy of the channel. Dialog sets up
 * the editor, Payload and Drop produce the mime data and events, and Ranges and Names turn the
 * presets into short texts to compare. Row 0 is the bottom of the strip and stands for preset 0.
 * The palettes, their picture caches and the multi-colour control are also tested alone. Drags,
 * message boxes, the clock and the modal dialog go through hooks that must be cleared after use.
 */
#include "TestRegistry.h"
#include "base/VXTranslate.h"
#include "base/widgets/VXMessageBox.h"
#include "show/VXProfile.h"
#include "ui/profile/ChannelsStrip.h"
#include "ui/profile/EditChannelDlg.h"
#include "ui/profile/PresetPayload.h"
#include "ui/profile/PresetSources.h"
#include "ui/profile/PresetsStrip.h"
#include "ui/profile/ColorWidgets.h"
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QCheckBox>
#include <QDrag>
#include <QLineEdit>
#include <QMimeData>
#include <QMouseEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

namespace {
// Delivers the events waiting in the queue, such as layout requests, so that geometry read
// afterwards is current.
void Settle()
{
    QApplication::processEvents();
}

// Lists the DMX ranges in channel order with both ends included, so two equal halves read "0-127
// 128-255" and a gap shows as a jump between two entries.
QString Ranges(CVXChannel const* c)
{
    QStringList out;
    for (CVXPreset* p : c->presets)
        out << QString("%1-%2").arg(p->dmxStart).arg(p->dmxEnd);
    return out.join(' ');
}

QStringList Names(CVXChannel const* c)
{
    QStringList out;
    for (CVXPreset* p : c->presets)
        out << p->name;
    return out;
}

// Builds what a palette item would send. With the default, invalid colour, colors[0] keeps the
// payload's initial value. The pixmap's pixels are left unset; no test here reads them.
CPresetPayload Payload(int type, QString const& name, int effect = 0, QColor colour = QColor())
{
    CPresetPayload p;
    p.picture = QPixmap(48, 48);
    p.type = type;
    p.name = name;
    p.effectType = effect;
    if (colour.isValid())
        p.colors[0] = CPresetPayload::ToValue(colour);
    return p;
}

// The point of row i (0 = bottom), or above the top row for -1.
QPoint RowPoint(CProfilePresetsWnd* strip, int i)
{
    // The last drop may have added or moved rows, and their geometry is right only once the
    // pending layout has run.
    Settle();
    // An empty strip gives the point near the top edge for any index, so the first preset is
    // dropped like the later ones.
    if (i < 0 || strip->m_rows.isEmpty())
        return QPoint(strip->width() / 2, 2);
    return strip->m_rows[i]->geometry().center();
}

// Plays the sequence of a real drop: enter, move, drop. The events go straight to the strip
// whether or not it accepted the enter, and synchronously, so mime need live only for the call.
// Settle then lets the strip finish its rows before a test looks them up.
void Drop(CProfilePresetsWnd* strip, QMimeData const& mime, QPoint at, Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::LeftButton, mods);
    QApplication::sendEvent(strip, &enter);
    QDragMoveEvent move(at, Qt::CopyAction, &mime, Qt::LeftButton, mods);
    QApplication::sendEvent(strip, &move);
    QDropEvent drop(at, Qt::CopyAction, &mime, Qt::LeftButton, mods);
    QApplication::sendEvent(strip, &drop);
    Settle();
}

// Sends the payload in serialised form, so the strip has to parse it as in a real drag.
void Drop(CProfilePresetsWnd* strip, CPresetPayload const& p, QPoint at, Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    QMimeData mime;
    mime.setData(CPresetPayload::mimeType, p.Write());
    Drop(strip, mime, at, mods);
}

// A dialog on a channel of the given type, shown offscreen.
struct Dialog {
    // The channel handed to the dialog. As a member it outlives the dialog, which the destructor
    // deletes first. Tests look at copy() for results, since edits land there.
    CVXChannel channel;
    CEditChannelDlg* dlg;
    explicit Dialog(int type = vxChannelUndef)
    {
        channel.type = type;
        channel.name = "Chan";
        dlg = new CEditChannelDlg(&channel, nullptr);
        dlg->resize(900, 700);
        dlg->show();
        Settle();
    }
    ~Dialog()
    {
        // The pointer is taken first because it is stored in the dialog. Deleting the dialog does
        // not free the copy, so it is freed here, after the widgets that work on it are gone.
        CVXChannel* copy = dlg->m_pChannel;
        delete dlg;
        delete copy;
    }
    CProfilePresetsWnd* strip() const { return dlg->m_pPresetsWnd; }
    CVXChannel* copy() const { return dlg->m_pChannel; }
    // Drops above the top row, so the new preset becomes the last one of the channel.
    void Add(int type, QString const& name)
    {
        Drop(strip(), Payload(type, name), RowPoint(strip(), -1));
    }
    // A plain click starts a new selection and Ctrl clicks extend it. The order of the argument is
    // the order of the clicks, which copyAndPaste relies on.
    void Select(QList<int> rows)
    {
        bool first = true;
        for (int r : rows) {
            QTest::mouseClick(strip(), Qt::LeftButton, first ? Qt::NoModifier : Qt::ControlModifier,
                              RowPoint(strip(), r) + QPoint(0, 0));
            first = false;
        }
    }
};

// Answers every message box with OK and counts the texts shown.
struct Boxes {
    QStringList texts;
    Boxes()
    {
        // A real message box would wait for a user. The lambda keeps this, so the object must stay
        // where it was built, and the destructor clears the hook.
        SetVXMessageBox([this](QMessageBox::Icon, QWidget*, QString const&, QString const& text,
                               QMessageBox::StandardButtons) {
            texts << text;
            return int(QMessageBox::Ok);
        });
    }
    ~Boxes() { SetVXMessageBox(nullptr); }
};

int Count(CPresetsListWnd* w)
{
    return w->m_pList->count();
}
}

class TestEditChannel : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        CVXTranslate::SetResFolder(":/Tavrex/Resources/");
        CVXTranslate::SetLanguage(0);
        // Every reading lies a second after the last: the press guard never holds.
        CProfileChannelCtrl::clock = [] {
            // Static, because the reading has to grow from call to call: 1000, 2000, 3000 and so
            // on.
            static qint64 now = 0;
            return now += 1000;
        };
    }
    // The clock is a static member and would otherwise stay replaced after this class has
    // finished.
    void cleanupTestCase() { CProfileChannelCtrl::clock = nullptr; }

    void dropsBuildRanges()
    {
        Dialog d;
        Boxes boxes;
        // A takes the whole 0-255. A drop on top halves the top preset: B gets 128-255, then C
        // takes 192-255 and leaves 128-191 to B.
        d.Add(vxPresetDimmer, "A");
        QCOMPARE(Ranges(d.copy()), QString("0-255"));
        QVERIFY(d.copy()->presets[0]->defaultPreset); // first Dimmer of the channel
        d.Add(vxPresetDimmer, "B");
        d.Add(vxPresetDimmer, "C");
        QCOMPARE(Ranges(d.copy()), QString("0-127 128-191 192-255"));
        QCOMPARE(Names(d.copy()), QStringList({"A", "B", "C"}));
        QVERIFY(!d.copy()->presets[1]->defaultPreset);
        // The last preset stands on top.
        QVERIFY(d.strip()->m_rows[2]->y() < d.strip()->m_rows[0]->y());
        // Dropping onto the middle row inserts above it.
        Drop(d.strip(), Payload(0, "M"), RowPoint(d.strip(), 1));
        // M takes the lower part of C's 192-255 and becomes 192-222, while C keeps its end and now
        // starts at 223. A and B are untouched.
        QCOMPARE(Names(d.copy()), QStringList({"A", "B", "M", "C"}));
        QCOMPARE(Ranges(d.copy()), QString("0-127 128-191 192-222 223-255"));
        // Checking one default box unchecks the others.
        d.strip()->m_rows[2]->m_pDefaultCheck->setChecked(true);
        // A channel has one default preset, so checking a box has to clear the flag in the old
        // preset and the tick in its row as well.
        QVERIFY(d.copy()->presets[2]->defaultPreset);
        QVERIFY(!d.copy()->presets[0]->defaultPreset);
        QVERIFY(!d.strip()->m_rows[0]->m_pDefaultCheck->isChecked());
        QVERIFY(boxes.texts.isEmpty());
        // A typed start sets the width for the next one and leaves a gap.
        d.strip()->m_rows[3]->m_pStartEdit->setText("240");
        // setText does not emit editingFinished, which Qt sends on Return or loss of focus, so the
        // signal is emitted by hand.
        emit d.strip()->m_rows[3]->m_pStartEdit->editingFinished();
        // The width is 255 - 240 = 15. N then gets the 15 values 241-255 and C is cut down to 240
        // alone. 223-239 stays empty, because M is not stretched over it.
        QCOMPARE(d.strip()->m_rangeWidth, 15);
        d.Add(0, "N");
        QCOMPARE(Ranges(d.copy()), QString("0-127 128-191 192-222 240-240 241-255"));
        QCOMPARE(d.strip()->m_rows[4]->m_pStartEdit->text(), QString("241"));
        // C's end field has to follow the cut from 255 to 240, although nobody typed there.
        QCOMPARE(d.strip()->m_rows[3]->m_pEndEdit->text(), QString("240"));
    }

    void noRoomWarns()
    {
        Dialog d;
        Boxes boxes;
        d.Add(0, "A");
        d.strip()->m_rows[0]->m_pStartEdit->setText("255");
        emit d.strip()->m_rows[0]->m_pStartEdit->editingFinished();
        // A range of one value cannot be split, so the next drop finds no room above it.
        QCOMPARE(Ranges(d.copy()), QString("255-255"));
        d.Add(0, "B");
        // One warning appears, and neither the channel nor the strip gains an entry. Checking both
        // catches a row without a preset behind it.
        QCOMPARE(boxes.texts, QStringList({CVXTranslate::GetVXWord(78)}));
        QCOMPARE(d.copy()->presets.size(), 1);
        QCOMPARE(d.strip()->m_rows.size(), 1);
    }

    void defaultOnlyWhereItLasts()
    {
        Dialog d;
        d.Add(17, "Lamp on"); // Lamp On cannot be the default preset
        // The gobo's default box is disabled like that of type 17. The Dimmer added later is the
        // first here with an enabled one.
        d.Add(vxPresetGobo, "G");
        QVERIFY(!d.copy()->presets[0]->defaultPreset);
        QVERIFY(!d.strip()->m_rows[0]->m_pDefaultCheck->isEnabled());
        QVERIFY(!d.strip()->m_rows[1]->m_pDefaultCheck->isEnabled());
        d.Add(vxPresetDimmer, "D");
        QVERIFY(d.strip()->m_rows[2]->m_pDefaultCheck->isEnabled());
    }

    void goboInheritsFlags()
    {
        Dialog d;
        d.Add(vxPresetGobo, "G1");
        d.strip()->m_rows[0]->m_pRotaryCheck->setChecked(true);
        // G2 lands above G1 and takes over its rotary flag. Shake was clear in G1 and stays clear,
        // so the flags are carried over one by one.
        d.Add(vxPresetGobo, "G2");
        QVERIFY(d.copy()->presets[1]->rotary);
        QVERIFY(!d.copy()->presets[1]->shake);
        QVERIFY(d.strip()->m_rows[1]->m_pRotaryCheck->isChecked());
        QCOMPARE(d.strip()->m_rows[1]->height(), 65);
    }

    void controlDropReplacesColor()
    {
        Dialog d;
        Drop(d.strip(), CPresetPayload::ColorPreset(Qt::red), RowPoint(d.strip(), -1));
        d.Add(0, "Top");
        CVXPreset* p = d.copy()->presets[0];
        // Renamed directly in the data, so a drop that replaced the whole preset instead of its
        // colour would show in the name.
        p->name = "Mine";
        const QString before = Ranges(d.copy());
        // Ctrl turns the drop into an edit of the row under the pointer: the colour changes, while
        // the name, the ranges and the number of presets stay.
        Drop(d.strip(), CPresetPayload::ColorPreset(Qt::blue), RowPoint(d.strip(), 0), Qt::ControlModifier);
        QCOMPARE(p->colors[0], QColor(Qt::blue));
        QCOMPARE(p->name, QString("Mine"));
        QCOMPARE(Ranges(d.copy()), before);
        QCOMPARE(d.copy()->presets.size(), 2);
        // Above the top row there is nothing to change.
        Drop(d.strip(), CPresetPayload::ColorPreset(Qt::green), RowPoint(d.strip(), -1), Qt::ControlModifier);
        QCOMPARE(d.copy()->presets.size(), 2);
    }

    void halfColorAutoTakesNeighbours()
    {
        Dialog d;
        Drop(d.strip(), CPresetPayload::ColorPreset(Qt::red), RowPoint(d.strip(), -1));
        Drop(d.strip(), CPresetPayload::ColorPreset(Qt::blue), RowPoint(d.strip(), -1));
        // The parameter -2 stands for the automatic half colour. Dropped on row 0, it goes between
        // red and blue and takes its first colour from the preset below and its second from the
        // one above.
        Drop(d.strip(), Payload(vxPresetHalfColor, "Half color", -2), RowPoint(d.strip(), 0));
        CVXPreset* h = d.copy()->presets[1];
        QCOMPARE(h->type, int(vxPresetHalfColor));
        QCOMPARE(h->colors[0], QColor(Qt::red));
        QCOMPARE(h->colors[1], QColor(Qt::blue));
    }

    void deleteLeavesGap()
    {
        Dialog d;
        d.Add(0, "A");
        d.Add(0, "B");
        d.Add(0, "C");
        d.strip()->m_rows[1]->OnPresetDelete();
        Settle();
        // The neighbours do not grow into the freed 128-191.
        QCOMPARE(Ranges(d.copy()), QString("0-127 192-255"));
        // Inserted above A, N fills the gap exactly instead of taking values from a neighbour.
        Drop(d.strip(), Payload(0, "N"), RowPoint(d.strip(), 0));
        QCOMPARE(Ranges(d.copy()), QString("0-127 128-191 192-255"));
    }

    void moveAndCopyDrags()
    {
        Dialog d;
        d.Add(vxPresetDimmer, "A");
        d.Add(0, "B");
        d.Add(0, "C");
        CProfilePresetsWnd* strip = d.strip();
        // A move released outside the strip goes back into its old range.
        execPresetDrag = [](QDrag&, Qt::DropActions) { return Qt::IgnoreAction; };
        d.Select({1});
        strip->StartDragging(1, false);
        QCOMPARE(Names(d.copy()), QStringList({"A", "B", "C"}));
        QCOMPARE(Ranges(d.copy()), QString("0-127 128-191 192-255"));
        // A move onto the top gets its range by the insertion rules.
        execPresetDrag = [strip](QDrag& drag, Qt::DropActions) {
            // The drop is sent from inside the hook, just as a real one arrives while QDrag::exec
            // is still running, and it uses the mime data that the strip itself made. RowPoint is
            // evaluated here too, so it sees the rows as they are during the drag.
            Drop(strip, *drag.mimeData(), RowPoint(strip, -1));
            return Qt::MoveAction;
        };
        strip->StartDragging(0, false);
        QCOMPARE(Names(d.copy()), QStringList({"B", "C", "A"}));
        // A leaves 0-127 empty and lands above C, whose 192-255 is halved into 192-223 and
        // 224-255. The default flag travels with A, as the next check shows.
        QCOMPARE(Ranges(d.copy()), QString("128-191 192-223 224-255"));
        QVERIFY(d.copy()->presets[2]->defaultPreset);
        // A copy drag keeps the original; the copy is not the default preset.
        execPresetDrag = [strip](QDrag& drag, Qt::DropActions) {
            // Row 0 is now B, so the copy goes in directly above it. The original stays although
            // the hook reports a MoveAction, because StartDragging was told to copy.
            Drop(strip, *drag.mimeData(), RowPoint(strip, 0), Qt::ControlModifier);
            return Qt::MoveAction;
        };
        strip->StartDragging(2, true);
        execPresetDrag = nullptr;
        QCOMPARE(Names(d.copy()), QStringList({"B", "A", "C", "A"}));
        QVERIFY(d.copy()->presets[3]->defaultPreset);
        QVERIFY(!d.copy()->presets[1]->defaultPreset);
        QCOMPARE(strip->m_rows.size(), 4);
        // Null again once the drags are over, so no later drop can take an old preset for the one
        // being moved.
        QVERIFY(!strip->m_pMovedPreset);
    }

    void listDragKeepsItemCurrent()
    {
        // startDrag is protected in Qt's item views, so a derived class opens it to the test.
        struct OpenList : CPresetsList {
            using CPresetsList::CPresetsList;
            void Drag() { startDrag(Qt::CopyAction | Qt::MoveAction); }
        } list(48, nullptr);
        list.AddPreset(vxPresetDimmer, "Dimmer", "System/Presets/Dimmer/Dimmer.png", 3);
        list.setCurrentRow(0);
        CPresetPayload seen;
        Qt::DropActions offered;
        execPresetDrag = [&](QDrag& drag, Qt::DropActions actions) {
            seen.Read(drag.mimeData());
            offered = actions;
            return Qt::CopyAction;
        };
        list.Drag();
        execPresetDrag = nullptr;
        // Copy and move are requested, but the list passes on just the copy: dragging is not meant
        // to take an item out of the palette.
        QCOMPARE(offered, Qt::DropActions(Qt::CopyAction));
        QCOMPARE(seen.name, QString("Dimmer"));
        QCOMPARE(seen.effectType, 3);
        // The drag clears the selection but leaves the current item, and GetCurrentParams works
        // from the current item. Code that adds or updates a preset afterwards can therefore still
        // use it.
        QVERIFY(list.selectedItems().isEmpty());
        QPixmap pic;
        // c1 starts at 1, so the 0 checked below has to come from the call.
        int type = 0, param = 0, c1 = 1, c2 = 1, c3 = 1, c4 = 1;
        QString name, path;
        QVERIFY(list.GetCurrentParams(pic, type, name, path, param, c1, c2, c3, c4));
        QCOMPARE(type, int(vxPresetDimmer));
        QCOMPARE(path, QString("System/Presets/Dimmer/Dimmer.png"));
        QCOMPARE(c1, 0);
        CPresetsList empty(48, nullptr);
        // Without a current item the call returns false and leaves the name as it was.
        name = "kept";
        QVERIFY(!empty.GetCurrentParams(pic, type, name, path, param, c1, c2, c3, c4));
        QCOMPARE(name, QString("kept"));
    }

    void swatch()
    {
        CMultiColorCtrl ctrl(nullptr);
        ctrl.show();
        CMultiColorSelect* sq = ctrl.m_pSelect;
        ctrl.m_pCountCombo->setCurrentIndex(2); // 4 colours
        QTest::mouseClick(sq, Qt::LeftButton, Qt::NoModifier, sq->m_rects[3].center());
        QCOMPARE(sq->m_current, 3);
        // Setting the colour on the list also has to reach the selected square, so the fourth
        // colour is checked in both places.
        ctrl.m_pList->SetCurrentColor(QColor(10, 20, 30));
        QCOMPARE(sq->m_colors[3], QColor(10, 20, 30));
        QCOMPARE(ctrl.m_pList->m_colors[3], QColor(10, 20, 30));
        ctrl.m_pCountCombo->setCurrentIndex(0);
        // Square 3 is not offered at count 2, so the selection falls back to the first square.
        QCOMPARE(sq->m_current, 0);
        QListWidgetItem* item = ctrl.m_pList->item(0);
        QCOMPARE(item->data(presetRoleParam).toInt(), 2);
        // The item carries the count, 2, as its parameter. The third and fourth colours stay
        // stored in their roles, which follow presetRoleColor1 in order, so a lower count does not
        // lose them.
        QCOMPARE(item->data(presetRoleColor1 + 3).toInt(), CPresetPayload::ToValue(QColor(10, 20, 30)));
        QCOMPARE(item->data(presetRoleColor1 + 2).toInt(), CPresetPayload::ToValue(QColor(0, 0, 255)));
        // The bottom squares are not there at count 2.
        QTest::mouseClick(sq, Qt::LeftButton, Qt::NoModifier, sq->m_rects[2].center());
        QTest::mouseClick(sq, Qt::LeftButton, Qt::NoModifier, sq->m_rects[3].center());
        QCOMPARE(sq->m_current, 0);
        QTest::mouseClick(sq, Qt::LeftButton, Qt::NoModifier, sq->m_rects[1].center());
        QCOMPARE(sq->m_current, 1);
        QCOMPARE(sq->m_rects[3], QRect(QPoint(33, 33), QPoint(56, 56)));
    }

    void zoomEnds_data()
    {
        QTest::addColumn<bool>("large");
        QTest::addColumn<QList<int>>("ins");
        // The repeated last size shows where zooming in stops: 128 for large icons, 48 for small
        // ones.
        QTest::newRow("large") << true << QList<int>{96, 128, 128};
        QTest::newRow("small") << false << QList<int>{48, 48};
    }
    void zoomEnds()
    {
        QFETCH(bool, large);
        QFETCH(QList<int>, ins);
        CPresetsListWnd w("T", large, nullptr);
        for (int size : ins) {
            w.OnZoomIn();
            QCOMPARE(w.m_iconSize, size);
        }
        // Six steps down reach the common minimum of 24 from either maximum. The list's own icon
        // size has to follow m_iconSize.
        for (int i = 0; i < 6; i++)
            w.OnZoomOut();
        QCOMPARE(w.m_iconSize, 24);
        QCOMPARE(w.m_pList->iconSize(), QSize(24, 24));
    }

    void loadPresetsBelowMySystem()
    {
        QTemporaryDir tmp;
        // The parent folder's name ends in "System" too. Cutting the absolute path at the first
        // "System/" would give "System/work/System/Gobos/a.png" instead of "System/Gobos/a.png".
        const QString work = tmp.path() + "/MySystem/work";
        QVERIFY(QDir().mkpath(work + "/System/Gobos/Classic"));
        QPixmap pic(8, 8);
        pic.fill(Qt::red);
        QVERIFY(pic.save(work + "/System/Gobos/a.png"));
        QVERIFY(pic.save(work + "/System/Gobos/B.PNG"));
        QVERIFY(pic.save(work + "/System/Gobos/Classic/deep.png"));
        QFile(work + "/System/Gobos/note.txt").open(QIODevice::WriteOnly);
        const QString saved = QDir::currentPath();
        // Relative preset folders are looked up from the current directory, which therefore points
        // into the temporary tree until the end of the test.
        QDir::setCurrent(work);
        QStringList names, paths;
        QList<QIcon> icons;
        QList<QPixmap> pictures;
        CPresetsListWnd w("Generic", true, nullptr);
        w.LoadPresets(vxPresetGobo, "System/Gobos", names, paths, icons, pictures);
        // The folder's order is not fixed, hence the sorting, which puts upper case first. The
        // name loses a lower-case ".png" but keeps ".PNG". The text file and the picture in
        // Classic are missing from the result, so subfolders are not searched.
        names.sort();
        paths.sort();
        QCOMPARE(names, QStringList({"B.PNG", "a"}));
        QCOMPARE(paths, QStringList({"System/Gobos/B.PNG", "System/Gobos/a.png"}));
        QCOMPARE(w.m_pList->count(), 2);
        QVERIFY(!pictures[0].isNull());
        // A filled cache skips the folder.
        QVERIFY(pic.save(work + "/System/Gobos/later.png"));
        CPresetsListWnd again("Generic", true, nullptr);
        // The four lists are the cache. Filled by the first call, they are used as they stand, so
        // later.png does not appear and the count stays 2.
        again.LoadPresets(vxPresetGobo, "System/Gobos", names, paths, icons, pictures);
        QCOMPARE(again.m_pList->count(), 2);
        // Only relative pictures under System/ load.
        QVERIFY(!LoadPresetPicture("System/Gobos/a.png").isNull());
        // This path leads to an existing picture, yet the ".." makes the load fail. The absolute
        // path on the next line also names an existing file and fails as well.
        QVERIFY(LoadPresetPicture("System/../System/Gobos/a.png").isNull());
        QVERIFY(LoadPresetPicture(work + "/System/Gobos/a.png").isNull());
        QVERIFY(LoadPresetPicture("Other/a.png").isNull());
        // Goes back to the old directory before tmp is destroyed and removes its folder.
        QDir::setCurrent(saved);
    }

    void staticCaches()
    {
        QTemporaryDir tmp;
        const QString saved = QDir::currentPath();
        QDir::setCurrent(tmp.path());
        // The caches are static and may hold entries from dialogs built earlier in the run, so the
        // test empties them first.
        for (CPresetCache& c : CGoboTab::caches)
            c = CPresetCache();
        CPatternTab::cache = CPresetCache();
        { CGoboTab empty(nullptr); QCOMPARE(Count(empty.m_pLists[0]), 0); }
        QDir().mkpath("System/Gobos/Glass");
        QPixmap pic(8, 8);
        pic.fill(Qt::blue);
        pic.save("System/Gobos/Glass/g.png");
        pic.save("System/Gobos/top.png");
        {
            CGoboTab tab(nullptr); // empty caches read again
            // top.png lands in list 0 and Glass/g.png in list 4. The tab built before the folder
            // existed found nothing, and that empty result was not kept as final.
            QCOMPARE(Count(tab.m_pLists[0]), 1);
            QCOMPARE(Count(tab.m_pLists[4]), 1);
        }
        pic.save("System/Gobos/second.png");
        {
            CGoboTab tab(nullptr);
            QCOMPARE(Count(tab.m_pLists[0]), 1); // from the cache
        }
        // Entries read from the temporary folder must not turn up in tabs built later.
        for (CPresetCache& c : CGoboTab::caches)
            c = CPresetCache();
        QDir::setCurrent(saved);
    }

    void tabs()
    {
        COtherTab other(nullptr);
        // Item counts of the five pages in page order. The checks below address entries by row, so
        // inserting an item in the middle of a page shifts them.
        const int counts[5] = {23, 24, 11, 20, 45};
        for (int i = 0; i < 5; i++)
            QCOMPARE(Count(other.m_pLists[i]), counts[i]);
        auto item = [&](int list, int row) { return other.m_pLists[list]->m_pList->item(row); };
        QCOMPARE(item(0, 8)->data(presetRoleName).toString(), QString("Dimmer pulse close"));
        QCOMPARE(item(0, 8)->data(presetRoleParam).toInt(), 1);
        QCOMPARE(item(0, 8)->data(presetRolePath).toString(), QString("System/Presets/Dimmer/DimClose.png"));
        QCOMPARE(item(1, 18)->data(presetRoleParam).toInt(), 3);
        QCOMPARE(item(2, 10)->data(presetRoleName).toString(), QString("Prism 5FL"));
        QCOMPARE(item(2, 10)->data(presetRoleType).toInt(), 31);
        QCOMPARE(item(3, 19)->data(presetRolePath).toString(), QString("System/Presets/Colors/Color20.png"));
        QCOMPARE(item(4, 1)->data(presetRoleType).toInt(), 43);
        QCOMPARE(item(4, 24)->data(presetRoleName).toString(), QString("Auto #1"));
        QCOMPARE(item(4, 44)->data(presetRoleName).toString(), QString("Undef"));
        QCOMPARE(item(4, 44)->toolTip(), QString("Undef"));
        // The item shows no label; its name is in the role data and the tooltip.
        QVERIFY(item(4, 44)->text().isEmpty());
        QCOMPARE(other.m_pCurrentList, other.m_pLists[0]->m_pList);
        QSignalSpy spy(&other, SIGNAL(selChanged(bool)));
        other.m_pTabs->setCurrentIndex(2);
        QCOMPARE(other.m_pCurrentList, other.m_pLists[2]->m_pList);
        // Changing the page changes the current list and reports once. The value is false, since
        // nothing is current on the new page yet.
        QCOMPARE(spy.size(), 1);
        QCOMPARE(spy[0][0].toBool(), false);

        CColorTab colors(nullptr);
        QVERIFY(!colors.m_pCurrentList);
        QListWidget* autoList = colors.m_pHalfColorAutoCtrl->m_pList;
        QListWidgetItem* autoItem = autoList->item(0);
        QCOMPARE(autoItem->data(presetRoleParam).toInt(), -2);
        emit autoList->itemClicked(autoItem);
        QVERIFY(!colors.m_pCurrentList);
        // No list is current at this point, so the picked colour goes nowhere and the multi-colour
        // list keeps its red. Once that list is current, the same signal sets the first colour in
        // both the square and the list.
        emit colors.m_pColorPicker->colorChanged(1, 2, 3);
        QCOMPARE(colors.m_pMultiColorCtrl->m_pList->m_colors[0], QColor(255, 0, 0));
        emit colors.m_pMultiColorCtrl->m_pList->itemClicked(colors.m_pMultiColorCtrl->m_pList->item(0));
        QCOMPARE(colors.m_pCurrentList, colors.m_pMultiColorCtrl->m_pList);
        emit colors.m_pColorPicker->colorChanged(1, 2, 3);
        QCOMPARE(colors.m_pMultiColorCtrl->m_pSelect->m_colors[0], QColor(1, 2, 3));
        QCOMPARE(colors.m_pMultiColorCtrl->m_pList->m_colors[0], QColor(1, 2, 3));
    }

    void startPages_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("tab");
        QTest::addColumn<int>("inner");
        // tab is the dialog's page, where 0 holds the colours, 1 the gobos and 3 the tab with
        // pages of its own. inner is read for tab 3 alone, so the 0 in the gobo and colour wheel
        // rows is a filler.
        QTest::newRow("gobo wheel") << int(vxChannelGoboWheel) << 1 << 0;
        QTest::newRow("prism") << 19 << 3 << int(COtherTab::Prism);
        QTest::newRow("dimmer") << int(vxChannelDimmer) << 3 << int(COtherTab::Beam);
        QTest::newRow("pan") << int(vxChannelPan) << 3 << int(COtherTab::Other);
        QTest::newRow("gobo rot") << 9 << 3 << int(COtherTab::Rotation);
        QTest::newRow("colour wheel") << int(vxChannelColorWheel) << 0 << 0;
    }
    void startPages()
    {
        QFETCH(int, type);
        QFETCH(int, tab);
        QFETCH(int, inner);
        Dialog d(type);
        QCOMPARE(d.dlg->m_pTabs->currentIndex(), tab);
        if (tab == 3) {
            QCOMPARE(d.dlg->m_pOtherTab->m_pTabs->currentIndex(), inner);
            QCOMPARE(d.dlg->m_pCurrentList, d.dlg->m_pOtherTab->m_pLists[inner]->m_pList);
        }
        // The colour page starts without a current list, unlike the pages of the other tab.
        if (tab == 0)
            QVERIFY(!d.dlg->m_pCurrentList);
        QVERIFY(!d.dlg->m_pAddAction->isEnabled()); // nothing current yet
    }

    void returnClosesNothing()
    {
        Dialog d;
        d.Add(0, "A");
        QLineEdit* end = d.strip()->m_rows[0]->m_pEndEdit;
        end->setFocus();
        end->setText("99");
        // Return in a dialog normally presses its default button. Here it has to commit the typed
        // end, which turns 0-255 into 0-99, and leave the dialog open with its result still 0.
        QTest::keyClick(end, Qt::Key_Return);
        QVERIFY(d.dlg->isVisible());
        QCOMPARE(d.dlg->result(), 0);
        QCOMPARE(Ranges(d.copy()), QString("0-99"));
    }

    void addWithoutSelection()
    {
        Dialog d(vxChannelDimmer);
        CPresetsList* beam = d.dlg->m_pOtherTab->m_pLists[0]->m_pList;
        beam->setCurrentRow(6); // "Dimmer"
        // setCurrentRow does not emit itemClicked, so the signal that a user's click would send is
        // emitted by hand.
        emit beam->itemClicked(beam->item(6));
        QVERIFY(d.dlg->m_pAddAction->isEnabled());
        // Adding needs just a palette item, while updating also needs a selected row, and the
        // strip is still empty.
        QVERIFY(!d.dlg->m_pUpdateAction->isEnabled());
        d.dlg->Add();
        d.dlg->Add();
        Settle();
        QCOMPARE(Names(d.copy()), QStringList({"Dimmer", "Dimmer"}));
        QCOMPARE(d.copy()->presets[1]->icon, QString("System/Presets/Dimmer/Dimmer.png"));
        QCOMPARE(d.dlg->m_pScrollArea->verticalScrollBar()->value(),
                 d.dlg->m_pScrollArea->verticalScrollBar()->maximum());
        QVERIFY(d.dlg->m_pUpdateAction->isEnabled()); // the added row is selected
        // No click is sent this time: Update reads the list's current item when it runs.
        beam->setCurrentRow(10); // "Iris"
        d.dlg->Update();
        QCOMPARE(d.copy()->presets[1]->type, 12);
        // Update gives the selected row, the last one added, the type of the new item but keeps
        // its old name.
        QCOMPARE(d.copy()->presets[1]->name, QString("Dimmer"));
        // Updated to a kind that cannot be default, the first one drops the flag.
        d.Select({0});
        beam->setCurrentRow(2); // "Blackout while moving"
        d.dlg->Update();
        QVERIFY(!d.copy()->presets[0]->defaultPreset);
        QVERIFY(!d.strip()->m_rows[0]->m_pDefaultCheck->isEnabled());
    }

    void copyAndPaste_data()
    {
        QTest::addColumn<bool>("reverse");
        QTest::addColumn<QStringList>("names");
        // The clipboard holds A and C and goes in above row 0. Pasting puts A, C between the
        // original A and B; the reverse paste puts C, A there.
        QTest::newRow("paste") << false << QStringList({"A", "A", "C", "B", "C"});
        QTest::newRow("reverse paste") << true << QStringList({"A", "C", "A", "B", "C"});
    }
    void copyAndPaste()
    {
        QFETCH(bool, reverse);
        QFETCH(QStringList, names);
        Dialog d;
        d.Add(vxPresetDimmer, "A");
        d.Add(0, "B");
        d.Add(0, "C");
        QVERIFY(d.copy()->presets[0]->defaultPreset);
        d.Select({2, 0});
        QCOMPARE(d.strip()->m_selection, QList<int>({2, 0}));
        d.dlg->Copy();
        QCOMPARE(d.dlg->m_clipboard.size(), 2);
        // The rows were clicked in the order 2, 0, yet the clipboard follows the channel's order,
        // so A comes first.
        QCOMPARE(d.dlg->m_clipboard[0]->name, QString("A"));
        QVERIFY(d.dlg->m_pReversePasteAction->isEnabled());
        if (reverse)
            d.dlg->ReversePaste();
        else
            d.dlg->Paste();
        QCOMPARE(Names(d.copy()), names);
        int defaults = 0;
        for (CVXPreset* p : d.copy()->presets)
            defaults += p->defaultPreset;
        // A is the default preset and gets pasted along with C. The pasted A must not keep the
        // flag, so the count stays at one and the original at index 0 still has it.
        QCOMPARE(defaults, 1);
        QVERIFY(d.copy()->presets[0]->defaultPreset);
    }

    void cancelAndOkThroughTheEditButton()
    {
        CVXChannel channel;
        channel.type = vxChannelDimmer;
        channel.AddDimmerPreset(0, 255, true);
        CEditChannelDlg::execDialog = [](CEditChannelDlg& dlg) {
            // Edits the dialog while it is open, as a user would before pressing Cancel.
            Drop(dlg.m_pPresetsWnd, Payload(0, "X"), RowPoint(dlg.m_pPresetsWnd, -1));
            return int(QDialog::Rejected);
        };
        {
            CEditChannelDlg dlg(&channel, nullptr);
            dlg.show();
            CEditChannelDlg::execDialog(dlg);
            // The drop went into the dialog's copy, which now has two presets, while the caller's
            // channel keeps its single 0-255.
            QCOMPARE(dlg.m_pChannel->presets.size(), 2);
            delete dlg.m_pChannel;
        }
        QCOMPARE(channel.presets.size(), 1);
        QCOMPARE(Ranges(&channel), QString("0-255"));
        // The hook is static, so it is cleared here for dialogs opened later.
        CEditChannelDlg::execDialog = nullptr;
    }
};

TAVREX_TEST(TestEditChannel)
#include "tst_editchannel.moc"
