// The page leaves out the writes of scenes that later scenes of the same tick
// overwrite: the show levels must stay those of every scene written in turn.
#include "PatchHelpers.h"
#include "ShowFixture.h"
#include "TestRegistry.h"
#include "effects/EffectKinds.h"
#include "show/Group.h"
#include "show/Page.h"
#include "show/PlayScene.h"
#include "show/Scene.h"
#include "show/Step.h"
#include <QTest>
#include <functional>

namespace {
// Two universes: RGB fixtures on universe 0, the last crossing its end, and
// heads with 16-bit pan and tilt on universe 1.
struct MergeShow {
    QList<CFixture*> rgb;
    QList<CFixture*> heads;

    explicit MergeShow(bool withHeads)
    {
        pShow->usedUniverses[0] = pShow->usedUniverses[1] = 1;
        CFixtureProfile* color = MakeProfile({vxChannelRed, vxChannelGreen, vxChannelBlue});
        for (int i = 0; i < 8; i++)
            rgb.append(Patch(*pShow, color, i * 3, 0, i + 1));
        rgb.append(Patch(*pShow, color, 510, 0, 9));
        if (!withHeads)
            return;
        CFixtureProfile* head = MakeProfile({vxChannelPan, vxChannelUndef, vxChannelTilt, vxChannelUndef,
                                             vxChannelDimmer, vxChannelRed, vxChannelGreen, vxChannelBlue});
        JoinFinePair(head, 0);
        JoinFinePair(head, 2);
        for (int i = 0; i < 4; i++)
            heads.append(Patch(*pShow, head, 100 + i * 8, 1, 20 + i));
    }

    QList<CFixture*> Rgb(int from, int to) const { return rgb.mid(from, to - from); }
};

// A scene of pseudo-random steps on the fixtures, playing from the given
// step and time; a fixture left out of a step (skip) is still driven, the
// undriven channels of the fixtures are not.
CScene* Play(QList<CFixture*> const& fixtures, int steps, int fade, int wait, int seed, int startStep = -1,
             int startTime = -1, int skip = -1, QList<int> const& undriven = {})
{
    CScene* scene = pShow->firstPage->AddScene(QString("S%1").arg(seed), false);
    scene->playMode = 1;
    unsigned v = 7u + unsigned(seed) * 7919u;
    for (int s = 0; s < steps; s++) {
        auto* step = new CStep(scene, false, false);
        step->fade = fade;
        step->wait = wait;
        for (int i = 0; i < fixtures.size(); i++) {
            auto* rec = new CFixtureLevels(fixtures[i], scene, false, true);
            for (int k = 0; k < rec->nbChannels; k++) {
                v = v * 1103515245u + 12345u;
                if (!undriven.contains(k))
                    rec->SetLevel(k, (unsigned char)(v >> 16), true, undriven.isEmpty());
            }
            if (s == 1 && i == skip)
                delete rec;
            else
                step->fixtureLevels.append(rec);
        }
        scene->steps.append(step);
    }
    scene->UpdateLen();
    pShow->firstPage->StartPlaying(scene, startStep, startTime, false, false);
    return scene;
}

// A scene of the given steps, each (fade, wait, [(fixture, level)]), started.
struct StepPlan {
    int fade, wait;
    QList<QPair<CFixture*, int>> levels;
};
CScene* PlaySteps(QList<StepPlan> const& steps)
{
    CScene* scene = pShow->firstPage->AddScene(QString("L%1").arg(pShow->firstPage->scenes.size()), false);
    scene->playMode = 1;
    for (StepPlan const& plan : steps) {
        auto* step = new CStep(scene, false, false);
        step->fade = plan.fade;
        step->wait = plan.wait;
        for (auto const& level : plan.levels) {
            auto* rec = new CFixtureLevels(level.first, scene, false, true);
            rec->SetLevel(0, (unsigned char)level.second, true, false);
            step->fixtureLevels.append(rec);
        }
        scene->steps.append(step);
    }
    scene->UpdateLen();
    pShow->firstPage->StartPlaying(scene, -1, -1, false, false);
    return scene;
}

// A gradient on one fixture that plays once, started: its copy joins the
// page's records on the next tick, after those already there.
void StartEffectOnce(CFixture* fixture)
{
    CEffectScene* effect = pShow->AddEffectScene();
    auto* g = new CGradientEffect(300);
    g->pegColors = {CVXColor(10, 90, 10, 0), CVXColor(200, 20, 120, 0)};
    g->pegPositions = {0.0, 1.0};
    effect->effects.append(g);
    effect->nbLoops = 1;
    pShow->curGroup->selectedFixtures = {fixture};
    std::fill(fixture->selectedBeams.begin(), fixture->selectedBeams.end(), true);
    pShow->UpdateFixturesSelection();
    pShow->StartPlaying(effect, -1, -1);
}

// Builds the show's scenes; what it returns runs before each tick.
using Build = std::function<std::function<void(int)>(MergeShow&)>;

// Starts the scenes that play after one whose last loop ends; returns the
// scene that one jumps to. Their steps are held 1 s: a step ending on the
// jump's tick would be a read, and keep the marks from mattering.
using Jump = CScene* (*)(MergeShow&);

// A scene under a covering one that plays its second step over all six
// fixtures, its first holding two: the jump restarts the covering scene.
CScene* CoverToRestart(MergeShow& s)
{
    Play(s.Rgb(1, 7), 2, 0, 1000, 60);
    CScene* cover = Play(s.Rgb(1, 7), 2, 0, 1000, 61, 1, 10);
    QList<CFixtureLevels*>& first = cover->steps[0]->fixtureLevels;
    while (first.size() > 2)
        delete first.takeLast();
    return cover;
}

// A fade writes a fine channel only with its coarse one: the covering scene,
// released with a fade-out by the scene jumped to, no longer writes a fine
// channel it drives alone.
CScene* CoverToRelease(MergeShow& s)
{
    Play(s.heads, 2, 0, 1000, 65, 0, 0, -1, {0});
    CScene* cover = Play(s.heads, 2, 0, 1000, 66, 0, 0, -1, {0});
    cover->fadeOutTime = 600;
    CScene* release = PlaySteps({{0, 1000, {{s.rgb[8], 30}}}});
    pShow->firstPage->StopPlaying(release, false, false, false, false);
    release->playMode = 4;
    release->releaseList << cover;
    return release;
}

// A scene playing once, then the jump's scenes after it.
Build AfterSceneOnce(Jump jump)
{
    return [jump](MergeShow& s) {
        CScene* last = PlaySteps({{0, 200, {{s.rgb[0], 10}}}});
        last->nbLoops = 1;
        last->jumpScene = jump(s);
        return std::function<void(int)>();
    };
}

// An effect playing once: the jump's scenes start once its copy has joined,
// to play after it. (Effects get no jump from the editor or the files; the
// page follows a copy's jump as a scene's.)
Build AfterEffectOnce(Jump jump)
{
    return [jump](MergeShow& s) {
        StartEffectOnce(s.rgb[7]);
        return std::function<void(int)>([jump, s](int t) mutable {
            if (t == 1)
                pShow->playingEffects.first()->jumpScene = jump(s);
        });
    };
}

// The show levels after each tick, with or without the writes left out.
QList<QByteArray> Run(Build const& build, bool everyScene, bool withHeads)
{
    ShowFixture f(2);
    MergeShow show(withHeads);
    const std::function<void(int)> event = build(show);
    f.show->firstPage->writeEveryScene = everyScene;
    QList<QByteArray> ticks;
    for (int t = 0; t < 240; t++) {
        if (event)
            event(t);
        f.show->OnTimer(25);
        f.show->WriteDmxLevels();
        // The output, then where each scene's next fade starts from.
        QByteArray bytes;
        for (int u = 0; u < 2; u++)
            bytes.append(reinterpret_cast<char const*>(f.show->finalLevels[u]), 512);
        for (CPlayScene* record : f.show->firstPage->playScenes)
            for (int u = 0; u < record->nbUniverses; u++)
                bytes.append(reinterpret_cast<char const*>(record->startLevels[u]), 512);
        ticks.append(bytes);
    }
    return ticks;
}
}
Q_DECLARE_METATYPE(Build)

class TestSceneMerge : public QObject {
    Q_OBJECT
private slots:
    void sameLevels_data()
    {
        // Without the heads the show holds no 16-bit pair.
        QTest::addColumn<bool>("heads");
        QTest::addColumn<Build>("build");
        QTest::newRow("full overlap, fading and waiting") << true << Build([](MergeShow& s) {
            for (int i = 0; i < 6; i++)
                Play(s.rgb, 4, 100, 150, i, i % 4, 1 + i * 37);
            return std::function<void(int)>();
        });
        QTest::newRow("partial overlap") << true << Build([](MergeShow& s) {
            Play(s.Rgb(0, 6), 3, 100, 100, 1, 0, 10);
            Play(s.Rgb(3, 9), 3, 75, 150, 2, 1, 60);
            Play(s.Rgb(0, 3), 2, 0, 200, 3);
            Play(s.Rgb(6, 9), 4, 120, 30, 4, 2, 5);
            return std::function<void(int)>();
        });
        QTest::newRow("covering scene first") << true << Build([](MergeShow& s) {
            Play(s.rgb, 3, 100, 100, 5, 0, 40);
            Play(s.Rgb(0, 4), 3, 50, 100, 6);
            Play(s.Rgb(2, 9), 2, 80, 80, 7, 1, 20);
            return std::function<void(int)>();
        });
        QTest::newRow("step without a driven fixture") << true << Build([](MergeShow& s) {
            Play(s.rgb, 3, 100, 100, 8, 0, 10);
            Play(s.rgb, 3, 60, 140, 9, 0, 0, 4);
            Play(s.Rgb(0, 5), 2, 100, 100, 10);
            return std::function<void(int)>();
        });
        QTest::newRow("loops ending, speed and pause") << true << Build([](MergeShow& s) {
            Play(s.rgb, 2, 100, 100, 11);
            CScene* once = Play(s.rgb, 2, 50, 100, 12);
            once->nbLoops = 2;
            CScene* fast = Play(s.Rgb(2, 7), 3, 100, 100, 13, 1, 30);
            fast->speed = 80;
            CScene* paused = Play(s.Rgb(0, 5), 3, 100, 100, 14, 0, 50);
            Play(s.rgb, 2, 200, 0, 15);
            return std::function<void(int)>([=](int t) {
                if (t == 40 || t == 90)
                    paused->pause = !paused->pause;
            });
        });
        QTest::newRow("live dimmer, colour, blackout and beam on") << true << Build([](MergeShow& s) {
            CScene* dim = Play(s.rgb, 3, 100, 100, 16);
            Play(s.rgb, 3, 100, 100, 17, 1, 10);
            CScene* color = Play(s.Rgb(0, 6), 3, 100, 100, 18, 2, 20);
            CScene* last = Play(s.rgb, 3, 100, 100, 19, 0, 30);
            return std::function<void(int)>([=](int t) {
                dim->dimmer = t < 120 ? 20 : 90;
                if (t == 30) {
                    color->liveColor = true;
                    color->color = CVXColor(200, 10, 30, 0);
                }
                if (t == 60)
                    last->blackOut = true;
                if (t == 100) {
                    last->blackOut = false;
                    last->beamOn = true;
                }
                if (t == 150)
                    last->beamOn = color->liveColor = false;
            });
        });
        // Snap flags left by a blackout on a fixture the step no longer
        // holds, under a channel that a swapped profile added to one it
        // holds: the fade writes the target there, at its end too.
        QTest::newRow("fade's end over snap flags past its records") << false << Build([](MergeShow& s) {
            Play({s.rgb[1]}, 1, 0, 1000, 40);
            CScene* scene = pShow->firstPage->AddScene(QStringLiteral("E"), false);
            scene->playMode = 1;
            // A step lighting the first fixture at base; the others held, not driven.
            auto step = [&](int fade, int wait, int base, QList<CFixture*> const& held) {
                auto* made = new CStep(scene, false, false);
                made->fade = fade;
                made->wait = wait;
                auto* lit = new CFixtureLevels(s.rgb[0], scene, false, true);
                for (int k = 0; k < 3; k++)
                    lit->SetLevel(k, (unsigned char)(base + k), true, false);
                made->fixtureLevels << lit;
                for (CFixture* fixture : held)
                    made->fixtureLevels << new CFixtureLevels(fixture, scene, false, true);
                return made;
            };
            CStep* first = step(0, 200, 60, {s.rgb[1]});
            CStep* second = step(200, 200, 150, {});
            scene->steps << first << second;
            scene->UpdateLen();
            pShow->firstPage->StartPlaying(scene, -1, -1, false, false);
            CFixtureProfile* wider = MakeProfile({vxChannelRed, vxChannelGreen, vxChannelBlue, vxChannelDimmer});
            pShow->profiles << wider; // the show owns it
            return std::function<void(int)>([=](int t) {
                if (t == 2 || t == 12)
                    scene->blackOut = t == 2;
                if (t == 14) {
                    s.rgb[0]->SetProfile(wider);
                    pShow->UpdateShow(false, false);
                }
            });
        });
        QTest::newRow("16-bit heads") << true << Build([](MergeShow& s) {
            for (int i = 0; i < 4; i++)
                Play(s.heads, 3, 100, 100, 20 + i, i % 3, 1 + i * 41);
            Play(s.heads.mid(0, 2), 2, 0, 150, 24);
            return std::function<void(int)>();
        });
        QTest::newRow("fading heads, fine channels undriven") << true << Build([](MergeShow& s) {
            Play(s.heads, 3, 100, 100, 35, 0, 0, -1, {1, 3});
            Play(s.heads, 2, 0, 200, 36, 0, 0, -1, {1, 3});
            return std::function<void(int)>();
        });
        QTest::newRow("fine channel driven without its coarse one") << true << Build([](MergeShow& s) {
            Play(s.heads, 2, 0, 200, 40, 0, 0, -1, {0});
            Play(s.heads, 3, 100, 100, 41, 0, 0, -1, {0});
            return std::function<void(int)>();
        });
        // A profile may pair a fine channel that it also fades on its own:
        // the fixture's last channel written wins.
        QTest::newRow("fine channel also faded on its own") << true << Build([](MergeShow& s) {
            s.heads[0]->profile->GetCurMode()->channels[1]->lsb = false;
            Play(s.heads, 3, 100, 100, 42);
            Play(s.heads, 3, 100, 100, 43, 1, 30);
            return std::function<void(int)>();
        });
        // Records of one fixture made before and after its profile grew:
        // each step's image takes its own records' channels.
        QTest::newRow("one fixture's records of two channel counts") << false << Build([](MergeShow& s) {
            Play({s.rgb[0]}, 2, 0, 200, 46);
            CFixtureProfile* wider = MakeProfile({vxChannelRed, vxChannelGreen, vxChannelBlue, vxChannelDimmer});
            pShow->profiles << wider; // the show owns it
            s.rgb[0]->SetProfile(wider);
            Play({s.rgb[0]}, 2, 0, 200, 47, -1, -1, -1, {0});
            return std::function<void(int)>();
        });
        QTest::newRow("blackout on an undriven dimmer") << true << Build([](MergeShow& s) {
            Play(s.heads, 2, 50, 150, 39);
            CScene* dark = Play(s.heads, 3, 100, 100, 37, 0, 0, -1, {4});
            Play(s.heads, 2, 0, 200, 38, 0, 0, -1, {4});
            return std::function<void(int)>([=](int t) { dark->blackOut = t >= 20 && t < 150; });
        });
        QTest::newRow("fade in, fade out and a start") << true << Build([](MergeShow& s) {
            QList<CFixture*> all = s.rgb + s.heads;
            Play(all, 3, 100, 100, 25);
            CScene* leaving = Play(all, 3, 100, 100, 26, 1, 10);
            leaving->fadeOutTime = 500;
            Play(s.rgb, 3, 100, 100, 27, 2, 70);
            return std::function<void(int)>([=](int t) {
                if (t == 50)
                    pShow->firstPage->StopPlaying(leaving, false, false, true, true);
                if (t == 80) {
                    CScene* in = Play(s.Rgb(0, 5), 2, 100, 100, 28);
                    pShow->firstPage->StopPlaying(in, false, false, false, false);
                    in->fadeInTime = 400;
                    pShow->firstPage->StartPlaying(in, -1, -1, false, false);
                }
            });
        });
        // The page's scratch levels are a custom dynamic fade's target: a
        // fade left out must leave them as its write would have.
        QTest::newRow("custom dynamic fade-out after left-out fades") << false << Build([](MergeShow&) {
            CFixtureProfile* dimmer = MakeProfile({vxChannelDimmer});
            CFixture* x = Patch(*pShow, dimmer, 40, 0, 60);
            CFixture* z = Patch(*pShow, dimmer, 41, 0, 61);
            CScene* d = PlaySteps({{0, 100, {{z, 200}}}, {0, 5000, {{x, 50}}}});
            d->customFadeOutTime = 3000;
            d->dynamicFadeOut = true;
            PlaySteps({{4000, 0, {{x, 10}}}, {4000, 0, {{x, 240}}}});
            PlaySteps({{0, 10000, {{x, 255}}}});
            return std::function<void(int)>([=](int t) {
                if (t == 2)
                    pShow->firstPage->StopPlaying(d, false, true, true, true);
            });
        });
        // A fade left out is written to the scratch levels by the end of its
        // tick: a record edited before the next tick must not reach the
        // dynamic fade's step-end copy, which read the old level.
        QTest::newRow("left-out fade's step edited between ticks") << false << Build([](MergeShow&) {
            CFixtureProfile* dimmer = MakeProfile({vxChannelDimmer});
            CFixture* x = Patch(*pShow, dimmer, 40, 0, 60);
            CFixture* z = Patch(*pShow, dimmer, 41, 0, 61);
            CFixture* y = Patch(*pShow, dimmer, 42, 0, 62);
            CScene* d = PlaySteps({{0, 100, {{z, 200}}}, {0, 5000, {{x, 50}}}});
            d->customFadeOutTime = 3000;
            d->dynamicFadeOut = true;
            CScene* left = PlaySteps({{4000, 0, {{x, 10}, {y, 20}}}, {4000, 0, {{x, 240}, {y, 30}}}});
            PlaySteps({{0, 10000, {{x, 255}, {y, 255}}}});
            return std::function<void(int)>([=](int t) {
                if (t == 2)
                    pShow->firstPage->StopPlaying(d, false, true, true, true);
                for (CStep* step : left->steps)
                    step->GetFixtureLevels(y)->SetLevel(0, (unsigned char)(100 + t), true, false);
            });
        });
        QTest::newRow("custom dynamic fade-out above a left-out fade") << false << Build([](MergeShow&) {
            CFixtureProfile* dimmer = MakeProfile({vxChannelDimmer});
            CFixture* x = Patch(*pShow, dimmer, 40, 0, 60);
            CFixture* z = Patch(*pShow, dimmer, 41, 0, 61);
            PlaySteps({{100, 0, {{x, 10}}}, {100, 0, {{x, 240}}}, {60, 0, {{x, 90}}}});
            PlaySteps({{0, 10000, {{x, 255}}}});
            CScene* d = PlaySteps({{0, 100, {{z, 200}}}, {0, 75, {{x, 50}}}});
            d->customFadeInTime = d->customFadeOutTime = 3000;
            d->dynamicFadeIn = d->dynamicFadeOut = true;
            return std::function<void(int)>([=](int t) {
                if (t == 2)
                    pShow->firstPage->StopPlaying(d, false, true, true, true);
                if (t == 130)
                    pShow->firstPage->StartPlaying(d, -1, -1, true, false);
            });
        });
        // A scene's or an effect's last loop may end in a start or a stop of
        // the scenes after it, whose writes the marks of the tick were made from.
        QTest::newRow("last loop ending with a jump to a covering scene") << false << AfterSceneOnce(CoverToRestart);
        QTest::newRow("last loop ending with a release that fades out a covering scene")
            << true << AfterSceneOnce(CoverToRelease);
        QTest::newRow("effect's last loop ending with a jump to a covering scene")
            << false << AfterEffectOnce(CoverToRestart);
        QTest::newRow("effect's last loop ending with a release that fades out a covering scene")
            << true << AfterEffectOnce(CoverToRelease);
        // The scenes' plain writes go through images of their steps, made
        // anew after any change of the records or the patch.
        QTest::newRow("levels, records and patch changed while playing") << true << Build([](MergeShow& s) {
            Play(s.rgb, 3, 100, 100, 50, 1, 20);
            CScene* top = Play(s.Rgb(0, 6), 3, 60, 140, 51);
            return std::function<void(int)>([=](int t) {
                auto eachStep = [&](const std::function<void(CStep*)>& change) {
                    for (CStep* step : top->steps)
                        change(step);
                };
                if (t == 30 || t == 45)
                    eachStep([&](CStep* step) { step->fixtureLevels[2]->SetLevel(1, (unsigned char)(t * 3), true, true); });
                if (t == 70) // one record for another: the count stays
                    eachStep([&](CStep* step) {
                        delete step->fixtureLevels.takeAt(3);
                        auto* rec = new CFixtureLevels(s.rgb[7], top, false, true);
                        for (int k = 0; k < rec->nbChannels; k++)
                            rec->SetLevel(k, (unsigned char)(40 + k), true, true);
                        step->fixtureLevels.append(rec);
                    });
                if (t == 110) {
                    CFixture* moved = s.rgb[1];
                    QList<int> oldU{moved->universe}, oldA{moved->address}, newU{0}, newA{300},
                        counts{moved->GetNbChannels()};
                    moved->address = 300;
                    pShow->UpdateAddresses(oldU, oldA, newU, newA, counts);
                }
                if (t == 150)
                    top->dimmer = 30;
                if (t == 170)
                    top->dimmer = 50;
                if (t == 190) {
                    pShow->firstPage->StopPlaying(top, false, false, false, false);
                    eachStep([&](CStep* step) { step->fixtureLevels[0]->SetLevel(0, 7, true, true); });
                    pShow->firstPage->StartPlaying(top, -1, -1, false, false);
                }
            });
        });
        QTest::newRow("effect scene on top") << true << Build([](MergeShow& s) {
            for (int i = 0; i < 4; i++)
                Play(s.rgb, 3, 100, 100, 30 + i, i % 3, 1 + i * 29);
            CEffectScene* effect = pShow->AddEffectScene();
            auto* g = new CGradientEffect(1000);
            g->gradientType = 1;
            g->pegColors = {CVXColor(10, 90, 10, 0), CVXColor(200, 20, 120, 0)};
            g->pegPositions = {0.0, 1.0};
            effect->effects.append(g);
            pShow->curGroup->selectedFixtures = s.Rgb(2, 5);
            for (CFixture* fixture : s.rgb)
                std::fill(fixture->selectedBeams.begin(), fixture->selectedBeams.end(), true);
            pShow->UpdateFixturesSelection();
            pShow->StartPlaying(effect, -1, -1);
            Play(s.Rgb(4, 9), 2, 100, 100, 34);
            return std::function<void(int)>();
        });
    }
    void sameLevels()
    {
        QFETCH(bool, heads);
        QFETCH(Build, build);
        const QList<QByteArray> plain = Run(build, true, heads);
        const QList<QByteArray> merged = Run(build, false, heads);
        QCOMPARE(merged.size(), plain.size());
        for (int t = 0; t < plain.size(); t++)
            if (merged[t] != plain[t]) {
                int c = 0;
                while (merged[t][c] == plain[t][c])
                    c++;
                // Past the output: the fade starts of the records in turn.
                QFAIL(qPrintable(QString("tick %1, %2 %3, channel %4: %5 instead of %6")
                                     .arg(t)
                                     .arg(c < 1024 ? "universe" : "fade start block")
                                     .arg(c < 1024 ? c / 512 : c / 512 - 2)
                                     .arg(c % 512)
                                     .arg(int((unsigned char)merged[t][c]))
                                     .arg(int((unsigned char)plain[t][c]))));
            }
    }
};

TAVREX_TEST(TestSceneMerge)
#include "tst_scenemerge.moc"
