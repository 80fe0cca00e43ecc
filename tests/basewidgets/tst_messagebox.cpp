#include "TestRegistry.h"
#include "base/widgets/VXMessageBox.h"
#include <QApplication>
#include <QTest>
#include <QTimer>

namespace {
// Shared by the fake window and the replaced box, and emptied before each test.
QStringList events;

struct FakeVideoWnd : COnTopWnds {
    void LockVideoDlg() override { events << "lock"; }
    void RestoreVideoDlg() override { events << "restore"; }
};
}

class TestMessageBox : public QObject {
    Q_OBJECT
    FakeVideoWnd video;

private slots:
    void init()
    {
        events.clear();
        pOnTopWnds = &video;
        // Replaces the box so that nothing opens or waits for input. It records icon, buttons,
        // title and text, and answers Yes, which the question case expects to get back.
        SetVXMessageBox([](QMessageBox::Icon icon, QWidget*, QString const& title, QString const& text,
                            QMessageBox::StandardButtons buttons) {
            events << QString("box %1 %2 %3 %4").arg(int(icon)).arg(int(buttons)).arg(title, text);
            return int(QMessageBox::Yes);
        });
    }
    void cleanup()
    {
        // Runs after a failed test as well, so the global pointer never outlasts the test object
        // that holds the fake window.
        pOnTopWnds = nullptr;
        SetVXMessageBox({});
    }

    // Every box hides the stay-on-top window while it is open; the warning
    // shows the information icon.
    void boxBetweenLockAndRestore_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("icon");
        QTest::addColumn<int>("buttons");
        QTest::newRow("warning") << 0 << int(QMessageBox::Information) << int(QMessageBox::Ok);
        QTest::newRow("information") << 1 << int(QMessageBox::Information) << int(QMessageBox::Ok);
        QTest::newRow("question") << 2 << int(QMessageBox::Question) << int(QMessageBox::Yes | QMessageBox::No);
        QTest::newRow("critical") << 3 << int(QMessageBox::Critical) << int(QMessageBox::Ok);
    }
    void boxBetweenLockAndRestore()
    {
        QFETCH(int, kind);
        QFETCH(int, icon);
        QFETCH(int, buttons);
        if (kind == 0)
            VXWarning(nullptr, "T", "X");
        else if (kind == 1)
            VXInformation(nullptr, "T", "X");
        else if (kind == 2)
            QCOMPARE(VXQuestion(nullptr, "T", "X"), int(QMessageBox::Yes));
        else
            VXCritical(nullptr, "T", "X");
        // For a question the list reads lock, then "box 4 81920 T X", then restore; 81920 is Yes
        // (16384) plus No (65536).
        QCOMPARE(events, QStringList({"lock", QString("box %1 %2 T X").arg(icon).arg(buttons), "restore"}));
    }

    // The real box, from inside its own event loop: Escape answers No; closed,
    // it answers nothing, so that the caller keeps what it had.
    void realBox_data()
    {
        QTest::addColumn<bool>("escape");
        QTest::addColumn<int>("answer");
        QTest::newRow("Escape") << true << int(QMessageBox::No);
        QTest::newRow("closed") << false << int(QMessageBox::NoButton);
    }
    void realBox()
    {
        QFETCH(bool, escape);
        // Undoes what init has just set up, so this test gets the real box and no window to lock.
        SetVXMessageBox({});
        pOnTopWnds = nullptr;
        QTimer press;
        // VXQuestion blocks until the box is answered, so the answer must come from a timer
        // running in the box's own loop. The timer repeats because a tick may come before the box
        // is up; such a tick finds no modal widget and does nothing.
        press.setInterval(10);
        connect(&press, &QTimer::timeout, [escape] {
            if (QWidget* box = QApplication::activeModalWidget()) {
                if (escape)
                    QTest::keyClick(box, Qt::Key_Escape);
                else
                    box->close();
            }
        });
        press.start();
        QTEST(VXQuestion(nullptr, "T", "X"), "answer");
    }
};

TAVREX_TEST(TestMessageBox)
#include "tst_messagebox.moc"
