/*
 * Checks that effects survive a save and reopen: runs of steps built into scenes, effect scenes
 * with static levels, the copies playing at the time of the save, and the fixture and matrix lists
 * an effect holds. Most tests patch fixtures into a show, select some, build or start effects on
 * that selection, pass the show through SaveAndOpen into a second one and compare the two as text
 * lists, element counts or DMX output. Others feed hand-written XML to the readers. The order
 * patch, UpdateShow, Select, then Apply or StartPlaying matters, because the effect calls work on
 * whatever is selected at that moment.
 */
#include "ShowFileHelpers.h"
#include "TestRegistry.h"
#include "effects/CurveEffect.h"
#include "effects/EffectKinds.h"
#include "effects/EffectRandom.h"
#include "effects/PanTiltEffect.h"
#include "show/Fixture.h"
#include "show/FixtureItems.h"
#include "show/Group.h"
#include "show/Mask.h"
#include "show/Matrix.h"
#include "show/Page.h"
#include "show/Scene.h"
#include "show/Step.h"
#include "show/VXTypes.h"
#include "tests/show/ShowFixture.h"
#include <QTest>
#include <algorithm>

namespace {
// Makes the given fixtures the whole selection. The selection lives in two places, the group's
// fixture list and each fixture's beam flags, and both must agree before UpdateFixturesSelection
// runs.
void Select(CShow& show, QList<CFixture*> const& fixtures)
{
    // Flags are cleared on every patched fixture first, so a second Select replaces the earlier
    // selection instead of adding to it.
    for (CFixture* fixture : show.globalGroup->fixtures)
        std::fill(fixture->selectedBeams.begin(), fixture->selectedBeams.end(), false);
    show.curGroup->selectedFixtures = fixtures;
    for (CFixture* fixture : fixtures)
        std::fill(fixture->selectedBeams.begin(), fixture->selectedBeams.end(), true);
    show.UpdateFixturesSelection();
}

// Computes the effect for the selection and appends its steps to the scene.
void Apply(CShow& show, CEffect* effect, CScene* scene)
{
    UseShow use(&show);
    show.UpdateSelectedEffectFixtures(effect, false, false);
    // The current step count is the insert position, so a second Apply puts its run behind the
    // first one and leaves the earlier steps at their indexes.
    show.BuildEffectAndAddToScene(effect, scene, scene->steps.size());
}

// Builds a gradient whose colours are spread evenly from 0 to 1. The object is made with new and
// never deleted here; callers hand it to a scene.
CGradientEffect* Gradient(QList<CVXColor> const& colors)
{
    auto* g = new CGradientEffect(1000);
    g->gradientType = 1;
    g->pegColors = colors;
    // Positions already in the list would shift the new ones against their colours; entry k of
    // both lists must belong together.
    g->pegPositions.clear();
    // Three colours land on 0, 0.5 and 1. A single colour gets 0.0, which avoids dividing by zero.
    for (int k = 0; k < colors.size(); k++)
        g->pegPositions.append(colors.size() > 1 ? double(k) / (colors.size() - 1) : 0.0);
    return g;
}

// Every step of a scene: times, then per record the fixture id and levels.
QStringList Steps(CScene* scene)
{
    // One string per step lets QCOMPARE name the first step that differs. A step with fade 100,
    // wait 200 and one record for fixture 1 reads "100/200 1:200,255,0,0".
    QStringList out;
    for (CStep* step : scene->steps) {
        QStringList records;
        for (CFixtureLevels* rec : step->fixtureLevels) {
            QStringList levels;
            // The cast to uchar matters where char is signed: a level of 200 would otherwise print
            // as -56.
            for (char c : rec->levels)
                levels << QString::number(uchar(c));
            // A record without a fixture prints -2, so a fixture lost on reading shows up as a
            // difference rather than a null access.
            records << QString("%1:%2").arg(rec->fixture ? rec->fixture->id : -2).arg(levels.join(','));
        }
        out << QString("%1/%2 %3").arg(step->fade).arg(step->wait).arg(records.join(' '));
    }
    return out;
}

// Lists the scene's own static levels first, then those kept per profile, as in "0.12=44" and
// "A.kvp#1:-1.2=9". A profile record without levels adds no line.
QStringList StaticLevels(CEffectScene* scene)
{
    QStringList out;
    for (channelLevel const& l : scene->staticLevels)
        out << QString("%1.%2=%3").arg(l.universe).arg(l.channel).arg(l.level);
    for (CEffectLevels const& record : scene->profileLevels)
        for (channelLevel const& l : record.levels)
            out << QString("%1#%2:%3.%4=%5").arg(record.profilePath).arg(record.mode).arg(l.universe).arg(l.channel)
                       .arg(l.level);
    return out;
}

// Four RGB fixtures on universe 1, the show updated.
QList<CFixture*> FourRgbFixtures(CShow& s)
{
    CFixtureProfile* profile = Profile({vxChannelRed, vxChannelGreen, vxChannelBlue}, "Test/RGB.kvp");
    QList<CFixture*> fx;
    // Three channels each, so the fixtures start at 0, 3, 6 and 9 without overlapping; their ids
    // are 1 to 4.
    for (int i = 0; i < 4; i++)
        fx << Patch(s, profile, i * 3, 0, i + 1);
    s.UpdateShow(true, false);
    return fx;
}

// Counts at any depth, so the result is a total over all scenes of the document.
int Count(QDomDocument const& doc, QString const& tag)
{
    return doc.elementsByTagName(tag).size();
}

// Ticks the shows together and fails on the first output that differs
// from the first show's.
bool PlayAlike(QList<CShow*> const& shows, int ticks, QString& why)
{
    // The first show is the reference, so the list must not be empty, and the others need at least
    // as many universes as it has.
    CShow& a = *shows.first();
    for (int tick = 0; tick < ticks; tick++) {
        // Every show finishes the same tick before any output is compared; comparing inside this
        // loop would set one show against another that is a tick behind.
        for (CShow* s : shows) {
            UseShow use(s);
            s->OnTimer(25);
            s->WriteDmxLevels();
        }
        for (int i = 1; i < shows.size(); i++)
            for (int u = 0; u < a.nbUniverses; u++)
                for (int c = 0; c < 512; c++)
                    if (a.finalLevels[u][c] != shows[i]->finalLevels[u][c]) {
                        // The text goes back through why because QFAIL belongs in the test slot,
                        // where it can end the test.
                        why = QString("show %1, tick %2, universe %3, channel %4: %5 against %6")
                                  .arg(i).arg(tick).arg(u).arg(c).arg(a.finalLevels[u][c])
                                  .arg(shows[i]->finalLevels[u][c]);
                        return false;
                    }
    }
    return true;
}

// Replaces the effect random numbers with a fixed list for as long as the object lives. The
// destructor restores the default even when a failing check returns early, so later tests are not
// affected.
struct RandomSequence {
    RandomSequence() { EffectRandom::UseSequence({7, 1 << 30, 123456789, 99, 2000000000, 31337}); }
    ~RandomSequence() { EffectRandom::UseDefault(); }
};
} // namespace

// Qt Test runs each private slot as a test of its own, and a slot ending in _data fills the rows
// for the slot it is named after. QVERIFY and QCOMPARE return from the slot on failure, so later
// lines may rely on what they checked. Each test builds its own shows and shares nothing through
// members.
class TestEffectsSection : public QObject {
    Q_OBJECT
private slots:
    // A colour run keeps the non-zero levels its first step held on the
    // channels it does not drive; zeros and colours come from the generator.
    void runKeepsUndrivenLevels()
    {
        ShowFixture f;
        OtherShow o;
        CShow& s = *f.show;
        // The dimmer comes first, so levels[0] is the channel the colour run does not drive and
        // levels[1] to levels[3] are the colours.
        CFixtureProfile* profile =
            Profile({vxChannelDimmer, vxChannelRed, vxChannelGreen, vxChannelBlue}, "Test/DRGB.kvp");
        CFixture* a = Patch(s, profile, 0, 0, 1);
        CFixture* b = Patch(s, profile, 4, 0, 2);
        s.UpdateShow(true, false);
        Select(s, {a, b});
        CScene* scene = s.firstPage->AddScene("Run", false);
        Apply(s, Gradient({CVXColor(255, 0, 0), CVXColor(0, 0, 255), CVXColor(0, 90, 0)}), scene);
        // The lines below index steps 0 and 1, so at least two steps must exist.
        QVERIFY(scene->steps.size() > 1);
        scene->steps[0]->GetFixtureLevels(a)->levels[0] = char(200);
        scene->steps[1]->GetFixtureLevels(b)->levels[0] = char(99); // not the first step: lost

        QVERIFY(SaveAndOpen(s, *o.show));
        CScene* read = o.show->firstPage->scenes.value(0);
        QVERIFY(read);
        QCOMPARE(read->effects.size(), 1);
        // Turns the original into the expected result: the 99 on step 1 goes back to 0, and the
        // 200 held by the first step is spread over all steps. One comparison then checks both
        // rules.
        scene->steps[1]->GetFixtureLevels(b)->levels[0] = 0;
        for (CStep* step : scene->steps)
            step->GetFixtureLevels(a)->levels[0] = char(200);
        QCOMPARE(Steps(read), Steps(scene));
    }

    // Consecutive runs of one kind stay two runs, each its own VXStep.
    void consecutiveRuns()
    {
        ShowFixture f;
        OtherShow o;
        CShow& s = *f.show;
        CFixtureProfile* profile = Profile({vxChannelRed, vxChannelGreen, vxChannelBlue}, "Test/RGB.kvp");
        CFixture* a = Patch(s, profile, 0, 0, 1);
        s.UpdateShow(true, false);
        Select(s, {a});
        CScene* scene = s.firstPage->AddScene("Two", false);
        Apply(s, Gradient({CVXColor(255, 0, 0), CVXColor(0, 255, 0)}), scene);
        // Other colours than in the first run, so swapped or merged runs would show in the step
        // comparison.
        Apply(s, Gradient({CVXColor(0, 0, 255), CVXColor(9, 9, 9)}), scene);
        QCOMPARE(scene->effects.size(), 2);
        QDomDocument doc;
        QVERIFY(SaveAndOpen(s, *o.show, &doc));
        // A run is stored as one VXStep however many steps it holds. Merged runs would give 1
        // here.
        QCOMPARE(Count(doc, "VXStep"), 2);
        QCOMPARE(Count(doc, "VXEffect"), 2);
        CScene* read = o.show->firstPage->scenes.value(0);
        QCOMPARE(read->effects.size(), 2);
        QCOMPARE(Steps(read), Steps(scene));
    }

    // A save built in slices records what played as it started: a jump of
    // a scene and an effect scene stopped and another started by the ticks
    // between two slices change none of its playing marks.
    void playingSetOfOneMoment()
    {
        ShowFixture f;
        CShow& s = *f.show;
        const QList<CFixture*> fx = FourRgbFixtures(s);
        CScene* before = s.firstPage->AddScene("Before", true);
        CScene* after = s.firstPage->AddScene("After", true);
        CEffectScene* stopped = s.AddEffectScene();
        stopped->name = "Stopped";
        stopped->effects.append(Gradient({CVXColor(10, 10, 10), CVXColor(20, 20, 20)}));
        CEffectScene* started = s.AddEffectScene();
        started->name = "Started";
        started->effects.append(Gradient({CVXColor(30, 30, 30), CVXColor(40, 40, 40)}));
        QVERIFY(s.firstPage->StartPlaying(before, -1, -1, false, false));
        Select(s, {fx[0], fx[1]});
        QVERIFY(s.StartPlaying(stopped, -1, -1));
        // A started copy joins the playing ones on a timer tick, so this tick has to come before
        // the save.
        s.OnTimer(25);

        int pauses = 0;
        // Runs between the slices of the save. The postfix increment is 0 only on the first call,
        // so the playing state changes once while later calls are just counted.
        auto pause = [&] {
            if (pauses++)
                return;
            s.firstPage->JumpScene(before, after);
            s.ReleasePlayingEffects();
            Select(s, {fx[2], fx[3]});
            // Inside the lambda a failing check returns from the lambda only; the checks after the
            // save still run.
            QVERIFY(s.StartPlaying(started, -1, -1));
            // The ticks let the jump, the release and the new start take effect while the document
            // is still being built.
            for (int i = 0; i < 4; i++)
                s.OnTimer(25);
        };
        const CVXDocument document = s.ShowDocument(pause, 0);
        // With a single pause nothing would prove that the save was really split. The two checks
        // after it confirm that the live state did change, so the old marks in the document cannot
        // simply mirror the current one.
        QVERIFY(pauses > 1);
        QVERIFY(s.IsPlaying(after) && !s.IsPlaying(before));
        QVERIFY(s.IsPlaying(started) && !s.IsPlaying(stopped));
        QByteArray xml;
        QString error;
        QVERIFY2(CVXFile::DocumentBytes(document, xml, error), qPrintable(error));
        QDomDocument doc;
        QVERIFY(doc.setContent(xml));
        // Keyed by name, so the order of scenes does not matter. A missing scene gives an empty
        // string, which equals neither "1" nor "0".
        QMap<QString, QString> playing;
        const QDomNodeList scenes = doc.elementsByTagName("VXScene");
        for (int i = 0; i < scenes.size(); i++)
            playing[scenes.at(i).toElement().attribute("VXName")] = scenes.at(i).toElement().attribute("VXPlayingScene");
        QCOMPARE(playing.value("Before"), QString("1"));
        QCOMPARE(playing.value("After"), QString("0"));
        QMap<QString, int> copies;
        const QDomNodeList effectScenes = doc.elementsByTagName("VXEffScene");
        for (int i = 0; i < effectScenes.size(); i++) {
            const QDomElement scene = effectScenes.at(i).toElement();
            copies[scene.attribute("VXName")] = scene.elementsByTagName("VXPlayingEffect").size();
        }
        QCOMPARE(copies.value("Stopped"), 1);
        QCOMPARE(copies.value("Started"), 0);
        // The stopped copy's fixtures, as it played.
        const QDomNodeList fixts = effectScenes.at(0).toElement().elementsByTagName("VXPlayingEffect").at(0)
                                       .toElement().elementsByTagName("VXEFixt");
        QCOMPARE(fixts.size(), 2);
    }

    // An effect scene playing on two selections is saved with two playing
    // copies and restarts for both, only while StartScenes is on.
    void playingCopiesRestart_data()
    {
        QTest::addColumn<bool>("startScenes");
        QTest::newRow("on") << true;
        QTest::newRow("off") << false;
    }
    void playingCopiesRestart()
    {
        QFETCH(bool, startScenes);
        ShowFixture f;
        OtherShow o;
        CShow& s = *f.show;
        const QList<CFixture*> fx = FourRgbFixtures(s);
        CEffectScene* scene = s.AddEffectScene();
        scene->effects.append(Gradient({CVXColor(10, 10, 10), CVXColor(20, 20, 20)}));
        // Starting the same effect scene under two different selections gives two playing copies,
        // each with its own fixtures.
        Select(s, {fx[0], fx[1]});
        QVERIFY(s.StartPlaying(scene, -1, -1));
        Select(s, {fx[2], fx[3]});
        QVERIFY(s.StartPlaying(scene, -1, -1));
        s.OnTimer(25);
        QCOMPARE(s.playingEffects.size(), 2);

        // The file carries both copies in either row, as the count below shows; the setting
        // decides only whether they start again.
        f.ini.startScenes = startScenes;
        QDomDocument doc;
        QVERIFY(SaveAndOpen(s, *o.show, &doc));
        QCOMPARE(Count(doc, "VXPlayingEffect"), 2);
        CShow& other = *o.show;
        {
            UseShow use(&other);
            // Restarted copies join the playing ones on a tick, so counting before it would be too
            // early.
            other.OnTimer(25);
        }
        QCOMPARE(other.effectScenes.size(), 1);
        QCOMPARE(other.playingEffects.size(), startScenes ? 2 : 0);
        if (startScenes) {
            QList<int> ids;
            for (CEffectScene* copy : other.playingEffects)
                for (CFixture* fixture : copy->playFixtures)
                    ids << fixture->id;
            // The order of the copies is not part of the check. The sorted ids 1 to 4 show that
            // the two copies together cover each fixture exactly once.
            std::sort(ids.begin(), ids.end());
            QCOMPARE(ids, QList<int>({1, 2, 3, 4}));
        }
    }

    // A show with runs of every scene kind and effect scenes with static
    // levels reopens with the same steps, and two reopened copies play alike.
    void showWithEffectsPlaysAsBefore()
    {
        // Declared before the shows, so the fixed sequence is still in place while they are
        // destroyed.
        RandomSequence random;
        ShowFixture f;
        OtherShow o;
        OtherShow o2;
        CShow& s = *f.show;
        CFixtureProfile* rgb = Profile({vxChannelDimmer, vxChannelRed, vxChannelGreen, vxChannelBlue}, "Test/DRGB.kvp");
        CFixtureProfile* head = Profile({vxChannelPan, vxChannelTilt, vxChannelDimmer}, "Test/Head.kvp");
        CFixtureProfile* pixel = Profile({vxChannelRed, vxChannelGreen, vxChannelBlue}, "Test/Pixel.kvp");
        QList<CFixture*> colour, heads;
        for (int i = 0; i < 3; i++)
            colour << Patch(s, rgb, i * 4, 0, i + 1);
        for (int i = 0; i < 2; i++)
            heads << Patch(s, head, 20 + i * 3, 0, 10 + i);
        s.profiles.append(pixel);
        CMatrix* matrix = s.AddMatrix(pixel, 1, 4, 3, nullptr);
        for (int i = 0; i < 12; i++) {
            // The pixels go on universe index 1, away from the other fixtures on index 0, with ids
            // 100 to 111.
            CFixture* p = s.AddFixture(i * 3, 1, 100 + i, 1, QString("P%1").arg(i), pixel, false, false, nullptr);
            matrix->fixtures.append(p);
            // Cells form four columns and three rows: pixel 5 has column 1 and row 1, so its
            // rectangle starts at 20, 20. Fixtures and cells are added in pairs and must stay in
            // step.
            matrix->cells.append(new QRect((i % 4) * 20, (i / 4) * 20, 20, 20));
        }
        matrix->SortFixtArray();
        s.UpdateShow(true, false);

        CScene* runs = s.firstPage->AddScene("Runs", false);
        Select(s, colour);
        Apply(s, Gradient({CVXColor(255, 0, 0), CVXColor(0, 0, 255)}), runs);
        auto* trichro = new CTrichroEffect(120);
        trichro->trichroType = trichroRandom;
        trichro->number = 3;
        trichro->size = 1;
        trichro->length = 1000;
        trichro->colors = {CVXColor(255, 0, 0), CVXColor(0, 255, 0), CVXColor(0, 0, 255)};
        Apply(s, trichro, runs);
        auto* curve = new CCurveEffect(2000);
        unsigned char n = 0;
        curve->AddChannel(rgb->dimmerChannels.value(0), n);
        curve->activeFlags[0] = 1;
        curve->params[0].ratio = 2.5f;
        Apply(s, curve, runs);
        Select(s, heads);
        auto* figure = new CPanTiltEffect;
        figure->length = 2000;
        figure->shape = shapeCircle;
        // Read pairwise, the control points are the corners of a square: 10000/10000, 50000/10000,
        // 50000/50000 and 10000/50000.
        figure->ctrlX = {10000, 50000, 50000, 10000};
        figure->ctrlY = {10000, 10000, 50000, 50000};
        Apply(s, figure, runs);
        QVERIFY(runs->effects.size() == 4);

        CScene* pixels = s.firstPage->AddScene("Pixels", false);
        Select(s, matrix->fixtures);
        // Select covers fixtures only, so the matrix is put into the group's selection by hand
        // before the matrix effects are applied.
        s.curGroup->selectedMatrices = {matrix};
        auto* anim = new CMatrixAnimEffect(matrix, 80);
        anim->animType = matrixRainbow;
        anim->length = 1200;
        Apply(s, anim, pixels);
        auto* text = new CMatrixTextEffect(matrix, 80);
        text->text = "AB";
        text->direction = dirLeft;
        text->length = 1200;
        Apply(s, text, pixels);
        QVERIFY(pixels->effects.size() == 2);

        CEffectScene* library = s.AddEffectScene();
        library->effects.append(Gradient({CVXColor(40, 0, 0), CVXColor(0, 40, 0)}));
        library->staticLevels = {{0, 300, 77}, {9, 600, 5}}; // the second lies outside the buffers
        CEffectLevels levels("Test/DRGB.kvp", 0);
        // Levels of a profile record carry -1 as universe, unlike the scene's own levels, which
        // name a real one.
        levels.levels = {{-1, 0, 180}};
        library->profileLevels = {levels};
        CEffectScene* presets = s.AddEffectScene();
        auto* preset = new CPresetEffect;
        preset->channelTypes = {vxChannelDimmer};
        presets->effects.append(preset);
        presets->staticLevels = {{1, 200, 33}};

        // Started once on one fixture and once on two, the library scene must come back as two
        // copies, which the last check of this test counts.
        Select(s, {colour[0]});
        QVERIFY(s.StartPlaying(library, -1, -1));
        Select(s, {colour[1], colour[2]});
        QVERIFY(s.StartPlaying(library, -1, -1));
        QVERIFY(s.firstPage->StartPlaying(runs, -1, -1, false, false));
        QVERIFY(s.firstPage->StartPlaying(pixels, -1, -1, false, false));

        // Saved before the started copies joined: they restart all the same.
        QVERIFY(SaveAndOpen(s, *o.show));
        CShow& first = *o.show;
        QCOMPARE(Steps(first.firstPage->scenes.value(0)), Steps(runs));
        QCOMPARE(Steps(first.firstPage->scenes.value(1)), Steps(pixels));
        QCOMPARE(first.effectScenes.size(), 2);
        // Includes the level outside the buffers: it has to be saved and read back even though it
        // cannot be output.
        QCOMPARE(StaticLevels(first.effectScenes[0]), StaticLevels(library));
        QCOMPARE(StaticLevels(first.effectScenes[1]), StaticLevels(presets));
        QCOMPARE(first.effectScenes[1]->effects.value(0)->kind, effectPreset);

        // Saves the reopened show once more before it has ticked, so its copies still waiting to
        // start must be written too.
        QVERIFY(SaveAndOpen(first, *o2.show));
        QString why;
        // No OnTimer call comes earlier in this test, so all three shows start level. A difference
        // between the first two points to the first save, one in the third alone to the second
        // save.
        if (!PlayAlike({&s, &first, o2.show.get()}, 160, why))
            QFAIL(qPrintable(why));
        QCOMPARE(first.playingEffects.size(), 2);
    }

    // Empty cells of a layout keep their place; unknown fixtures are dropped.
    void emptyEntries()
    {
        ShowFixture f;
        CShow& s = *f.show;
        CFixtureProfile* profile = Profile({vxChannelRed, vxChannelGreen, vxChannelBlue}, "Test/RGB.kvp");
        CFixture* a = Patch(s, profile, 0, 0, 1);
        CFixture* b = Patch(s, profile, 3, 0, 2);
        // Never added to the show, so its id 3 is written but cannot be found again on reading.
        CFixture* gone = new CFixture(6, 0, 3, -1, "Gone", profile, false, false, eFixtDrawSymbol);
        CMatrixAnimEffect effect;
        effect.fixtures = {a, nullptr, gone, b};
        effect.fixtureFlags = {true, true, true, false};
        effect.beamIndexes = {0, 0, 0};
        effect.beamFixtures = {a, nullptr, b};
        effect.beamFlags = {true, false, true};
        CTavrexFile file;
        file.Init();
        file.InsertEffect(effect.kind);
        s.WriteEffectFixtures(file, CShow::EffectPlace(&effect));
        delete gone;
        // Item 1 is the null entry. It is written with id -1 and as unselected, although its flag
        // in the effect was true.
        QDomElement empty = file.doc.elementsByTagName("VXEFixt").item(1).toElement();
        QCOMPARE(empty.attribute("VXId"), QString("-1"));
        QCOMPARE(empty.attribute("VXESel"), QString("0"));

        CMatrixAnimEffect back;
        // The reader expects curElement to be on the effect itself and must leave it there, which
        // the last check confirms.
        file.curElement = file.doc.documentElement().firstChildElement("VXEffect");
        s.ReadEffectFixtures(file, &back);
        // Four entries become three: the null keeps its place, and the unknown fixture goes
        // together with its flag. The flags true, true, true, false therefore come back as true,
        // false, false, with the last one still belonging to b.
        QCOMPARE(back.fixtures, QList<CFixture*>({a, nullptr, b}));
        QCOMPARE(back.fixtureFlags, QList<bool>({true, false, false}));
        QCOMPARE(back.beamFixtures, QList<CFixture*>({a, nullptr, b}));
        QCOMPARE(back.beamFlags, QList<bool>({true, false, true}));
        QCOMPARE(file.curElement.tagName(), QString("VXEffect"));
    }

    // A run stored with a selection matrix on a patched matrix that the whole
    // selection covers shares the patched matrix and never claims it.
    void selectionMatrixFlag_data()
    {
        QTest::addColumn<bool>("allSelected");
        QTest::newRow("whole matrix") << true;
        QTest::newRow("part of it") << false;
    }
    void selectionMatrixFlag()
    {
        QFETCH(bool, allSelected);
        ShowFixture f;
        CShow& s = *f.show;
        CFixtureProfile* pixel = Profile({vxChannelRed, vxChannelGreen, vxChannelBlue}, "Test/Pixel.kvp");
        s.profiles.append(pixel);
        CMatrix* matrix = s.AddMatrix(pixel, 7, 2, 2, nullptr);
        CMatrixItem item(matrix);
        matrix->item = &item;
        QStringList fixts;
        for (int i = 0; i < 4; i++) {
            CFixture* p = s.AddFixture(i * 3, 0, 10 + i, 7, QString("P%1").arg(i), pixel, false, false, nullptr);
            matrix->fixtures.append(p);
            matrix->cells.append(new QRect((i % 2) * 20, (i / 2) * 20, 20, 20));
            // In the second row only fixtures 10 and 11 are selected, which is the top row of the
            // 2 by 2 matrix.
            const bool selected = allSelected || i < 2;
            fixts << QString("<VXEFixt VXId=\"%1\" VXESel=\"%2\"/>").arg(10 + i).arg(int(selected));
            fixts << QString("<VXEBeamFixt VXId=\"%1\" VXBeamIndex=\"0\" VXESel=\"%2\"/>").arg(10 + i).arg(int(selected));
        }
        matrix->SortFixtArray();
        s.UpdateShow(true, false);
        // Both element kinds were collected in one list; filtering by tag name splits them for
        // their separate parents.
        QString beamFixts = fixts.filter("VXEBeamFixt").join("");
        QString plainFixts = fixts.filter("<VXEFixt ").join("");
        // The file claims a selection matrix in both rows, so only the selected flags can make the
        // outcome differ. It stores no step content, so the steps checked below must be computed
        // from the effect.
        const QString xml = QString("<VXFile><VXSteps><VXStep><VXEffect VXEType=\"10\" VXELen=\"400\" VXEFade=\"80\" "
                                    "VXENbRows=\"2\" VXENbCols=\"2\">"
                                    "<VXEMatrix VXMatrixId=\"7\" VXVirtualMatrix=\"1\"/><VXEFixts>%1</VXEFixts>"
                                    "<VXEBeamFixts>%2</VXEBeamFixts></VXEffect></VXStep></VXSteps></VXFile>")
                                .arg(plainFixts, beamFixts);
        CTavrexFile file;
        QVERIFY(file.doc.setContent(xml));
        file.curElement = file.doc.documentElement().firstChildElement("VXSteps").firstChildElement("VXStep");
        CScene scene("S");
        s.ReadEffectRun(file, &scene);
        QCOMPARE(file.curElement.tagName(), QString("VXStep"));
        QCOMPARE(scene.effects.size(), 1);
        // The generator's effect and the one kept by the scene must both follow the rule. With
        // everything selected they point to the patched matrix and mark nothing as temporary; with
        // half selected they use another, temporary matrix.
        for (CEffect* effect : {s.effectGenerator.effect, scene.effects[0]}) {
            auto* m = static_cast<CMatrixColorEffect*>(effect);
            QCOMPARE(m->matrix == matrix, allSelected);
            QCOMPARE(m->tempMatrix, !allSelected);
            QCOMPARE(m->matrix->temporary, !allSelected);
        }
        QVERIFY(!scene.steps.isEmpty());
        s.effectGenerator.Release(true); // must leave the patched matrix alone
        // Finding the same pointer under id 7 with its four fixtures shows that the release
        // neither removed nor emptied the matrix.
        QCOMPARE(s.globalGroup->GetMatrixFromID(7), matrix);
        QCOMPARE(matrix->fixtures.size(), 4);
        // The item lives on this stack and is destroyed before the show in f, so the matrix must
        // not keep pointing to it.
        matrix->item = nullptr;
    }

    // Hand-written section: missing kinds, skipped entries, static levels.
    void effectScenesFromFile()
    {
        ShowFixture f;
        const QByteArray xml =
            "<VXFile><VXEffScenes>"
            "<VXEffScene VXName=\"None\" VXFadeIn=\"300\" VXLoop=\"70000\"><VXEffect/>"
            "<VXPlayingEffects><VXPlayingEffect/></VXPlayingEffects></VXEffScene>"
            "<VXEffScene VXName=\"Preset\" VXPosition=\"4\" VXDimmer=\"80\"><VXEffect VXEType=\"5\" VXEPrValue=\"40\">"
            "<VXStaticELevels VXENumber=\"2\"><VXStaticEChannels>"
            "<VXStaticEChan VXUniverse=\"0\" VXChannel=\"12\" VXLevel=\"300\"/><VXStaticEChan VXChannel=\"1\"/>"
            "<VXStaticEChan VXUniverse=\"20\" VXChannel=\"9000\" VXLevel=\"1\"/></VXStaticEChannels>"
            "<VXStaticELevel VXProfile=\"A.kvp\" VXMode=\"1\"><VXStaticEChannels>"
            "<VXStaticEChan VXChannel=\"2\" VXLevel=\"9\"/></VXStaticEChannels></VXStaticELevel>"
            "<VXStaticELevel VXProfile=\"B.kvp\" VXMode=\"0\"/></VXStaticELevels></VXEffect></VXEffScene>"
            "</VXEffScenes></VXFile>";
        QVERIFY(OpenXml(*f.show, xml));
        CShow& s = *f.show;
        QCOMPARE(s.effectScenes.size(), 2);
        CEffectScene* none = s.effectScenes[0];
        QVERIFY(none->effects.isEmpty());
        QCOMPARE(none->fadeInTime, 300);
        // The loop count keeps 16 bits: 70000 comes back as 4464.
        QCOMPARE(int(none->nbLoops), 70000 - 65536);
        // The file marks a playing copy, but a scene left without effects has nothing to restart.
        QVERIFY(s.restartScenes.isEmpty());
        CEffectScene* preset = s.effectScenes[1];
        QCOMPARE(preset->position, 4);
        QCOMPARE(preset->dimmer, 80);
        QCOMPARE(preset->effects.value(0)->kind, effectPreset);
        QCOMPARE(static_cast<CPresetEffect*>(preset->effects[0])->value, 40);
        // Level 300 keeps its low 8 bits, 300 - 256 = 44. The entry with only a channel is
        // dropped, a profile level without a universe gets -1, and B.kvp has no levels and so adds
        // no line.
        QCOMPARE(StaticLevels(preset), QStringList({"0.12=44", "20.9000=1", "A.kvp#1:-1.2=9"}));
        // Levels outside the buffers are kept but never written.
        s.editScene = preset;
        // The kept level on universe 20, channel 9000 is part of this scene, so the update has to
        // skip it while still writing channel 12.
        s.UpdateStaticEffectLevels();
        QCOMPARE(int(s.editLevels[0][12]), 44);
        s.editScene = nullptr;
    }
};

// The class with Q_OBJECT is defined in this source file, so the generated moc code has to be
// included after it.
TAVREX_TEST(TestEffectsSection)
#include "tst_effectssection.moc"
