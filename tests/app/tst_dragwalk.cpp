#include "SmokeFixture.h"
#include "show/FixtureItems.h"
#include "ui/effects/GradientCtrl.h"
#include "ui/fixtures/AssignIdsDlg.h"
#include "ui/live/FadingButtonsWnd.h"
#include "ui/patch/MatrixDlg.h"
#include "ui/patch/PatchTab.h"
#include "ui/patch/PatchWnd.h"
#include "ui/patch/ProfilesList.h"
#include "ui/profile/ChannelsStrip.h"
#include "ui/profile/EditChannelDlg.h"
#include "ui/profile/PresetPayload.h"
#include "ui/profile/PresetSources.h"
#include "ui/profile/PresetsStrip.h"
#include "ui/scene/PanTiltGridCtrl.h"
#include "ui/timeline/TimeLineHeader.h"
#include "ui/timeline/TimeScaleCtrl.h"
#include "show/VXProfile.h"
#include "base/widgets/VXTabs.h"
#include <QDirIterator>
#include <QDrag>
#include <QMimeData>
#include <QPointer>
#include <QSet>
#include <QWindow>

namespace {
// Every class of widget that follows the mouse while a button is held.
const char* const dragTakers[] = {
    "CPatchWnd", "CMatrixWnd", "CFixturesView", "CPageWnd", "CTimeLineCtrl", "CTimeScaleCtrl", "CTimeScaleHeader",
    "CTimeLineHeader", "CProfilePresetsWnd", "CPresetsList", "CGradientCtrl", "CDrawCurveCtrl", "CPanTiltGrid",
    "CPanTiltGridCtrl", "CPanTiltScaleGrid", "CColorCircleCtrl", "CColorCircle", "CColorPresetBar",
    "CTavSliderBase", "CDmxSlider", "CLiveSlider", "CVXSplitBar", "CBeamsView", "CChannelsList", "CProfilesList",
    "CFadingSceneList", "CFadingButtonsWnd", "CChannelPresetCtrl", "CDirectionCtrl", "CVXSlider", "CSliderCtrl",
    "CProfileChannelCell",
};

// Drags as a user makes them: pressed on a widget, moved with the button held
// in steps to a point past one of its edges, over its neighbours (within its
// window), and released there. The events enter through the window, so the
// press's implicit grab and any grab the widget takes route them as on a
// desktop. A drag that starts a drag and drop is answered at once through the
// widget's seam: nothing is dropped unless the test asks.
struct DragWalker {
    SmokeFixture& f;
    QStringList faults;
    QStringList walked;
    int drags = 0; // drag and drops started

    explicit DragWalker(SmokeFixture& fixture) : f(fixture)
    {
        auto count = [this](QDrag&) {
            drags++;
            return Qt::IgnoreAction;
        };
        CPageWnd::execDrag = count;
        CFadingSceneList::execDrag = count;
        CFadingButtonsWnd::execDrag = count;
        CProfilesList::execDrag = count;
        CAssignIdsWnd::execDrag = count;
        CTimeLineHeader::execDrag = [this](CTimeLineHeader&, QMimeData* mime, QPixmap const&) {
            delete mime;
            drags++;
            return Qt::IgnoreAction;
        };
        execPresetDrag = [count](QDrag& drag, Qt::DropActions) { return count(drag); };
        execChannelDrag = [count](QDrag& drag, Qt::DropActions) { return count(drag); };
    }
    ~DragWalker()
    {
        CPageWnd::execDrag = {};
        CFadingSceneList::execDrag = {};
        CFadingButtonsWnd::execDrag = {};
        CProfilesList::execDrag = {};
        CAssignIdsWnd::execDrag = {};
        CTimeLineHeader::execDrag = {};
        execPresetDrag = {};
        execChannelDrag = {};
    }

    // The widget that takes the mouse: a list's viewport.
    static QWidget* Target(QWidget* widget)
    {
        auto* area = qobject_cast<QAbstractScrollArea*>(widget);
        return area && !widget->inherits("CFixturesView") ? area->viewport() : widget;
    }

    // Four drags from start (widget coordinates), one past each edge. After
    // each, stray says what left its area, if anything did.
    void Walk(QWidget* widget, QPoint start, QString const& what, Qt::KeyboardModifiers mods = {},
              std::function<QString()> const& stray = {})
    {
        Walk(widget, [start] { return start; }, what, mods, stray);
    }
    // From where from says before each drag: an item the last drag moved is
    // grabbed again where it now is.
    void Walk(QWidget* widget, std::function<QPoint()> const& from, QString const& what,
              Qt::KeyboardModifiers mods = {}, std::function<QString()> const& stray = {})
    {
        walked << what;
        static const char* const edges[] = {"right", "left", "top", "bottom"};
        QPointer<QWidget> alive(widget);
        for (int e = 0; e < 4 && alive && alive->isVisible(); e++) {
            const QPoint start = from();
            const QPoint past[] = {QPoint(widget->width() + 40, start.y()), QPoint(-40, start.y()),
                                   QPoint(start.x(), -40), QPoint(start.x(), widget->height() + 40)};
            QWidget* top = widget->window();
            QWindow* window = top->windowHandle();
            if (!window)
                return;
            auto onWindow = [&](QPoint at) {
                const QPoint w = top->mapFromGlobal(widget->mapToGlobal(at));
                return QPoint(qBound(0, w.x(), top->width() - 1), qBound(0, w.y(), top->height() - 1));
            };
            const QString where = QString("%1 past the %2 edge").arg(what, edges[e]);
            const int warned = f.messages.Messages().size();
            QTest::mousePress(window, Qt::LeftButton, mods, onWindow(start));
            for (int step = 1; step <= 4 && alive; step++)
                QTest::mouseMove(window, onWindow(start + (past[e] - start) * step / 4));
            QTest::mouseRelease(window, Qt::LeftButton, mods, alive ? onWindow(past[e]) : QPoint(0, 0));
            f.Settle();
            if (QWidget* grabber = QWidget::mouseGrabber()) {
                faults << where + ": " + grabber->metaObject()->className() + " keeps the mouse";
                grabber->releaseMouse();
            }
            const QStringList messages = f.messages.Messages();
            if (messages.size() > warned)
                faults << where + ": " + messages.mid(warned).join("; ");
            const QString out = stray ? stray() : QString();
            if (!out.isEmpty())
                faults << where + ": " + out;
        }
    }
    // Every shown widget under root that takes a drag, from its centre.
    void WalkAll(QWidget* root)
    {
        QList<QPointer<QWidget>> found;
        for (QWidget* widget : root->findChildren<QWidget*>())
            for (char const* kind : dragTakers)
                if (widget->inherits(kind)) {
                    found << Target(widget);
                    break;
                }
        for (QPointer<QWidget> const& widget : found)
            if (widget && widget->isVisible() && !widget->size().isEmpty())
                Walk(widget, widget->rect().center(), widget->metaObject()->className());
    }
};

#define CHECK_WALK(walker)                                                                                             \
    do {                                                                                                               \
        QVERIFY2((walker).faults.isEmpty(), qPrintable((walker).faults.join('\n')));                                   \
        CHECK_CLEAN((walker).f);                                                                                       \
    } while (false)

// A picture file for the preset source folders.
void WritePicture(QString const& path, QColor colour)
{
    QDir().mkpath(QFileInfo(path).path());
    QImage picture(48, 48, QImage::Format_ARGB32);
    picture.fill(colour);
    QVERIFY(picture.save(path));
}
}

// Every drag the program offers, as a user makes it: no crash, no warning, no
// widget left holding the mouse; the drags that carry something start.
class TestDragWalk : public QObject {
    Q_OBJECT
private slots:
    // The main window's views and every tool tab, in both layouts.
    void mainWindow()
    {
        SmokeFixture f;
        Tavrex* w = f.window;
        f.BuildShow();
        DragWalker walker(f);
        w->pPagesWnd->SetCurPage(0);
        f.Settle();

        // The fixture view: a band from an empty spot, a fixture moved.
        CFixturesView* view = w->pFixturesWnd->findChild<CFixturesView*>();
        QVERIFY(view && !view->fixtureItems.isEmpty());
        const QPoint origin = view->cropValid ? view->cropRect.topLeft() : QPoint(0, 0);
        const QPoint onFixture = (view->fixtureItems.last()->rect.center() - origin) * view->zoom;
        walker.Walk(view, onFixture, "fixture moved");
        walker.Walk(view, QPoint(view->width() - 5, view->height() - 5), "fixture view band");
        CHECK_WALK(walker);

        // A scene button of the page view starts a drag of its scene.
        CPageWnd* page = w->pPagesWnd->ShownPageView();
        QVERIFY(page && !page->butRects.isEmpty());
        walker.Walk(page, page->butRects[0].center(), "scene button");
        walker.drags = 0;
        walker.Walk(page, page->butRects[0].center(), "scene button", Qt::ShiftModifier);
        QVERIFY(walker.drags > 0);
        CHECK_WALK(walker);

        // The time line: a block, its left edge, the cursor, a marker, the
        // ruler's slider and its ends.
        w->OnTimeLine();
        f.Settle();
        CTimeLineWnd* timeLine = w->pTimeLineWnd;
        timeLine->pRuler->AddMarker(2000);
        f.Settle();
        CTimeLine* line = w->timeLines.lines.first();
        CTimeBlock* block = line->blocks.first();
        // Zoomed in so far that the block is wide enough to grab by its middle
        // and by its start edge.
        timeLine->OnZoomChanged(2);
        f.Settle();
        QVERIFY2(block->rect.width() >= 40, qPrintable(QString::number(block->rect.width())));
        CTimeLineState* state = &w->timeLines;
        QSet<int> starts{block->start};
        auto blockStray = [state, block, &starts] {
            starts << block->start;
            bool onLine = false;
            for (CTimeLine* line : state->lines)
                onLine = onLine || line->blocks.contains(block);
            if (!onLine)
                return QString("the block left the time lines");
            if (block->start < 0 || block->start >= state->length)
                return QString("the block starts at %1 ms, outside 0 to %2").arg(block->start).arg(state->length);
            return QString();
        };
        walker.Walk(timeLine->pCtrl, [block] { return block->rect.center(); }, "time line block", {}, blockStray);
        // A start edge at the view's first time is no edge: the block is moved.
        block->start = 2000;
        timeLine->pCtrl->UpdateBlocks(nullptr);
        walker.Walk(timeLine->pCtrl, [block] { return QPoint(block->rect.left() + 1, block->rect.center().y()); },
                    "block start", {}, blockStray);
        QVERIFY2(starts.size() > 1, "the block never moved");
        CTimeScaleCtrl* ruler = timeLine->pRuler;
        walker.Walk(ruler, QPoint(ruler->GetTimeAbscisse(w->timeLines.curTime), CTimeScaleCtrl::kBottom - 4), "time cursor");
        QVERIFY(!w->timeLines.markers.isEmpty());
        walker.Walk(ruler, w->timeLines.markers.first()->iconRect.center(), "marker");
        for (int x : {ruler->sx1 + 2, (ruler->sx1 + ruler->sx2) / 2, ruler->sx2 - 2})
            walker.Walk(ruler, QPoint(x, CTimeScaleCtrl::kBand / 2), "ruler slider");
        CHECK_WALK(walker);

        // Whatever else each tool tab holds, in both layouts, a moving head
        // selected.
        SelectFixture(w, w->show.globalGroup->GetFixtureFromID(1));
        for (int layout = 0; layout < 2; layout++) {
            for (int tab = 0; tab < NbDisplayTabs; tab++) {
                w->pTabActs[tab]->trigger();
                f.Settle();
                for (CPanTiltGridCtrl* pad : w->findChildren<CPanTiltGridCtrl*>())
                    if (pad->isVisible())
                        walker.Walk(pad, pad->pointerRect.center(), "pan/tilt pointer");
                walker.WalkAll(w);
                CHECK_WALK(walker);
            }
            QTest::mouseClick(w->pSplitBar, Qt::LeftButton);
            f.Settle();
        }
        for (char const* kind : {"CDmxSlider", "CColorCircleCtrl", "pan/tilt pointer", "CVXSplitBar", "CTimeLineHeader"})
            QVERIFY2(walker.walked.contains(kind), qPrintable(walker.walked.join(' ')));
        f.Close();
    }

    // The patch dialog: a fixture dragged past each edge of the grid and over
    // the universe tabs; the matrix grid editor in each of its modes.
    void patchDialog()
    {
        SmokeFixture f;
        Tavrex* w = f.window;
        f.BuildShow();
        DragWalker walker(f);
        QTest::mouseClick(w->pFixturesWnd->addButton, Qt::LeftButton);
        f.Settle();
        CAddFixturesDlg* dialog = w->pFixturesWnd->addFixturesDlg;
        QVERIFY(dialog);
        CPatchTab* patch = dialog->patchTab;
        dialog->tabs->setCurrentWidget(patch);
        f.Settle();
        CPatchWnd* grid = patch->grids[1];
        patch->universeTabs->setCurrentIndex(1);
        f.Settle();
        CDrawFixture* head = patch->FixtureAt(1, 0);
        QVERIFY(head);
        walker.Walk(grid, grid->GetRectItem(1).center(), "patched fixture");
        walker.Walk(grid, grid->GetRectItem(300).center(), "patch band");
        // Wherever the walk left it (over tab #1 it changes universe), it is whole.
        QVERIFY(!head->overlap && head->address >= 0 && head->lastChannel <= 511);
        CHECK_WALK(walker);
        walker.WalkAll(dialog);
        CHECK_WALK(walker);

        // The matrix editor, from the matrix's cell.
        patch->universeTabs->setCurrentIndex(0);
        f.Settle();
        CDrawFixture* cell = patch->FixtureAt(0, 0);
        QVERIFY(cell && cell->matrixId >= 0);
        patch->Select(cell, false, true, true);
        patch->UpdateToolBar();
        int shown = 0;
        CPatchTab::runMatrixDlg = [&](CMatrixDlg& matrix) {
            matrix.show();
            f.Settle();
            // The editor's own drag runs QDrag::exec, which returns at once offscreen.
            for (QAction* mode : {matrix.defaultAction, matrix.addRemoveAction, matrix.selectAction}) {
                mode->trigger();
                f.Settle();
                QWidget* editor = nullptr;
                for (QWidget* child : matrix.findChildren<QWidget*>())
                    if (child->inherits("CMatrixWnd"))
                        editor = child;
                if (!editor)
                    continue;
                shown++;
                walker.Walk(editor, QPoint(12, 12), "matrix cell");
                walker.Walk(editor, QPoint(editor->width() - 3, editor->height() - 3), "matrix grid");
            }
            matrix.hide();
            return int(QDialog::Rejected);
        };
        patch->editMatrixAction->trigger();
        CPatchTab::runMatrixDlg = {};
        QCOMPARE(shown, 3);
        CHECK_WALK(walker);
        dialog->reject();
        f.Settle();
        f.Close();
    }

    // The channel editor: every preset source list starts a drag the preset
    // strip takes; the strip, the swatches and the colour wheel.
    void channelEditor()
    {
        SmokeFixture f;
        f.BuildShow();
        // The shipped preset pictures, and a few gobos and patterns.
        const QString shipped = QStringLiteral(TAVREX_SOURCE_DIR "/data/System/Presets");
        QDirIterator pictures(shipped, {"*.png"}, QDir::Files, QDirIterator::Subdirectories);
        while (pictures.hasNext()) {
            const QString to = QDir::current().filePath("System/Presets/" + QDir(shipped).relativeFilePath(pictures.next()));
            QDir().mkpath(QFileInfo(to).path());
            QVERIFY(QFile::copy(pictures.filePath(), to));
        }
        WritePicture(QDir::current().filePath("System/Gobos/Star.png"), Qt::red);
        WritePicture(QDir::current().filePath("System/Gobos/Classic/Dots.png"), Qt::green);
        WritePicture(QDir::current().filePath("System/Patterns/Waves.png"), Qt::blue);
        CGoboTab::caches[0] = CGoboTab::caches[1] = CPresetCache();
        CPatternTab::cache = CPresetCache();
        DragWalker walker(f);
        CVXChannel channel;
        channel.type = vxChannelUndef;
        channel.name = "Chan";
        // One dialog per source tab, so that the dropped presets find room.
        for (int page = 0; page < 4; page++) {
            auto* owned = new CEditChannelDlg(&channel, f.window);
            const auto deleteDialog = qScopeGuard([owned] {
                CVXChannel* copy = owned->m_pChannel;
                delete owned;
                delete copy;
            });
            CEditChannelDlg& dialog = *owned;
            dialog.resize(1000, 760);
            dialog.show();
            dialog.m_pTabs->setCurrentIndex(page);
            f.Settle();
            CProfilePresetsWnd* strip = dialog.m_pPresetsWnd;
            // The first drag from each list is dropped onto the strip's top.
            QSet<QObject*> dropped;
            execPresetDrag = [&](QDrag& drag, Qt::DropActions) {
                walker.drags++;
                if (drag.source() == strip || dropped.contains(drag.source()))
                    return Qt::IgnoreAction;
                dropped << drag.source();
                const QPoint top(strip->width() / 2, 2);
                QDragEnterEvent enter(top, Qt::CopyAction, drag.mimeData(), Qt::LeftButton, {});
                QCoreApplication::sendEvent(strip, &enter);
                QDragMoveEvent move(top, Qt::CopyAction, drag.mimeData(), Qt::LeftButton, {});
                QCoreApplication::sendEvent(strip, &move);
                QDropEvent drop(top, Qt::CopyAction, drag.mimeData(), Qt::LeftButton, {});
                QCoreApplication::sendEvent(strip, &drop);
                return drop.isAccepted() ? Qt::CopyAction : Qt::IgnoreAction;
            };
            QList<QTabWidget*> subTabs = dialog.m_pTabs->widget(page)->findChildren<QTabWidget*>();
            const int subPages = subTabs.isEmpty() ? 1 : subTabs.first()->count();
            for (int sub = 0; sub < subPages; sub++) {
                if (!subTabs.isEmpty())
                    subTabs.first()->setCurrentIndex(sub);
                f.Settle();
                for (CPresetsList* list : dialog.m_pTabs->widget(page)->findChildren<CPresetsList*>()) {
                    if (!list->isVisible() || list->count() == 0)
                        continue;
                    const QString what = QString("%1 list %2.%3").arg(list->metaObject()->className()).arg(page).arg(sub);
                    const int presets = dialog.m_pChannel->presets.size();
                    const int drags = walker.drags;
                    walker.Walk(list->viewport(), list->visualItemRect(list->item(0)).center(), what);
                    QVERIFY2(walker.drags > drags, qPrintable(what + " starts no drag"));
                    QVERIFY2(dialog.m_pChannel->presets.size() == presets + 1, qPrintable(what + ": nothing dropped"));
                }
            }
            QVERIFY(!dropped.isEmpty());
            execPresetDrag = [&walker](QDrag&, Qt::DropActions) {
                walker.drags++;
                return Qt::IgnoreAction;
            };
            walker.WalkAll(&dialog);
            CHECK_WALK(walker);
            dialog.reject();
        }
        f.Close();
    }

    // The scene editor on a moving head (faders, colour wheel, pan/tilt pad),
    // then the editor of every effect kind (gradient pegs, curves, the pan/tilt
    // grid).
    void editors()
    {
        SmokeFixture f;
        Tavrex* w = f.window;
        f.BuildShow();
        DragWalker walker(f);
        CPagesWnd* pages = w->pPagesWnd;
        pages->SetCurPage(0);
        f.Settle();
        SelectFixture(w, w->show.globalGroup->GetFixtureFromID(1));
        CPageWnd* view = pages->ShownPageView();
        QTest::mouseClick(view, Qt::LeftButton, Qt::ControlModifier, view->butRects[0].center());
        f.Settle();
        auto* scene = qobject_cast<CEditSceneWnd*>(pages->editors[CLiveEditor::SceneEditor]);
        QVERIFY(scene);
        walker.WalkAll(scene);
        CHECK_WALK(walker);
        scene->OnCancel();
        f.Settle();

        WalkEffectKinds(f, [&walker](CEffectsWnd* host) {
            walker.WalkAll(host);
            for (CGradientCtrl* gradient : host->findChildren<CGradientCtrl*>())
                for (int peg = 0; peg < gradient->m_pegRects.size() && gradient->isVisible(); peg++)
                    walker.Walk(gradient, gradient->m_pegRects[peg].center(), "gradient peg");
            CHECK_WALK(walker);
        });
        if (QTest::currentTestFailed())
            return;
        for (char const* kind : {"gradient peg", "CDrawCurveCtrl", "CPanTiltGrid"})
            QVERIFY2(walker.walked.contains(kind), qPrintable(walker.walked.join(' ')));
        f.Close();
    }
};
TAVREX_TEST(TestDragWalk)
#include "tst_dragwalk.moc"
