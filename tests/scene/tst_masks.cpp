#include "../show/ShowFixture.h"
#include "TestRegistry.h"
#include "base/VXTranslate.h"
#include "base/widgets/VXMessageBox.h"
#include "show/MainHooks.h"
#include "show/Mask.h"
#include "ui/scene/EditMasksWnd.h"
#include <QAction>
#include <QPushButton>
#include <QTableWidget>
#include <QtTest>
#include <memory>

namespace {
// A show with masks A (two entries) and B, a masks editor over it, and an
// add-mask command that appends "Mask n" with one entry.
struct MasksFixture : ShowFixture {
    CMainHooks hooks;
    std::unique_ptr<CEditMasksWnd> editor;
    int answer = QMessageBox::No;
    int questions = 0;
    int closed = 0;

    MasksFixture()
    {
        CVXTranslate::SetResFolder(":/Tavrex/Resources/");
        CVXTranslate::SetLanguage(0);
        pMainWnd = &hooks;
        show->masks << Mask("A", {{0, 1, 10}, {1, 2, 20}}) << Mask("B", {{0, 5, 50}});
        SetVXMessageBox([this](QMessageBox::Icon, QWidget*, QString const&, QString const&,
                               QMessageBox::StandardButtons) {
            questions++;
            return answer;
        });
        CEditMasksWnd::addMask = [this] {
            show->masks << Mask(QString("Mask %1").arg(show->masks.size() + 1), {{0, 9, 90}});
        };
        editor.reset(new CEditMasksWnd(nullptr));
        QObject::connect(editor.get(), static_cast<void (CLiveEditor::*)()>(&CLiveEditor::closeWnd),
                         [this] { closed++; });
        editor->show();
    }
    ~MasksFixture()
    {
        editor.reset();
        CEditMasksWnd::addMask = nullptr;
        SetVXMessageBox({});
        ResetMainHooks();
    }
    static CMask* Mask(QString const& name, QList<channelLevel> const& levels)
    {
        auto* mask = new CMask(name);
        mask->levels = levels;
        return mask;
    }
    // Every mask as "name: u.c=l ...".
    QStringList Masks() const
    {
        QStringList out;
        for (CMask* mask : show->masks) {
            QString text = mask->name + ":";
            for (channelLevel const& e : mask->levels)
                text += QString(" %1.%2=%3").arg(e.universe).arg(e.channel).arg(e.level);
            out << text;
        }
        return out;
    }
    QTableWidget* Table() const { return editor->pTable; }
    QStringList Rows() const
    {
        QStringList out;
        for (int r = 0; r < Table()->rowCount(); r++)
            out << Table()->item(r, 0)->text();
        return out;
    }
};

const QStringList kOpening{"A: 0.1=10 1.2=20", "B: 0.5=50"};
}

class TestMasks : public QObject {
    Q_OBJECT
private slots:
    // Add two, remove one, rename: Cancel answered No gives the opening masks
    // back; answered Yes keeps every change.
    void cancel()
    {
        for (int answer : {int(QMessageBox::No), int(QMessageBox::Yes)}) {
            MasksFixture f;
            f.answer = answer;
            QCOMPARE(f.Rows(), (QStringList{"A", "B"}));
            QVERIFY(!f.editor->pRemoveAct->isEnabled());
            f.editor->pAddAct->trigger();
            f.editor->pAddAct->trigger();
            QCOMPARE(f.Rows(), (QStringList{"A", "B", "Mask 3", "Mask 4"}));
            f.Table()->selectRow(0);
            QVERIFY(f.editor->pRemoveAct->isEnabled());
            f.editor->pRemoveAct->trigger();
            // After a removal nothing is selected and Remove waits for a row.
            QCOMPARE(f.Rows(), (QStringList{"B", "Mask 3", "Mask 4"}));
            QCOMPARE(f.editor->nCurRow, -1);
            QVERIFY(!f.editor->pRemoveAct->isEnabled());
            f.editor->RemoveMask();
            QCOMPARE(f.show->masks.size(), 3);
            f.Table()->item(0, 0)->setText("B2");
            QVERIFY(f.hooks.showModified);
            QTest::mouseClick(f.editor->pCancel, Qt::LeftButton);
            QCOMPARE(f.questions, 1);
            QCOMPARE(f.closed, 1);
            if (answer == QMessageBox::No)
                QCOMPARE(f.Masks(), kOpening);
            else
                QCOMPARE(f.Masks(), (QStringList{"B2: 0.5=50", "Mask 3: 0.9=90", "Mask 4: 0.9=90"}));
            QVERIFY(f.editor->backup.isEmpty());
        }
    }

    // A rename reaches the mask of the edited row, wherever the current row
    // is; the editor's own fills rename nothing; Ok keeps the masks.
    void rename()
    {
        MasksFixture f;
        f.Table()->selectRow(0);
        QCOMPARE(f.editor->nCurRow, 0);
        f.Table()->item(1, 0)->setText("Renamed");
        QCOMPARE(f.Masks(), (QStringList{"A: 0.1=10 1.2=20", "Renamed: 0.5=50"}));
        f.editor->UpdateMaskList();
        QCOMPARE(f.Rows(), (QStringList{"A", "Renamed"}));
        // A cell past the masks (a list out of step) is ignored.
        f.Table()->setRowCount(3);
        f.Table()->setItem(2, 0, new QTableWidgetItem("X"));
        QCOMPARE(f.show->masks.size(), 2);
        QTest::mouseClick(f.editor->pOk, Qt::LeftButton);
        QCOMPARE(f.questions, 0);
        QCOMPARE(f.closed, 1);
        QCOMPARE(f.Masks(), (QStringList{"A: 0.1=10 1.2=20", "Renamed: 0.5=50"}));
        QVERIFY(f.editor->backup.isEmpty());
    }

    // An add that gives no mask (a cancelled name) changes nothing.
    void addNothing()
    {
        MasksFixture f;
        CEditMasksWnd::addMask = nullptr;
        f.editor->AddMask();
        QCOMPARE(f.Masks(), kOpening);
        f.editor->OnCancel();
        QCOMPARE(f.Masks(), kOpening);
    }
};

TAVREX_TEST(TestMasks)
#include "tst_masks.moc"
