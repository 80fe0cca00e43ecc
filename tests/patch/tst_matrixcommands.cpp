/*
 * Tests the matrix dialog in two ways: built directly over a bench, to check its sizing, scrolling
 * and playback, and opened by the patch tab's commands, to check what the tab does with the
 * result. For the second way DlgAnswer replaces the step that runs the dialog, so a function
 * changes the dialog and returns Accepted or Rejected without a modal loop. The tests then compare
 * the tab's fixtures, matrices, selection and copy buffer with what was there before.
 */
#include "PatchBench.h"
#include "TestRegistry.h"
#include "base/widgets/SmallControls.h"
#include "ui/patch/MatrixDlg.h"
#include "ui/patch/MatrixWnd.h"
#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>

namespace {
// Runs the tab's matrix dialog through an answer; clears it on leaving.
struct DlgAnswer {
    // The hook is static and so shared by all tabs. The destructor clears it without restoring an
    // earlier one, so two answers must not be nested; the blocks around them in the tests end one
    // before the next begins.
    explicit DlgAnswer(std::function<int(CMatrixDlg&)> answer) { CPatchTab::runMatrixDlg = std::move(answer); }
    ~DlgAnswer() { CPatchTab::runMatrixDlg = {}; }
};

// Lists the members in cell order as name@address, so one comparison covers order, naming and
// channels.
QStringList Names(CDrawMatrix const* matrix)
{
    QStringList names;
    for (CDrawFixture const* record : matrix->fixtures)
        names << QString("%1@%2").arg(record->name).arg(record->address);
    return names;
}
}

// The matrix dialog and the patch tab's matrix commands.
class TestMatrixCommands : public QObject {
    Q_OBJECT
private slots:
    void startingSize_data()
    {
        QTest::addColumn<int>("blocker"); // first channel of a record in the way, -1 none
        QTest::addColumn<int>("side");
        // The side is that of the largest square that fits, up to 10. A blocker at 150 leaves 150
        // / 3 = 50 cells, so 7 x 7 = 49 fits and 8 x 8 does not; one at 21 leaves 7 cells, enough
        // for 2 x 2 only. With 200 free, 14 x 14 would fit, but 10 is expected.
        QTest::newRow("50 free") << 150 << 7;
        QTest::newRow("200 free, capped") << -1 << 10;
        QTest::newRow("7 free") << 21 << 2;
    }
    void startingSize()
    {
        QFETCH(int, blocker);
        TabBench b;
        CFixtureProfile* rgb = b.Owned(3);
        b.Edit(rgb, "RGB");
        if (blocker >= 0) {
            b.tab->lists.fixtures << new CDrawFixture(rgb, 0, blocker, -1);
            b.tab->lists.fixtures.last()->id = 40;
            // The record was put straight into the list, which tells the tab nothing, so its first
            // channel has to be worked out again here.
            b.tab->Update1stChan(true);
        }
        // Starts as the invalid size -1 x -1, so the comparison fails if the dialog is never run.
        QSize seen;
        DlgAnswer answer([&](CMatrixDlg& dlg) {
            seen = QSize(dlg.xSpin->value(), dlg.ySpin->value());
            return int(QDialog::Rejected);
        });
        const int before = b.tab->lists.fixtures.size();
        b.tab->OnMatrix();
        QFETCH(int, side);
        QCOMPARE(seen, QSize(side, side));
        QCOMPARE(b.tab->lists.fixtures.size(), before); // Cancel changes nothing
        QVERIFY(b.tab->lists.matrices.isEmpty());
    }

    void shrinkAndLegend_data()
    {
        QTest::addColumn<int>("maximum");
        QTest::addColumn<QSize>("size");
        // Sizes are columns by rows. From 10 x 10, dropping one column gives 90 cells and meets
        // the first maximum. For 80, dropping a row as well still leaves 81, so another column
        // goes and 8 x 9 = 72 remains.
        QTest::newRow("90") << 90 << QSize(9, 10);
        QTest::newRow("80") << 80 << QSize(8, 9);
    }
    void shrinkAndLegend()
    {
        LibraryBench b;
        CFixtureProfile* rgb = b.Owned(3);
        QFETCH(int, maximum);
        CMatrixDlg dlg(rgb, 2, 0, 10, 10, 8 * 512, maximum, nullptr);
        QTEST(QSize(dlg.matrixWnd->nbX, dlg.matrixWnd->nbY), "size");
        QCOMPARE(QSize(dlg.xSpin->value(), dlg.ySpin->value()), QSize(dlg.matrixWnd->nbX, dlg.matrixWnd->nbY));
        QCOMPARE(dlg.matrixWnd->LiveCount(), dlg.matrixWnd->nbItems);
        QStringList legend;
        // The legend labels are recognised by ending in a space and a number and having no colon.
        // A label ending in the one-based last channel would pass too, so that number is removed
        // before comparing. The start at universe 2, counted from zero, and the 8 * 512 channels
        // give 3 to 8.
        for (QLabel* label : dlg.findChildren<QLabel*>())
            if (label->text().contains(QRegularExpression(" \\d+$")) && !label->text().contains(':'))
                legend << label->text().section(' ', -1);
        legend.removeAll(QString::number(dlg.matrixWnd->lastChannel + 1));
        QCOMPARE(legend, QStringList({"3", "4", "5", "6", "7", "8"}));
        // Removed cells do not count against the maximum.
        dlg.matrixWnd->selection << 0 << 1;
        dlg.matrixWnd->Remove();
        dlg.xSpin->setValue(dlg.xSpin->value() + 1);
        // The two removed cells are taken off the product. For 80, widening to 9 x 9 leaves 79
        // live cells, which fits; for 90, 10 x 10 would leave 98, so the grid has to end up
        // smaller.
        QVERIFY(dlg.matrixWnd->nbX * dlg.matrixWnd->nbY - 2 <= dlg.maximum);
    }

    // A 40 x 20 matrix (1200 x 600 grid) is never squeezed into the dialog:
    // its scroll area scrolls over the whole grid, and the far corner cell
    // answers a click once scrolled into view.
    void largeMatrixScrolls()
    {
        // 800 cells of 3 channels take 2400 channels, more than the 2048 of the default four
        // universes.
        LibraryBench b(8);
        CFixtureProfile* rgb = b.Owned(3);
        CMatrixDlg dlg(rgb, 0, 0, 40, 20, 8 * 512, 800, nullptr);
        CMatrixWnd* grid = dlg.matrixWnd;
        QCOMPARE(QSize(grid->nbX, grid->nbY), QSize(40, 20));
        QCOMPARE(grid->minimumSize(), QSize(1200, 600));
        dlg.show();
        QWidget* viewport = dlg.scrollArea->viewport();
        QScrollBar* h = dlg.scrollArea->horizontalScrollBar();
        QScrollBar* v = dlg.scrollArea->verticalScrollBar();
        // Without this the scroll ranges below would prove nothing: the grid must be larger than
        // the viewport both ways.
        QVERIFY(viewport->width() < 1200 && viewport->height() < 600);
        QCOMPARE(grid->size(), QSize(1200, 600));
        QCOMPARE(h->maximum(), 1200 - viewport->width());
        QCOMPARE(v->maximum(), 600 - viewport->height());

        h->setValue(h->maximum());
        v->setValue(v->maximum());
        const QPoint corner = viewport->rect().bottomRight() - QPoint(10, 10);
        QCOMPARE(viewport->childAt(corner), static_cast<QWidget*>(grid));
        dlg.selectAction->trigger();
        // Scrolled to the end, the point lies at 1189, 589 in the grid. With cells of 30 pixels
        // that is column 39, row 19, so the index is 19 * 40 + 39 = 799.
        QTest::mouseClick(grid, Qt::LeftButton, Qt::NoModifier, grid->mapFrom(viewport, corner));
        QCOMPARE(grid->selection, QList<int>{40 * 20 - 1});
        QVERIFY(dlg.removeAction->isEnabled());
    }

    void playLightsAndStopClears()
    {
        LibraryBench b(2);
        b.show.InitDmxArrays();
        CFixtureProfile* rgb = b.Owned(3);
        CMatrixDlg dlg(rgb, 0, 0, 2, 2, 2 * 512, 4, nullptr);
        dlg.playAction->trigger();
        QVERIFY(!dlg.xSpin->isEnabled());
        QStringList steps;
        for (int i = 0; i < 4; i++) {
            // Called by name in the same thread, the slot runs at once, so the test does not wait
            // for a real timer.
            QMetaObject::invokeMethod(&dlg, "OnTimer");
            // Each step pairs the slider with the position of the first channel at 255, or 512 if
            // there is none. Cell 1 starts at channel 3, hence "1:3"; the match also shows that no
            // earlier channel is at full. After cell 3 the fourth tick wraps to cell 0.
            steps << QString::number(dlg.playSlider->value()) + ":" +
                         QString::number(std::find(b.show.showLevels[0], b.show.showLevels[0] + 512, 255) -
                                         b.show.showLevels[0]);
        }
        QCOMPARE(steps, QStringList({"1:3", "2:6", "3:9", "0:0"}));
        // Lights a cell again, so that stopping has something to clear.
        QMetaObject::invokeMethod(&dlg, "OnTimer");
        dlg.playAction->trigger();
        QVERIFY(dlg.xSpin->isEnabled());
        QCOMPARE(std::count(b.show.showLevels[0], b.show.showLevels[0] + 512, 0), 512);
        // Closing while playing darkens too.
        dlg.playAction->trigger();
        QMetaObject::invokeMethod(&dlg, "OnTimer");
        // Channel 3 is the first of cell 1, so playing began again from cell 0 and did not go on
        // from where it stopped.
        QVERIFY(b.show.showLevels[0][3]);
        dlg.reject();
        QCOMPARE(std::count(b.show.showLevels[0], b.show.showLevels[0] + 512, 0), 512);
    }

    void newMatrixIdsAndEdit()
    {
        TabBench b;
        CFixtureProfile* rgb = b.Owned(3);
        b.Edit(rgb, "RGB");
        // These stand in universe 1, leaving universe 0 free for the matrix, and use up ids 1 to
        // 4, so its fixtures start at id 5.
        for (int id = 1; id <= 4; id++) {
            b.tab->lists.fixtures << new CDrawFixture(rgb, 1, id * 3, -1);
            b.tab->lists.fixtures.last()->id = id;
        }
        {
            DlgAnswer answer([](CMatrixDlg& dlg) {
                dlg.xSpin->setValue(3);
                dlg.ySpin->setValue(3);
                dlg.matrixWnd->SetOrder(moH2, false);
                return int(QDialog::Accepted);
            });
            b.tab->OnMatrix();
        }
        QCOMPARE(b.tab->lists.matrices.size(), 1);
        CDrawMatrix* matrix = b.tab->lists.matrices[0];
        // Matrices are numbered apart from fixtures: id 1 is given although a fixture already has
        // it.
        QCOMPARE(matrix->id, 1);
        // Ids follow the channels while the list follows the cells, from the top left. With moH2
        // the channels start in the bottom row, so cell 0 gets address 18 and id 5 + 18 / 3 = 11.
        QCOMPARE(Names(matrix), QStringList({"RGB.11@18", "RGB.12@21", "RGB.13@24", "RGB.8@9", "RGB.9@12", "RGB.10@15",
                                             "RGB.5@0", "RGB.6@3", "RGB.7@6"}));
        QCOMPARE(b.tab->lists.fixtures.size(), 13);

        // Copy a member, then Edit removes its cell: the copy buffer forgets it.
        CDrawFixture* doomed = matrix->fixtures[0];
        b.tab->Select(doomed, false, false, true);
        b.tab->Copy();
        // Overwrites the names so that the later comparison can tell whether Edit writes them
        // anew.
        for (CDrawFixture* record : matrix->fixtures)
            record->name = "Renamed." + QString::number(record->id);
        {
            DlgAnswer answer([](CMatrixDlg& dlg) {
                dlg.matrixWnd->selection << 0;
                dlg.matrixWnd->Remove();
                return int(QDialog::Accepted);
            });
            b.tab->EditMatrix();
        }
        QCOMPARE(matrix->fixtures.size(), 8);
        // Compares the pointer only and does not read the record, which Edit has taken out.
        QVERIFY(!matrix->fixtures.contains(doomed));
        QVERIFY(b.tab->copyBuffer.isEmpty());
        QVERIFY(b.tab->selection.isEmpty());
        b.tab->Paste();
        // 13 less the removed one. Pasting the emptied buffer adds nothing.
        QCOMPARE(b.tab->lists.fixtures.size(), 12);
        // Names come back from the profile file's base name with the ids.
        QCOMPARE(Names(matrix), QStringList({"RGB.12@21", "RGB.13@24", "RGB.8@9", "RGB.9@12", "RGB.10@15", "RGB.5@0",
                                             "RGB.6@3", "RGB.7@6"}));

        // Cancel on Edit changes nothing.
        b.tab->Select(matrix->fixtures[0], false, false, true);
        {
            DlgAnswer answer([](CMatrixDlg& dlg) {
                dlg.matrixWnd->SetOrder(moV1, false);
                return int(QDialog::Rejected);
            });
            b.tab->EditMatrix();
        }
        QCOMPARE(matrix->fixtures.size(), 8);
        QCOMPARE(matrix->fixtures[0]->name, QString("RGB.12"));
    }

    void overlapRefused()
    {
        TabBench b;
        CFixtureProfile* rgb = b.Owned(3);
        b.Edit(rgb, "RGB");
        b.tab->lists.fixtures << new CDrawFixture(rgb, 0, 100, -1);
        b.tab->lists.fixtures.last()->id = 1;
        b.tab->Update1stChan(true);
        {
            DlgAnswer answer([](CMatrixDlg& dlg) {
                // Written straight into the grid, past the dialog's own placement. The cell then
                // covers channels 99 to 101 and meets the fixture at 100, so the tab has to notice
                // the overlap after Accepted.
                dlg.matrixWnd->channels[0] = 99; // onto the fixture at 100
                return int(QDialog::Accepted);
            });
            b.tab->OnMatrix();
        }
        // The bench answers Yes to the box, and still neither the matrix nor any of its fixtures
        // is added.
        QCOMPARE(b.boxes.size(), 1);
        QVERIFY(b.tab->lists.matrices.isEmpty());
        QCOMPARE(b.tab->lists.fixtures.size(), 1);
    }
};

TAVREX_TEST(TestMatrixCommands)
#include "tst_matrixcommands.moc"
