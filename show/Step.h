#pragma once
#include "LevelBytes.h"
#include <QByteArray>
#include <QList>
#include <memory>
#include <vector>

class CEffect;
class CFixture;
class CFixtureProfile;
class CScene;
class CVXChannel;
class CVXPreset;
class QTime;

// The levels of one fixture in a scene step: level k belongs to channel
// address + k of the fixture's universe.
class CFixtureLevels {
public:
    // The profile is always the fixture's own, read through it: a record
    // never keeps one that a patch change swapped out and freed.
    CFixture* fixture = nullptr;        // not owned
    CScene* scene = nullptr;            // not owned
    CLevelBytes levels;                 // may be shorter or longer than nbChannels (files)
    int nbChannels = 1;                 // the profile's channel count when made; 1 for a virtual fixture

    CFixtureLevels(CFixture* fixture, CScene* scene, bool read, bool selectedOnly);
    CFixtureLevels(CFixtureLevels* other, CScene* scene);
    ~CFixtureLevels() = default;
    // Makes this record what CFixtureLevels(other, scene) makes, in place:
    // a level block of the capacity needed is kept.
    void CopyOf(CFixtureLevels* other, CScene* scene);
    CFixtureLevels(CFixtureLevels const&) = delete;
    CFixtureLevels& operator=(CFixtureLevels const&) = delete;
    // Records come and go by the hundred thousand (an effect applied to a
    // large matrix): they take slots of a pool instead of the heap.
    static void* operator new(size_t size);
    static void operator delete(void* p, size_t size) noexcept;
    // Gives the pool's slabs back when no record is alive; true then.
    static bool ReleasePool();

    bool ReadDmxLevels(bool selectedOnly);
    void UpdateActivChannels(int k, bool withPartners);
    void WriteDmxLevels(unsigned char** out, bool applyLive);
    void SetLevel(int k, unsigned char level, bool activate, bool withPartners);
    void SetColorLevels(int group, unsigned char r, unsigned char g, unsigned char b, unsigned char w,
                        bool activate);
    void SetMasterColorLevels(int group, unsigned char r, unsigned char g, unsigned char b, unsigned char w,
                              bool activate);
    void SetPanTiltLevels(int pair, unsigned char pan, unsigned char tilt, unsigned char panFine,
                          unsigned char tiltFine, bool activate);
    void SetMasterPanTiltLevels(int pair, unsigned char pan, unsigned char tilt, unsigned char panFine,
                                unsigned char tiltFine, bool activate);

    // Level k; 0 beyond the level array.
    unsigned char GetLevel(int k) const { return k >= 0 && k < levels.size() ? (unsigned char)levels[k] : 0; }

private:
    bool IsActive(int k) const;
    // A record by address counts on its scene, which a merge of addresses
    // into fixtures then looks at.
    void CountAddressRecord();
    void SetGroupLevels(bool master, int group, unsigned char r, unsigned char g, unsigned char b, unsigned char w,
                        bool activate);
    void SetPairLevels(bool master, int pair, unsigned char pan, unsigned char tilt, unsigned char panFine,
                       unsigned char tiltFine, bool activate);
};

// A step's records by fixture, for edits over many fixtures and steps: an
// open-addressing table. A step keeps its table between edits, so that an
// edit repeated over a large scene fills it again without allocating.
class CFixtureLevelsIndex {
public:
    void Build(QList<CFixtureLevels*> const& records);
    CFixtureLevels* Find(CFixture const* fixture) const;
    // Keeps the first record of a fixture, as a scan of the list finds it.
    void Add(CFixtureLevels* levels);

private:
    std::vector<CFixtureLevels*> table; // size a power of two, at most half full
    size_t count = 0;

    size_t Home(CFixture const* fixture) const;
    void Grow();
};

// A step's plain write (without live dimmer, colour, blackout or beam on) laid
// out as the universes it writes. When many scenes on thousands of fixtures
// end their steps on one tick, each writes its whole step: walking the
// records then costs the tick several milliseconds, a masked copy of the
// image a fraction of one.
struct CStepImage {
    unsigned long long changes = 0; // CStepChanges::Count() when made
    CScene* scene = nullptr;
    int universes = 0;
    int records = 0;
    bool usable = false; // false when a record belongs to another scene
    std::vector<int> touched;          // the universes written
    std::vector<unsigned char> levels; // 512 a touched universe
    std::vector<unsigned char> cover;  // 0xFF where a record writes
    // A fade's last write (fraction 1) sets the target's level on the
    // channels of fadeCover that the scene drives or snaps, and on the fine
    // channel of each pair whose coarse one it sets: the fixtures' modes as
    // the patch stood when made.
    std::vector<unsigned char> fadeCover; // 512 a touched universe
    struct FinePair {
        int place; // in touched
        short coarse, fine;
    };
    std::vector<FinePair> finePairs;
    // The fade's channels of each fixture lie apart from every other
    // fixture's, in address order: a fade may then be computed channel by
    // channel over fadeCover, each pair after through its coarse channel.
    bool fadeApart = true;

    // Made for the step as it stands (usable or not).
    bool Current(CScene* scene, int records) const;
};

// One step of a scene: fade and wait times and at most one level record per fixture.
class CStep {
public:
    int fade = 0;    // ms
    int wait = 1000; // ms
    CEffect* effect = nullptr; // the effect that computed the step; not owned
    QList<CFixtureLevels*> fixtureLevels; // owned

    CStep(CScene* scene, bool record, bool selectedOnly);
    CStep(CScene* scene, int fade, int wait, CEffect* effect);
    // A step of the universe's levels; with input given, of those levels
    // (a DMX recording) instead of the edited ones.
    CStep(CScene* scene, int fade, int wait, int universe, unsigned char const* input = nullptr);
    CStep(CScene* scene, CStep* other, CEffect* effect);
    ~CStep();
    // Makes this step what CStep(scene, other, nullptr) makes (a fade-out's
    // copy), in the records, list, index and image buffers it holds: up to
    // the records it has, and the level blocks of the same sizes, nothing
    // comes from the heap. Its image, if any, no longer holds.
    void CopyOf(CScene* scene, CStep* other);
    CStep(CStep const&) = delete;
    CStep& operator=(CStep const&) = delete;

    void SetFadeTime(QTime const& time);
    void SetWaitTime(QTime const& time);

    // The first record of the fixture, null when it has none.
    CFixtureLevels* GetFixtureLevels(CFixture* fixture) const;
    // Appends a record; the way to add one while the step is indexed.
    void AppendFixtureLevels(CFixtureLevels* levels);
    // An edit over many fixtures and steps looks records up by fixture in an
    // index instead of scanning the step per fixture. While indexed, records
    // are added only through AppendFixtureLevels and none is removed.
    void BuildIndex();
    void DropIndex() { indexed = false; }
    bool IsIndexed() const { return indexed; }
    void ResetDmxLevels();
    void RecordDmxLevels(CScene* scene, int universe, unsigned char const* input = nullptr);
    void AddFixtureLevels(CFixture* fixture, CScene* scene, bool selectedOnly, bool withPartners);
    void ReadDmxLevels(CScene* scene, bool selectedOnly);
    void ReadFixtureDmxLevels(CScene* scene, CFixture* fixture);
    void WriteDmxLevels(unsigned char** out, bool applyLive);
    // The scene's write of this step with its live options, through the
    // step's image when the options leave the levels as they are (the image
    // is made anew after any change of the records or the patch). Writes
    // exactly what WriteDmxLevels(out, true) does.
    void WriteSceneLevels(CScene* scene, unsigned char** out);
    // The scene's fade of this step at fraction 1, where it ends on the
    // target, written through the image: exactly the channels and levels
    // that the fade's write into out gives, without writing the target into
    // the page's levels. False, writing nothing, when the live options change
    // the levels or the image cannot serve.
    bool WriteFadeEnd(CScene* scene, unsigned char** out);
    // The scene's write of this step through its image (made when needed),
    // as WriteSceneLevels; null, writing nothing, where the image cannot
    // serve. Otherwise the image, whose touched universes hold the write.
    CStepImage const* WriteThroughImage(CScene* scene, unsigned char** out);
    // The image, when one is made and still holds; null otherwise.
    CStepImage const* ReadyImage(CScene* scene) const;
    // Makes the image ahead of the write that needs it; true when one was made.
    bool PrepareImage(CScene* scene);
    // The image goes; its buffers serve the next image made (of any step).
    void DropImage();
    // Takes the image of `from`, a step this one is a copy of at levels 0 (a
    // stop's fade-out copy): current for `scene` as `from`'s was, its levels
    // cleared; else its buffers, for an image made anew in them rather than in
    // fresh heap pages. Leaves `from` this step's old buffers, if any.
    void TakeImageBuffers(CStep* from, CScene* scene);
    // Gives back the buffers of dropped images (as a program starts with none).
    static void ReleaseImageBuffers();
    // The image made at change count `made` holds at the present count: for
    // changes known to leave this step's records and their fixtures alone.
    void CarryImage(unsigned long long made)
    {
        if (image && image->changes == made)
            image->changes = CStepChanges::Count();
    }

    // Editing setters, on the selected fixtures of the current group or one fixture.
    void SetCursorDmxLevel(CScene* scene, CFixture* fixture, CVXChannel* channel, unsigned char level,
                           bool withPartners);
    void SetChannelDmxLevel(CScene* scene, CVXChannel* channel, unsigned char level, bool withPartners);
    void SetCommonChannelDmxLevel(CScene* scene, CVXChannel* channel, CVXPreset* preset, unsigned char level,
                                  bool fine, bool flag);
    void SetColor(CScene* scene, CFixture* fixture, int group, unsigned char r, unsigned char g, unsigned char b,
                  unsigned char w);
    void SetColorDmxLevels(CScene* scene, unsigned char r, unsigned char g, unsigned char b, unsigned char w,
                           bool master);
    void SetPanTiltDmxLevels(CScene* scene, unsigned char pan, unsigned char tilt, unsigned char panFine,
                             unsigned char tiltFine, bool master);
    void SetPanTiltDmxLevel(CScene* scene, CFixture* fixture, unsigned char pan, unsigned char tilt,
                            unsigned char panFine, unsigned char tiltFine, bool master);

private:
    CFixtureLevelsIndex index;
    bool indexed = false;
    std::unique_ptr<CStepImage> image;

    void MakeImage(CScene* scene);
    // The image made anew when needed, when the scene's live options leave
    // the levels as they are and it can serve; null otherwise.
    CStepImage const* PlainImage(CScene* scene);
    // The step's write through the image, or the fade's at its end.
    void WriteImage(CStepImage const& image, CScene* scene, unsigned char** out, bool fade);
};

// Indexes every step of a scene for the length of one edit.
class CStepIndexScope {
public:
    explicit CStepIndexScope(CScene* scene);
    ~CStepIndexScope();
    CStepIndexScope(CStepIndexScope const&) = delete;
    CStepIndexScope& operator=(CStepIndexScope const&) = delete;

private:
    QList<CStep*> indexed;
};
