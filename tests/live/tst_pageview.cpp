#include "LiveHelpers.h"
#include "TestRegistry.h"
#include "base/VXFonts.h"
#include "effects/EffectKinds.h"
#include <QDrag>
#include <QMimeData>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QtTest>

namespace {
QPoint Centre(CPageWnd* view, int i)
{
    return view->butRects[i].center();
}

// What the window shows of the page view on screen.
QImage ShownView(CPagesWnd& pages)
{
    QWidget* viewport = pages.pScrollArea->viewport();
    const QRect at(viewport->mapTo(&pages, QPoint()), viewport->size());
    return pages.screen()->grabWindow(pages.winId()).toImage().copy(at).convertToFormat(QImage::Format_RGB32);
}

// What a whole repaint of the page view paints.
QImage WholeView(CPagesWnd& pages)
{
    return pages.pScrollArea->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// A face with a text drawn over it in black.
QImage Face(QPixmap const& face, QFont const& font, std::function<void(QPainter&)> const& draw)
{
    QImage image(face.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.drawPixmap(0, 0, face);
    p.setFont(font);
    p.setPen(Qt::black);
    draw(p);
    return image;
}

// Runs a scene drag as the user would drop it at a point of the view; null
// point: cancelled. Records the formats the drag offered.
struct DragRecorder {
    QStringList formats;
    QPoint dropAt;
    int drags = 0;

    explicit DragRecorder(CPageWnd* view)
    {
        CPageWnd::execDrag = [this, view](QDrag& drag) {
            drags++;
            formats = drag.mimeData()->formats();
            if (dropAt.isNull())
                return Qt::IgnoreAction;
            QDragEnterEvent enter(dropAt, Qt::MoveAction, drag.mimeData(), Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(view, &enter);
            QDragMoveEvent move(dropAt, Qt::MoveAction, drag.mimeData(), Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(view, &move);
            QDropEvent drop(dropAt, Qt::MoveAction, drag.mimeData(), Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(view, &drop);
            return drop.isAccepted() ? Qt::MoveAction : Qt::IgnoreAction;
        };
    }
    ~DragRecorder()
    {
        CPageWnd::execDrag = nullptr;
        CPageWnd::displayTab = nullptr;
    }
};
}

// An effect of a kind the faces have no icon for.
struct OddEffect : CEffect {
    OddEffect() : CEffect(eEffect(7)) {}
};

class TestPageView : public QObject {
    Q_OBJECT
private slots:
    // Cells are 140 x 60; positions are cell indexes, so the buttons reflow
    // with the column count. A position from a file outside the grid's range
    // is taken as unplaced and gets a free cell.
    void layout()
    {
        LiveFixture f;
        const int positions[] = {0, 1, 3, -1, 2000000000, -7};
        for (int i = 0; i < 6; i++)
            f.Scene(0, QString("S%1").arg(i))->position = positions[i];
        f.Open();
        f.ChooseTab(1);
        CPageWnd* view = f.View();
        view->resize(419, 400);
        view->UpdateRects();
        const QList<CScene*>& scenes = f.show->firstPage->scenes;
        QCOMPARE(scenes[3]->position, 2);
        QCOMPARE(scenes[4]->position, 4);
        QCOMPARE(scenes[5]->position, 5);
        QCOMPARE(view->butRects[3], QRect(0, 60, 140, 60));
        QCOMPARE(view->butRects[2], QRect(140, 60, 140, 60));
        QCOMPARE(view->nameRects[0], QRect(8, 6, 124, 16));
        QCOMPARE(view->iconRects[2], QRect(248, 88, 26, 26));
        QCOMPARE(view->minimumHeight(), 180);
        view->resize(420, 400);
        view->UpdateRects();
        QCOMPARE(view->butRects[3], QRect(280, 0, 140, 60));
        QCOMPARE(view->butRects[2], QRect(0, 60, 140, 60));
        QCOMPARE(view->minimumHeight(), 120);
    }

    void targetCells_data()
    {
        QTest::addColumn<QPoint>("point");
        QTest::addColumn<QRect>("cell");
        QTest::newRow("first") << QPoint(0, 0) << QRect(0, 0, 140, 60);
        QTest::newRow("second row") << QPoint(150, 70) << QRect(140, 60, 140, 60);
        QTest::newRow("partial column") << QPoint(290, 10) << QRect();
        QTest::newRow("partial row") << QPoint(10, 125) << QRect();
        QTest::newRow("outside") << QPoint(-5, 10) << QRect();
    }
    // In a view 300 x 130 only the two full columns and rows take drops.
    void targetCells()
    {
        QFETCH(QPoint, point);
        QFETCH(QRect, cell);
        LiveFixture f;
        f.Open();
        f.View()->resize(300, 130);
        QCOMPARE(f.View()->TargetSquare(point), cell);
    }

    // A click starts the scene and marks it, the next releases it; Control
    // edits and starts nothing; auto release plays while the button is held.
    void presses()
    {
        LiveFixture f;
        f.Scene(0, "S0");
        CScene* held = f.Scene(0, "S1");
        held->trigger.autoRelease = true;
        f.Open();
        f.ChooseTab(1);
        CPageWnd* view = f.View();
        QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier, Centre(view, 0));
        QCOMPARE(view->marks, QList<int>{0});
        QCOMPARE(f.Playing(), QString("S0"));
        QVERIFY(f.hooks.showModified);
        QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier, Centre(view, 0));
        QCOMPARE(f.Playing(), QString());
        QVERIFY(view->marks.isEmpty());

        QTest::mousePress(view, Qt::LeftButton, Qt::NoModifier, Centre(view, 1));
        QCOMPARE(f.Playing(), QString("S1"));
        QCOMPARE(view->marks, QList<int>{1});
        QTest::mouseRelease(view, Qt::LeftButton, Qt::NoModifier, Centre(view, 1));
        QVERIFY(view->marks.isEmpty());
        QCOMPARE(f.Playing(), QString());

        QSignalSpy edits(view, SIGNAL(editScene(int)));
        DragRecorder drags(view);
        QTest::mouseClick(view, Qt::LeftButton, Qt::ControlModifier | Qt::ShiftModifier, Centre(view, 1));
        QCOMPARE(edits.count(), 1);
        QCOMPARE(edits.at(0).at(0).toInt(), 1);
        QCOMPARE(drags.drags, 0);
        QCOMPARE(f.Playing(), QString());
        // The live-options icon and a press outside every button start nothing.
        QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier, view->iconRects[0].center());
        QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier, QPoint(500, 300));
        QCOMPARE(view->curItem, -1);
        QCOMPARE(f.Playing(), QString());
    }

    // The scene under the current item, or null once it names no scene.
    void currentScene()
    {
        LiveFixture f;
        f.Scene(0, "S0");
        CScene* last = f.Scene(0, "S1");
        f.Open();
        f.ChooseTab(1);
        CPageWnd* view = f.View();
        QVERIFY(!view->GetCurScene());
        QTest::mouseClick(view, Qt::LeftButton, Qt::ControlModifier, Centre(view, 1));
        QCOMPARE(view->GetCurScene(), last);
        f.show->firstPage->RemoveScene(last);
        QVERIFY(!view->GetCurScene());
        QCOMPARE(view->butRects.size(), 1);
    }

    // A tick repaints only what runs on the playing buttons; the screen then
    // shows what a whole repaint paints: the running times, and the fade mark
    // once its blink has turned it off.
    void tickRepaintShowsRunningParts()
    {
        LiveFixture f;
        f.Scene(0, "S0")->fadeInTime = 2000;
        f.Scene(0, "S1");
        f.Scene(0, "S2");
        CPagesWnd& pages = f.Open();
        f.ChooseTab(1);
        pages.show();
        QVERIFY(QTest::qWaitForWindowExposed(&pages));
        CPageWnd* view = f.View();
        for (int i : {2, 0})
            QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier, Centre(view, i));
        QCOMPARE(view->marks.size(), 2);
        QVERIFY(f.show->firstPage->scenes[0]->fadingIn);
        QCoreApplication::processEvents();
        const QImage started = ShownView(pages);
        // Six ticks: past the four paints that show the fade mark.
        for (int t = 0; t < 6; t++) {
            f.show->OnTimer(25);
            pages.OnTimer(25);
            QCoreApplication::processEvents();
        }
        QVERIFY(f.show->firstPage->scenes[0]->fadingIn);
        const QImage ticked = ShownView(pages);
        QVERIFY(ticked != started);
        QCOMPARE(ticked, WholeView(pages));
    }

    // Buttons playing in phase show the same time: the screen takes it from
    // the button that drew it over the same face, and shows what a whole
    // repaint paints, whatever the faces and times; a fade's mark is gone
    // from the screen once the fade is over.
    void tickRepaintSharesTimes_data()
    {
        QTest::addColumn<QList<int>>("starts"); // tick at which each scene starts
        QTest::addColumn<QList<bool>>("ownFace");
        QTest::addColumn<int>("fadeIn");
        QTest::addColumn<bool>("oneCell"); // the first two scenes on the same cell, as a file may place them
        const QList<bool> noFace{false, false, false, false};
        QTest::newRow("in phase") << QList<int>{0, 0, 0, 0} << noFace << 0 << false;
        QTest::newRow("in phase, two faces") << QList<int>{0, 0, 0, 0} << QList<bool>{false, true, false, true} << 0
                                             << false;
        QTest::newRow("out of phase") << QList<int>{0, 1, 2, 3} << noFace << 0 << false;
        QTest::newRow("a fade ends") << QList<int>{0, 0, 0} << QList<bool>{false, false, false} << 100 << false;
        QTest::newRow("two on one cell") << QList<int>{0, 1, 0, 0} << noFace << 0 << true;
    }
    void tickRepaintSharesTimes()
    {
        QFETCH(QList<int>, starts);
        QFETCH(QList<bool>, ownFace);
        QFETCH(int, fadeIn);
        QFETCH(bool, oneCell);
        LiveFixture f;
        QPixmap face(CPageWnd::CellWidth, CPageWnd::CellHeight);
        face.fill(QColor(90, 160, 220));
        for (int i = 0; i < starts.size(); i++) {
            CScene* scene = f.Scene(0, QString("S%1").arg(i), i);
            scene->fadeInTime = fadeIn;
            if (ownFace[i]) {
                scene->useDefaultButPic = false;
                scene->butPic = scene->butPicHighlighted = face;
            }
        }
        if (oneCell)
            f.show->firstPage->scenes[1]->position = f.show->firstPage->scenes[0]->position;
        CPagesWnd& pages = f.Open();
        f.ChooseTab(1);
        pages.show();
        QVERIFY(QTest::qWaitForWindowExposed(&pages));
        CPageWnd* view = f.View();
        for (int t = 0; t < 8; t++) {
            for (int i = 0; i < starts.size(); i++)
                if (starts[i] == t)
                    view->StartPlayingScene(i);
            f.show->OnTimer(25);
            pages.OnTimer(25);
            QCoreApplication::processEvents();
        }
        QCOMPARE(view->marks.size(), starts.size());
        QVERIFY(!f.show->firstPage->scenes[0]->fadingIn);
        // Times shown twice at some tick, in every row.
        QVERIFY(view->TimesCopied() > 0);
        QCOMPARE(ShownView(pages), WholeView(pages));
    }

    // On the effects page a tick repaints the preset cursors over the faces:
    // a value set meanwhile (the level of the playing effect followed)
    // shows as a whole repaint paints it.
    void tickRepaintShowsPresetCursors()
    {
        LiveFixture f;
        CScene* playing = f.Scene(0, "S0");
        for (int i = 0; i < 2; i++) {
            auto* preset = new CPresetEffect;
            preset->value = 10;
            f.show->AddEffectScene()->effects.append(preset);
        }
        CPagesWnd& pages = f.Open();
        pages.show();
        QVERIFY(QTest::qWaitForWindowExposed(&pages));
        CPageWnd* view = f.View();
        QVERIFY(view->effectMode);
        QVERIFY(f.show->firstPage->StartPlaying(playing, -1, -1, false, false));
        f.show->OnTimer(25);
        pages.OnTimer(25);
        QCoreApplication::processEvents();
        const QImage before = ShownView(pages);
        QCOMPARE(before, WholeView(pages));
        view->GetPresetEffect(1)->value = 90;
        f.show->OnTimer(25);
        pages.OnTimer(25);
        QCoreApplication::processEvents();
        const QImage ticked = ShownView(pages);
        QVERIFY(ticked != before);
        QCOMPARE(ticked, WholeView(pages));
    }

    // Between a new show and the window's refresh, a paint and a click find
    // no page; the refresh shows the Effects tab.
    void newShowBeforeRefresh()
    {
        LiveFixture f;
        f.Scene(1, "S");
        f.Open();
        f.ChooseTab(2);
        QTest::mouseClick(f.View(), Qt::LeftButton, Qt::NoModifier, Centre(f.View(), 0));
        f.show->firstPage->ReleasePlayingScenes();
        f.show->pages[1]->ReleasePlayingScenes();
        f.show->OnTimer(25);
        f.show->New();
        QVERIFY(!f.View()->grab().isNull());
        QVERIFY(!f.View()->GetCurScene());
        QTest::mouseClick(f.View(), Qt::LeftButton, Qt::NoModifier, QPoint(70, 30));
        f.pages->UpdateShow();
        QVERIFY(f.View()->effectMode);
        QCOMPARE(f.pages->nCurTab, 0);
    }

    // Shift-drag within the view: onto another button swaps, onto an empty
    // cell moves (the view grows), onto its own cell changes nothing.
    void drops()
    {
        LiveFixture f;
        CScene* a = f.Scene(0, "A");
        CScene* b = f.Scene(0, "B");
        f.Open();
        f.ChooseTab(1);
        CPageWnd* view = f.View();
        DragRecorder drags(view);
        drags.dropAt = Centre(view, 1);
        QTest::mousePress(view, Qt::LeftButton, Qt::ShiftModifier, Centre(view, 0));
        QCOMPARE(drags.formats, QStringList{"image/vx-scenebut"});
        QCOMPARE(a->position, 1);
        QCOMPARE(b->position, 0);
        QCOMPARE(view->dragMode, 0);
        QCOMPARE(f.Playing(), QString());

        drags.dropAt = QPoint(150, 250);
        QTest::mousePress(view, Qt::LeftButton, Qt::ShiftModifier, Centre(view, 0));
        QCOMPARE(a->position, 4 * 4 + 1);
        QCOMPARE(view->minimumHeight(), 300);

        f.hooks.showModified = false;
        drags.dropAt = Centre(view, 1);
        QTest::mousePress(view, Qt::LeftButton, Qt::ShiftModifier, Centre(view, 1));
        QCOMPARE(b->position, 0);
        QVERIFY(f.hooks.showModified);

        // A cancelled drag leaves everything; a drop that did not start here
        // is refused.
        drags.dropAt = QPoint();
        QTest::mousePress(view, Qt::LeftButton, Qt::ShiftModifier, Centre(view, 1));
        QCOMPARE(b->position, 0);
        QCOMPARE(view->dragMode, 0);
        QMimeData data;
        data.setData("image/vx-scenebut", QByteArray());
        QDropEvent foreign(QPoint(290, 10), Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(view, &foreign);
        QVERIFY(!foreign.isAccepted());
        QCOMPARE(b->position, 0);
    }

    void dragFormats_data()
    {
        QTest::addColumn<int>("tab");
        QTest::addColumn<bool>("effects");
        QTest::addColumn<int>("drags");
        QTest::addColumn<QStringList>("formats");
        QTest::newRow("cursors") << 1 << false << 1 << QStringList{"image/vx-scenebut"};
        QTest::newRow("fading") << 3 << false << 1 << QStringList{"image/vx-scenefade"};
        QTest::newRow("time line") << 4 << false << 1 << QStringList{"image/vx-sceneline"};
        QTest::newRow("commands") << 2 << false << 1 << QStringList();
        QTest::newRow("effects on fading") << 3 << true << 0 << QStringList();
        QTest::newRow("effects on time line") << 4 << true << 1 << QStringList();
    }
    // The drag's format follows the tool tab shown.
    void dragFormats()
    {
        QFETCH(int, tab);
        QFETCH(bool, effects);
        QFETCH(int, drags);
        QFETCH(QStringList, formats);
        LiveFixture f;
        f.Scene(0, "A");
        f.show->AddEffectScene();
        f.Open();
        f.ChooseTab(effects ? 0 : 1);
        DragRecorder recorder(f.View());
        CPageWnd::displayTab = [tab] { return tab; };
        QTest::mousePress(f.View(), Qt::LeftButton, Qt::ShiftModifier, Centre(f.View(), 0));
        QCOMPARE(recorder.drags, drags);
        QCOMPARE(recorder.formats, formats);
    }

    // The running times drawn from kept layouts look as drawText draws them,
    // paint after paint as the times change and a kept layout is taken for
    // another time, in two fonts, on a button's face and on a rectangle the text
    // overflows.
    void runningTimesAsDrawText()
    {
        const QPixmap face(":/Tavrex/Images/Live/ButSelected.png");
        CButtonTimes times;
        const QList<QList<int>> paints = {{0, 0, 1234}, {1240, 1234, 1240}, {59999, -5, 3600000}, {61007, 1249, 0}};
        for (QList<int> const& paint : paints) {
            times.NextPaint();
            for (const QFont& font : {VXArial(9), VXArial(8)}) {
                for (const QRect& rect : {QRect(8, 22, 124, 16), QRect(20, 24, 30, 6)}) {
                    for (int ms : paint) {
                        const QImage kept = Face(face, font, [&](QPainter& p) { times.Draw(p, rect, ms); });
                        const QImage drawn = Face(face, font, [&](QPainter& p) {
                            p.drawText(rect, Qt::AlignCenter, FormatButtonTime(ms));
                        });
                        QVERIFY2(kept == drawn, qPrintable(FormatButtonTime(ms)));
                    }
                }
            }
        }
    }

    // The faces' texts drawn from kept layouts look as drawText draws them,
    // in each alignment the faces use, in two fonts taken in turn for the
    // same text, long enough to be clipped, and with a line break drawText
    // lays out itself.
    void faceTextsAsDrawText_data()
    {
        QTest::addColumn<int>("flags");
        QTest::addColumn<QRect>("rect");
        const int topLeft = Qt::AlignTop | Qt::AlignLeft, left = Qt::AlignLeft | Qt::AlignVCenter;
        QTest::newRow("name") << topLeft << QRect(8, 6, 124, 16);
        QTest::newRow("name beside the release mark") << topLeft << QRect(8, 6, 94, 16);
        QTest::newRow("loops") << left << QRect(60, 38, 72, 16);
        QTest::newRow("effect name") << int(Qt::AlignCenter) << QRect(38, 3, 94, 16);
        QTest::newRow("narrow") << int(Qt::AlignCenter) << QRect(20, 24, 30, 6);
    }
    void faceTextsAsDrawText()
    {
        QFETCH(int, flags);
        QFETCH(QRect, rect);
        const QPixmap face(":/Tavrex/Images/Live/ButScene.png");
        CFaceTexts texts;
        const QStringList names = {"Scene 1", "oo", "12", "A rather long scene name - Key F12", "Ωμέγα & Co", "Two\nlines"};
        for (int round = 0; round < 2; round++)
            for (const QFont& font : {VXArial(9), VXArial(8)})
                for (QString const& name : names) {
                    const QImage kept = Face(face, font, [&](QPainter& p) { texts.Draw(p, rect, flags, name); });
                    const QImage drawn = Face(face, font, [&](QPainter& p) { p.drawText(rect, flags, name); });
                    QVERIFY2(kept == drawn, qPrintable(name));
                }
    }

    // Times drawn into the window's image, some copied from a button that
    // drew the same over the same pixels, look as drawText draws them in
    // the same order; a time drawn over a kept one is copied no more.
    void runningTimesCopied_data()
    {
        QTest::addColumn<QList<QRect>>("rects");
        QTest::addColumn<QList<int>>("times");
        QTest::addColumn<int>("copies");
        const QRect a(8, 22, 124, 16), b(148, 22, 124, 16), c(288, 22, 124, 16), other(8, 82, 124, 16);
        QTest::newRow("same time, same face") << QList<QRect>{a, b, c} << QList<int>{1230, 1230, 1230} << 2;
        QTest::newRow("other face") << QList<QRect>{a, other} << QList<int>{1230, 1230} << 0;
        QTest::newRow("other time") << QList<QRect>{a, b} << QList<int>{1230, 1240} << 0;
        QTest::newRow("drawn over a kept time") << QList<QRect>{a, a, b} << QList<int>{1230, 4560, 1230} << 0;
    }
    void runningTimesCopied()
    {
        QFETCH(QList<QRect>, rects);
        QFETCH(QList<int>, times);
        QFETCH(int, copies);
        const QPixmap face(":/Tavrex/Images/Live/ButSelected.png");
        const QPixmap otherFace(":/Tavrex/Images/Live/ButScene.png");
        QImage kept(420, 120, QImage::Format_RGB32), drawn = kept;
        CButtonTimes shared;
        for (QImage* image : {&kept, &drawn}) {
            QPainter p(image);
            for (int x : {0, 140, 280})
                p.drawPixmap(x, 0, face);
            p.drawPixmap(0, 60, otherFace);
            p.setFont(VXArial(9));
            p.setPen(Qt::black);
            shared.NextPaint();
            for (int i = 0; i < rects.size(); i++)
                if (image == &kept)
                    shared.Draw(p, rects[i], times[i], image, QRegion(image->rect()));
                else
                    p.drawText(rects[i], Qt::AlignCenter, FormatButtonTime(times[i]));
        }
        QCOMPARE(shared.copied, copies);
        QVERIFY(kept == drawn);
    }

    // What the faces show, computed as they draw it.
    void faceNumbers()
    {
        LiveFixture f;
        CScene* scene = f.Page(0)->AddScene("S", false);
        AddVirtualStep(scene, 500, 1000, {{0, 255}});
        QCOMPARE(FormatButtonTime(scene->loopLen), QString("00:01:50"));
        QCOMPARE(FormatButtonTime(61230), QString("01:01:23"));

        const int x = 140;
        FaceMarks marks = GetFaceMarks(scene, x + 8, true, true);
        QCOMPARE(marks.fadeIn, -1);
        QCOMPARE(marks.loop, x + 8);
        scene->fadeInTime = 200;
        scene->fadeOutTime = 400;
        scene->jump = 0;
        marks = GetFaceMarks(scene, x + 8, true, true);
        QCOMPARE(marks.fadeIn, x + 8);
        QCOMPARE(marks.fadeOut, x + 28);
        QCOMPARE(marks.jump, x + 48);
        QCOMPARE(marks.loop, x + 68);
        QCOMPARE(marks.count, x + 84);
        // A custom run of the fading window shows its own times; effect faces
        // show no jump.
        scene->customFade = true;
        marks = GetFaceMarks(scene, x + 8, true, false);
        QCOMPARE(marks.fadeIn, -1);
        QCOMPARE(marks.loop, x + 8);
        scene->customFadeInTime = 80;
        QCOMPARE(GetFaceMarks(scene, x + 8, true, false).fadeIn, x + 8);
        QCOMPARE(GetFaceMarks(scene, x + 8, false, false).fadeOut, x + 28);

        // The preset slider's ends and its cursor.
        const int values[][2] = {{18, 0}, {19, 0}, {71, 50}, {122, 99}, {123, 100}};
        for (auto const& v : values)
            QCOMPARE(PresetSliderValue(x, x + v[0]), v[1]);
        QCOMPARE(PresetCursorX(x, 100), x + 111);
        QCOMPARE(PresetCursorX(x, 0), x + 7);
    }

    // A start and a stop change the painted buttons: the background, made
    // again only at the next paint, shows the playing look and then the idle
    // one as before.
    void playingLookPainted()
    {
        LiveFixture f;
        f.Scene(0, "S0");
        f.Scene(0, "S1");
        f.Open();
        f.ChooseTab(1);
        CPageWnd* view = f.View();
        CPage* page = f.show->firstPage;
        // The kept background after a paint.
        auto painted = [view] {
            view->grab();
            return view->background.picture.toImage();
        };
        const QImage idle = painted();
        view->StartPlayingScene(page, page->scenes[0]);
        QCOMPARE(view->marks, QList<int>{0});
        QVERIFY(painted() != idle);
        view->StopPlayingScene(page, page->scenes[0]);
        QVERIFY(view->marks.isEmpty());
        QCOMPARE(painted(), idle);
    }

    // Many scenes make the view far taller than its scroll area: the kept
    // picture covers what is shown, and the last button, once scrolled to,
    // has the icon the first one has.
    void pictureOfShownButtons()
    {
        LiveFixture f;
        for (int i = 0; i < 300; i++)
            f.Scene(0, QString("S%1").arg(i));
        CPagesWnd& pages = f.Open();
        f.ChooseTab(1);
        pages.show();
        QVERIFY(QTest::qWaitForWindowExposed(&pages));
        CPageWnd* view = f.View();
        QScrollArea* area = pages.pScrollArea;
        QVERIFY(view->height() > 3 * area->viewport()->height());
        // The sliders icon of a button, as the viewport shows it.
        auto icon = [&](QImage const& shown, QRect const& button) {
            return shown.copy(QRect(view->mapTo(area->viewport(), button.topLeft() + QPoint(108, 28)), QSize(26, 26)));
        };
        const QImage first = icon(area->viewport()->grab().toImage(), view->butRects.first());
        QVERIFY(first.pixel(0, 0) != first.pixel(13, 13) || first.pixel(13, 13) != first.pixel(20, 20));
        area->verticalScrollBar()->setValue(area->verticalScrollBar()->maximum());
        const QImage shown = area->viewport()->grab().toImage();
        const QPixmap& kept = view->background.picture;
        QVERIFY(!kept.isNull());
        QVERIFY(area->viewport()->size().boundedTo(kept.size()) == kept.size());
        QCOMPARE(icon(shown, view->butRects.last()), first);
    }

    // An effect face's kind box: the grey outline without an effect and for a
    // kind outside the icon table; an icon otherwise.
    void effectKindBox()
    {
        LiveFixture f;
        f.show->AddEffectScene();
        f.show->AddEffectScene()->effects.append(new OddEffect);
        f.show->AddEffectScene()->effects.append(new CGradientEffect);
        f.Open();
        CPageWnd* view = f.View();
        QVERIFY(view->effectMode);
        // The faces are drawn at the paint.
        view->grab();
        const QImage picture = view->background.picture.toImage();
        for (int i = 0; i < 3; i++) {
            const QRect box(view->butRects[i].topLeft() + QPoint(10, 8), QSize(24, 24));
            int grey = 0;
            for (QPoint p : {box.topLeft(), box.topRight(), box.bottomLeft(), box.bottomRight()})
                grey += picture.pixelColor(p) == QColor(100, 100, 100);
            QCOMPARE(grey, i < 2 ? 4 : 0);
        }
    }

    // A preset effect's slider sets its value from a right click, which also
    // starts the effect; faces of every kind render.
    void presetSlider()
    {
        LiveFixture f;
        CEffectScene* scene = f.show->AddEffectScene();
        auto* preset = new CPresetEffect;
        scene->effects.append(preset);
        f.show->AddEffectScene();
        f.Open();
        CPageWnd* view = f.View();
        QVERIFY(view->effectMode);
        QCOMPARE(view->GetPresetEffectSliderRect(0, true), QRect(6, 30, 129, 24));
        QCOMPARE(view->GetPresetEffectSliderRect(0, false), QRect(19, 30, 104, 24));
        QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier, QPoint(71, 40));
        QCOMPARE(preset->value, 50);
        QTest::mouseClick(view, Qt::RightButton, Qt::NoModifier, QPoint(123, 40));
        QCOMPARE(preset->value, 100);
        QVERIFY(!view->grab().isNull());
    }
};
TAVREX_TEST(TestPageView)
#include "tst_pageview.moc"
