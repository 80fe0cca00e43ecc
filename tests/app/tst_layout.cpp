#include "TestRegistry.h"
#include "SizeWatch.h"
#include "WindowHelpers.h"
#include "app/ToolsWnd.h"
#include "app/VXSplitBar.h"
#include "base/widgets/SmallControls.h"
#include "base/widgets/VXTabs.h"
#include "ui/live/FadingWnd.h"
#include "ui/live/LiveCommandsWnd.h"
#include "ui/live/PagesWnd.h"
#include "ui/scene/CursorsWnd.h"
#include "ui/scene/PresetsWnd.h"
#include "ui/timeline/TimeLineWnd.h"
#include <QAction>
#include <QPointer>
#include <QScreen>
#include <QSplitter>

namespace {
// The window shown at the size of the offscreen screen, laid out.
struct LayoutFixture : WindowFixture {
    QPointer<Tavrex> window;

    ~LayoutFixture() { delete window; }
    void Start(QSize const& size = QSize(800, 600))
    {
        window = new Tavrex;
        window->resize(size);
        window->QWidget::show();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        Settle();
    }
    // A switch waits for the event loop; the new layout is laid out by the next pass.
    static void Settle()
    {
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }
    // The window parameters a previous run stored.
    void WriteWindowParams(int page, int tab, bool vertical, QList<int> const& sizes)
    {
        CIniFile ini;
        ini.filePath = Path("Tavrex.ini");
        ini.secretStore = &secrets;
        ini.Read();
        ini.curPage = page;
        ini.curToolTab = tab;
        ini.bVertLayout = vertical;
        ini.splitterSizes = sizes;
        ini.Write();
    }
    // Tab bar, tab actions and the tool area agree on one tab; returns it.
    int CurrentTab() const
    {
        const int tab = window->nCurTab;
        QWidget* const windows[] = {window->pPresetsWnd, window->pCursorsWnd, window->pLiveCommandsWnd,
                                    window->pFadingWnd, window->pTimeLineWnd};
        [&] {
            QCOMPARE(window->pToolsWnd->pTabBar->m_nCurTab, tab);
            for (int i = 0; i < NbDisplayTabs; i++) {
                QCOMPARE(window->pTabActs[i]->isChecked(), i == tab);
                QCOMPARE(windows[i]->isVisible(), i == tab);
                // Those not shown stay the main window's.
                QCOMPARE(windows[i]->parentWidget() == window, i != tab);
            }
            QCOMPARE(window->pToolsWnd->pScrollArea->widget(), windows[tab]);
        }();
        return tab;
    }
    void ClickTab(int i)
    {
        QTest::mouseClick(window->pToolsWnd->pTabBar, Qt::LeftButton, {}, QPoint(15, 29 * i + 14));
    }
    // Drags the handle in front of widget index of the splitter by delta.
    static void Drag(QSplitter* splitter, int index, QPoint delta)
    {
        // A drag that switches the layout deletes the handle.
        QPointer<QSplitterHandle> handle = splitter->handle(index);
        const QPoint from = handle->rect().center();
        const QPoint to = from + delta;
        QMouseEvent press(QEvent::MouseButtonPress, from, handle->mapToGlobal(from), Qt::LeftButton, Qt::LeftButton, {});
        QCoreApplication::sendEvent(handle, &press);
        QMouseEvent move(QEvent::MouseMove, to, handle->mapToGlobal(to), Qt::NoButton, Qt::LeftButton, {});
        QCoreApplication::sendEvent(handle, &move);
        QMouseEvent release(QEvent::MouseButtonRelease, to, move.globalPos(), Qt::LeftButton, Qt::NoButton, {});
        QCoreApplication::sendEvent(handle, &release);
        Settle();
    }
    void ClickSplitBar()
    {
        QTest::mouseClick(window->pSplitBar, Qt::LeftButton);
        Settle();
    }
};
}

class TestLayout : public QObject {
    Q_OBJECT
private slots:
    // The tab bar and the tab actions lead to the same state; the presets tab
    // holds the tool area at 345 pixels, the others let it grow; the tab
    // already current changes nothing.
    void toolTabs()
    {
        LayoutFixture f;
        f.Start();
        CToolsWnd* tools = f.window->pToolsWnd;
        QCOMPARE(f.CurrentTab(), int(TabPresets));
        QCOMPARE(tools->minimumHeight(), 345);
        QCOMPARE(tools->maximumHeight(), 345);

        f.ClickTab(2);
        QCOMPARE(f.CurrentTab(), int(TabCommands));
        QCOMPARE(tools->minimumHeight(), 345);
        QCOMPARE(tools->maximumHeight(), QWIDGETSIZE_MAX);
        QCOMPARE(tools->pScrollArea->alignment(), Qt::AlignCenter);
        QCOMPARE(tools->pScrollArea->horizontalScrollBarPolicy(), Qt::ScrollBarAsNeeded);

        f.window->pTabActs[TabTimeLine]->trigger();
        QCOMPARE(f.CurrentTab(), int(TabTimeLine));
        // Again: the action stays checked and nothing moves.
        f.window->pTabActs[TabTimeLine]->trigger();
        QCOMPARE(f.CurrentTab(), int(TabTimeLine));
        f.ClickTab(4);
        QCOMPARE(f.CurrentTab(), int(TabTimeLine));

        f.ClickTab(3);
        QCOMPARE(f.CurrentTab(), int(TabFading));
        f.window->pTabActs[TabPresets]->trigger();
        QCOMPARE(f.CurrentTab(), int(TabPresets));
        QCOMPARE(tools->maximumHeight(), 345);
        QCOMPARE(tools->pScrollArea->alignment(), Qt::AlignLeft);
        QCOMPARE(tools->pScrollArea->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);

        // The programmatic form leaves the tab bar alone.
        f.window->ShowCursors();
        QCOMPARE(f.window->nCurTab, int(TabCursors));
        QCOMPARE(tools->pTabBar->m_nCurTab, int(TabPresets));
        QVERIFY(f.window->pTabActs[TabCursors]->isChecked());

        // Hidden tool windows go with the main window.
        QPointer<QWidget> presets = f.window->pPresetsWnd;
        QPointer<QWidget> fading = f.window->pFadingWnd;
        delete f.window;
        QVERIFY(presets.isNull());
        QVERIFY(fading.isNull());
    }

    // A press on the split bar switches the layout and a second press gives
    // the first back with the same column widths; a short drag of the bar's
    // handle snaps back to 9 pixels, a long one switches.
    void splitBar()
    {
        LayoutFixture f;
        f.Start();
        Tavrex* w = f.window;
        QVERIFY(w->pVertSplitter);
        QCOMPARE(w->centralWidget(), w->pVertSplitter);
        QCOMPARE(w->pVertBottomSplitter->sizes().value(0), 9);
        // No stored sizes: two equal columns.
        const QList<int> columns = w->pVertTopSplitter->sizes();
        QVERIFY(qAbs(columns.value(0) - columns.value(1)) <= 1);

        f.ClickSplitBar();
        QVERIFY(!w->iniFile.bVertLayout);
        QVERIFY(!w->pSplitBar->bVertical);
        QVERIFY(!w->pVertSplitter);
        QCOMPARE(w->centralWidget(), w->pHorzSplitter);
        QCOMPARE(w->pHorzSplitter->sizes(), columns);
        QCOMPARE(w->pHorzLeftSplitter->sizes().value(1), 9);

        f.window->pHorzSplitter->setSizes({300, 498});
        f.Settle();
        const QList<int> moved = w->pHorzSplitter->sizes();
        f.ClickSplitBar();
        QVERIFY(w->iniFile.bVertLayout);
        QVERIFY(w->pSplitBar->bVertical);
        QCOMPARE(w->pVertTopSplitter->sizes(), moved);
        f.ClickSplitBar();
        f.ClickSplitBar();
        QCOMPARE(w->pVertTopSplitter->sizes(), moved);

        // Vertical layout: up to the pages window's width it snaps back.
        LayoutFixture::Drag(w->pVertBottomSplitter, 1, QPoint(100, 0));
        QVERIFY(w->iniFile.bVertLayout);
        QCOMPARE(w->pVertBottomSplitter->sizes().value(0), 9);
        LayoutFixture::Drag(w->pVertBottomSplitter, 1, QPoint(moved.value(0) + 50, 0));
        QVERIFY(!w->iniFile.bVertLayout);
        QCOMPARE(w->pHorzSplitter->sizes(), moved);

        // Horizontal layout: up to the tool area's height it snaps back.
        LayoutFixture::Drag(w->pHorzLeftSplitter, 1, QPoint(0, -100));
        QVERIFY(!w->iniFile.bVertLayout);
        QCOMPARE(w->pHorzLeftSplitter->sizes().value(1), 9);
        LayoutFixture::Drag(w->pHorzLeftSplitter, 1, QPoint(0, -400));
        QVERIFY(w->iniFile.bVertLayout);
        QCOMPARE(w->pVertBottomSplitter->sizes().value(0), 9);
    }

    // Every tool tab reached from every other one, in both layouts, in a
    // window of a desktop's size: no widget of the tool area grows taller
    // than the window on the way, and no fader draws a picture beyond it.
    void toolTabSizes()
    {
        LayoutFixture f;
        f.Start(QSize(1900, 1040));
        Tavrex* w = f.window;
        QCOMPARE(w->height(), 1040);
        CToolsWnd* tools = w->pToolsWnd;
        SizeWatch watch([tools](QWidget const* widget) {
            return widget == tools || tools->isAncestorOf(widget) ? QSize(INT_MAX, 1040) : QSize();
        });
        for (bool vertical : {true, false}) {
            if (w->iniFile.bVertLayout != vertical)
                f.ClickSplitBar();
            QCOMPARE(w->iniFile.bVertLayout, vertical);
            QCOMPARE(w->pSplitBar->bVertical, vertical);
            for (int from = 0; from < NbDisplayTabs; from++)
                for (int to = 0; to < NbDisplayTabs; to++) {
                    if (to == from)
                        continue;
                    w->pTabActs[from]->trigger();
                    f.Settle();
                    w->pTabActs[to]->trigger();
                    f.Settle();
                    QCOMPARE(f.CurrentTab(), to);
                }
        }
        QCOMPARE(w->height(), 1040);
        watch.CheckAll();
        QVERIFY2(watch.faults.isEmpty(), qPrintable(watch.faults.join('\n')));
    }

    // A fader stretched far beyond the screen and its window, as a layout
    // on its way may do, draws a picture no larger than those.
    void stretchedFaders()
    {
        QWidget window;
        window.resize(1900, 1040);
        const QList<QWidget*> faders = {new CLiveSlider(&window), new CPlaySlider(&window),
                                        new CTavSlider("Red", false, &window), new CHTavSlider("Red", false, &window)};
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const QSize shown = window.size().expandedTo(window.screen()->virtualSize());
        for (QWidget* fader : faders) {
            fader->resize(fader->maximumSize().boundedTo(QSize(100000, 100000)));
            QVERIFY(fader->width() == 100000 || fader->height() == 100000);
            QPixmap const* picture = SizeWatch::FaderPicture(fader);
            QVERIFY2(!picture->isNull(), fader->metaObject()->className());
            QVERIFY2(SizeWatch::Fits(picture->size(), shown.boundedTo(fader->size())),
                     qPrintable(SizeWatch::Name(fader, picture->size())));
            // Within the window the picture is the whole fader.
            fader->resize(fader->minimumSize().expandedTo(QSize(200, 200)).boundedTo(fader->maximumSize()));
            QCOMPARE(picture->size(), fader->size());
        }
    }

    // Muting shows 0 and keeps the level; un-muting gives it back.
    void muteAndUnmute()
    {
        LayoutFixture f;
        f.Start();
        Tavrex* w = f.window;
        w->pVolumeSlider->setValue(60);
        QCOMPARE(w->show.volume, 60);
        w->pVolumeAct->trigger();
        QVERIFY(!w->bSoundOn);
        QCOMPARE(w->pVolumeSlider->value(), 0);
        QVERIFY(!w->pVolumeSlider->isEnabled());
        QCOMPARE(w->show.volume, 0);
        w->pVolumeAct->trigger();
        QVERIFY(w->bSoundOn);
        QCOMPARE(w->pVolumeSlider->value(), 60);
        QVERIFY(w->pVolumeSlider->isEnabled());
        QCOMPARE(w->show.volume, 60);
        QCOMPARE(w->nVolume, 60);
    }

    // Page, tool tab, layout and column sizes of the previous run come back,
    // and go back into the settings at close.
    void windowParams()
    {
        LayoutFixture f;
        f.WriteWindowParams(1, TabFading, false, {300, 500});
        f.Start();
        QCOMPARE(f.CurrentTab(), int(TabFading));
        QCOMPARE(f.window->centralWidget(), f.window->pHorzSplitter);
        QCOMPARE(f.window->show.pages.size(), 1);
        QCOMPARE(f.window->pPagesWnd->nCurTab, 1);
        f.window->pHorzSplitter->setSizes({250, 548});
        f.Settle();
        const QList<int> sizes = f.window->pHorzSplitter->sizes();
        f.ClickTab(TabCursors);
        delete f.window;
        QVERIFY(f.SettingsText().contains(QString("WindowParams=1|1|0|%1|%2\n").arg(sizes.value(0)).arg(sizes.value(1))));

        // The next start shows them again.
        f.Start();
        QCOMPARE(f.CurrentTab(), int(TabCursors));
        QCOMPARE(f.window->pHorzSplitter->sizes(), sizes);
        delete f.window;

        // A page beyond the show's pages and a tab beyond the tab bar change
        // nothing; the vertical layout takes the stored column sizes.
        f.WriteWindowParams(2, 7, true, sizes);
        f.Start();
        QCOMPARE(f.CurrentTab(), int(TabPresets));
        QCOMPARE(f.window->pPagesWnd->nCurTab, 0);
        QCOMPARE(f.window->pVertTopSplitter->sizes(), sizes);
    }
};
TAVREX_TEST(TestLayout)
#include "tst_layout.moc"
