#include "HostileXml.h"
#include "PatchBench.h"
#include "TestRegistry.h"
#include "base/VXTranslate.h"
#include <QAction>
#include <QLabel>
#include <QRadioButton>
#include <QScopeGuard>

// The patch tab: free places, the count range, patching, names and ids, the
// tool bar commands and the profile library.
class TestPatchTab : public QObject {
    Q_OBJECT
private slots:
    void firstChannelItemsAndCounts()
    {
        TabBench b;
        CFixtureProfile* spot = b.Owned(16);
        b.Edit(spot, "Spot");
        QStringList all;
        for (int s = 1; s <= 497; s++)
            all << QString::number(s);
        QCOMPARE(b.Items(), all);
        QVERIFY(b.tab->patchButton->isEnabled());
        QVERIFY(b.tab->matrixButton->isEnabled());
        // 16 per universe, four universes, each crossing loses 15 positions.
        QCOMPARE(b.tab->countSpin->minimum(), 1);
        QCOMPARE(b.tab->countSpin->maximum(), 125);

        // Records on 0-15 and 32-47: 17 fits once, 18 to 48 overlap.
        for (int at : {0, 32}) {
            auto* record = new CDrawFixture(spot, 0, at, -1);
            record->id = at + 1;
            b.tab->lists.fixtures << record;
        }
        b.tab->Update1stChan(true);
        QStringList items = b.Items();
        QCOMPARE(items.first(), QString("17"));
        QCOMPARE(items.value(1), QString("49"));
        QCOMPARE(items.last(), QString("497"));
        QCOMPARE(items.size(), 1 + 449);
        b.tab->UpdateNbFixt();
        QCOMPARE(b.tab->countSpin->maximum(), 1);
        int end = 0;
        QCOMPARE(b.tab->GetNbFixtMax(16, 16, 0, end), 1);
        QCOMPARE(end, 17);

        // Without a name nothing can be patched; typing one enables Patch.
        b.tab->nameEdit->clear();
        b.tab->Update1stChan(false);
        QVERIFY(!b.tab->patchButton->isEnabled());
        b.tab->nameEdit->setText("Spot");
        b.tab->OnNameEdited("Spot");
        QVERIFY(b.tab->patchButton->isEnabled());
        b.tab->OnNameEdited("");
        QVERIFY(!b.tab->patchButton->isEnabled());
    }

    // No channel: nothing offered, nothing to press. More than a universe
    // holds: nothing offered either, but Patch and Matrix say why they refuse.
    void unpatchableProfiles_data()
    {
        QTest::addColumn<int>("channels");
        QTest::newRow("none") << 0;
        QTest::newRow("one too many") << 513;
        QTest::newRow("792") << 792;
    }
    void unpatchableProfiles()
    {
        QFETCH(int, channels);
        TabBench b;
        b.Edit(b.Owned(channels), "Big");
        const bool tooLarge = channels > 512;
        QVERIFY(b.Items().isEmpty());
        QCOMPARE(b.tab->countSpin->maximum(), 0);
        QCOMPARE(b.tab->patchButton->isEnabled(), tooLarge);
        QCOMPARE(b.tab->matrixButton->isEnabled(), tooLarge);
        b.tab->nameEdit->clear();
        b.tab->OnNameEdited("");
        QVERIFY(!b.tab->patchButton->isEnabled());
        b.tab->nameEdit->setText("Big");
        b.tab->OnNameEdited("Big");
        QCOMPARE(b.tab->patchButton->isEnabled(), tooLarge);
        QCOMPARE(b.tab->matrixButton->isEnabled(), tooLarge);
        b.tab->OnPatch();
        b.tab->OnMatrix();
        QVERIFY(b.tab->lists.fixtures.isEmpty());
        const QString why = CVXTranslate::GetVXWord(69) + ": " + CVXTranslate::GetVXWord(74) + "\n"
                            + CVXTranslate::GetVXWord(98) + QString(" : %1 > 512").arg(channels);
        QCOMPARE(b.boxes, tooLarge ? (QStringList{why, why}) : QStringList());
    }

    void patchAcrossUniverses()
    {
        TabBench b(2);
        b.Edit(b.Owned(8), "Par");
        b.Patch(0, 505, 3);
        QVERIFY(b.boxes.isEmpty());
        QCOMPARE(b.tab->lists.fixtures.size(), 3);
        QVERIFY(b.Record(0, 504));
        QVERIFY(b.Record(1, 0));
        QVERIFY(b.Record(1, 8));
        QCOMPARE(b.tab->universeTabs->currentIndex(), 1);
        QCOMPARE(b.tab->countSpin->value(), b.tab->countSpin->minimum());
    }

    // A record in the way: those before it are patched, one warning.
    void patchStopsAtRecord()
    {
        TabBench b(1);
        CFixtureProfile* par = b.Owned(8);
        b.Edit(par, "Par");
        b.tab->lists.fixtures << new CDrawFixture(par, 0, 20, -1);
        b.tab->Update1stChan(false);
        b.tab->UpdateNbFixt();
        QCOMPARE(b.tab->countSpin->maximum(), 2); // 13 positions before 20
        b.tab->countSpin->setMaximum(5);
        b.Patch(0, 1, 5);
        QCOMPARE(b.boxes.size(), 1);
        QCOMPARE(b.tab->lists.fixtures.size(), 3);
        QVERIFY(b.Record(0, 0) && b.Record(0, 8));
    }

    // Mode 0 names the edited profile and marks it patched; ids fill the
    // smallest gap.
    void namesAndIds()
    {
        TabBench b;
        CFixtureProfile* edited = b.Owned(4);
        edited->path = "Untitled1.kvp";
        b.Edit(edited, "Spot");
        b.Patch(0, 1, 3);
        QCOMPARE(edited->path, QString("Spot.kvp"));
        QVERIFY(b.tab->editedProfilePatched);
        QStringList names;
        for (CDrawFixture* r : b.tab->lists.fixtures)
            names << r->name;
        QCOMPARE(names, QStringList({"Spot.1", "Spot.2", "Spot.3"}));
        QCOMPARE(b.Record(0, 0)->profile, edited);

        b.tab->selection = {b.Record(0, 4)};
        b.tab->Copy();
        QVERIFY(b.tab->pasteAction->isEnabled());
        b.tab->Remove();
        QVERIFY(b.tab->copyBuffer.isEmpty());
        QVERIFY(!b.tab->pasteAction->isEnabled());
        QVERIFY(b.tab->lists.removedFixtures.isEmpty()); // new records just vanish
        QCOMPARE(b.Items().first(), QString("5"));
        b.Patch(0, 5, 1);
        QCOMPARE(b.Record(0, 4)->name, QString("Spot.2"));

        // Rename keeps the ids.
        b.tab->selection = {b.Record(0, 0), b.Record(0, 8)};
        CPatchTab::getText = [](QWidget*, QString const&, QString const&, QString& text) {
            text = text == "Spot" ? "Wash" : "?";
            return true;
        };
        b.tab->Rename();
        CPatchTab::getText = nullptr;
        QCOMPARE(b.Record(0, 0)->name, QString("Wash.1"));
        QCOMPARE(b.Record(0, 8)->name, QString("Wash.3"));
    }

    // Paste goes after the highest last channel of the shown universe; what
    // does not fit is skipped and smaller ones may still follow.
    void paste()
    {
        TabBench b;
        CFixtureProfile* big = b.Owned(16);
        CFixtureProfile* small = b.Owned(4);
        auto* high = new CDrawFixture(big, 0, 485, -1); // 485-500
        high->name = "Big.1";
        high->id = 1;
        auto* low = new CDrawFixture(small, 0, 0, -1);
        low->name = "Dim.2";
        low->id = 2;
        low->invertTilt = true;
        b.tab->lists.fixtures << high << low;
        b.tab->selection = {high, low};
        b.tab->Copy();
        b.tab->Paste();
        QCOMPARE(b.tab->lists.fixtures.size(), 3);
        CDrawFixture* pasted = b.Record(0, 501);
        QVERIFY(pasted);
        QCOMPARE(pasted->name, QString("Dim.3"));
        QVERIFY(pasted->invertTilt);
        QCOMPARE(pasted->lastChannel, 504);
        b.tab->selection = {high};
        b.tab->Copy();
        b.tab->Paste(); // after 504: 16 channels do not fit
        QCOMPARE(b.tab->lists.fixtures.size(), 3);
    }

    // Every member of an old matrix removed: its fixtures and the matrix go
    // to the removal lists.
    void wholeMatrixRemoved()
    {
        TabBench b;
        CFixtureProfile* rgb = b.Owned(3);
        auto* matrix = new CMatrix(rgb, 1, 2, 1, eFixtDrawSymbol);
        QList<CFixture*> members;
        for (int k = 0; k < 2; k++) {
            auto* f = new CFixture(3 * k, 0, k + 1, 1, QString("M.%1").arg(k + 1), rgb, false, false, eFixtDrawSymbol);
            members << f;
            matrix->fixtures << f;
            matrix->cells << new QRect(20 * k, 0, 20, 20);
        }
        CFixture single(10, 0);
        single.id = 3;
        single.profile = rgb;
        b.tab->InsertFixture(&single);
        b.tab->InsertMatrix(matrix);
        QCOMPARE(b.tab->lists.fixtures.size(), 3);
        QCOMPARE(b.tab->lists.matrices.size(), 1);
        QCOMPARE(*b.tab->lists.matrices[0]->cells[1], QRect(20, 0, 20, 20));
        b.tab->selection = {b.Record(0, 0), b.Record(0, 3)};
        b.tab->UpdateToolBar();
        QVERIFY(b.tab->editMatrixAction->isEnabled());
        b.tab->Remove();
        QCOMPARE(b.tab->lists.fixtures.size(), 1);
        QVERIFY(b.tab->lists.matrices.isEmpty());
        QCOMPARE(b.tab->lists.removedMatrices, QList<CMatrix*>{matrix});
        QCOMPARE(b.tab->lists.removedFixtures.size(), 2);
        QVERIFY(b.tab->lists.removedFixtures.contains(members[0]));
        QVERIFY(b.tab->lists.removedFixtures.contains(members[1]));
        qDeleteAll(members);
        delete matrix;
    }

    void libraryListing()
    {
        TabBench b(4, true);
        QCOMPARE(b.tab->libraryFolder, QString("Profiles"));
        QStringList folders;
        for (int i = 0; i < b.tab->manufacturerCombo->count(); i++)
            folders << b.tab->manufacturerCombo->itemText(i);
        QCOMPARE(folders, QStringList({"Generic", "Maker"}));
        QCOMPARE(b.tab->manufacturerCombo->currentIndex(), -1);
        QVERIFY(b.Entries().isEmpty());
        b.ChooseFolder("Generic");
        QCOMPARE(b.Entries(), QStringList({"b", "readme", "RGB"}));
        QCOMPARE(b.tab->profilesList->item(2)->data(Qt::UserRole + 1).toString(),
                 QString("Profiles/Generic/RGB.kvp"));
        QCOMPARE(b.tab->manufacturerLabel->text(), QString("Generic :"));
        QCOMPARE(b.tab->manufacturerCombo->itemText(0), QString(".."));
        b.ChooseFolder("..");
        QCOMPARE(b.tab->libraryFolder, QString("Profiles"));
        QCOMPARE(b.tab->manufacturerCombo->findText(".."), -1);
        b.ChooseFolder("Maker");
        b.ChooseFolder("Sub");
        QCOMPARE(b.tab->libraryFolder, QString("Profiles/Maker/Sub"));
        b.ChooseFolder("..");
        QCOMPARE(b.Entries(), QStringList({"Spot"}));
    }

    // A file that is no readable profile is listed greyed with the reason and
    // cannot be dragged; picked, the note beside the list says why nothing
    // can be patched from it, and a good entry takes the note away.
    void damagedLibraryFiles()
    {
        CVXTranslate::SetResFolder(":/Tavrex/Resources/");
        CVXTranslate::SetLanguage(0);
        const std::unique_ptr<void, void (*)(void*)> texts(this, [](void*) { CVXTranslate::Release(); });
        TabBench b(4, true);
        QDir().mkpath("Profiles/Broken");
        QFile("Profiles/Broken/Empty.kvp").open(QIODevice::WriteOnly);
        QFile junk("Profiles/Broken/Junk.kvp");
        QVERIFY(junk.open(QIODevice::WriteOnly));
        junk.write("<not a profile");
        junk.close();
        b.WriteProfile("Profiles/Broken/Good.kvp", 4);
        // Listed again, with the new folder.
        b.ChooseFolder("Generic");
        b.ChooseFolder("..");
        b.ChooseFolder("Broken");
        QCOMPARE(b.Entries(), QStringList({"Empty", "Good", "Junk"}));
        // Listed before any file is read, then one file per turn of the event loop.
        QCOMPARE(b.EntriesRead(), 0);
        QCoreApplication::processEvents();
        QCOMPARE(b.EntriesRead(), 1);
        QTRY_COMPARE(b.EntriesRead(), 3);
        const QString badFormat = CVXTranslate::GetVXWord(173);
        QCOMPARE(badFormat, QString("Bad file format"));
        for (int row : {0, 2}) {
            QListWidgetItem* item = b.tab->profilesList->item(row);
            QCOMPARE(item->data(CProfilesList::faultRole).toString(), badFormat);
            QCOMPARE(item->toolTip(), badFormat);
            QVERIFY(!(item->flags() & Qt::ItemIsDragEnabled));
        }
        QListWidgetItem* good = b.tab->profilesList->item(1);
        QVERIFY(!good->data(CProfilesList::faultRole).isValid());
        QVERIFY(good->flags() & Qt::ItemIsDragEnabled);

        b.tab->show();
        b.Select("Empty");
        QVERIFY(b.tab->libraryNote->isVisible());
        QCOMPARE(b.tab->libraryNote->text(),
                 QString("Empty.kvp\n%1\n%2").arg(badFormat, CVXTranslate::GetVXWord(488)));
        QVERIFY(!b.tab->patchButton->isEnabled());
        b.Select("Good");
        QVERIFY(!b.tab->libraryNote->isVisible());
        b.Select("Junk");
        QVERIFY(b.tab->libraryNote->text().startsWith("Junk.kvp\n"));
        b.ChooseFolder("..");
        QVERIFY(!b.tab->libraryNote->isVisible());
    }

    // A profile with a hostile tail in the library, bare or behind a token the
    // streaming check cannot read, is listed as damaged: the quick read of
    // the list neither crashes nor builds a huge tree.
    void hostileLibraryFiles()
    {
        TabBench b(4, true);
        QList<std::pair<const char*, Token>> tokens = MalformedTokens();
        tokens.prepend({ "bare", Token::None });
        QStringList names;
        for (int t = 0; t < tokens.size(); t++) {
            for (auto [name, kind] : {std::pair{"Deep", Hostile::Deep}, std::pair{"Bomb", Hostile::Bomb}}) {
                names << QString("%1%2").arg(name).arg(t);
                const QString path = QString("Profiles/Hostile/%1.kvp").arg(names.last());
                b.WriteProfile(path, 3);
                QVERIFY(Spoil(path, kind, tokens[t].second));
            }
        }
        b.ChooseFolder("Generic");
        b.ChooseFolder("..");
        b.ChooseFolder("Hostile");
        names.sort();
        QCOMPARE(b.Entries(), names);
        QTRY_COMPARE(b.EntriesRead(), names.size());
        for (int row = 0; row < names.size(); row++)
            QVERIFY2(b.tab->profilesList->item(row)->data(CProfilesList::faultRole).isValid(), qPrintable(names[row]));
    }

    // One registered copy per chosen entry, shared by the patches that follow
    // and never the list profile itself; another entry and back: a new copy.
    void libraryCopies()
    {
        TabBench b(4, true);
        b.ChooseFolder("Generic");
        QVERIFY(!b.tab->radioList->isChecked());
        b.Select("RGB");
        QCOMPARE(b.tab->mode, 1);
        QVERIFY(b.tab->radioList->isChecked());
        QCOMPARE(b.Items().size(), 510);
        b.Patch(0, 1, 2);
        CFixtureProfile* copy = b.Record(0, 0)->profile;
        QVERIFY(copy && copy != b.tab->listProfile);
        QCOMPARE(b.Record(0, 0)->name, QString("RGB.1"));
        QCOMPARE(b.Record(0, 3)->profile, copy);
        // The dialog's tab switch points the tab at the list profile again.
        b.tab->curProfile = b.tab->listProfile;
        b.Patch(0, 7, 1);
        QCOMPARE(b.Record(0, 6)->profile, copy);
        QCOMPARE(b.show.profiles.count(copy), 1);
        QVERIFY(b.show.editedProfiles.contains(copy));

        b.Select("b");
        b.Select("RGB");
        b.Patch(1, 1, 1);
        CFixtureProfile* second = b.Record(1, 0)->profile;
        QVERIFY(second != copy && second != b.tab->listProfile);
        b.tab->AddNewListProfile(); // a drop makes its own
        QVERIFY(b.tab->curProfile != second && b.show.editedProfiles.contains(b.tab->curProfile));
        QCOMPARE(b.show.editedProfiles.size(), 3);

        // An unreadable file offers nothing.
        b.Select("readme");
        QVERIFY(b.Items().isEmpty());
        QVERIFY(!b.tab->patchButton->isEnabled());
    }

    void radioWithoutListProfile()
    {
        TabBench b;
        b.tab->show();
        QTest::mouseClick(b.tab->radioList, Qt::LeftButton);
        QCOMPARE(b.boxes.size(), 1);
        QCOMPARE(b.tab->mode, 0);
        QVERIFY(b.tab->radioCurrent->isChecked());
        QVERIFY(!b.tab->radioList->isChecked());
    }

    // Import numbers the copies for the whole run; mixed profiles are refused.
    void importFromSelection()
    {
        int numbers[2] = {};
        for (int round = 0; round < 2; round++) {
            TabBench b(4, true);
            b.ChooseFolder("Generic");
            b.Select("RGB");
            b.Patch(0, 1, 2);
            CFixtureProfile* imported = nullptr;
            QObject::connect(b.tab.get(), &CPatchTab::profileImported, [&](CFixtureProfile* p) { imported = p; });
            b.tab->selection = {b.Record(0, 0), b.Record(0, 3)};
            b.tab->ImportProfileFromSelection();
            QVERIFY(imported);
            QRegularExpression pattern("^Generic/RGB_I(\\d+)\\.kvp$");
            auto match = pattern.match(imported->path);
            QVERIFY2(match.hasMatch(), qPrintable(imported->path));
            numbers[round] = match.captured(1).toInt();
            QCOMPARE(PatchChannelCount(imported), 3);
            delete imported;
            if (round == 1) {
                b.Select("b");
                b.Patch(0, 11, 1);
                imported = nullptr;
                b.tab->selection = {b.Record(0, 0), b.Record(0, 10)};
                b.tab->ImportProfileFromSelection();
                QVERIFY(!imported);
                QCOMPARE(b.boxes.last(), QString("Import profile: There are different types of selected profiles"));
            }
        }
        QCOMPARE(numbers[1], numbers[0] + 1);
    }

    // Update swaps the profile of a whole matrix from one member; a channel
    // count that differs refuses everything.
    void updateSelection()
    {
        TabBench b(4, true);
        CFixtureProfile* old = b.Owned(3);
        auto* matrix = new CDrawMatrix(old, 1, 4, 4);
        for (int k = 0; k < 16; k++) {
            auto* r = new CDrawFixture(old, 0, 3 * k, 1);
            r->id = k + 1;
            matrix->fixtures << r;
            matrix->cells << new QRect;
            b.tab->lists.fixtures << r;
        }
        b.tab->lists.matrices << matrix;
        auto* other = new CDrawFixture(b.Owned(8), 1, 0, -1);
        b.tab->lists.fixtures << other;
        b.ChooseFolder("Generic");
        b.Select("RGB");
        b.tab->selection = {matrix->fixtures[5], other};
        b.tab->UpdateSelectionProfiles();
        QCOMPARE(b.boxes.size(), 1);
        QCOMPARE(matrix->profile, old);
        b.tab->selection = {matrix->fixtures[5]};
        b.tab->UpdateSelectionProfiles();
        CFixtureProfile* copy = matrix->profile;
        QVERIFY(copy != old && copy != b.tab->listProfile);
        for (CDrawFixture* r : matrix->fixtures)
            QCOMPARE(r->profile, copy);
        QCOMPARE(matrix->fixtures[15]->address, 45);
    }

    // Into the shown folder: a copy; the same file again: nothing copied, its
    // entry chosen; a failed copy: a warning and no entry; an overwrite keeps
    // one entry.
    void importIntoLibrary()
    {
        TabBench b(4, true);
        b.WriteProfile("outside/Wash.kvp", 5);
        b.ChooseFolder("Generic");
        b.answers << QDir::current().absoluteFilePath("outside/Wash.kvp");
        b.tab->OnImportProfile();
        QCOMPARE(b.choosers.last(), QString("open Import profile Profiles"));
        QVERIFY(QFile::exists("Profiles/Generic/Wash.kvp"));
        QCOMPARE(b.Entries().count("Wash"), 1);
        QCOMPARE(b.tab->profilesList->currentItem()->text(), QString("Wash"));
        QCOMPARE(PatchChannelCount(b.tab->listProfile), 5);

        b.Select("RGB");
        b.answers << QDir::current().absoluteFilePath("Profiles/Generic/Wash.kvp");
        b.tab->OnImportProfile();
        QVERIFY(b.boxes.isEmpty());
        QVERIFY(QFile::exists("Profiles/Generic/Wash.kvp"));
        QCOMPARE(b.tab->profilesList->currentItem()->text(), QString("Wash"));

        b.WriteProfile("outside/Wash.kvp", 7);
        b.answers << QDir::current().absoluteFilePath("outside/Wash.kvp");
        b.button = QMessageBox::No;
        b.tab->OnImportProfile();
        QCOMPARE(b.boxes.size(), 1);
        QCOMPARE(PatchChannelCount(b.tab->listProfile), 5);
        b.button = QMessageBox::Yes;
        b.Select("RGB");
        b.answers << QDir::current().absoluteFilePath("outside/Wash.kvp");
        b.tab->OnImportProfile();
        QCOMPARE(b.Entries().count("Wash"), 1);
        QCOMPARE(PatchChannelCount(b.tab->listProfile), 7);

        b.answers << QDir::current().absoluteFilePath("outside/Gone.kvp");
        b.tab->OnImportProfile();
        QCOMPARE(b.boxes.size(), 3);
        QVERIFY(!b.Entries().contains("Gone"));
        QVERIFY(!QFile::exists("Profiles/Generic/Gone.kvp"));
        QCOMPARE(QDir("Profiles/Generic").entryList(QDir::Files).size(), 4);
    }

    // Only what the reader takes enters the library: a damaged file, or a
    // profile padded (with what the hex reader skips) past the reader's
    // limit, gets a warning and leaves the folder as it was.
    void importRefusesWhatTheReaderRefuses()
    {
        const CVXFile::Limits saved = CVXFile::limits;
        const auto restore = qScopeGuard([saved] { CVXFile::limits = saved; });
        CVXFile::limits.bytes = 64 * 1024;
        TabBench b(4, true);
        b.ChooseFolder("Generic");
        const QStringList before = QDir("Profiles/Generic").entryList(QDir::Files);
        QDir().mkpath("outside");
        QFile junk("outside/Junk.kvp");
        QVERIFY(junk.open(QIODevice::WriteOnly));
        junk.write("<not a profile");
        junk.close();
        b.WriteProfile("outside/Big.kvp", 3);
        QFile big("outside/Big.kvp");
        QVERIFY(big.open(QIODevice::Append));
        big.write(QByteArray(3 * CVXFile::limits.bytes, '\n'));
        big.close();

        int warnings = 0;
        for (QString name : {"Junk", "Big"}) {
            b.answers << QDir::current().absoluteFilePath("outside/" + name + ".kvp");
            b.tab->OnImportProfile();
            QCOMPARE(b.boxes.size(), ++warnings);
            QVERIFY(!b.Entries().contains(name));
        }
        QCOMPARE(QDir("Profiles/Generic").entryList(QDir::Files), before);
    }
};

TAVREX_TEST(TestPatchTab)
#include "tst_patchtab.moc"
