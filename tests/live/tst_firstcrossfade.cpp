// The first cross-fade after a show is opened, or after File > Import, costs
// no more than a later one: each stopping scene's copy of its step (the
// fade-out step) goes into the room made for it then, not into fresh heap
// blocks, and the fade's first tick makes the copy's image in the buffers of
// the step's. The engine's stops of the first cross-fade and its first tick
// take no heap allocation at all; the window's first Play and a later one
// make each fade-out step in the scene's room, whose list and records stay
// where they were. The rooms count against the budget of the read.
#include "AllocCounter.h"
#include "FadingHelpers.h"
#include "TestRegistry.h"
#include "files/SectionParts.h"
#include "files/VXFile.h"
#include "show/Step.h"
#include "tests/files/OldShow.h"
#include "tests/files/ShowFileHelpers.h"
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <functional>
#include <vector>

namespace {
constexpr int kFade = 1000;

// Twelve channels: a record's levels take a heap block of their own.
const QList<int> kWide{vxChannelDimmer, vxChannelRed,    vxChannelGreen,  vxChannelBlue,
                       vxChannelDimmer, vxChannelDimmer, vxChannelDimmer, vxChannelDimmer,
                       vxChannelDimmer, vxChannelDimmer, vxChannelDimmer, vxChannelDimmer};
const QList<int> kRgb{vxChannelRed, vxChannelGreen, vxChannelBlue};

struct ImportingHooks : FadingHooks {
    bool RunImportDialog(QList<bool>&, bool&) override { return true; }
};

// An open or import within a lowered model budget, its messages kept.
struct BudgetCase {
    static constexpr int Fixtures = 300;
    FadingFixture f;
    struct Hooks : ImportingHooks {
        QStringList messages;
        void ShowSplashMessage(QString const& text, int) override { messages << text; }
    } hooks;
    QTemporaryDir dir;
    const CVXFile::Limits saved = CVXFile::limits;

    BudgetCase()
    {
        hooks.wnd = &f.wnd;
        pMainWnd = &hooks;
    }
    ~BudgetCase() { CVXFile::limits = saved; }
};

// The smallest model budget within which load (an open or an import) succeeds.
template <typename Load>
qint64 SmallestBudget(Load load)
{
    qint64 refused = 0, loads = 64 << 20;
    while (loads - refused > 1) {
        const qint64 mid = (refused + loads) / 2;
        CVXFile::limits.modelBytes = mid;
        (load() ? loads : refused) = mid;
    }
    return loads;
}

// Four scenes of two steps over six RGB fixtures and three of twelve
// channels (on 100, 112 and 124), every level its own.
void BuildShow(CShow& s)
{
    CFixtureProfile* rgb = Profile(kRgb, "Test/RGB.kvp");
    CFixtureProfile* wide = Profile(kWide, "Test/Wide.kvp");
    QList<CFixture*> fixtures;
    for (int i = 0; i < 6; i++)
        fixtures << Patch(s, rgb, i * 3, 0, i + 1);
    for (int i = 0; i < 3; i++)
        fixtures << Patch(s, wide, 100 + i * 12, 0, 10 + i);
    s.UpdateShow(true, false);
    for (int n = 0; n < 4; n++) {
        CScene* scene = s.firstPage->AddScene(QString("S%1").arg(n + 1), false);
        for (int t = 0; t < 2; t++) {
            auto* step = new CStep(scene, false, false);
            step->fade = 0;
            step->wait = 100000;
            for (CFixture* fixture : fixtures) {
                auto* rec = new CFixtureLevels(fixture, scene, false, false);
                for (int k = 0; k < fixture->GetNbChannels(); k++)
                    rec->SetLevel(k, (unsigned char)(10 + 20 * n + 5 * t + k), true, false);
                step->fixtureLevels.append(rec);
            }
            scene->steps.append(step);
        }
        scene->UpdateLen();
    }
}

// An older show of three scenes of two steps on four RGB fixtures at 0 to
// 11 (levels by address after the import) and one at 103, inside the open
// show's twelve-channel fixture on 100.
QString OldShowToImport(QTemporaryDir const& dir)
{
    OldShow old;
    QDomElement entry = old.Library(kRgb);
    for (int i = 0; i < 4; i++)
        old.Fixture(entry, i + 1, 0, i * 3);
    old.Fixture(entry, 5, 0, 103);
    for (int n = 0; n < 3; n++) {
        QDomElement scene = old.Scene(false, QString("Imported %1").arg(n + 1));
        for (int t = 0; t < 2; t++) {
            QDomElement step = old.Step(scene, 0, 100000);
            for (int i = 0; i < 5; i++)
                old.StepFixt(step, i + 1, QByteArray(3, char(30 + 20 * n + 5 * t + i)));
        }
    }
    return old.Save(dir, "old.kv2");
}

// The heap allocations of a piece of work; -1 where they cannot be counted.
template <typename Work>
int Allocations(Work work)
{
    allocations = 0;
    counting = true;
    work();
    counting = false;
    return TAVREX_COUNT_ALLOCATIONS ? allocations : -1;
}

// A show of one scene of two steps, and one where the second step is a
// scene of its own: the second reads a scene's buffers more, and makes
// a room more for the step's records. The rooms count against the
// budget too, and past it load (an open or an import of the file at
// path; true when the show then holds scenes) is refused with the
// budget's message.
void CheckRoomsCharged(BudgetCase& c, std::function<bool(QString const&)> const& load, QString const& one,
                              QString const& two)
{
    const qint64 room = ModelCost::Object + BudgetCase::Fixtures * ModelCost::Record(3);
    const qint64 oneScene = SmallestBudget([&] { return load(one); });
    const qint64 twoScenes = SmallestBudget([&] { return load(two); });
    QVERIFY2(twoScenes - oneScene >= room, qPrintable(QString("%1 more").arg(twoScenes - oneScene)));
    CVXFile::limits.modelBytes = twoScenes;
    QVERIFY(load(two));
    QCOMPARE(c.f.show.firstPage->scenes.size(), 2);
    for (CScene* scene : c.f.show.firstPage->scenes)
        QVERIFY(scene->fadeOutRoom);
    c.hooks.messages.clear();
    CVXFile::limits.modelBytes = twoScenes - 1;
    QVERIFY(!load(two));
    QCOMPARE(c.hooks.messages.size(), 1);
    QVERIFY2(c.hooks.messages[0].startsWith("The show would take more than"), qPrintable(c.hooks.messages[0]));
}

bool AllPlaying(CPage* page, QList<CScene*> const& scenes)
{
    for (CScene* scene : scenes)
        if (!page->IsPlaying(scene) || scene->stopping)
            return false;
    return true;
}

// The room of each scene's next fade-out: its step, the place of its record
// list and its records. A copy into it leaves all three where they are.
struct Rooms {
    struct Room {
        CScene* scene;
        CStep* step;
        CFixtureLevels* const* list;
        std::vector<CFixtureLevels*> records;
    };
    std::vector<Room> rooms;

    explicit Rooms(QList<CScene*> const& scenes)
    {
        for (CScene* scene : scenes) {
            CStep* step = scene->fadeOutRoom;
            if (!step) {
                rooms.push_back({scene, nullptr, nullptr, {}});
                continue;
            }
            QList<CFixtureLevels*> const& list = step->fixtureLevels;
            rooms.push_back({scene, step, list.isEmpty() ? nullptr : &list.constFirst(),
                             std::vector<CFixtureLevels*>(list.constBegin(), list.constEnd())});
        }
    }
    // Each scene's fade-out step is its room, whose list and records it kept.
    bool Used() const
    {
        for (Room const& room : rooms) {
            CStep const* step = room.scene->fadeOutStep;
            if (!room.step || step != room.step || room.scene->fadeOutRoom)
                return false;
            QList<CFixtureLevels*> const& list = step->fixtureLevels;
            if (list.isEmpty() || &list.constFirst() != room.list || size_t(list.size()) != room.records.size()
                || !std::equal(list.constBegin(), list.constEnd(), room.records.begin()))
                return false;
        }
        return true;
    }
};

// A fade-out step is what a copy of the scene's step at its levels at 0 is.
bool CopiedStep(CScene* scene)
{
    CStep const* out = scene->fadeOutStep;
    CStep const* from = scene->curStep;
    if (!out || !from || out == from || out->fixtureLevels.size() != from->fixtureLevels.size()
        || out->fade != from->fade || out->wait != from->wait || out->effect)
        return false;
    for (int i = 0; i < out->fixtureLevels.size(); i++) {
        CFixtureLevels const* a = out->fixtureLevels[i];
        CFixtureLevels const* b = from->fixtureLevels[i];
        if (a == b || a->fixture != b->fixture || a->scene != scene || a->nbChannels != b->nbChannels
            || a->levels.size() != b->levels.size()
            || std::any_of(a->levels.begin(), a->levels.end(), [](char v) { return v != 0; }))
            return false;
    }
    return true;
}
}

class TestFirstCrossFade : public QObject {
    Q_OBJECT

    // The engine's part of a cross-fade, as the window's Play makes it: each
    // scene stops with its custom fade-out. Its allocations.
    static int StopWithFadeOut(CPage* page, QList<CScene*> const& scenes)
    {
        for (CScene* scene : scenes)
            scene->customFadeOutTime = kFade;
        return Allocations([&] {
            for (CScene* scene : scenes)
                page->StopPlaying(scene, false, true, true, true);
        });
    }
    // Faded out to the end and started again on their second step.
    static void Restart(FadingFixture& f, QList<CScene*> const& scenes)
    {
        f.Tick(kFade / 25 + 4);
        for (CScene* scene : scenes) {
            QVERIFY(!f.Playing(scene));
            QVERIFY(f.show.firstPage->StartPlaying(scene, 1, 0, false, false));
        }
        f.Tick(2);
        QVERIFY(AllPlaying(f.show.firstPage, scenes));
    }
    // The first cross-fade's stops take nothing from the heap: no step, list
    // or level block. A later one copies into the last fade-out's step.
    static void CheckStops(FadingFixture& f, QList<CScene*> const& scenes)
    {
        CPage* page = f.show.firstPage;
        QVERIFY(AllPlaying(page, scenes));
        const Rooms rooms(scenes);
        // Not counted under the sanitizers (-1).
        const int first = StopWithFadeOut(page, scenes);
        if (first >= 0)
            QCOMPARE(first, 0);
        // Each copy's image is its step's, cleared, though the stops before
        // it wrote their copies: the fade's first tick has none to make.
        for (CScene* scene : scenes)
            QVERIFY(scene->stopping && scene->fadingOut && CopiedStep(scene)
                    && scene->fadeOutStep->ReadyImage(scene));
        QVERIFY(rooms.Used());
        FirstFadeTick(f, scenes);
        Restart(f, scenes);
        const Rooms kept(scenes);
        StopWithFadeOut(page, scenes);
        for (CScene* scene : scenes)
            QVERIFY(scene->stopping && scene->fadingOut && CopiedStep(scene));
        QVERIFY(kept.Used());
        FirstFadeTick(f, scenes);
    }
    // The fades' first tick writes the fade-out steps through their images,
    // made without the heap.
    static void FirstFadeTick(FadingFixture& f, QList<CScene*> const& scenes)
    {
        const int tick = Allocations([&] {
            f.Tick();
            f.show.WriteDmxLevels();
        });
        if (tick >= 0)
            QCOMPARE(tick, 0);
        for (CScene* scene : scenes)
            QVERIFY(scene->fadingOut);
        // The scenes before it on the same fixtures are overwritten and left out.
        CScene* last = scenes.last();
        QVERIFY(last->fadeOutStep->ReadyImage(last));
    }
    // The window's first Play (the first scene in, the others out) makes each
    // fade-out step in its room, as a later Play does.
    static void CheckPlays(FadingFixture& f, QList<CScene*> const& scenes)
    {
        CPage* page = f.show.firstPage;
        CScene* in = scenes[0];
        const QList<CScene*> out = scenes.mid(1);
        QVERIFY(page->StopPlaying(in, false, false, false, false));
        f.Tick(2);
        for (CScene* scene : out)
            f.Out(scene, 0, kFade);
        f.In(in, 0, kFade);
        f.wnd.UpdateShow();
        QVERIFY(AllPlaying(page, out) && !f.Playing(in));
        const Rooms rooms(out);
        f.wnd.Play();
        QVERIFY(f.wnd.fading && f.Playing(in) && in->fadingIn);
        for (CScene* scene : out)
            QVERIFY(scene->stopping && scene->fadingOut && CopiedStep(scene));
        QVERIFY(rooms.Used());
        QCoreApplication::processEvents();
        f.Tick(kFade / 25 + 4);
        QVERIFY(!f.wnd.fading);
        QVERIFY(page->StopPlaying(in, false, false, false, false));
        Restart(f, out);
        QVERIFY(!f.Playing(in));
        const Rooms kept(out);
        f.wnd.Play();
        for (CScene* scene : out)
            QVERIFY(scene->stopping && scene->fadingOut && CopiedStep(scene));
        QVERIFY(kept.Used());
    }
    // Every scene of the first page played together (no release between them).
    static QList<CScene*> StartAll(FadingFixture& f)
    {
        const QList<CScene*> scenes = f.show.firstPage->scenes;
        for (CScene* scene : scenes) {
            scene->playMode = 1;
            f.Start(scene);
        }
        f.Tick(2);
        return scenes;
    }
    static QList<CScene*> OpenAndStart(FadingFixture& f, QTemporaryDir const& dir)
    {
        // No image buffers left from earlier work, as in a program just started.
        CStep::ReleaseImageBuffers();
        const QString path = dir.filePath("show.kv3");
        BuildShow(f.show);
        if (!f.show.Save(path) || !f.show.Open(path))
            return {};
        f.wnd.UpdateShow();
        return StartAll(f);
    }
    static QList<CScene*> ImportAndStart(FadingFixture& f, ImportingHooks& hooks, QTemporaryDir const& dir)
    {
        hooks.wnd = &f.wnd;
        pMainWnd = &hooks;
        CStep::ReleaseImageBuffers();
        f.show.New();
        Patch(f.show, Profile(kWide, "Test/Wide.kvp"), 100, 0, 10);
        f.show.UpdateShow(true, false);
        f.show.Import(OldShowToImport(dir));
        f.wnd.UpdateShow();
        return StartAll(f);
    }

private slots:
    void stopsAfterOpen()
    {
        FadingFixture f;
        QTemporaryDir dir;
        const QList<CScene*> scenes = OpenAndStart(f, dir);
        QCOMPARE(scenes.size(), 4);
        // Each step holds the wide fixtures' levels in blocks of their own.
        QCOMPARE(scenes[0]->steps[0]->fixtureLevels.size(), 9);
        QCOMPARE(scenes[0]->steps[0]->fixtureLevels[8]->levels.size(), 12);
        CheckStops(f, scenes);
    }

    void playAfterOpen()
    {
        FadingFixture f;
        QTemporaryDir dir;
        const QList<CScene*> scenes = OpenAndStart(f, dir);
        QCOMPARE(scenes.size(), 4);
        CheckPlays(f, scenes);
    }

    void stopsAfterImport()
    {
        FadingFixture f;
        ImportingHooks hooks;
        QTemporaryDir dir;
        const QList<CScene*> scenes = ImportAndStart(f, hooks, dir);
        QCOMPARE(scenes.size(), 3);
        // Four fixtures' levels by address, and the fifth's in the wide one.
        QCOMPARE(scenes[0]->steps[0]->fixtureLevels.size(), 13);
        CFixture* wide = f.show.globalGroup->fixtures.value(0);
        QVERIFY(wide && scenes[0]->steps[0]->GetFixtureLevels(wide));
        QCOMPARE(scenes[0]->steps[0]->GetFixtureLevels(wide)->levels.size(), 12);
        CheckStops(f, scenes);
    }

    void playAfterImport()
    {
        FadingFixture f;
        ImportingHooks hooks;
        QTemporaryDir dir;
        const QList<CScene*> scenes = ImportAndStart(f, hooks, dir);
        QCOMPARE(scenes.size(), 3);
        CheckPlays(f, scenes);
    }

    void roomsCountAgainstTheBudget()
    {
        BudgetCase c;
        CShow& s = c.f.show;
        CFixtureProfile* rgb = Profile(kRgb, "Test/RGB.kvp");
        QList<CFixture*> fixtures;
        for (int i = 0; i < BudgetCase::Fixtures; i++)
            fixtures << Patch(s, rgb, (i % 170) * 3, i / 170, i + 1);
        s.UpdateShow(true, false);
        auto addStep = [&](CScene* scene) {
            auto* step = new CStep(scene, false, false);
            for (CFixture* fixture : fixtures)
                step->fixtureLevels.append(new CFixtureLevels(fixture, scene, false, false));
            scene->steps.append(step);
            scene->UpdateLen();
        };
        CScene* a = s.firstPage->AddScene("A", false);
        addStep(a);
        addStep(a);
        const QString one = c.dir.filePath("one.kv3");
        QVERIFY(s.Save(one));
        delete a->steps.takeLast();
        a->UpdateLen();
        addStep(s.firstPage->AddScene("B", false));
        const QString two = c.dir.filePath("two.kv3");
        QVERIFY(s.Save(two));
        CheckRoomsCharged(c, [&](QString const& path) { return s.Open(path); }, one, two);
        QVERIFY(s.firstPage->scenes.isEmpty());
    }

    void importedRoomsCountAgainstTheBudget()
    {
        BudgetCase c;
        auto oldShow = [&](int scenes, int steps, QString const& name) {
            OldShow old;
            QDomElement entry = old.Library(kRgb);
            for (int i = 0; i < BudgetCase::Fixtures; i++)
                old.Fixture(entry, i + 1, i / 170, (i % 170) * 3);
            for (int n = 0; n < scenes; n++) {
                QDomElement scene = old.Scene(false, QString("S%1").arg(n + 1));
                for (int t = 0; t < steps; t++) {
                    QDomElement step = old.Step(scene, 0, 1000);
                    for (int i = 0; i < BudgetCase::Fixtures; i++)
                        old.StepFixt(step, i + 1, QByteArray(3, char(40 + n + t)));
                }
            }
            return old.Save(c.dir, name);
        };
        auto import = [&](QString const& path) {
            c.f.show.New();
            c.f.show.Import(path);
            return !c.f.show.firstPage->scenes.isEmpty();
        };
        CheckRoomsCharged(c, import, oldShow(1, 2, "one.kv2"), oldShow(2, 1, "two.kv2"));
    }

    // A fade-out step's room goes with the scene, and one made for the
    // largest step serves a smaller step and then the largest again.
    void roomOfTheLargestStep()
    {
        FadingFixture f;
        CScene* scene = f.Scene("A", 1);
        AddVirtualStep(scene, 0, 100000, {{2, 20}, {3, 30}, {4, 40}});
        f.show.ReserveFadeOutRecords();
        QVERIFY(scene->fadeOutRoom);
        QCOMPARE(scene->fadeOutRoom->fixtureLevels.size(), 3);
        QVERIFY(f.Start(scene));
        f.Tick();
        scene->customFadeOutTime = kFade;
        QVERIFY(f.show.firstPage->StopPlaying(scene, false, true, true, true));
        QVERIFY(!scene->fadeOutRoom);
        QVERIFY(CopiedStep(scene));
        QCOMPARE(scene->fadeOutStep->fixtureLevels.size(), 1);
        f.Tick(kFade / 25 + 4);
        QVERIFY(!f.Playing(scene));
        QVERIFY(f.show.firstPage->StartPlaying(scene, 1, 0, false, false));
        QVERIFY(scene->fadeOutRoom && !scene->fadeOutStep);
        // Made again for the largest step.
        f.show.ReserveFadeOutRecords();
        QCOMPARE(scene->fadeOutRoom->fixtureLevels.size(), 3);
        f.Tick();
        QVERIFY(f.show.firstPage->StopPlaying(scene, false, true, true, true));
        QVERIFY(CopiedStep(scene));
        QCOMPARE(scene->fadeOutStep->fixtureLevels.size(), 3);
        f.Tick(kFade / 25 + 4);
        QCOMPARE(f.Level(2), 0);
    }
};

TAVREX_TEST(TestFirstCrossFade)
#include "tst_firstcrossfade.moc"
