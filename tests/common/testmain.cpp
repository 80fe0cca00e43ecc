#include "TestRegistry.h"
#include "base/widgets/VXApplicationFont.h"
#include <QApplication>
#include <QTest>
#include <memory>

std::vector<std::pair<const char*, TestRegistry::Factory>>& TestRegistry::all()
{
    static std::vector<std::pair<const char*, Factory>> list;
    return list;
}

int TestRegistry::add(const char* name, Factory f)
{
    all().emplace_back(name, std::move(f));
    return int(all().size());
}

std::vector<std::pair<const char*, TestRegistry::Child>>& TestRegistry::children()
{
    static std::vector<std::pair<const char*, Child>> list;
    return list;
}

int TestRegistry::addChild(const char* name, Child f)
{
    children().emplace_back(name, std::move(f));
    return int(children().size());
}

// Usage: tst_area [TestClass] [QtTest options...]. A first argument naming a
// registered class runs only that class.
int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
    // QtTest's watchdog can miss the end of a data row when the next begins at
    // once, and then times several rows as one. Give it the whole time ctest
    // gives a test (600 s), less a margin for its stack trace.
    if (qEnvironmentVariableIsEmpty("QTEST_FUNCTION_TIMEOUT"))
        qputenv("QTEST_FUNCTION_TIMEOUT", "540000");
    QApplication app(argc, argv);
    // Windows are measured with the font the program runs with.
    VXSetApplicationFont();
    const QByteArray child = qgetenv("TAVREX_TEST_CHILD");
    if (!child.isEmpty()) {
        for (auto& [name, run] : TestRegistry::children())
            if (child == name)
                return run();
        return 2;
    }
    QStringList args = app.arguments();
    QString only;
    if (args.size() > 1 && !args[1].startsWith('-')) {
        only = args[1];
        args.removeAt(1);
    }
    int failed = 0;
    for (auto& [name, make] : TestRegistry::all()) {
        if (!only.isEmpty() && only != QLatin1String(name))
            continue;
        std::unique_ptr<QObject> obj(make());
        failed += QTest::qExec(obj.get(), args);
    }
    return failed ? 1 : 0;
}
