#include "PatchHelpers.h"
#include "SceneHelpers.h"
#include "ShowFixture.h"
#include "TestRegistry.h"
#include "show/Page.h"
#include "show/Scene.h"
#include "show/Step.h"
#include <QTest>

namespace {
using Records = QList<QPair<CFixture*, int>>;

// Each record's fixture and first level, in step order.
Records RecordsOf(CStep const* step)
{
    Records out;
    for (CFixtureLevels const* rec : step->fixtureLevels)
        out << qMakePair(rec->fixture, int(rec->GetLevel(0)));
    return out;
}
}

// The records a scene holds by address, as its copies and removals leave
// them: a merge with the patch passes by a scene that counts none.
class TestRecordCounts : public QObject {
    Q_OBJECT

private slots:
    // Levels by address that reach a scene as copies (a paste of steps, an
    // undo back to a point that held them) are merged into a fixture patched
    // over their address later, even where the scene held none before.
    void copiedAddressRecordsAreMerged_data()
    {
        QTest::addColumn<QString>("copy");
        QTest::newRow("paste") << "paste";
        QTest::newRow("undo") << "undo";
    }
    void copiedAddressRecordsAreMerged()
    {
        QFETCH(QString, copy);
        ShowFixture f;
        CShow& show = *f.show;
        CFixtureProfile* profile = MakeProfile({vxChannelRed});
        CScene* scene = show.firstPage->AddScene("B", false);
        if (copy == "paste") {
            CScene clip("Clip");
            QList<CStep*> copied{AddVirtualStep(&clip, 0, 1000, {{10, 77}})};
            scene->AddSteps(-1, copied);
        } else {
            AddVirtualStep(scene, 0, 1000, {{10, 77}});
            CScene point(*scene, false, false, true);
            // The step goes, and a merge elsewhere finds nothing left by address.
            qDeleteAll(scene->steps);
            scene->steps.clear();
            scene->selectedSteps.clear();
            scene->curStep = nullptr;
            QList<CFixture*> elsewhere{Patch(show, profile, 200, 0, 2)};
            show.PatchFixturesOnFreeSpaces(elsewhere);
            QCOMPARE(scene->addressRecords, 0);
            scene->RestoreFrom(point);
        }
        QCOMPARE(scene->steps.size(), 1);
        QList<CFixture*> patched{Patch(show, profile, 10, 0, 1)};
        show.PatchFixturesOnFreeSpaces(patched);
        QCOMPARE(RecordsOf(scene->steps[0]), (Records{{patched[0], 77}}));
    }

    // A fixture removed from the patch, or by an import from the scenes that
    // held the file's fixtures, takes every record of it in a step, however
    // often the step holds it: each becomes levels by address in its place.
    void removedFixtureTakesEveryRecord_data()
    {
        QTest::addColumn<bool>("import");
        QTest::newRow("removed from the patch") << false;
        QTest::newRow("removed by an import") << true;
    }
    void removedFixtureTakesEveryRecord()
    {
        QFETCH(bool, import);
        ShowFixture f;
        CShow& show = *f.show;
        CFixture* fixture = Patch(show, MakeProfile({vxChannelRed, vxChannelGreen}), 100);
        CFixture* other = show.GetVirtualFixture(0, 7);
        CScene* scene = show.firstPage->AddScene("A", false);
        auto* step = new CStep(scene, false, false);
        for (auto const& [owner, level] : Records{{fixture, 10}, {other, 5}, {fixture, 20}, {fixture, 30}}) {
            auto* rec = new CFixtureLevels(owner, scene, false, true);
            for (int k = 0; k < rec->nbChannels; k++)
                rec->SetLevel(k, (unsigned char)(level + k), true, false);
            step->fixtureLevels.append(rec);
        }
        scene->steps.append(step);
        scene->UpdateLen();

        QList<CFixture*> gone{fixture};
        const QList<CScene*> holders{scene};
        show.RemoveFixtures(gone, false, import ? &holders : nullptr);
        CFixture* at100 = show.GetVirtualFixture(0, 100);
        CFixture* at101 = show.GetVirtualFixture(0, 101);
        QCOMPARE(RecordsOf(step), (Records{{at100, 10}, {at101, 11}, {other, 5}, {at100, 20}, {at101, 21},
                                           {at100, 30}, {at101, 31}}));
    }
};

TAVREX_TEST(TestRecordCounts)
#include "tst_recordcounts.moc"
