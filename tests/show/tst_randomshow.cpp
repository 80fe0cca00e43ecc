// Random shows played with every scene's write and with the writes the page
// leaves out must give the same output and fade starts at every tick; and
// simple random shows must give the levels of a plain model of the playback,
// which shares no code with the page (the writes, targets and fade mixes that
// both ways of the page use).
#include "RandomShow.h"
#include "TestRegistry.h"
#include <QHash>
#include <QTest>
#include <algorithm>
#include <functional>
#include <numeric>
#include <vector>

namespace {
// A model of scenes of plain steps (every step on all the scene's fixtures
// and virtual channels, a set of the fixtures' channels driven, some held at
// one level through every step), endless, speed 50, some with a fade-in or
// a fade-out, on one or two pages, all started from their beginning before
// the first tick; levels are set while they play, scenes are paused and go
// on, and they stop, at once or fading out (the pages' last ones among
// them), start again from their beginning and jump to one another. Loop
// lengths and 16-bit pairs come from what the model was built with, not
// from the show's objects.
struct ModelFixture {
    int universe, address, count; // count: channels within the universe
    std::vector<int> fineOf;      // per channel: its fine channel's index, -1
    std::vector<bool> lsb;
};

// A fade's level: the truncated single-precision mix, never past its ends.
int Mix(int from, int to, float f)
{
    const int v = int(float(from) * (1.0f - f) + float(to) * f);
    return v < std::min(from, to) ? std::min(from, to) : v > std::max(from, to) ? std::max(from, to) : v;
}

struct ModelScene {
    std::vector<ModelFixture> fixtures;
    std::vector<std::vector<bool>> driven; // per fixture, per channel
    struct Step {
        int fade, wait;
        std::vector<std::vector<int>> levels; // per fixture, per channel
    };
    std::vector<Step> steps;
    CScene* scene = nullptr; // the show's scene and page, for the edits and stops only
    CPage* page = nullptr;
    int index = 0, curTime = 0, stepStart = 0, stepEnd = 0, loopLen = 0;
    int fadeIn = 0, fadeInElapsed = 0; // the scene's fade-in from the levels at its start
    int fadeOut = 0, fadeOutElapsed = 0; // the fade-out of a stop, from the levels then to 0
    bool fadingIn = false, paused = false, fadingOut = false, ended = false;
    std::vector<std::vector<unsigned char>> start;

    // From the beginning, given the output before: a start skips the first
    // step's fade, a fade-in goes from that output to the first step.
    void Start(std::vector<std::vector<unsigned char>> const& before)
    {
        index = 0;
        stepStart = 0;
        curTime = steps[0].fade;
        stepEnd = steps[0].fade + steps[0].wait;
        start = before;
        fadingIn = fadeIn > 0;
        fadeInElapsed = 0;
    }

    int Target(size_t i, int k) const
    {
        return driven[i][size_t(k)] && !fadingOut ? steps[size_t(index)].levels[i][size_t(k)] : 0;
    }

    void Write(std::vector<std::vector<unsigned char>>& out) const
    {
        Step const& step = steps[size_t(index)];
        const int inStep = curTime - stepStart;
        const bool fading = fadingIn || fadingOut || inStep < step.fade;
        const float f = fadingOut ? std::min(1.0f, float(40 + fadeOutElapsed) / float(fadeOut))
                        : fadingIn ? std::min(1.0f, float(40 + fadeInElapsed) / float(fadeIn))
                        : fading   ? std::min(1.0f, float(40 + inStep) / float(step.fade))
                                   : 1.0f;
        for (size_t i = 0; i < fixtures.size(); i++) {
            ModelFixture const& x = fixtures[i];
            std::vector<unsigned char>& dst = out[size_t(x.universe)];
            std::vector<unsigned char> const& from = start[size_t(x.universe)];
            for (int k = 0; k < x.count; k++) {
                const int c = x.address + k;
                if (!fading) {
                    if (driven[i][size_t(k)])
                        dst[size_t(c)] = (unsigned char)Target(i, k);
                    continue;
                }
                const int fk = x.fineOf[size_t(k)];
                if (fk >= 0) {
                    const int fine = x.address + fk;
                    if (fine >= 512 || !driven[i][size_t(k)])
                        continue;
                    const int T = Target(i, k) * 256 + (fk < x.count ? Target(i, fk) : 0);
                    const int F = from[size_t(c)] * 256 + from[size_t(fine)];
                    const int v = Mix(F, T, f);
                    dst[size_t(c)] = (unsigned char)(v / 256);
                    dst[size_t(fine)] = (unsigned char)(v % 256);
                } else if (!x.lsb[size_t(k)] && driven[i][size_t(k)]) {
                    dst[size_t(c)] = (unsigned char)Mix(from[size_t(c)], Target(i, k), f);
                }
            }
        }
    }

    void Advance(std::vector<std::vector<unsigned char>> const& out)
    {
        if (paused)
            return;
        if (fadingOut) {
            fadeOutElapsed += 25;
            ended = fadeOutElapsed >= fadeOut;
            return;
        }
        if (fadingIn) {
            fadeInElapsed += 25;
            if (fadeInElapsed >= fadeIn) {
                start = out;
                fadingIn = false;
            }
            return;
        }
        Step const& step = steps[size_t(index)];
        curTime += 25;
        const int loopTime = curTime / 40 * 40;
        if (loopTime >= loopLen) {
            start = out;
            index = 0;
            curTime = stepStart = 0;
            stepEnd = steps[0].fade + steps[0].wait;
        } else if (curTime - stepStart >= step.fade + step.wait) {
            start = out;
            while (index + 1 < int(steps.size()) && stepEnd < curTime) {
                index++;
                stepStart = stepEnd;
                stepEnd += steps[size_t(index)].fade + steps[size_t(index)].wait;
            }
        }
    }
};

// Builds the same simple show into pShow and into the model, in the order
// the show plays the scenes (page by page).
std::vector<ModelScene> BuildSimpleShow(RandomShow::Rng& rng)
{
    const int universes = pShow->nbUniverses;
    for (int u = 0; u < universes; u++)
        pShow->usedUniverses[u] = 1;
    QList<CFixtureProfile*> profiles;
    QHash<CFixtureProfile*, RandomShow::ProfileShape> shapes;
    for (int p = rng.Int(1, 4); p > 0; p--) {
        RandomShow::ProfileShape shape;
        profiles << RandomShow::MakeRandomProfile(rng, &shape);
        shapes.insert(profiles.last(), shape);
    }
    pShow->profiles += profiles;
    QList<CFixture*> fixtures;
    QSet<QPair<int, int>> patched; // (universe, channel)
    for (int u = 0; u < universes; u++) {
        int address = rng.Int(0, 10);
        while (fixtures.size() < 40) {
            CFixtureProfile* profile = rng.Pick(profiles);
            const int n = int(shapes[profile].fineOf.size());
            if (address >= 512 || (address + n > 512 && !rng.Chance(50)))
                break;
            fixtures << Patch(*pShow, profile, address, u, fixtures.size() + 1);
            for (int k = 0; k < n; k++)
                patched.insert(qMakePair(u, address + k));
            address += n + rng.Int(0, 6);
        }
    }
    CPage* second = rng.Chance(50) ? pShow->AddPage("Second") : nullptr;
    std::vector<ModelScene> model, later;
    for (int s = rng.Int(2, 8); s > 0; s--) {
        CPage* page = second && rng.Chance(40) ? second : pShow->firstPage;
        CScene* scene = page->AddScene(QString("M%1").arg(s), false);
        scene->playMode = 1;
        ModelScene m;
        m.scene = scene;
        m.page = page;
        QList<CFixture*> mine;
        for (CFixture* fixture : fixtures)
            if (rng.Chance(s % 2 ? 80 : 30))
                mine << fixture;
        // Virtual channels, apart from the patched ones.
        if (rng.Chance(40))
            for (int k = rng.Int(1, 3); k > 0; k--) {
                const int u = rng.Int(0, universes - 1), c = rng.Int(0, 511);
                CFixture* channel = pShow->GetVirtualFixture(u, c);
                if (!patched.contains(qMakePair(u, c)) && !mine.contains(channel))
                    mine << channel;
            }
        // Per fixture and channel the level every step holds, or -1.
        std::vector<std::vector<int>> held;
        for (CFixture* fixture : mine) {
            const bool channel = !fixture->profile;
            RandomShow::ProfileShape const& shape = channel ? RandomShow::ProfileShape{{-1}, {false}}
                                                            : shapes[fixture->profile];
            const int n = int(shape.fineOf.size());
            ModelFixture x{fixture->universe, fixture->address, std::min(n, 512 - fixture->address), shape.fineOf,
                           shape.lsb};
            std::vector<bool> driven;
            std::vector<int> hold;
            for (int k = 0; k < n; k++) {
                driven.push_back(channel || !rng.Chance(15));
                hold.push_back(rng.Chance(25) ? rng.Int(0, 255) : -1);
            }
            m.fixtures.push_back(x);
            m.driven.push_back(driven);
            held.push_back(hold);
        }
        for (int n = rng.Int(1, 4); n > 0; n--) {
            auto* step = new CStep(scene, false, false);
            step->fade = rng.Chance(20) ? 0 : rng.Int(1, 25) * 20;
            step->wait = rng.Chance(20) ? 0 : rng.Int(1, 25) * 20;
            ModelScene::Step ms{step->fade, step->wait, {}};
            for (int i = 0; i < mine.size(); i++) {
                auto* rec = new CFixtureLevels(mine[i], scene, false, true);
                std::vector<int> levels;
                for (int k = 0; k < rec->nbChannels; k++) {
                    const int hold = held[size_t(i)][size_t(k)];
                    levels.push_back(hold >= 0 ? hold : rng.Int(0, 255));
                    if (m.driven[size_t(i)][size_t(k)])
                        rec->SetLevel(k, (unsigned char)levels.back(), true, false);
                }
                step->fixtureLevels.append(rec);
                ms.levels.push_back(levels);
            }
            scene->steps.append(step);
            m.steps.push_back(ms);
        }
        scene->UpdateLen();
        if (rng.Chance(30))
            scene->fadeInTime = m.fadeIn = rng.Int(1, 20) * 20;
        if (rng.Chance(30))
            scene->fadeOutTime = m.fadeOut = rng.Int(1, 20) * 20;
        if (!page->StartPlaying(scene, -1, -1, false, false))
            continue;
        for (ModelScene::Step const& step : m.steps)
            m.loopLen += step.fade + step.wait;
        m.Start(std::vector<std::vector<unsigned char>>(size_t(universes), std::vector<unsigned char>(512, 0)));
        (page == pShow->firstPage ? model : later).push_back(m);
    }
    model.insert(model.end(), later.begin(), later.end());
    return model;
}

// The model's scenes as they play, in the order the show writes them, and
// stop; each fixture's count of playing scenes.
struct ModelPlay {
    std::vector<ModelScene> playing, stopped;
    QHash<QPair<int, int>, int> counts;     // (universe, address)
    std::vector<std::vector<unsigned char>> before; // the output of the tick before

    void Count(ModelScene const& m, int d)
    {
        for (ModelFixture const& x : m.fixtures)
            counts[qMakePair(x.universe, x.address)] += d;
    }

    // A scene's fade-out, not during its fade-in.
    bool CanFadeOut(size_t i) const { return playing[i].fadeOut > 0 && !playing[i].fadingIn; }

    // Playing scene i stopped, at once or fading out to 0 from the levels
    // of the tick before.
    void Stop(size_t i, bool fade)
    {
        ModelScene& m = playing[i];
        if (fade) {
            m.fadingOut = true;
            m.fadeOutElapsed = 0;
            m.start = before;
            return;
        }
        Count(m, -1);
        stopped.push_back(m);
        playing.erase(playing.begin() + long(i));
    }

    // Stopped scene j started from its beginning: it plays after the others
    // of its page.
    void Start(size_t j)
    {
        ModelScene& m = stopped[j];
        Count(m, 1);
        m.Start(before);
        auto at = playing.end();
        if (m.page == pShow->firstPage)
            while (at != playing.begin() && (at - 1)->page != pShow->firstPage)
                --at;
        playing.insert(at, m);
        stopped.erase(stopped.begin() + long(j));
    }

    // The scenes whose fade-out ended on the tick before go now.
    void DropEnded()
    {
        for (size_t i = playing.size(); i-- > 0;)
            if (playing[i].ended) {
                playing[i].fadingOut = playing[i].ended = false;
                Stop(i, false);
            }
    }
};

// A level of the show and of the model set alike, now and then.
void EditLevel(RandomShow::Rng& rng, std::vector<ModelScene>& model)
{
    if (model.empty() || !rng.Chance(5))
        return;
    ModelScene& m = model[size_t(rng.Int(0, int(model.size()) - 1))];
    const int s = rng.Int(0, int(m.steps.size()) - 1);
    if (m.fixtures.empty())
        return;
    const int i = rng.Int(0, int(m.fixtures.size()) - 1);
    const int k = rng.Int(0, int(m.driven[size_t(i)].size()) - 1);
    if (!m.driven[size_t(i)][size_t(k)])
        return;
    const int level = rng.Int(0, 255);
    m.steps[size_t(s)].levels[size_t(i)][size_t(k)] = level;
    m.scene->steps[s]->fixtureLevels[i]->SetLevel(k, (unsigned char)level, true, false);
}

QList<quint64> Seeds(int first, int count, QList<quint64> more = {})
{
    for (int i = 0; i < count; i++)
        more << quint64(first + i);
    return more;
}

// The first n slots the record pool hands out now, by rank of address in
// the order they come; given back in the same order.
std::vector<int> Ranks(int n)
{
    std::vector<void*> made;
    for (int i = 0; i < n; i++)
        made.push_back(CFixtureLevels::operator new(sizeof(CFixtureLevels)));
    std::vector<int> ranks;
    for (void* p : made)
        ranks.push_back(int(std::count_if(made.begin(), made.end(), [p](void* q) { return q < p; })));
    for (int i = n - 1; i >= 0; i--)
        CFixtureLevels::operator delete(made[size_t(i)], sizeof(CFixtureLevels));
    return ranks;
}
}

class TestRandomShows : public QObject {
    Q_OBJECT
private slots:
    // The shaker hands the record pool's slots back in another order: the
    // records made after it do not come in the order of their addresses.
    void shakerMovesRecords()
    {
#if defined(__SANITIZE_ADDRESS__)
        QSKIP("records come from the heap here, whose sanitizer holds freed blocks back");
#endif
        // The pool's next slots put in address order, more than a shake takes.
        std::vector<void*> taken;
        for (int i = 0; i < 4000; i++)
            taken.push_back(CFixtureLevels::operator new(sizeof(CFixtureLevels)));
        std::sort(taken.begin(), taken.end(), std::greater<void*>());
        for (void* p : taken)
            CFixtureLevels::operator delete(p, sizeof(CFixtureLevels));
        std::vector<int> inOrder(64);
        std::iota(inOrder.begin(), inOrder.end(), 0);
        QCOMPARE(Ranks(64), inOrder);
        std::vector<int> shaken;
        {
            RandomShow::AddressShaker shaker(7);
            shaken = Ranks(64);
        }
        QVERIFY(shaken != inOrder);
    }

    void sameLevels_data()
    {
        QTest::addColumn<quint64>("seed");
        QTest::addColumn<bool>("later");
        // Seeds that once diverged (custom dynamic fades after left-out
        // fades; fine channels of left-out fades; a scene's turn changing the
        // scenes after it) or played a freed fixture (removed as an effect
        // copy started) or a left-out fade-out's step that a jump's restart
        // of its scene freed in the same tick, played as they were drawn;
        // then plain runs with the later draws (imports among them).
        for (quint64 seed : {49, 349, 368, 499, 1273, 1385, 1390, 2506, 2686, 2715, 2774, 2836, 2943, 2975, 3595, 6463,
                             8116, 8599, 9607, 1003442, 1061418, 1083058})
            QTest::newRow(qPrintable(QString::number(seed))) << seed << false;
        for (quint64 seed : Seeds(1, 40))
            QTest::newRow(qPrintable(QString("%1 later").arg(seed))) << seed << true;
    }
    void sameLevels()
    {
        QFETCH(quint64, seed);
        QFETCH(bool, later);
        // The left-out writes played three times, each at other addresses;
        // with the later draws once, where the objects land.
        const QString found = later ? RandomShow::Divergence(seed, 400, 1, false, true)
                                    : RandomShow::Divergence(seed, 400, 3, true, false);
        QVERIFY2(found.isEmpty(), qPrintable(found));
    }

    void modelLevels_data()
    {
        QTest::addColumn<quint64>("seed");
        QTest::addColumn<bool>("everyScene");
        for (quint64 seed : Seeds(1, 16))
            for (bool every : {true, false})
                QTest::newRow(qPrintable(QString("%1 %2").arg(seed).arg(every ? "every scene" : "merged")))
                    << seed << every;
    }
    void modelLevels()
    {
        QFETCH(quint64, seed);
        QFETCH(bool, everyScene);
        RandomShow::Rng rng(seed);
        ShowFixture f(rng.Int(1, 4));
        const std::vector<std::vector<unsigned char>> dark(size_t(pShow->nbUniverses), std::vector<unsigned char>(512, 0));
        ModelPlay run{BuildSimpleShow(rng), {}, {}, dark};
        for (CPage* page : pShow->pages)
            page->writeEveryScene = everyScene;
        // Every scene plays from the start, endless: each fixture counts
        // the scenes that have it.
        for (ModelScene const& m : run.playing)
            run.Count(m, 1);
        std::vector<ModelScene>& model = run.playing;
        for (int t = 0; t < 300; t++) {
            EditLevel(rng, model);
            if (!model.empty() && rng.Chance(2)) {
                ModelScene& m = model[size_t(rng.Int(0, int(model.size()) - 1))];
                m.scene->pause = m.paused = !m.paused;
            }
            // A stopped scene started again.
            if (!run.stopped.empty() && rng.Chance(3)) {
                const size_t j = size_t(rng.Int(0, int(run.stopped.size()) - 1));
                QVERIFY(run.stopped[j].page->StartPlaying(run.stopped[j].scene, -1, -1, false, false));
                run.Start(j);
            }
            // A jump from a playing scene to a stopped one of its page (not
            // one stopped since the last tick: it still plays until then).
            if (!model.empty() && rng.Chance(3)) {
                const size_t i = size_t(rng.Int(0, int(model.size()) - 1));
                int j = rng.Int(0, std::max(0, int(run.stopped.size()) - 1));
                while (j >= 0 && (j >= int(run.stopped.size()) || run.stopped[size_t(j)].page != model[i].page))
                    j--;
                if (j >= 0 && !model[i].fadingOut && (model[i].fadeOut == 0 || !model[i].fadingIn)) {
                    model[i].page->JumpScene(model[i].scene, run.stopped[size_t(j)].scene);
                    run.Stop(i, run.CanFadeOut(i));
                    run.Start(size_t(j));
                }
            }
            // A stop of any scene but the last not fading out: the scenes of
            // a page that stays playing play on without it.
            const int going =
                int(std::count_if(model.begin(), model.end(), [](ModelScene const& m) { return m.fadingOut; }));
            if (int(model.size()) - going > 1 && rng.Chance(3)) {
                const size_t i = size_t(rng.Int(0, int(model.size()) - 1));
                const bool fade = run.CanFadeOut(i) && rng.Chance(60);
                if (!model[i].fadingOut) {
                    QVERIFY(model[i].page->StopPlaying(model[i].scene, false, false, false, fade));
                    run.Stop(i, fade);
                }
            }
            // Scenes whose fade-out ended on the tick before go at this one.
            run.DropEnded();
            pShow->OnTimer(25);
            pShow->WriteDmxLevels();
            std::vector<std::vector<unsigned char>> out(size_t(pShow->nbUniverses), std::vector<unsigned char>(512, 0));
            for (ModelScene& m : model) {
                m.Write(out);
                m.Advance(out);
            }
            run.before = out;
            for (int u = 0; u < pShow->nbUniverses; u++)
                for (int c = 0; c < 512; c++)
                    if (pShow->showLevels[u][c] != out[size_t(u)][size_t(c)]
                        || pShow->finalLevels[u][c] != out[size_t(u)][size_t(c)])
                        QFAIL(qPrintable(QString("tick %1, universe %2, channel %3: %4 (output %5) instead of %6")
                                             .arg(t)
                                             .arg(u)
                                             .arg(c)
                                             .arg(pShow->showLevels[u][c])
                                             .arg(pShow->finalLevels[u][c])
                                             .arg(out[size_t(u)][size_t(c)])));
            for (CFixture* fixture : pShow->globalGroup->fixtures)
                QCOMPARE(fixture->playingScenes, run.counts.value(qMakePair(fixture->universe, fixture->address)));
        }
    }
};

TAVREX_TEST(TestRandomShows)
#include "tst_randomshow.moc"
