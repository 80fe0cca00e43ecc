#include "TestRegistry.h"
#include "base/widgets/VXApplicationFont.h"
#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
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
    // QtTest's watchdog can miss the step from one test function or data row
    // to the next on a busy machine, and then times the whole program. The
    // one limit is ctest's: the watchdog only ends a program run by hand,
    // a minute past it.
    if (qEnvironmentVariableIsEmpty("QTEST_FUNCTION_TIMEOUT"))
        qputenv("QTEST_FUNCTION_TIMEOUT", QByteArray::number((TAVREX_TEST_TIMEOUT + 60) * 1000));
    // The test programs run side by side: each has a home (recovery copies)
    // and a runtime folder (single-instance sockets) of its own. A child a
    // test starts keeps those of its parent. The caches stay shared: built
    // again per process, the font and media plugin ones would cost seconds.
    const QByteArray child = qgetenv("TAVREX_TEST_CHILD");
    QTemporaryDir home;
    if (child.isEmpty() && home.isValid()) {
        if (qEnvironmentVariableIsEmpty("XDG_CACHE_HOME"))
            qputenv("XDG_CACHE_HOME", QFile::encodeName(QDir::homePath() + "/.cache"));
        for (const char* name : {"run", ".config", ".local/share"})
            QDir(home.path()).mkpath(name);
        QFile::setPermissions(home.filePath("run"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv("HOME", QFile::encodeName(home.path()));
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(home.filePath("run")));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.filePath(".config")));
        qputenv("XDG_DATA_HOME", QFile::encodeName(home.filePath(".local/share")));
    }
    QApplication app(argc, argv);
    // Windows are measured with the font the program runs with.
    VXSetApplicationFont();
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
