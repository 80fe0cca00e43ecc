#include "PatchBench.h"
#include "TestRegistry.h"
#include "base/VXTranslate.h"
#include "effects/EffectKinds.h"
#include "show/Scene.h"
#include "show/Step.h"
#include "ui/patch/AddFixturesDlg.h"
#include "ui/profile/ProfileTab.h"
#include <QLabel>
#include <QSignalSpy>
#include <QTabWidget>

namespace {
// The dialog over a bench, with its two signals counted.
struct DialogBench : LibraryBench {
    std::unique_ptr<CAddFixturesDlg> dialog{new CAddFixturesDlg(nullptr)};
    QSignalSpy accepted{dialog.get(), &QDialog::accepted};
    QSignalSpy rejected{dialog.get(), &QDialog::rejected};

    DialogBench() { dialog->show(); }
    CPatchTab* patch() const { return dialog->patchTab; }
    // A profile of n channels made the edited one, as Open does.
    CFixtureProfile* Edited(int channels, QString const& path = "Untitled1.kvp")
    {
        QList<int> kinds;
        for (int i = 0; i < channels; i++)
            kinds << int(vxChannelDimmer);
        CFixtureProfile* profile = MakeProfile(kinds);
        profile->path = path;
        dialog->UpdateProfile(profile);
        return profile;
    }
    bool Closed() const { return accepted.size() + rejected.size() > 0; }
};
}

// The add-profiles dialog: leaving it, the save question, the name shared by
// the tabs, saving the edited profile, and the refusal on Ok.
class TestAddFixturesDlg : public QObject {
    Q_OBJECT
private slots:
    void enterDoesNothing()
    {
        DialogBench b;
        QCOMPARE(b.dialog->windowTitle(), CVXTranslate::GetVXWord(60));
        QVERIFY(b.dialog->defaultButton->isDefault());
        QCOMPARE(b.dialog->defaultButton->width(), 0);
        QTest::keyClick(b.dialog.get(), Qt::Key_Return);
        QTest::keyClick(b.dialog.get(), Qt::Key_Enter);
        QVERIFY(!b.Closed());
        QVERIFY(b.dialog->isVisible());
    }

    // Without an edited profile Ok and Cancel close at once; with one, even
    // unchanged, the question comes first and its Cancel keeps the dialog.
    void saveQuestion()
    {
        {
            DialogBench b;
            b.dialog->accept();
            QCOMPARE(b.accepted.size(), 1);
            QVERIFY(b.boxes.isEmpty());
        }
        for (int way = 0; way < 3; way++) {
            DialogBench b;
            CFixtureProfile* profile = b.Edited(2);
            QCOMPARE(pEditProfile, profile);
            QVERIFY(b.show.profiles.contains(profile) && b.show.editedProfiles.contains(profile));
            auto leave = [&] {
                if (way == 0)
                    b.dialog->accept();
                else if (way == 1)
                    b.dialog->reject();
                else
                    b.dialog->close();
            };
            b.button = QMessageBox::Cancel;
            leave();
            QCOMPARE(b.boxes.size(), 1);
            QVERIFY(b.boxes[0].endsWith(CVXTranslate::GetVXWord(154) + " " + CVXTranslate::GetVXWord(80)));
            QVERIFY(!b.Closed());
            QVERIFY(b.dialog->isVisible());
            b.button = QMessageBox::Discard;
            leave();
            QCOMPARE(b.accepted.size(), way == 0 ? 1 : 0);
            QCOMPARE(b.rejected.size(), way == 0 ? 0 : 1);
        }
    }

    void nameSharedByTabs()
    {
        DialogBench b;
        b.patch()->nameEdit->setText("Spot");
        b.dialog->tabs->setCurrentIndex(1);
        QCOMPARE(b.dialog->profileTab->m_pNameEdit->text(), QString("Spot"));
        b.dialog->profileTab->m_pNameEdit->setText("Wash");
        b.dialog->tabs->setCurrentIndex(0);
        QCOMPARE(b.patch()->nameEdit->text(), QString("Wash"));
    }

    // The proposed file follows the name; a saved profile is shown under its
    // file's name. A cancelled or failed save keeps the dialog open.
    void saving()
    {
        DialogBench b;
        QDir().mkpath("Profiles");
        b.dialog->Save(); // no edited profile: nothing
        QVERIFY(b.choosers.isEmpty());
        CFixtureProfile* profile = b.Edited(3);
        b.patch()->nameEdit->clear();
        QVERIFY(!b.dialog->Save());
        QCOMPARE(b.choosers.last(), QString("save Save profile Profiles/Untitled"));
        b.patch()->nameEdit->setText("Spot");
        b.dialog->Save();
        QCOMPARE(b.choosers.last(), QString("save Save profile Profiles/Spot"));

        // The question's Save, then the chooser cancelled: still open.
        b.button = QMessageBox::Save;
        b.dialog->reject();
        QVERIFY(!b.Closed());
        // A write that fails: "Cannot save...", the path unchanged, still open.
        b.answers << b.dir.filePath("missing/folder/Spot.kvp");
        b.dialog->reject();
        QVERIFY(!b.Closed());
        QCOMPARE(b.boxes.last(), CVXTranslate::GetVXWord(69) + ": " + CVXTranslate::GetVXWord(71));
        QCOMPARE(profile->path, QString("Untitled1.kvp"));

        b.patch()->nameEdit->setText("Other");
        b.answers << b.dir.filePath("Profiles/Spot.kvp");
        QVERIFY(b.dialog->Save());
        QVERIFY(QFile::exists("Profiles/Spot.kvp"));
        QCOMPARE(profile->path, QString("Spot.kvp"));
        QCOMPARE(b.patch()->nameEdit->text(), QString("Spot"));
        QString saved = "Profiles/Spot.kvp";
        std::unique_ptr<CFixtureProfile> reread(new CFixtureProfile(saved));
        QCOMPARE(PatchChannelCount(reread.get()), 3);

        b.answers << b.dir.filePath("Profiles/Spot.kvp");
        b.dialog->reject();
        QCOMPARE(b.rejected.size(), 1);
    }

    // A profile saved into the folder the library shows is listed at once;
    // the folder, its selection and the edited profile being patched stay.
    void savedProfileListed()
    {
        DialogBench b;
        b.WriteProfile("Profiles/Maker/B.kvp", 2);
        b.WriteProfile("Profiles/Maker/D.kvp", 2);
        b.dialog.reset(new CAddFixturesDlg(nullptr));
        CPatchTab* tab = b.patch();
        auto entries = [tab] {
            QStringList names;
            for (int i = 0; i < tab->profilesList->count(); i++)
                names << tab->profilesList->item(i)->text();
            return names;
        };
        tab->manufacturerCombo->setCurrentIndex(tab->manufacturerCombo->findText("Maker"));
        QCOMPARE(entries(), QStringList({"B", "D"}));
        tab->profilesList->setCurrentRow(1);
        CFixtureProfile* profile = b.Edited(3);
        b.answers << "Profiles/Maker/C.kvp";
        QVERIFY(b.dialog->Save());
        QCOMPARE(entries(), QStringList({"B", "C", "D"}));
        QCOMPARE(tab->libraryFolder, QString("Profiles/Maker"));
        QCOMPARE(tab->manufacturerLabel->text(), QString("Maker :"));
        QCOMPARE(tab->profilesList->currentItem()->text(), QString("D"));
        QCOMPARE(tab->mode, 0);
        QCOMPARE(tab->curProfile, profile);
    }

    // Whatever name the chooser gives, the file written ends in ".kvp" and is
    // encoded as one, so Open reads it back; a completed name that is taken
    // is asked about first.
    void savedWithSuffix_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("written");
        QTest::newRow("no suffix") << "Profiles/Spot" << "Profiles/Spot.kvp";
        QTest::newRow("suffix typed") << "Profiles/Spot.kvp" << "Profiles/Spot.kvp";
        QTest::newRow("suffix in capitals") << "Profiles/Spot.KVP" << "Profiles/Spot.KVP";
        QTest::newRow("dot in the name") << "Profiles/Par 7.5" << "Profiles/Par 7.5.kvp";
        QTest::newRow("other suffix") << "Profiles/Spot.vxp" << "Profiles/Spot.vxp.kvp";
    }
    void savedWithSuffix()
    {
        QFETCH(QString, answer);
        QFETCH(QString, written);
        DialogBench b;
        QDir().mkpath("Profiles");
        CFixtureProfile* profile = b.Edited(3);
        b.answers << answer;
        QVERIFY(b.dialog->Save());
        QVERIFY(b.boxes.isEmpty());
        QVERIFY(QFile::exists(written));
        QCOMPARE(QDir("Profiles").entryList(QDir::Files), QStringList{QFileInfo(written).fileName()});
        QCOMPARE(profile->path, QFileInfo(written).fileName());
        QCOMPARE(b.patch()->nameEdit->text(), QFileInfo(written).completeBaseName());
        std::unique_ptr<CFixtureProfile> reread(new CFixtureProfile(written));
        QCOMPARE(PatchChannelCount(reread.get()), 3);
    }
    void completedNameTaken()
    {
        DialogBench b;
        b.WriteProfile("Profiles/Par 7.5.kvp", 6);
        CFixtureProfile* profile = b.Edited(3);
        for (int answer : {QMessageBox::No, QMessageBox::Yes}) {
            b.button = answer;
            b.answers << "Profiles/Par 7.5";
            QCOMPARE(b.dialog->Save(), answer == QMessageBox::Yes);
            QCOMPARE(b.boxes.last(), "Save profile: " + CVXTranslate::GetVXWord(174));
            QString path = "Profiles/Par 7.5.kvp";
            std::unique_ptr<CFixtureProfile> reread(new CFixtureProfile(path));
            QCOMPARE(PatchChannelCount(reread.get()), answer == QMessageBox::Yes ? 3 : 6);
            QCOMPARE(profile->path, QString(answer == QMessageBox::Yes ? "Par 7.5.kvp" : "Untitled1.kvp"));
        }
        QCOMPARE(b.boxes.size(), 2);
    }

    // A file that cannot be read is said so, and the profile that was open
    // stays, in both tabs and out of the show's lists.
    void unreadableFileKeepsProfile_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<int>("line");
        QTest::newRow("empty") << QByteArray("") << 173;
        QTest::newRow("cut short") << QByteArray("half") << 173;
        QTest::newRow("missing") << QByteArray() << 172;
    }
    void unreadableFileKeepsProfile()
    {
        QFETCH(QByteArray, content);
        QFETCH(int, line);
        DialogBench b;
        b.WriteProfile("Profiles/Spot.kvp", 6);
        if (content == "half") {
            QFile whole("Profiles/Spot.kvp");
            QVERIFY(whole.open(QIODevice::ReadOnly));
            content = whole.readAll();
            content.chop(content.size() / 2);
        }
        const QString path = b.dir.filePath("Profiles/Damaged.kvp");
        if (!content.isNull()) {
            QFile damaged(path);
            QVERIFY(damaged.open(QIODevice::WriteOnly));
            damaged.write(content);
        }
        CFixtureProfile* open = b.Edited(3, "Wash.kvp");
        const int profiles = b.show.profiles.size();
        b.button = QMessageBox::Discard;
        b.answers << path;
        b.dialog->Open();
        QCOMPARE(b.boxes.size(), 2); // the save question, then the failure
        QCOMPARE(b.boxes.last(), CVXTranslate::GetVXWord(69) + ": " + CVXTranslate::GetVXWord(line) + "\n"
                                     + QDir::toNativeSeparators(path));
        QCOMPARE(pEditProfile, open);
        QCOMPARE(b.show.profiles.size(), profiles);
        QCOMPARE(b.patch()->nameEdit->text(), QString("Wash"));
        QCOMPARE(b.dialog->profileTab->m_pNameEdit->text(), QString("Wash"));
        QCOMPARE(b.dialog->profileTab->m_pNbChannelsEdit->text(), QString("3"));
    }

    // Patching the edited profile, then changing its channels in the profile
    // tab: the tab goes on with a registered copy, the records keep theirs,
    // and the patch tab patches the copy.
    void editedProfileRenewed()
    {
        DialogBench b;
        CFixtureProfile* used = b.Edited(4);
        b.patch()->nameEdit->setText("Par");
        b.patch()->Update1stChan(true);
        b.patch()->OnPatch();
        QCOMPARE(b.patch()->lists.fixtures.size(), 1);
        QVERIFY(b.patch()->editedProfilePatched);
        QCOMPARE(used->GetCurMode()->channels[3]->index, 3); // stored before patching
        QVERIFY(b.dialog->profileTab->CheckProfile());
        QVERIFY(pEditProfile != used);
        QVERIFY(b.show.editedProfiles.contains(pEditProfile));
        QVERIFY(!b.patch()->editedProfilePatched);
        QCOMPARE(b.patch()->curProfile, pEditProfile);
        QCOMPARE(b.patch()->lists.fixtures[0]->profile, used);
        QVERIFY(!b.dialog->profileTab->CheckProfile()); // once
    }

    // Import from the selection edits a copy in the Profile tab; Open keeps the tab.
    void importAndOpen()
    {
        DialogBench b;
        CFixtureProfile* used = b.Edited(3, "Maker/Spot.kvp");
        b.patch()->nameEdit->setText("Spot");
        b.patch()->Update1stChan(true);
        b.patch()->OnPatch();
        b.patch()->selection = {b.patch()->lists.fixtures[0]};
        b.button = QMessageBox::Discard;
        b.patch()->ImportProfileFromSelection();
        QCOMPARE(b.dialog->tabs->currentIndex(), 1);
        QVERIFY(pEditProfile != used);
        QVERIFY(pEditProfile->path.startsWith("Spot_I"));
        QVERIFY(b.show.editedProfiles.contains(pEditProfile));
        QCOMPARE(b.dialog->profileTab->m_pNameEdit->text(), QFileInfo(pEditProfile->path).completeBaseName());
        QCOMPARE(b.dialog->profileTab->m_pNbChannelsEdit->text(), QString("3"));

        b.WriteProfile("Profiles/Maker/Wash.kvp", 6);
        b.answers << "Profiles/Maker/Wash.kvp";
        b.dialog->Open();
        QCOMPARE(b.dialog->tabs->currentIndex(), 1);
        QCOMPARE(pEditProfile->path, QString("Maker/Wash.kvp"));
        QCOMPARE(b.dialog->profileTab->m_pNameEdit->text(), QString("Wash"));
        QCOMPARE(b.patch()->nameEdit->text(), QString("Wash"));
        b.dialog->New();
        QVERIFY(!pEditProfile);
        QVERIFY(b.patch()->nameEdit->text().isEmpty());
    }

    // Ok with the removal of a fixture a playing effect uses: refused before
    // anything is handed over; the dialog and its pending patch stay.
    void refusedOkKeepsEverything()
    {
        DialogBench b;
        CFixtureProfile* rgb = b.Owned(3);
        CFixture shown(0, 0);
        shown.id = 1;
        shown.name = "RGB.1";
        shown.profile = rgb;
        CFixture* used = &shown;
        auto* copy = new CEffectScene("E");
        auto* effect = new CGradientEffect(1000);
        effect->beamFixtures << used;
        effect->beamIndexes << 0;
        effect->beamFlags << true;
        effect->fixtures << used;
        effect->fixtureFlags << true;
        copy->effects.append(effect);
        copy->steps.append(new CStep(copy, 0, 1000, effect));
        b.show.playingEffects.append(copy);
        b.dialog->InsertFixture(used);
        b.patch()->selection = {b.patch()->lists.fixtures[0]};
        b.patch()->Remove();
        b.patch()->lists.fixtures << new CDrawFixture(rgb, 0, 10, -1);
        b.dialog->accept();
        QCOMPARE(b.boxes.size(), 1);
        QCOMPARE(b.boxes[0], CVXTranslate::GetVXWord(70) + ": " + CVXTranslate::GetVXWord(424) + "\n"
                                 + CVXTranslate::GetVXWord(425));
        QVERIFY(!b.Closed());
        QCOMPARE(b.dialog->Lists().removedFixtures, QList<CFixture*>{used});
        QCOMPARE(b.dialog->Lists().fixtures.size(), 1);
        b.show.playingEffects.clear();
        delete copy;
        b.dialog->accept();
        QCOMPARE(b.accepted.size(), 1);
    }
};

TAVREX_TEST(TestAddFixturesDlg)
#include "tst_addfixturesdlg.moc"
