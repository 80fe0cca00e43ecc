/*
 * Checks the scene import dialog: the table it builds from the show's importScenes, the check list
 * that follows its boxes, and the result of its modal run. The scenes must be in the show before
 * the dialog is constructed, because the rows are expected right afterwards. Each test makes its
 * own ShowFixture first, so the dialog is destroyed before the show it reads.
 */
#include "TestRegistry.h"
#include "base/VXTranslate.h"
#include "base/widgets/VextorImportDlg.h"
#include "show/Scene.h"
#include "tests/show/ShowFixture.h"
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

namespace {
// Looks among the children of the cell's widget, so the check box has to sit inside a container
// and not be the cell widget itself. Gives null for a row without a cell widget.
QCheckBox* RowCheck(CVextorImportDlg& dlg, int row)
{
    QWidget* cell = dlg.sceneTable->cellWidget(row, 0);
    return cell ? cell->findChild<QCheckBox*>() : nullptr;
}

// Presses a button of the dialog's box once its modal run has started.
void PressLater(CVextorImportDlg& dlg, QDialogButtonBox::StandardButton which)
{
    // The zero timer fires only when an event loop runs, which here is the one inside exec, so it
    // must be set before that call. With the dialog as context, the press is dropped if the dialog
    // goes first.
    QTimer::singleShot(0, &dlg, [&dlg, which] {
        dlg.findChild<QDialogButtonBox*>()->button(which)->click();
    });
}
}

class TestImportDlg : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // Runs once before the tests, which compare titles and labels literally and so need the
        // language fixed.
        CVXTranslate::SetResFolder(":/Tavrex/Resources/");
        CVXTranslate::SetLanguage(0);
    }

    // One checked row per imported scene with its name; unchecking a row
    // clears its entry, checking sets it again.
    void rowsAndChecks()
    {
        ShowFixture f;
        QList<CScene*> scenes{new CScene("One"), new CScene("Two"), new CScene("Three")};
        f.show->importScenes = scenes;
        CVextorImportDlg dlg;
        QCOMPARE(dlg.windowTitle(), QString("Import"));
        QVERIFY(dlg.windowFlags() & Qt::Tool);
        QCOMPARE(dlg.minimumSize(), QSize(300, 400));
        QCOMPARE(dlg.findChild<QLabel*>()->text(), QString("Select Scenes :"));
        QCOMPARE(dlg.newPageCheck->text(), QString("Import in a new tab"));
        QVERIFY(dlg.newPageCheck->isChecked());
        QTableWidget* t = dlg.sceneTable;
        QCOMPARE(t->rowCount(), 3);
        QCOMPARE(t->columnCount(), 2);
        QCOMPARE(t->horizontalHeaderItem(1)->text(), QString("Name"));
        QVERIFY(!t->verticalHeader()->isVisible());
        QCOMPARE(t->item(1, 1)->text(), QString("Two"));
        QCOMPARE(t->item(1, 1)->flags(), Qt::ItemIsEnabled);
        QCOMPARE(dlg.checkList, QList<bool>({true, true, true}));
        for (int row = 0; row < 3; row++) {
            QVERIFY(RowCheck(dlg, row)->isChecked());
            // The property ties a box to its entry in checkList: both use the row number.
            QCOMPARE(RowCheck(dlg, row)->property("checkscene").toInt(), row);
        }

        // mouseClick aims at the centre of the box, so the dialog is shown first to have its cells
        // laid out.
        dlg.show();
        QTest::mouseClick(RowCheck(dlg, 1), Qt::LeftButton);
        QCOMPARE(dlg.checkList, QList<bool>({true, false, true}));
        QTest::mouseClick(RowCheck(dlg, 1), Qt::LeftButton);
        QTest::mouseClick(RowCheck(dlg, 2), Qt::LeftButton);
        QCOMPARE(dlg.checkList, QList<bool>({true, true, false}));
        // The test created these scenes and deletes them itself, then empties the show's list so
        // that the fixture is not left with dangling pointers.
        qDeleteAll(scenes);
        f.show->importScenes.clear();
    }

    void okAndCancel_data()
    {
        QTest::addColumn<int>("button");
        QTest::addColumn<int>("result");
        QTest::newRow("ok") << int(QDialogButtonBox::Ok) << int(QDialog::Accepted);
        QTest::newRow("cancel") << int(QDialogButtonBox::Cancel) << int(QDialog::Rejected);
    }
    void okAndCancel()
    {
        QFETCH(int, button);
        QFETCH(int, result);
        ShowFixture f;
        CVextorImportDlg dlg;
        // With nothing to import the dialog still opens, with an empty table.
        QCOMPARE(dlg.sceneTable->rowCount(), 0);
        PressLater(dlg, QDialogButtonBox::StandardButton(button));
        QCOMPARE(dlg.exec(), result);
    }
};
TAVREX_TEST(TestImportDlg)
#include "tst_importdlg.moc"
