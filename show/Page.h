#pragma once
#include "Trigger.h"
#include <QList>
#include <QString>
#include <vector>

class CScene;
class CStep;
class CFixture;
class CPlayScene;
struct CStepImage;
class QMediaPlayer;

// One tab of scene buttons: owns its scenes and their playing records.
class CPage {
public:
    QString name;
    // Position in the show's page list, set by the show writer; later
    // sections of the same save refer to the page by it.
    int index = -1;
    bool isPlaying = false;
    bool hasStopScenes = false;
    CVXTrigger trigger;
    // Scratch levels of the page's fades, one 512-byte array per universe.
    unsigned char** pageLevels = nullptr;
    QList<CScene*> scenes;
    QList<CPlayScene*> playScenes;
    QList<CScene*> stopScenes;
    QList<bool> stopRemoveFlags;
    // Writes every playing scene's levels even where a later scene of the
    // tick overwrites them all (the plain computation, to compare against).
    bool writeEveryScene = false;

    explicit CPage(QString const& name);
    ~CPage();
    CPage(CPage const&) = delete;
    CPage& operator=(CPage const&) = delete;

    void Release();

    // Scene list
    CScene* AddScene(QString const& name, bool withStep);
    void RemoveScene(CScene* scene);
    // No other scene of the page jumps to the scene or releases it any more.
    void UnlinkScene(CScene* scene);
    // Takes the scene out of the page, unlinked both ways, for another page;
    // null when the page does not hold it. Playing records are not touched.
    CScene* TakeScene(CScene* scene);
    void AddStopScene(CScene* scene, bool remove);
    // Takes the scene out of the stopping list, and out of the entries a
    // pass of the list has finished and not yet ended: a scene deleted by
    // another entry of the pass is not ended again.
    void DropStopScene(CScene* scene);
    CScene* GetScene(QString const& name) const;
    QString GetSceneName(QString const& name) const;
    void InitScenePos(int index);
    void SetJumpScenes();
    // Each scene's index is its place in the list.
    void NumberScenes();
    void UpdateScenesIndexes();
    void UpdatePlayingScene(CScene* oldScene, CScene* edited);
    bool CanRemoveFixtures(QList<CFixture*>& fixtures);
    void RemoveFixtures(QList<CFixture*>& fixtures);
    void PatchFixturesOnFreeSpaces(QList<CFixture*>& fixtures);

    // Playback control
    CPlayScene* GetPlayScene(CScene* scene) const;
    bool IsPlaying(CScene* scene) const { return GetPlayScene(scene) != nullptr; }
    bool StartPlaying(CScene* scene, int startStep, int startTime, bool custom, bool fromTimeLine);
    bool StopPlaying(CScene* scene, bool remove, bool custom, bool jumpOnEnd, bool fadeOut);
    void ReleasePlayingScenes(CScene* scene);
    void ReleasePlayingScenes();
    void EndScene(CScene* scene, bool fadeOut);
    void StopScene(CScene* scene, bool remove);
    void NextScene(CScene* scene);
    void JumpScene(CScene* scene, CScene* target);
    // Ends at once the pending stop of a scene listed to stop (not to be
    // deleted); false when there is none.
    bool FinishStop(CScene* scene);
    bool ShortCut(CScene* scene, bool canStart, bool canStop, bool fromTimeLine);
    bool StartMidiScene(CScene* scene, eMidiCmdType type, int value);
    void UpdateDimmer(CScene* scene);

    // Tick
    void OnTimer(int ms);
    bool StopPlayingTimer();
    void Play(CPlayScene* record, int ms);
    void PlayScene(CPlayScene* record, CStep* step, int ms, unsigned char** out, bool force);
    void WriteFadingDmxLevels(CPlayScene* record, CStep* step, float f, unsigned char** out);
    void WriteDynamicFadingDmxLevels(CPlayScene* record, CStep* step, float f, unsigned char** out);
    void WriteFixtureFadingDmxLevels(CScene* scene, CFixture* fixture, float f, unsigned char** from,
                                     unsigned char** out);
    void WriteVirtualFixtFadingDmxLevels(CScene* scene, CFixture* fixture, float f, unsigned char** from,
                                         unsigned char** out);

    // Fills the list of 16-bit pairs that fades' dead-write marks read, as
    // the patch stands: the first fade after an open or an import then
    // finds its room made.
    void ReserveFinePairs();

private:
    // The entries the stopping list's pass has finished, in list order,
    // until it ends each one.
    QList<CScene*> doneScenes;
    QList<bool> doneFlags;

    int nbLevelUniverses = 0;
    // Universes of pageLevels written since their last clear: the per-fade
    // clear skips the others, which are still zero.
    bool* pageDirty = nullptr;
    // Per universe 512 flags, 0 or 0xFF: channels written by the later
    // scenes of the tick before the next read of the show levels.
    unsigned char** overwritten = nullptr;

    // The step of the last fade left out since pageLevels were last written.
    // A custom dynamic fade takes pageLevels as its target and its step end
    // copies them, on this tick or a later one: they are made what the fade
    // would have left before such a read and at the end of the tick.
    CStep* leftOutTarget = nullptr;
    void WriteLeftOutTarget();
    // A hundred scenes started together end their steps on one tick, each
    // through its step's image, which a start has none of: a few images are
    // made each tick beforehand, from where the last tick left off.
    static constexpr int imagesPerTick = 8;
    int imageCursor = 0;
    void PrepareImages();
    // Written now when it is a step of the scene, before that step is freed
    // (a restart frees the fade-out's step, a delete all of them).
    void SettleLeftOutTarget(CScene* scene);

    // Ticks in a row without a dead write.
    int barrenTicks = 0;

    // Marks the tick's records from..n-1 whose writes are dead; true when it
    // marks any.
    bool MarkDeadWrites(int from, int n, int ms);
    // What a record's turn of the tick does with the show levels, as seen
    // before it plays. unknown: a turn not followed here (a dynamic fade, the
    // delay of a custom fade-out), taken as a read of everything. step: the
    // step written (a fade in or out writes coarse and fine channels of its
    // pairs), null for a delay before a custom fade-in, which writes nothing.
    // ends: the show levels are copied after the write. quiet: the turn
    // changes nothing of the records after it.
    struct TurnPlan {
        bool unknown = true;
        CStep* step = nullptr;
        bool fading = false;
        bool ends = false;
        bool quiet = false;
    };
    TurnPlan PlanTurn(CPlayScene* record, int ms) const;
    // A fade-in or fade-out of the record, left out when marked dead.
    void WriteFadeTurn(CPlayScene* record, CStep* step, float f, unsigned char** out);
    // The 16-bit pairs of the patched fixtures, found once a tick when a
    // fade is to be left out.
    struct FinePair {
        short universe, coarse, fine;
    };
    std::vector<FinePair> finePairs;
    bool finePairsFound = false;
    void FindFinePairs();
    // overwritten, less the coarse channels of pairs whose fine channel is
    // not: what a fade's write needs overwritten. Made when first asked
    // after the marks change.
    unsigned char** fadeOverwritten = nullptr;
    bool fadeOverwrittenMade = false;
    unsigned char* const* FadeOverwritten();
    void MarkWritten(CScene* scene, CStep* step, bool fading);
    bool AllOverwritten(CScene* scene, unsigned char const* const* done) const;

    void ClearPageLevels();
    // Writes the step into pageLevels and notes the universes it wrote;
    // given the scene, through the step's image where it serves.
    void WritePageLevels(CStep* step, CScene* scene = nullptr);
    // Every fixture of the step from the levels in from towards pageLevels, at fraction f.
    void MixStepLevels(CScene* scene, CStep* step, float f, unsigned char** from, unsigned char** out);
    // The same through the step's image, where its fixtures' channels lie apart.
    void MixImage(CStepImage const& image, CScene* scene, float f, unsigned char** from, unsigned char** out);
    void JumpHandOver(CScene* scene, CScene* target);
};

// The MIDI rules of a scene button, given whether it plays and how it starts
// and stops: a program change toggles; a note with auto release starts on
// note on and stops on note off, without it note on toggles; a control
// change starts inside the trigger's range and stops outside. True only for
// a successful start.
template <class Start, class Stop>
bool MidiStartRule(CVXTrigger const& trigger, eMidiCmdType type, int value, bool playing, Start start, Stop stop)
{
    auto begin = [&] { return !playing && start(); };
    auto end = [&] {
        if (playing)
            stop();
        return false;
    };
    switch (type) {
    case midiProgram:
        return playing ? end() : begin();
    case midiNote:
        if (trigger.autoRelease)
            return value ? begin() : end();
        if (!value)
            return false;
        return playing ? end() : begin();
    case midiControl:
        if (value >= trigger.midi.min && value <= trigger.midi.max)
            return begin();
        return end();
    default:
        return false;
    }
}

// The scene whose sound the show's player plays, and whether one plays.
extern CScene* g_pSoundScene;
extern bool g_bSoundPlaying;
void StartPlayingSound(CScene* scene);
void StopPlayingSound(CScene* scene);
