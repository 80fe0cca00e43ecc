#include "TestRegistry.h"
#include "base/VXFonts.h"
#include "base/widgets/VXMessageBox.h"
#include "base/widgets/VXTabs.h"
#include <QFontMetrics>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

namespace {
int questions = 0;
int answer = QMessageBox::Yes;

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
        QCOMPARE(tabs.minimumWidth(), w0 + 20);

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
        tabs.resize(tabs.minimumWidth() + 50, 30);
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
        tabs.resize(tabs.minimumWidth() + 100, 30);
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

    // The buttons show once the tabs outgrow the shown container and hide
    // when removals bring them back; the bar stays inside its range.
    void scrollContainer()
    {
        CVXTabsWnd box("Main");
        box.resize(250, 32);
        box.show();
        auto* buttons = box.findChild<CScrollButtons*>();
        auto* area = box.findChild<CScrollButtonsArea*>();
        QVERIFY(buttons && area);
        QVERIFY(buttons->isHidden());
        while (box.m_pTabs->minimumWidth() <= area->width()) {
            QVERIFY(buttons->isHidden());
            box.m_pTabs->AddTab("Page");
        }
        QVERIFY(buttons->isVisible());
        QCoreApplication::processEvents();
        for (int i = 0; i < 3; i++)
            box.m_pTabs->AddTab("Page");
        QCoreApplication::processEvents();

        QScrollBar* bar = area->horizontalScrollBar();
        QCOMPARE(bar->value(), bar->minimum());
        QTest::mouseClick(buttons, Qt::LeftButton, {}, QPoint(5, 10));
        QCOMPARE(bar->value(), bar->minimum());
        QTest::mouseClick(buttons, Qt::LeftButton, {}, QPoint(30, 10));
        QCOMPARE(bar->value(), qMin(100, bar->maximum()));
        QVERIFY(bar->maximum() > 0);

        while (box.m_pTabs->minimumWidth() > area->width()) {
            QVERIFY(buttons->isVisible());
            box.m_pTabs->RemoveTab(box.m_pTabs->TabCount() - 1);
        }
        QVERIFY(buttons->isHidden());
    }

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
