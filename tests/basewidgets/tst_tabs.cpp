#include "TestRegistry.h"
#include "base/VXFonts.h"
#include "base/widgets/VXMessageBox.h"
#include "base/widgets/VXTabs.h"
#include <QFontMetrics>
#include <QWheelEvent>
#include <memory>
#include <QSignalSpy>
#include <QTest>

namespace {
int questions = 0;
int answer = QMessageBox::Yes;

constexpr int kFar = 900000;
constexpr int kWidth = 400;

// Runs of tabs named alike, each after one named apart: the strip measures
// a run's name once, and each place shows names of other widths.
QStringList FarNames()
{
    QStringList names;
    names.reserve(kFar);
    const QString alike = QStringLiteral("Group");
    for (int i = 0; i < kFar; i++)
        names << (i % 7 == 3 ? QString::number(i) : alike);
    return names;
}

// One strip for the rows: the names are measured once.
std::unique_ptr<CHTabsWnd> farStrip;
CHTabsWnd& FarStrip()
{
    if (!farStrip) {
        farStrip.reset(new CHTabsWnd(QStringList{}));
        farStrip->Update(FarNames());
        farStrip->resize(kWidth, 30);
        farStrip->show();
    }
    return *farStrip;
}

int NameWidth(QString const& name)
{
    return QFontMetrics(VXArial(10)).horizontalAdvance(name);
}

// Every signal of a strip, in the order emitted.
struct Recorder {
    QStringList events;
    explicit Recorder(CHTabsWnd* tabs)
    {
        QObject::connect(tabs, &CHTabsWnd::tabAdded, [this] { events << "added"; });
        QObject::connect(tabs, &CHTabsWnd::tabClosed, [this](int i) { events << QString("closed %1").arg(i); });
        QObject::connect(tabs, &CHTabsWnd::tabChanged, [this](int i) { events << QString("changed %1").arg(i); });
        QObject::connect(tabs, &CHTabsWnd::doubleClicked, [this](int i) { events << QString("double %1").arg(i); });
        QObject::connect(tabs, &CHTabsWnd::sizeChanged, [this](int w) { events << QString("size %1").arg(w); });
    }
};
}

class TestTabs : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        questions = 0;
        answer = QMessageBox::Yes;
        SetVXMessageBox([](QMessageBox::Icon, QWidget*, QString const&, QString const&, QMessageBox::StandardButtons) {
            questions++;
            return answer;
        });
    }
    void cleanup() { SetVXMessageBox({}); }

    // A lone first tab has no close button and the short padding; the add
    // button appends "New" with a close button and makes it current.
    void layoutAndAddButton()
    {
        CHTabsWnd tabs("Main");
        tabs.resize(400, 30);
        tabs.show();
        const int w0 = NameWidth("Main") + 20;
        QCOMPARE(tabs.TabCount(), 1);
        QCOMPARE(tabs.TabRect(0), QRect(0, 2, w0, 28));
        QCOMPARE(tabs.AddRect(), QRect(w0, 2, 20, 28));
        QCOMPARE(tabs.TotalWidth(), w0 + 20);

        Recorder rec(&tabs);
        QTest::mouseClick(&tabs, Qt::LeftButton, {}, tabs.AddRect().center());
        const int w1 = NameWidth("New") + 40;
        QCOMPARE(tabs.TabCount(), 2);
        QCOMPARE(tabs.TabText(1), QString("New"));
        QCOMPARE(tabs.m_nCurTab, 1);
        QCOMPARE(tabs.TabRect(1), QRect(w0, 2, w1, 28));
        QCOMPARE(tabs.CloseRect(1), QRect(w0 + w1 - 20, 6, 16, 16));
        QCOMPARE(rec.events, QStringList({QString("size %1").arg(w0 + w1 + 20), "added"}));

        // AddTab and a renamed tab lay out again but report no user action.
        rec.events.clear();
        tabs.AddTab("Third");
        tabs.SetTabText(0, "Renamed");
        tabs.SetTabText(7, "Nowhere");
        QCOMPARE(tabs.m_nCurTab, 2);
        QCOMPARE(tabs.TabText(0), QString("Renamed"));
        QCOMPARE(tabs.TabRect(1).left(), NameWidth("Renamed") + 20);
        QCOMPARE(rec.events.filter("size").size(), 2);
        QCOMPARE(rec.events.size(), 2);
    }

    // A strip built from a list never offers a close button on those
    // positions, even after Update brings a longer list.
    void listConstructorFixesClosable()
    {
        CHTabsWnd tabs(QStringList{"Effects", "Page 1"});
        tabs.Update({"Effects", "Page 1", "Page 2", "Page 3"});
        QCOMPARE(tabs.TabRect(1).width(), NameWidth("Page 1") + 20);
        QCOMPARE(tabs.TabRect(2).width(), NameWidth("Page 2") + 40);
        tabs.show();
        Recorder rec(&tabs);
        QTest::mouseClick(&tabs, Qt::LeftButton, {}, tabs.CloseRect(1).center());
        QCOMPARE(questions, 0);
        QCOMPARE(rec.events, QStringList({"changed 1"}));
        QCOMPARE(tabs.TabCount(), 4);
    }

    // Closing the current tab k >= 1 makes k - 1 current without tabChanged;
    // a removal after the current keeps it; No changes nothing.
    void closing()
    {
        CHTabsWnd tabs("Main");
        for (QString name : {"A", "B", "C"})
            tabs.AddTab(name);
        tabs.resize(int(tabs.TotalWidth()) + 50, 30);
        tabs.show();
        tabs.m_nCurTab = 2;
        Recorder rec(&tabs);

        answer = QMessageBox::No;
        QTest::mouseClick(&tabs, Qt::LeftButton, {}, tabs.CloseRect(2).center());
        QCOMPARE(questions, 1);
        QCOMPARE(tabs.TabCount(), 4);
        QCOMPARE(tabs.m_nCurTab, 2);
        QVERIFY(rec.events.isEmpty());

        answer = QMessageBox::Yes;
        QTest::mouseClick(&tabs, Qt::LeftButton, {}, tabs.CloseRect(2).center());
        QCOMPARE(tabs.TabCount(), 3);
        QCOMPARE(tabs.TabText(2), QString("C"));
        QCOMPARE(tabs.m_nCurTab, 1);
        QCOMPARE(rec.events.filter("size").size(), 1);
        QCOMPARE(rec.events.last(), QString("closed 2"));
        QVERIFY(rec.events.filter("changed").isEmpty());

        tabs.RemoveTab(2);
        QCOMPARE(tabs.m_nCurTab, 1);
        QCOMPARE(tabs.TabCount(), 2);
    }

    // The current index never leaves the tabs: removing the current tab 0
    // keeps 0, and with no tab left it is 0. An index outside the tabs asks
    // nothing and changes nothing.
    void currentStaysInsideTabs()
    {
        CHTabsWnd tabs(QStringList{});
        tabs.AddTab("A");
        tabs.AddTab("B");
        tabs.m_nCurTab = 0;
        Recorder rec(&tabs);
        tabs.RemoveTab(0);
        QCOMPARE(tabs.m_nCurTab, 0);
        QCOMPARE(tabs.TabText(0), QString("B"));
        tabs.RemoveTab(0);
        QCOMPARE(tabs.TabCount(), 0);
        QCOMPARE(tabs.m_nCurTab, 0);
        QCOMPARE(tabs.AddRect(), QRect(0, 2, 20, 28));
        QCOMPARE(questions, 2);

        rec.events.clear();
        tabs.RemoveTab(0);
        tabs.RemoveTab(-1);
        QCOMPARE(questions, 2);
        QVERIFY(rec.events.isEmpty());
        tabs.resize(200, 30);
        QVERIFY(!tabs.grab().isNull());
    }

    // Presses that must emit nothing, a press on another tab, and double
    // clicks in and out of the close square of a tab that has no button.
    void pressesAndDoubleClicks()
    {
        CHTabsWnd tabs("Main");
        tabs.AddTab("Second");
        tabs.m_nCurTab = 0;
        tabs.resize(int(tabs.TotalWidth()) + 100, 30);
        tabs.show();
        Recorder rec(&tabs);
        const QRect first = tabs.TabRect(0);
        QTest::mouseClick(&tabs, Qt::LeftButton, {}, QPoint(first.center().x(), 1));
        QTest::mouseClick(&tabs, Qt::LeftButton, {}, QPoint(tabs.AddRect().right() + 10, 10));
        QTest::mouseClick(&tabs, Qt::LeftButton, {}, first.center());
        // A real double click: the first click's press, then the double click.
        auto doubleClick = [&tabs](QPoint pt) {
            QTest::mouseClick(&tabs, Qt::LeftButton, {}, pt);
            QTest::mouseDClick(&tabs, Qt::LeftButton, {}, pt);
        };
        doubleClick(tabs.CloseRect(0).center());
        QVERIFY(rec.events.isEmpty());

        doubleClick(QPoint(tabs.TabRect(1).left() + 3, 15));
        QCOMPARE(rec.events, QStringList({"changed 1", "double 1"}));
    }

    // The buttons show once the tabs outgrow the shown strip and hide when
    // removals bring them back; the scroll stays inside the tabs.
    void scrollContainer()
    {
        CVXTabsWnd box("Main");
        box.resize(250, 32);
        box.show();
        auto* buttons = box.findChild<CScrollButtons*>();
        CHTabsWnd* tabs = box.m_pTabs;
        QVERIFY(buttons);
        QVERIFY(buttons->isHidden());
        while (tabs->TotalWidth() <= tabs->width()) {
            QVERIFY(buttons->isHidden());
            tabs->AddTab("Page");
        }
        QVERIFY(buttons->isVisible());
        QCoreApplication::processEvents();
        for (int i = 0; i < 3; i++)
            tabs->AddTab("Page");
        QCoreApplication::processEvents();
        QCOMPARE(tabs->width(), 250 - buttons->width());

        const qint64 end = tabs->TotalWidth() - tabs->width();
        QCOMPARE(tabs->ScrollX(), 0);
        QTest::mouseClick(buttons, Qt::LeftButton, {}, QPoint(5, 10));
        QCOMPARE(tabs->ScrollX(), 0);
        QTest::mouseClick(buttons, Qt::LeftButton, {}, QPoint(30, 10));
        QCOMPARE(tabs->ScrollX(), std::min<qint64>(100, end));
        QVERIFY(end > 0);
        // A sideways wheel turns three steps of 20 pixels a notch.
        QWheelEvent wheel(QPointF(20, 10), tabs->mapToGlobal(QPoint(20, 10)), QPoint(), QPoint(-240, 0), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(tabs, &wheel);
        QCOMPARE(tabs->ScrollX(), std::min<qint64>(220, end));
        for (int i = 0; i < 20; i++)
            QTest::mouseClick(buttons, Qt::LeftButton, {}, QPoint(30, 10));
        QCOMPARE(tabs->ScrollX(), end);
        QCOMPARE(tabs->AddRect().right(), tabs->width() - 1);

        while (tabs->TotalWidth() > tabs->width()) {
            QVERIFY(buttons->isVisible());
            tabs->RemoveTab(tabs->TabCount() - 1);
            QCOMPARE(tabs->ScrollX(), std::max<qint64>(0, tabs->TotalWidth() - tabs->width()));
        }
        QVERIFY(buttons->isHidden());
    }

    // A click on a tab gives the strip the focus, and Left and Right then
    // scroll it a step, within its content; other keys go on to the parent.
    void arrowKeysScroll()
    {
        QWidget window;
        auto* box = new CVXTabsWnd("Main", &window);
        box->resize(250, 32);
        window.resize(250, 32);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        CHTabsWnd* tabs = box->m_pTabs;
        while (tabs->TotalWidth() <= 2 * tabs->width())
            tabs->AddTab("Page");
        QCoreApplication::processEvents();
        const qint64 end = tabs->TotalWidth() - tabs->width();
        QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->TabRect(0).center());
        QVERIFY(box->hasFocus());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right);
        QCOMPARE(tabs->ScrollX(), CVXTabsWnd::kKeyStep);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right);
        QCOMPARE(tabs->ScrollX(), 2 * CVXTabsWnd::kKeyStep);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Left);
        QCOMPARE(tabs->ScrollX(), CVXTabsWnd::kKeyStep);
        for (int i = 0; i < 3; i++)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Left);
        QCOMPARE(tabs->ScrollX(), 0);
        while (tabs->ScrollX() < end)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right);
        QCOMPARE(tabs->ScrollX(), end);

        QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
        QApplication::sendEvent(box, &down);
        QVERIFY(!down.isAccepted());
        QCOMPARE(tabs->ScrollX(), end);
    }

    // A show of 900,000 groups: the strip paints at any scroll what a strip
    // of only the tabs shown there paints, also when a part of it is
    // exposed, and a click far along picks that tab.
    void paintAndPressFarAlong_data()
    {
        QTest::addColumn<int>("first");
        QTest::addColumn<int>("into");
        QTest::addColumn<int>("current");
        QTest::newRow("start") << 0 << 0 << 0;
        // Cut before its name: text drawn from left of the widget is placed
        // a fraction of a pixel apart from text drawn from its right.
        QTest::newRow("far along, cut at the left") << 650000 << 7 << 650003;
        QTest::newRow("far along, current off screen") << 899000 << 0 << 3;
        QTest::newRow("the end") << kFar << 0 << kFar - 2;
    }
    void paintAndPressFarAlong()
    {
        QFETCH(int, first);
        QFETCH(int, into);
        QFETCH(int, current);
        CHTabsWnd& tabs = FarStrip();
        tabs.m_nCurTab = current;
        tabs.ScrollTo(first < kFar ? tabs.TabRect(first).left() + tabs.ScrollX() + into : tabs.TotalWidth());
        if (first == kFar) {
            for (first = kFar - 1; tabs.TabRect(first).left() > 0; first--) {}
            into = -tabs.TabRect(first).left();
            QCOMPARE(tabs.AddRect().right(), tabs.width() - 1);
        }
        QCOMPARE(tabs.TabRect(first).left(), -into);
        // The tabs shown, and the one before whose outline touches the
        // first, unscrolled; the strip drawn over them where they lie.
        const int from = std::max(0, first - 1);
        const int cut = into + (first - from) * tabs.TabRect(from).width();
        CHTabsWnd shown(QStringList{});
        QStringList names;
        for (int i = from; i < std::min(first + 12, kFar); i++)
            names << tabs.TabText(i);
        shown.Update(names);
        shown.m_nCurTab = current - from;
        shown.resize(kWidth + cut, 30);
        const QRect visible(cut, 0, kWidth, 30);
        const QImage expected = shown.grab().toImage().copy(visible);
        QImage painted(shown.size(), expected.format());
        painted.fill(Qt::magenta);
        tabs.render(&painted, visible.topLeft());
        QCOMPARE(painted.copy(visible), expected);
        // Exposed in parts, each tab reaching in is painted whole there.
        for (int x : {0, 37, 150}) {
            const QRect part(x, 0, 61, 30);
            QImage image(painted.size(), painted.format());
            image.fill(Qt::magenta);
            tabs.render(&image, visible.topLeft() + part.topLeft(), QRegion(part));
            QCOMPARE(image.copy(part.translated(cut, 0)), expected.copy(part));
        }

        const int target = std::min(first + 2, kFar - 1);
        QSignalSpy changed(&tabs, &CHTabsWnd::tabChanged);
        QTest::mouseClick(&tabs, Qt::LeftButton, {}, QPoint(tabs.TabRect(target).left() + 3, 15));
        QCOMPARE(tabs.m_nCurTab, target);
        QCOMPARE(changed.count(), target == current ? 0 : 1);
        if (tabs.AddRect().right() < tabs.width()) {
            QTest::mouseClick(&tabs, Qt::LeftButton, {}, tabs.AddRect().center());
            QCOMPARE(tabs.TabCount(), kFar + 1);
            QCOMPARE(tabs.TabText(kFar), QString("New"));
            tabs.RemoveTab(kFar);
        }
    }
    void cleanupTestCase() { farStrip.reset(); }

    // Icon tabs are 29 pixels apart from the top; a press picks one once.
    void verticalTabs()
    {
        CVTabsWnd bar;
        for (QString name : {"Presets", "Cursors", "Commands", "Fading", "Timeline"})
            bar.AddTab(QString(":/Tavrex/Images/Icons/%1.png").arg(name));
        bar.resize(30, 300);
        bar.show();
        QSignalSpy spy(&bar, &CVTabsWnd::tabChanged);
        QTest::mouseClick(&bar, Qt::LeftButton, {}, QPoint(10, 29));
        QTest::mouseClick(&bar, Qt::LeftButton, {}, QPoint(10, 40));
        QTest::mouseClick(&bar, Qt::LeftButton, {}, QPoint(10, 29 * 5 + 3));
        QTest::mouseClick(&bar, Qt::LeftButton, {}, QPoint(1, 10));
        QCOMPARE(spy.count(), 1);
        QCOMPARE(spy.at(0).at(0).toInt(), 1);
        QCOMPARE(bar.m_nCurTab, 1);
        QVERIFY(!bar.grab().isNull());
    }

    // The pictures the strips load are compiled in.
    void picturesPresent()
    {
        for (QString file : {"Others/addtab.png", "Others/closetab.png", "Others/ArrowL.png", "Others/ArrowR.png",
                             "Others/ArrowLP.png", "Others/ArrowRP.png", "Icons/Presets.png", "Icons/Cursors.png",
                             "Icons/Commands.png", "Icons/Fading.png", "Icons/Timeline.png"})
            QCOMPARE(QPixmap(":/Tavrex/Images/" + file).size(), QSize(16, 16));
    }
};

TAVREX_TEST(TestTabs)
#include "tst_tabs.moc"
