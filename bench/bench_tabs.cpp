// The group tabs of a show of 900,000 groups: a repaint of the strip as the
// window shows it far along, a scroll by one button press, a click there, a
// rename of the first group, the layout when the show is opened, and the
// measuring of every name that a first scroll to the last tab costs.
#include "base/widgets/VXTabs.h"
#include <QApplication>
#include <QPaintEvent>
#include "BenchMain.h"
#include <benchmark/benchmark.h>

namespace {
constexpr int kGroups = 900000;

QStringList GroupNames()
{
    QStringList names;
    names.reserve(kGroups);
    for (int i = 0; i < kGroups; i++)
        names << QString("Group %1").arg(i);
    return names;
}

// The strip in its container, 1,200 pixels wide, shown far along.
struct TabsBench {
    CVXTabsWnd box{QStringList{}};
    CHTabsWnd* tabs = box.m_pTabs;
    TabsBench()
    {
        tabs->Update(GroupNames());
        box.resize(1200, 32);
        box.show();
        QCoreApplication::processEvents();
        tabs->ScrollTo(tabs->TotalWidth() / 2);
        tabs->m_nCurTab = kGroups / 2;
    }
};

void BM_Tabs900k_Repaint(benchmark::State& state)
{
    TabsBench bench;
    for (auto _ : state)
        bench.tabs->repaint();
}
BENCHMARK(BM_Tabs900k_Repaint)->Unit(benchmark::kMicrosecond);

void BM_Tabs900k_ScrollButton(benchmark::State& state)
{
    TabsBench bench;
    auto* buttons = bench.box.findChild<CScrollButtons*>();
    int k = 0;
    for (auto _ : state) {
        const QPoint at(++k % 2 ? 30 : 5, 10);
        QMouseEvent press(QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(buttons, &press);
        bench.tabs->repaint();
    }
}
BENCHMARK(BM_Tabs900k_ScrollButton)->Unit(benchmark::kMicrosecond);

void BM_Tabs900k_Click(benchmark::State& state)
{
    TabsBench bench;
    int k = 0;
    for (auto _ : state) {
        const QPoint at(bench.tabs->TabRect(kGroups / 2 + (++k % 3)).left() + 3, 15);
        QMouseEvent press(QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(bench.tabs, &press);
        bench.tabs->repaint();
    }
}
BENCHMARK(BM_Tabs900k_Click)->Unit(benchmark::kMicrosecond);

// A show opened: the names the strip shows first measured.
void BM_Tabs900k_Update(benchmark::State& state)
{
    const QStringList names = GroupNames();
    CHTabsWnd tabs(QStringList{});
    for (auto _ : state)
        tabs.Update(names);
}
BENCHMARK(BM_Tabs900k_Update)->Unit(benchmark::kMillisecond);

// Once, the first scroll to the last tab: every name measured.
void BM_Tabs900k_MeasureAll(benchmark::State& state)
{
    const QStringList names = GroupNames();
    CHTabsWnd tabs(QStringList{});
    for (auto _ : state) {
        tabs.Update(names);
        benchmark::DoNotOptimize(tabs.TotalWidth());
    }
}
BENCHMARK(BM_Tabs900k_MeasureAll)->Unit(benchmark::kMillisecond)->Iterations(1);

// The first group renamed: every tab after it moves.
void BM_Tabs900k_RenameFirst(benchmark::State& state)
{
    TabsBench bench;
    int k = 0;
    for (auto _ : state) {
        bench.tabs->SetTabText(0, ++k % 2 ? QStringLiteral("Global") : QStringLiteral("All the fixtures"));
        bench.tabs->repaint();
    }
}
BENCHMARK(BM_Tabs900k_RenameFirst)->Unit(benchmark::kMicrosecond);
}

TAVREX_BENCHMARK_MAIN(QApplication)
