#include "TestRegistry.h"
#include "TimeLineHelpers.h"
#include "base/VXTranslate.h"
#include "base/widgets/VXMessageBox.h"
#include "base/widgets/VXTimeEdit.h"
#include "show/Show.h"
#include "ui/timeline/ColorDlg.h"
#include "ui/timeline/TimeDlg.h"
#include "ui/timeline/TimeLineHeader.h"
#include <QAction>
#include <QComboBox>
#include <QListWidget>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QtTest>

namespace {
// Routes scene removal to the block area, as the main window does.
struct EditHooks : MarkHooks {
    CTimeLineCtrl* ctrl = nullptr;
    void RemoveScene(CScene* scene) override
    {
        if (ctrl)
            ctrl->RemoveScene(scene);
    }
};

// A shown window, its block area 1200 pixels wide, and helpers that work
// the block area with the mouse.
struct EditFixture : PlayFixture {
    EditHooks editHooks;
    CTimeLineCtrl* ctrl = wnd.pCtrl;
    CTimeScaleCtrl* ruler = wnd.pRuler;

    EditFixture()
    {
        CVXTranslate::SetResFolder(":/Tavrex/Resources/");
        CVXTranslate::SetLanguage(0);
        editHooks.ctrl = ctrl;
        pMainWnd = &editHooks;
        wnd.resize(1400, 400);
        wnd.show();
        QVERIFY(QTest::qWaitForWindowExposed(&wnd));
        ruler->SetZoom(10);
    }
    ~EditFixture()
    {
        CTimeLineCtrl::execMenu = nullptr;
        CTimeLineCtrl::dragSource = nullptr;
        CColorDlg::execDialog = nullptr;
        CTimeDlg::execDialog = nullptr;
        CTimeLineHeader::getText = nullptr;
        SetVXMessageBox(nullptr);
    }
    int X(int t) const { return ruler->GetTimeAbscisse(t); }
    int T(int x) const { return ruler->GetTimeValue(x); }
    static int Mid(CTimeLine* l) { return l->rect.center().y(); }
    void Press(QPoint p, Qt::KeyboardModifiers mods = {}, Qt::MouseButton b = Qt::LeftButton)
    {
        QTest::mousePress(ctrl, b, mods, p);
    }
    // QTest's move only moves the cursor here; the event is sent itself.
    void Move(QPoint p, Qt::MouseButtons held = Qt::LeftButton)
    {
        QMouseEvent move(QEvent::MouseMove, p, ctrl->mapToGlobal(p), Qt::NoButton, held, {});
        QApplication::sendEvent(ctrl, &move);
    }
    void Release(QPoint p, Qt::KeyboardModifiers mods = {}) { QTest::mouseRelease(ctrl, Qt::LeftButton, mods, p); }
    void Drag(QPoint from, QPoint to, Qt::KeyboardModifiers mods = {})
    {
        Press(from, mods);
        Move(to);
        Release(to, mods);
    }
    // Drops the page view's current scene at a point, as a drag would.
    void DropAt(QPoint at, CScene* current)
    {
        CTimeLineCtrl::dragSource = [=](CPage*& page, CScene*& scene) {
            page = show.firstPage;
            scene = current;
        };
        QMimeData data;
        data.setData("image/vx-sceneline", QByteArray());
        QDragEnterEvent enter(at, Qt::MoveAction, &data, Qt::LeftButton, {});
        QApplication::sendEvent(ctrl, &enter);
        QDropEvent drop(at, Qt::MoveAction, &data, Qt::LeftButton, {});
        QApplication::sendEvent(ctrl, &drop);
    }
    // The entries of the next context menu; the one named is triggered.
    QStringList menu;
    void OnMenu(QString const& pick = QString())
    {
        CTimeLineCtrl::execMenu = [this, pick](QMenu& m, QPoint const&) {
            menu.clear();
            for (QAction* a : m.actions())
                menu << (a->isSeparator() ? QString("-") : a->text());
            for (QAction* a : m.actions())
                if (!pick.isEmpty() && a->text() == pick)
                    a->trigger();
        };
    }
    CMediaTimeLine* AddMusicLine()
    {
        auto* music = new CMediaTimeLine("Music", musicLine);
        tl.lines.insert(0, music);
        tl.musicLine = music;
        ctrl->UpdateLines();
        wnd.pLineHeader->UpdateRects();
        return music;
    }
};
}

class TestTimeLineEdit : public QObject {
    Q_OBJECT
private slots:
    // Both edges against the 1000 ms bounds and the block before.
    void resizeEdges()
    {
        EditFixture f;
        CTimeBlock* a = f.Block(f.Scene("A"), 0, 5000);
        CTimeBlock* b = f.Block(f.Scene("B"), 10000, 5000);
        const int y = f.Mid(f.line);
        // The left edge dragged far back stops 1000 ms after the block before;
        // a set length keeps the stop.
        f.Drag(QPoint(b->rect.left() + 1, y), QPoint(f.X(200), y));
        QCOMPARE(b->start, 1000);
        QCOMPARE(b->stop, 15000);
        QCOMPARE(a->stop, 1000);
        QVERIFY(f.editHooks.showModified);
        // The right edge dragged onto the start keeps 1000 ms.
        f.Drag(QPoint(b->rect.right() - 1, y), QPoint(f.X(1000), y));
        QCOMPARE(b->stop, 2000);
        QCOMPARE(b->len, 1000);
        // The left edge cannot pass stop - 1000.
        b->len = 5000;
        f.ctrl->UpdateLineBlocks(f.line, true);
        f.Drag(QPoint(b->rect.left() + 1, y), QPoint(f.X(50000), y));
        QCOMPARE(b->start, 5000);
        QCOMPARE(b->stop, 6000);
        // A natural length moves the whole block.
        b->len = -1;
        b->start = 20000;
        f.ctrl->UpdateLineBlocks(f.line, true);
        QCOMPARE(b->stop, -1); // an endless scene
        f.Drag(QPoint(b->rect.left() + 1, y), QPoint(f.X(24000), y));
        QCOMPARE(b->start, f.T(f.X(24000)));
        QCOMPARE(b->len, -1);
        // The right edge stops at the next block; a natural length becomes set.
        a->start = 30000;
        a->len = 5000;
        f.ctrl->UpdateLineBlocks(f.line, true);
        f.Drag(QPoint(b->rect.right() - 1, y), QPoint(f.X(60000), y));
        QCOMPARE(b->stop, 30000);
        QCOMPARE(b->len, 30000 - b->start);
    }

    // Within 10 pixels a single block snaps to a marker and follows it; at a
    // bound it stops and loses the link.
    void snapAndFollow()
    {
        EditFixture f;
        CTimeBlock* b = f.Block(f.Scene("B"), 5000, 3000);
        f.ruler->AddMarker(20000);
        CTimeMarker* m = f.tl.markers[0];
        QVERIFY(m->x >= 0);
        const int y = f.Mid(f.line);
        const int grab = b->rect.left() + 20;
        f.Drag(QPoint(grab, y), QPoint(grab + m->x + 10 - b->rect.left(), y));
        QCOMPARE(b->start, 20000);
        QCOMPARE(b->marker, m);
        // It follows the marker while it may: up to stop - 1000.
        f.ruler->selMarker = m;
        m->time = 21500;
        f.ctrl->OnMarkerChanged();
        QCOMPARE(b->start, 21500);
        QCOMPARE(b->stop, 24500);
        QCOMPARE(b->marker, m);
        m->time = 27500;
        f.ctrl->OnMarkerChanged();
        QCOMPARE(b->start, 23500);
        QVERIFY(!b->marker);
        // Behind another block: held 1000 ms after its start.
        f.Block(f.Scene("C"), 10000, 3000);
        m->time = 10500;
        b->marker = m;
        f.ctrl->OnMarkerChanged();
        QCOMPARE(b->start, 11000);
        QVERIFY(!b->marker);
        // 11 pixels away: no snap.
        b->start = 5000;
        f.ctrl->UpdateLineBlocks(f.line, true);
        m->time = 20000;
        f.ruler->SetZoom(10);
        QVERIFY(m->x >= 0);
        const int g = b->rect.left() + 20;
        f.Drag(QPoint(g, f.Mid(f.line)), QPoint(g + m->x + 11 - b->rect.left(), f.Mid(f.line)));
        QVERIFY(!b->marker);
        QVERIFY(b->start > 20000);
    }

    // A scene block follows the pointer onto another scene line; a media
    // block and several blocks keep their lines.
    void lineChanges()
    {
        EditFixture f;
        f.ctrl->AddLine(1);
        CTimeLine* second = f.tl.lines[1];
        CTimeBlock* a = f.Block(f.Scene("A"), 5000, 3000);
        f.Drag(QPoint(a->rect.left() + 20, f.Mid(f.line)), QPoint(a->rect.left() + 20, f.Mid(second)));
        QVERIFY(second->blocks.contains(a));
        QVERIFY(f.line->blocks.isEmpty());
        QCOMPARE(f.ctrl->curLine, second);

        CTimeBlock* b = f.Block(f.Scene("B"), 20000, 3000);
        // Ctrl adds b to the selection; the drag moves both by the same time.
        f.Press(QPoint(a->rect.left() + 20, f.Mid(second)));
        f.Release(QPoint(a->rect.left() + 20, f.Mid(second)));
        f.Press(QPoint(b->rect.left() + 20, f.Mid(f.line)), Qt::ControlModifier);
        QCOMPARE(f.ctrl->selBlocks.size(), 2);
        QCOMPARE(lastSelectedArea, 1);
        f.Move(QPoint(b->rect.left() + 20 + f.X(10000) - f.X(0), f.Mid(second)));
        f.Release(QPoint(0, 0));
        QVERIFY(second->blocks.contains(a));
        QVERIFY(f.line->blocks.contains(b));
        QCOMPARE(b->start - a->start, 15000);
        QVERIFY(qAbs(a->start - 15000) <= 40);

        CMediaTimeLine* music = f.AddMusicLine();
        auto* song = new CMediaTimeBlock("song.wav");
        song->len = 4000;
        music->blocks.append(song);
        f.ctrl->UpdateLineBlocks(music, true);
        f.Drag(QPoint(song->rect.left() + 20, f.Mid(music)), QPoint(song->rect.left() + 20, f.Mid(f.line)));
        QVERIFY(music->blocks.contains(song));
    }

    // Ctrl at a band's release takes selected blocks out; without it they stay.
    void rubberBand()
    {
        EditFixture f;
        CTimeBlock* a = f.Block(f.Scene("A"), 5000, 3000);
        CTimeBlock* b = f.Block(f.Scene("B"), 20000, 3000);
        QSignalSpy sel(f.ctrl, SIGNAL(selChanged(bool)));
        const QPoint from(f.X(1000), 2), to(f.X(30000), 30);
        f.Drag(from, to);
        QCOMPARE(f.ctrl->selBlocks, (QList<CTimeBlock*>{a, b}));
        QCOMPARE(f.ctrl->curBlock, b);
        QCOMPARE(sel.last().first().toBool(), true);
        f.Drag(QPoint(f.X(15000), 2), to, Qt::ControlModifier);
        QCOMPARE(f.ctrl->selBlocks, QList<CTimeBlock*>{a});
        // A press in empty space without Ctrl clears the selection.
        f.Press(QPoint(f.X(40000), 10));
        f.Release(QPoint(f.X(40000), 10));
        QVERIFY(f.ctrl->selBlocks.isEmpty());
        QCOMPARE(sel.last().first().toBool(), false);
        // Delete takes the selected blocks; the picture is redrawn without them.
        f.Drag(from, to);
        f.ctrl->RemoveSelected();
        QVERIFY(f.line->blocks.isEmpty());
        QVERIFY(!f.ctrl->curBlock);
    }

    void copyPaste()
    {
        EditFixture f;
        f.ctrl->AddLine(1);
        CTimeLine* second = f.tl.lines[1];
        CTimeBlock* a = f.Block(f.Scene("A"), 5000, 3000);
        CTimeBlock* b = f.Block(f.Scene("B"), 9000, 2000, second);
        f.Press(QPoint(a->rect.left() + 20, f.Mid(f.line)));
        f.Release(QPoint(a->rect.left() + 20, f.Mid(f.line)));
        f.Press(QPoint(b->rect.left() + 20, f.Mid(second)), Qt::ControlModifier);
        f.Release(QPoint(b->rect.left() + 20, f.Mid(second)));
        // The block menu holds the block entries; the copy goes through it.
        f.OnMenu("Copy");
        f.Press(QPoint(b->rect.left() + 20, f.Mid(second)), {}, Qt::RightButton);
        QCOMPARE(f.menu, (QStringList{"Start schedule", "End schedule", "Remove", "Copy", "Color"}));
        QCOMPARE(f.ctrl->copyBlocks.size(), 2);
        // Paste at 40 s: each copy on its own line, the earlier at the mouse.
        const QPoint at(f.X(40000), f.Mid(second));
        QCursor::setPos(f.ctrl->mapToGlobal(at));
        if (f.ctrl->mapFromGlobal(QCursor::pos()) != at)
            QSKIP("the platform does not move the cursor");
        f.OnMenu("Paste");
        f.Press(at, {}, Qt::RightButton);
        QCOMPARE(f.menu, (QStringList{"Add Marker", "Paste"}));
        QCOMPARE(f.line->blocks.size(), 2);
        QCOMPARE(second->blocks.size(), 2);
        const int t = f.T(at.x());
        QCOMPARE(f.line->blocks[1]->start, t);
        QCOMPARE(second->blocks[1]->start, t + 4000);
        QCOMPARE(second->blocks[1]->len, 2000);
        QCOMPARE(f.ctrl->selBlocks.size(), 2);
        // A line of another type takes nothing.
        CMediaTimeLine* music = f.AddMusicLine();
        f.ctrl->PasteBlock(1000, 0, music);
        QVERIFY(music->blocks.isEmpty());
        // A removed line drops its copies.
        SetVXMessageBox([](QMessageBox::Icon, QWidget*, QString const&, QString const&, QMessageBox::StandardButtons) {
            return int(QMessageBox::Yes);
        });
        QVERIFY(f.ctrl->RemoveLine(f.tl.lines.indexOf(second)));
        QCOMPARE(f.ctrl->copyBlocks.size(), 1);
    }

    // Copies of a scene go with the scene's page: a paste builds nothing on
    // freed memory.
    void copyOutlivesPage()
    {
        EditFixture f;
        CPage* page = f.show.AddPage("P2");
        CScene* scene = page->AddScene("S", false);
        AddVirtualStep(scene, 0, 1000, {{0, 100}});
        auto* block = new CTimeBlock(page, scene);
        block->len = 2000;
        f.line->blocks.append(block);
        f.ctrl->UpdateLineBlocks(f.line, true);
        f.Press(QPoint(block->rect.left() + 20, f.Mid(f.line)));
        f.Release(QPoint(block->rect.left() + 20, f.Mid(f.line)));
        f.ctrl->OnCopy();
        QCOMPARE(f.ctrl->copyBlocks.size(), 1);
        QVERIFY(f.show.RemovePage(f.show.pages.indexOf(page)));
        QVERIFY(f.line->blocks.isEmpty());
        f.ctrl->PasteBlock(1000, 0, f.line);
        f.ctrl->OnPaste();
        QVERIFY(f.line->blocks.isEmpty());
        QVERIFY(f.ctrl->copyBlocks.isEmpty());
    }

    void drops()
    {
        EditFixture f;
        CScene* a = f.Scene("A");
        const int y = f.Mid(f.line);
        // Colours on an empty time line: 0 to 6, then 0 again.
        for (int i = 0; i < 8; i++)
            f.DropAt(QPoint(f.X(5000 + i * 10000), y), a);
        QStringList colors;
        for (CTimeBlock* b : f.line->blocks)
            colors << QString::number(b->color);
        QCOMPARE(colors.join(""), QString("01234560"));
        // A drop inside a block starts a new one there and cuts the old.
        CTimeBlock* first = f.line->blocks[0];
        f.DropAt(QPoint(f.X(9000), y), a);
        QCOMPARE(f.line->blocks.size(), 9);
        QCOMPARE(first->stop, f.line->blocks.last()->start);
        // Without a current scene nothing lands.
        f.DropAt(QPoint(f.X(5000), y), nullptr);
        QCOMPARE(f.line->blocks.size(), 9);
    }

    void removeLines()
    {
        EditFixture f;
        int asked = 0;
        int answer = QMessageBox::No;
        SetVXMessageBox([&](QMessageBox::Icon, QWidget*, QString const&, QString const&, QMessageBox::StandardButtons) {
            asked++;
            return answer;
        });
        QVERIFY(!f.ctrl->RemoveLine(0)); // never the last
        f.ctrl->AddLine(1);
        QCOMPARE(f.tl.lines[1]->name, QString("Line 2"));
        QVERIFY(f.ctrl->RemoveLine(1));
        QCOMPARE(asked, 0);
        f.ctrl->AddLine(1);
        f.Block(f.Scene("A"), 0, 2000, f.tl.lines[1]);
        QVERIFY(!f.ctrl->RemoveLine(1));
        QCOMPARE(asked, 1);
        answer = QMessageBox::Yes;
        QVERIFY(f.ctrl->RemoveLine(1));
        QCOMPARE(f.tl.lines.size(), 1);
    }

    // Colour and schedule commands act on every selected block.
    void blockCommands()
    {
        EditFixture f;
        CTimeBlock* a = f.Block(f.Scene("A"), 5000, 3000);
        CTimeBlock* b = f.Block(f.Scene("B"), 20000, 3000);
        // Both dialogs fill their background with the main window's theme.
        QPalette theme = f.wnd.palette();
        theme.setColor(QPalette::Window, QColor(12, 34, 56));
        f.wnd.setPalette(theme);
        auto themed = [](QDialog& dlg) {
            return dlg.autoFillBackground() && dlg.palette().color(QPalette::Window) == QColor(12, 34, 56);
        };
        f.Drag(QPoint(f.X(1000), 2), QPoint(f.X(30000), 30));
        CColorDlg::execDialog = [&](CColorDlg& dlg) {
            if (!themed(dlg) || dlg.windowTitle() != "Color" || !dlg.list->item(3)->isSelected())
                return int(QDialog::Rejected);
            // Keys move the current item without choosing it; a click chooses.
            dlg.list->setCurrentRow(2);
            if (dlg.color != 3)
                return int(QDialog::Rejected);
            dlg.OnSelClrChanged(dlg.list->item(5));
            return int(QDialog::Accepted);
        };
        b->color = 3;
        f.ctrl->ColorSelected();
        QCOMPARE(a->color, 5);
        QCOMPARE(b->color, 5);
        QVERIFY(f.ctrl->selBlocks.isEmpty());

        f.Drag(QPoint(f.X(1000), 2), QPoint(f.X(30000), 30));
        CTimeDlg::execDialog = [&](CTimeDlg& dlg) {
            dlg.timeEdit->setTime(26000);
            return int(themed(dlg) ? QDialog::Accepted : QDialog::Rejected);
        };
        f.ctrl->OnTimeStop();
        QCOMPARE(b->stop, 26000);
        QCOMPARE(a->len, 21000);
        QCOMPARE(a->stop, 20000);
        CTimeDlg::execDialog = [](CTimeDlg&) { return int(QDialog::Rejected); };
        f.ctrl->OnTimeStart();
        QCOMPARE(a->start, 5000);
    }

    // Seconds typed into the block's End reach their value through values
    // below its earliest end; only the finished entry is held to the bounds.
    void typedBlockEnd()
    {
        EditFixture f;
        CTimeBlock* b = f.Block(f.Scene("B"), 10 * 1000, 30 * 1000);
        f.Press(QPoint(b->rect.left() + 20, f.Mid(f.line)));
        f.Release(QPoint(b->rect.left() + 20, f.Mid(f.line)));
        QVERIFY(f.wnd.endEdit->isEnabled());
        QCOMPARE(f.wnd.endEdit->time(), 40 * 1000);
        CVXSpinBox* seconds = f.wnd.endEdit->findChildren<CVXSpinBox*>()[2];
        QSignalSpy spy(f.wnd.endEdit, &CVXFullTimeEdit::timeChanged);
        auto type = [&](char const* keys) {
            seconds->selectAll();
            QTest::keyClicks(seconds, keys);
        };
        type("20");
        QCOMPARE(b->stop, 20 * 1000);
        QCOMPARE(f.wnd.blockLenEdit->time(), 10 * 1000);
        QTest::keyClick(seconds, Qt::Key_Return);
        QCOMPARE(b->stop, 20 * 1000);
        type("5");
        QCOMPARE(b->stop, 20 * 1000);
        QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
        QCoreApplication::sendEvent(seconds, &out);
        QCOMPARE(b->stop, 11 * 1000);
        QCOMPARE(f.wnd.endEdit->time(), 11 * 1000);
        for (auto const& args : spy)
            QVERIFY(args.at(0).toInt() >= 11 * 1000);
        // An arrow past the earliest end holds at once.
        spy.clear();
        QTest::keyClick(seconds, Qt::Key_Down);
        QCOMPARE(f.wnd.endEdit->time(), 11 * 1000);
        QCOMPARE(spy.size(), 1);
        QCOMPARE(b->stop, 11 * 1000);
    }

    // However the selected block's times change, the block editors show them
    // with the bounds they imply: an End typed before the new start holds at
    // start + 1000.
    void blockEditorsFollowTheBlock_data()
    {
        QTest::addColumn<QString>("change");
        QTest::newRow("Start schedule") << "Start schedule";
        QTest::newRow("End schedule") << "End schedule";
        QTest::newRow("mouse") << "mouse";
        QTest::newRow("marker") << "marker";
        QTest::newRow("time-line length") << "length";
    }
    void blockEditorsFollowTheBlock()
    {
        QFETCH(QString, change);
        EditFixture f;
        CTimeBlock* b = f.Block(f.Scene("B"), 10 * 1000, change == "length" ? -1 : 30 * 1000);
        const int y = f.Mid(f.line);
        const QPoint grab(b->rect.left() + 20, y);
        f.Press(grab);
        f.Release(grab);
        QVERIFY(f.wnd.endEdit->isEnabled());
        if (change.endsWith("schedule")) {
            CTimeDlg::execDialog = [&](CTimeDlg& dlg) {
                dlg.timeEdit->setTime(change == "End schedule" ? 25 * 1000 : 20 * 1000);
                return int(QDialog::Accepted);
            };
            f.OnMenu(change);
            f.Press(grab, {}, Qt::RightButton);
            QCOMPARE(b->start + b->stop, change == "End schedule" ? 35 * 1000 : 70 * 1000);
        } else if (change == "mouse") {
            f.Drag(grab, grab + QPoint(f.X(15 * 1000) - f.X(0), 0));
            QVERIFY(b->start > 20 * 1000);
        } else if (change == "marker") {
            f.ruler->AddMarker(10 * 1000);
            f.wnd.UpdateMarkers();
            b->marker = f.tl.markers[0];
            f.wnd.markerCombo->setCurrentIndex(0);
            CVXSpinBox* markerSeconds = f.wnd.markerTimeEdit->findChildren<CVXSpinBox*>()[2];
            markerSeconds->selectAll();
            QTest::keyClicks(markerSeconds, "25");
            QTest::keyClick(markerSeconds, Qt::Key_Return);
            QCOMPARE(b->start, 25 * 1000);
        } else {
            QCOMPARE(b->stop, -1);
            f.wnd.OnTimeLineLenChanged(50 * 1000);
        }
        const int stop = b->stop >= 1 ? b->stop : f.tl.length;
        QCOMPARE(f.wnd.startEdit->time(), b->start);
        QCOMPARE(f.wnd.endEdit->time(), stop);
        QCOMPARE(f.wnd.blockLenEdit->time(), stop - b->start);

        CVXSpinBox* seconds = f.wnd.endEdit->findChildren<CVXSpinBox*>()[2];
        seconds->selectAll();
        QTest::keyClicks(seconds, "12");
        QTest::keyClick(seconds, Qt::Key_Return);
        QCOMPARE(b->stop, std::max(12 * 1000, b->start + 1000));
        QCOMPARE(b->len, b->stop - b->start);
        QCOMPARE(f.wnd.blockLenEdit->time(), b->len);
    }

    // The picture: line colours, the title rule, the film strip and colour
    // indexes outside the seven pictures.
    void drawing()
    {
        EditFixture f;
        f.ctrl->AddLine(1);
        CMediaTimeLine* music = f.AddMusicLine();
        QCOMPARE(f.tl.lines.size(), 3);
        CTimeLine* s1 = f.tl.lines[1];
        CTimeLine* s2 = f.tl.lines[2];
        QImage image(f.ctrl->size(), QImage::Format_ARGB32);
        auto draw = [&] {
            QPainter p(&image);
            f.ctrl->DrawPicture(p);
        };
        draw();
        QCOMPARE(image.pixelColor(600, f.Mid(music)), QColor(255, 224, 126));
        QCOMPARE(image.pixelColor(600, f.Mid(s1)), QColor(180, 180, 180));
        QCOMPARE(image.pixelColor(600, f.Mid(s2)), QColor(200, 200, 240));

        // Colours -1 and 9 draw the first picture, as colour 0 does.
        CScene* sc = f.Scene("A");
        QList<CTimeBlock*> blocks;
        for (int color : {0, -1, 9}) {
            CTimeBlock* b = f.Block(sc, 10000 + blocks.size() * 20000, 10000, s1);
            b->color = color;
            blocks << b;
        }
        draw();
        auto column = [&](CTimeBlock* b) {
            QList<QRgb> c;
            for (int y = b->rect.top() + 1; y < b->rect.bottom(); y++)
                c << image.pixel(b->rect.left() + 2, y);
            return c;
        };
        QCOMPARE(column(blocks[1]), column(blocks[0]));
        QCOMPARE(column(blocks[2]), column(blocks[0]));

        // Titles only when (right - 3) - (left + 4) exceeds 19.
        auto titled = [&](int width) {
            CTimeBlock* b = blocks[0];
            b->title = "WWWWWWWWWW";
            b->rect.setWidth(width);
            QImage img(f.ctrl->size(), QImage::Format_ARGB32);
            img.fill(Qt::white);
            QPainter p(&img);
            f.ctrl->DrawBlock(&p, b);
            QImage plain(img.size(), QImage::Format_ARGB32);
            plain.fill(Qt::white);
            b->title.clear();
            QPainter q(&plain);
            f.ctrl->DrawBlock(&q, b);
            return img != plain;
        };
        QVERIFY(!titled(27));
        QVERIFY(titled(28));

        // A 100-pixel video block: two whole tiles and a 20-pixel part.
        QImage strip(200, 47, QImage::Format_ARGB32);
        strip.fill(Qt::white);
        {
            QPainter p(&strip);
            f.ctrl->DrawVideoBlock(&p, QRect(0, 0, 100, 47), QColor(170, 108, 235));
        }
        const QImage tile(":/Tavrex/Images/TimeLine/video.png");
        QCOMPARE(tile.size(), QSize(40, 12));
        for (int x : {3, 43, 83})
            QCOMPARE(strip.pixelColor(x, 5), tile.pixelColor(3, 5));
        QCOMPARE(strip.pixelColor(43, 35 + 5), tile.pixelColor(3, 5));
        QCOMPARE(strip.pixelColor(50, 20), QColor(170, 108, 235));
    }

    // Lines far below the scroll area cost no picture of their height: the
    // picture covers what is shown, and a scroll to the last line shows it.
    void pictureOfShownLines()
    {
        EditFixture f;
        for (int i = 0; i < 60; i++)
            f.ctrl->AddLine(1);
        QScrollArea* area = nullptr;
        for (QScrollArea* a : f.wnd.findChildren<QScrollArea*>())
            if (a->isAncestorOf(f.ctrl))
                area = a;
        QVERIFY(area);
        QApplication::processEvents();
        const QSize viewport = area->viewport()->size();
        QVERIFY(f.ctrl->height() > 5 * viewport.height());
        area->verticalScrollBar()->setValue(area->verticalScrollBar()->maximum());
        const QImage shown = area->viewport()->grab().toImage();
        const QPixmap& kept = f.ctrl->background.picture;
        QVERIFY(!kept.isNull());
        QVERIFY(viewport.boundedTo(kept.size()) == kept.size());
        // 61 scene lines: the last is the 61st, odd, the one before even.
        const int n = f.tl.lines.size();
        QCOMPARE(n, 61);
        auto colour = [&](CTimeLine* line) {
            return shown.pixelColor(f.ctrl->mapTo(area->viewport(), QPoint(600, f.Mid(line))));
        };
        QCOMPARE(colour(f.tl.lines[n - 1]), QColor(180, 180, 180));
        QCOMPARE(colour(f.tl.lines[n - 2]), QColor(200, 200, 240));
    }

    void headers()
    {
        EditFixture f;
        CTimeLineHeader* h = f.wnd.pLineHeader;
        // The drag image counts every line: under the music line the first
        // scene line is odd there, while the column draws it as the first.
        f.AddMusicLine();
        QCOMPARE(h->DragImage(f.tl.lines[1]).toImage().pixelColor(100, 5), QColor(200, 200, 240));
        QCOMPARE(h->grab().toImage().pixelColor(100, 47 + 5), QColor(180, 180, 180));
        f.tl.musicLine = nullptr;
        delete f.tl.lines.takeAt(0);
        auto* video = new CMediaTimeLine("Video", videoLine);
        f.tl.lines.insert(0, video);
        f.tl.videoLine = video;
        f.AddMusicLine();
        f.ctrl->AddLine(3);
        f.ctrl->AddLine(4);
        h->UpdateRects();
        QList<int> heights;
        for (QRect const& r : h->lineRects)
            heights << r.height();
        QCOMPARE(heights, (QList<int>{47, 47, 32, 32, 32}));
        QCOMPARE(h->minimumHeight(), 191);
        QCOMPARE(h->removeBtns[2], QRect(QPoint(184, 95), QPoint(199, 110)));
        QCOMPARE(h->addBtns[2], QRect(QPoint(184, 110), QPoint(199, 125)));
        QCOMPARE(h->musicWaveBtn, QRect(QPoint(0, 31), QPoint(15, 46)));
        QCOMPARE(h->videoVisibleBtn, QRect(QPoint(0, 48), QPoint(15, 63)));
        QImage shot = h->grab().toImage();
        QCOMPARE(shot.pixelColor(100, 94 + 5), QColor(180, 180, 180));
        QCOMPARE(shot.pixelColor(100, 126 + 5), QColor(200, 200, 240));
        QCOMPARE(shot.pixelColor(100, 158 + 5), QColor(180, 180, 180));
        const QImage videoImage = h->DragImage(f.tl.lines[1]).toImage();
        QCOMPARE(videoImage.height(), 47);
        QCOMPARE(videoImage.pixelColor(100, 5), QColor(190, 128, 255));

        QSignalSpy add(h, SIGNAL(addLine(int)));
        QSignalSpy remove(h, SIGNAL(removeLine(int)));
        QSignalSpy visible(h, SIGNAL(videoVisibleChanged(bool)));
        QTest::mouseClick(h, Qt::LeftButton, {}, h->addBtns[1].center());
        QTest::mouseClick(h, Qt::LeftButton, {}, h->removeBtns[0].center());
        QTest::mouseClick(h, Qt::LeftButton, Qt::ControlModifier, h->videoVisibleBtn.center());
        QCOMPARE(add.size(), 1);
        QCOMPARE(add[0][0].toInt(), 2);
        QCOMPARE(remove[0][0].toInt(), 0);
        QCOMPARE(visible[0][0].toBool(), true);
    }

    void headerDragsAndRename()
    {
        EditFixture f;
        CTimeLineHeader* h = f.wnd.pLineHeader;
        f.tl.lines[0]->name = "A";
        f.ctrl->AddLine(1);
        f.ctrl->AddLine(2);
        f.tl.lines[1]->name = "B";
        f.tl.lines[2]->name = "C";
        h->UpdateRects();
        auto names = [&] {
            QString s;
            for (CTimeLine* l : f.tl.lines)
                s += l->name;
            return s;
        };
        // Drags run through the seam: the drop lands where the case says.
        struct Case {
            int from;
            int onto; // -1: below the last header
            const char* after;
        };
        for (Case c : {Case{0, 2, "BCA"}, Case{2, 0, "CAB"}, Case{0, 1, "BAC"}, Case{0, -1, "BCA"}, Case{1, 1, "ABC"}}) {
            f.tl.lines[0]->name = "A";
            f.tl.lines[1]->name = "B";
            f.tl.lines[2]->name = "C";
            CTimeLineHeader::execDrag = [&](CTimeLineHeader& header, QMimeData* data, QPixmap const&) {
                const QPoint at = c.onto < 0 ? QPoint(50, 150) : header.lineRects[c.onto].center();
                QDragEnterEvent enter(at, Qt::MoveAction, data, Qt::LeftButton, {});
                QApplication::sendEvent(&header, &enter);
                QDropEvent drop(at, Qt::MoveAction, data, Qt::LeftButton, {});
                QApplication::sendEvent(&header, &drop);
                return drop.isAccepted() ? Qt::MoveAction : Qt::IgnoreAction;
            };
            QTest::mousePress(h, Qt::LeftButton, {}, h->lineRects[c.from].center());
            const QPoint to = h->lineRects[c.from].center() + QPoint(5, 0);
            QMouseEvent move(QEvent::MouseMove, to, h->mapToGlobal(to), Qt::NoButton, Qt::LeftButton, {});
            QApplication::sendEvent(h, &move);
            QTest::mouseRelease(h, Qt::LeftButton, {}, h->lineRects[c.from].center());
            QCOMPARE(names(), QString(c.after));
            QCOMPARE(h->pressedLine, -1);
            QTest::qWait(400); // no double click between cases
        }
        CTimeLineHeader::execDrag = nullptr;
        // A drop that did not start here is ignored.
        QMimeData data;
        data.setData("image/vx-timeline", QByteArray());
        QDragEnterEvent enter(h->lineRects[0].center(), Qt::MoveAction, &data, Qt::LeftButton, {});
        QApplication::sendEvent(h, &enter);
        QDropEvent stray(h->lineRects[0].center(), Qt::MoveAction, &data, Qt::LeftButton, {});
        QApplication::sendEvent(h, &stray);
        QVERIFY(!stray.isAccepted());

        int asked = 0;
        QString answer, asking;
        CTimeLineHeader::getText = [&](QWidget*, QString const&, QString const& label, QString& text) {
            asked++;
            asking = label;
            text = answer;
            return true;
        };
        f.editHooks.showModified = false;
        const QString before = f.tl.lines[0]->name;
        QTest::mouseDClick(h, Qt::LeftButton, {}, h->lineRects[0].center());
        QCOMPARE(f.tl.lines[0]->name, before);
        QCOMPARE(asking, QString("Name :"));
        QVERIFY(!f.editHooks.showModified);
        answer = "Front";
        QTest::mouseDClick(h, Qt::LeftButton, {}, h->lineRects[0].center());
        QCOMPARE(f.tl.lines[0]->name, QString("Front"));
        QVERIFY(f.editHooks.showModified);
        // A double click on the add button adds a line and renames nothing.
        QSignalSpy add(h, SIGNAL(addLine(int)));
        QTest::mouseClick(h, Qt::LeftButton, {}, h->addBtns[1].center());
        QTest::mouseDClick(h, Qt::LeftButton, {}, h->addBtns[1].center());
        QCOMPARE(asked, 2);
        QVERIFY(!add.isEmpty());
    }
};
TAVREX_TEST(TestTimeLineEdit)
#include "tst_timelineedit.moc"
