#include "TestRegistry.h"
#include "base/widgets/VXFileDialog.h"
#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QFileDialog>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>

namespace {
void Touch(QString const& path)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
}

// Runs `answer` on the open chooser once it is up.
void Answer(std::function<void(QFileDialog*)> answer)
{
    QTimer::singleShot(0, [answer] {
        auto* chooser = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        QVERIFY(chooser);
        answer(chooser);
    });
}
}

class TestFileChooser : public QObject {
    Q_OBJECT

private slots:
    // The open chooser outlives its answer (taking it down would hold the
    // output as the file is to be read), and each use starts afresh: the
    // caller's title, folder and filter, nothing of the last choice.
    void openChooserKeptBetweenUses()
    {
        QTemporaryDir first, second;
        Touch(first.filePath("a.kv2"));
        Touch(second.filePath("b.kv2"));
        QWidget parent;
        QPointer<QFileDialog> used;
        Answer([&](QFileDialog* chooser) {
            used = chooser;
            QCOMPARE(chooser->windowTitle(), QString("Import"));
            chooser->selectFile(first.filePath("a.kv2"));
            QMetaObject::invokeMethod(chooser, "accept");
        });
        QCOMPARE(VXGetOpenFileName(&parent, "Import", first.path(), "Projects (*.kv1 *.kv2)"),
                 first.filePath("a.kv2"));
        QVERIFY(used);
        QVERIFY(used->isHidden());

        QStringList filters;
        QString folder;
        QStringList selected;
        QPointer<QFileDialog> again;
        Answer([&](QFileDialog* chooser) {
            again = chooser;
            filters = chooser->nameFilters();
            folder = chooser->directory().absolutePath();
            selected = chooser->selectedFiles();
            chooser->reject();
        });
        QCOMPARE(VXGetOpenFileName(&parent, "Open project", second.path(), "Projects (*.kv3)"), QString());
        QCOMPARE(again, used);
        QCOMPARE(again->windowTitle(), QString("Open project"));
        QCOMPARE(filters, QStringList{"Projects (*.kv3)"});
        QCOMPARE(folder, QDir(second.path()).absolutePath());
        QVERIFY2(!selected.join(' ').contains("a.kv2"), qPrintable(selected.join(' ')));
    }

    // Each window keeps a chooser of its own, shared by its controls: an
    // Open from a dialog over the window leaves the window's chooser as it
    // was, and each chooser goes with its window.
    void eachWindowKeepsItsOwnChooser()
    {
        QTemporaryDir dir;
        Touch(dir.filePath("a.kv2"));
        auto* window = new QWidget;
        auto* dialog = new QDialog(window);
        auto open = [&dir](QWidget* parent) {
            QPointer<QFileDialog> used;
            Answer([&used](QFileDialog* chooser) {
                used = chooser;
                chooser->reject();
            });
            VXGetOpenFileName(parent, "Open", dir.path(), "Projects (*.kv2)");
            return used;
        };
        const QPointer<QFileDialog> windows = open(window);
        const QPointer<QFileDialog> dialogs = open(dialog);
        QVERIFY(windows && dialogs);
        QVERIFY(windows != dialogs);
        QCOMPARE(windows->parentWidget(), window);
        QCOMPARE(dialogs->parentWidget(), static_cast<QWidget*>(dialog));
        QCOMPARE(open(window), windows);
        QCOMPARE(open(dialog), dialogs);
        // A control of the window opens the window's.
        QCOMPARE(open(new QWidget(window)), windows);
        delete dialog;
        QVERIFY(!dialogs);
        QVERIFY(windows);
        QCOMPARE(open(window), windows);
        delete window;
        QVERIFY(!windows);
    }
};

TAVREX_TEST(TestFileChooser)
#include "tst_filechooser.moc"
