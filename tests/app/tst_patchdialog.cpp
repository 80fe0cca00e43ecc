#include "TestRegistry.h"
#include "WindowHelpers.h"
#include "show/Fixture.h"
#include "show/FixtureItems.h"
#include "show/Group.h"
#include "ui/fixtures/FixturesView.h"
#include "ui/fixtures/FixturesWnd.h"
#include "ui/patch/AddFixturesDlg.h"
#include "ui/patch/PatchTab.h"
#include "ui/patch/ProfilesList.h"
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QSpinBox>
#include <QToolButton>

namespace {
CAddFixturesDlg* OpenDialog(Tavrex& window)
{
    QTest::mouseClick(window.pFixturesWnd->addButton, Qt::LeftButton);
    return window.pFixturesWnd->addFixturesDlg;
}

void ChooseFolder(CPatchTab* tab, QString const& name)
{
    // findText gives -1 for a name that is not in the combo, which would clear the choice instead
    // of failing here.
    tab->manufacturerCombo->setCurrentIndex(tab->manufacturerCombo->findText(name));
}

QStringList Entries(CPatchTab* tab)
{
    QStringList names;
    for (int i = 0; i < tab->profilesList->count(); i++)
        names << tab->profilesList->item(i)->text();
    return names;
}

void Press(CAddFixturesDlg* dialog, QDialogButtonBox::ButtonRole role)
{
    for (QAbstractButton* button : dialog->buttons->buttons())
        if (dialog->buttons->buttonRole(button) == role) {
            QTest::mouseClick(button, Qt::LeftButton);
            return;
        }
    // QFAIL returns from this helper only; the calling test records the failure but runs on.
    QFAIL("no such button");
}

QStringList Patch(CShow& show)
{
    QStringList places;
    // Universe and address are stored from 0 and written from 1, as the user reads them.
    for (CFixture* fixture : show.globalGroup->fixtures)
        places << QString("%1@%2.%3").arg(fixture->name).arg(fixture->universe + 1).arg(fixture->address + 1);
    return places;
}
}

// The patch editor as a new user meets it: Add in the fixtures window, a
// library profile patched eight times, Ok; the show keeps the patch.
class TestPatchDialogInWindow : public QObject {
    Q_OBJECT
private slots:
    void addEightFromTheLibrary()
    {
        WindowFixture f;
        DialogRecorder dialogs;
        // The ready-made effects offered after the patch are declined.
        Tavrex::execAddEffectsDlg = [](QList<bool>&, QList<bool>&, QList<bool>&, QList<bool>&) { return false; };
        // The hook is static and would outlive the test; the guard clears it even when a failed
        // check returns early.
        auto declined = qScopeGuard([] { Tavrex::execAddEffectsDlg = nullptr; });
        QDir().mkpath(f.Path("Profiles/Generic"));
        QVERIFY(QFile::copy(QString(TAVREX_SOURCE_DIR) + "/data/Profiles/Generic/RGB.kvp",
                            f.Path("Profiles/Generic/RGB.kvp")));
        QStringList expected;
        for (int k = 0; k < 8; k++)
            expected << QString("RGB.%1@1.%2").arg(k + 1).arg(3 * k + 1);
        const QString path = f.Path("patched.kv3");
        {
            Tavrex window;
            CAddFixturesDlg* dialog = OpenDialog(window);
            QVERIFY(dialog);
            QVERIFY(dialog->isVisible());
            QVERIFY(!window.pFixturesWnd->removeButton->isEnabled());
            CPatchTab* tab = dialog->patchTab;
            ChooseFolder(tab, "Generic");
            tab->profilesList->setCurrentRow(Entries(tab).indexOf("RGB"));
            tab->universeCombo->setCurrentIndex(0);
            QCOMPARE(tab->firstChanCombo->currentText(), QString("1"));
            tab->countSpin->setValue(8);
            QTest::mouseClick(tab->patchButton, Qt::LeftButton);
            Press(dialog, QDialogButtonBox::AcceptRole);
            // A dialog removed by deleteLater goes only when its event is delivered. No event loop
            // runs here, so the event is sent by hand before the pointer is checked.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QVERIFY(!window.pFixturesWnd->addFixturesDlg);
            QCOMPARE(Patch(window.show), expected);
            QCOMPARE(window.pFixturesWnd->view->fixtureItems.size(), 8);
            QVERIFY(window.show.editedProfiles.isEmpty());

            // Open again: the first free channel is 25. A library profile
            // saved under a new name is listed at once, and still when its
            // folder is shown again.
            dialog = OpenDialog(window);
            tab = dialog->patchTab;
            ChooseFolder(tab, "Generic");
            tab->profilesList->setCurrentRow(Entries(tab).indexOf("RGB"));
            // Eight fixtures of three channels fill 1 to 24.
            QCOMPARE(tab->firstChanCombo->itemText(0), QString("25"));
            // Open takes the first queued file name and Save the second.
            dialogs.answers << "Profiles/Generic/RGB.kvp" << f.Path("Profiles/Generic/My RGB.kvp");
            dialog->Open();
            dialog->Save();
            QCOMPARE(Entries(tab), QStringList({"My RGB", "RGB"}));
            // Leaving the folder and coming back has the list filled anew, so the new profile must
            // be found in the folder as well.
            ChooseFolder(tab, "..");
            ChooseFolder(tab, "Generic");
            QCOMPARE(Entries(tab), QStringList({"My RGB", "RGB"}));
            dialogs.button = QMessageBox::Discard;
            Press(dialog, QDialogButtonBox::RejectRole);
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QVERIFY(!window.pFixturesWnd->addFixturesDlg);
            QCOMPARE(Patch(window.show), expected);
            QVERIFY(window.show.Save(path));
        }
        // The first window is gone by the end of the block above, so this patch can come only from
        // the saved file.
        Tavrex window(path);
        QCOMPARE(Patch(window.show), expected);
    }
};

TAVREX_TEST(TestPatchDialogInWindow)
#include "tst_patchdialog.moc"
