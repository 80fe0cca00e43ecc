#pragma once
#include "ChannelLevel.h"
#include "Mask.h"
#include "PictureLoader.h"
#include "Trigger.h"
#include "VXColor.h"
#include <QList>
#include <QPixmap>
#include <QString>
#include <vector>

class CStep;
class CEffect;
class CFixture;
class CFixtureProfile;
class CVXChannel;
class CVXProfile;
class CPlayScene;
class CGroup;
class QTime;

// For each address of the show's universes, the first fixture of a list
// that covers it: made when first asked, once for a merge over many scenes.
class CAddressOwners {
public:
    explicit CAddressOwners(QList<CFixture*> const& fixtures) : fixtures(fixtures) {}
    // The index in the list of the fixture covering the virtual fixture's
    // address, -1 when none does.
    int Of(CFixture const* virt);

private:
    QList<CFixture*> const& fixtures;
    std::vector<int> owner; // index in fixtures, -1 where none
};

// A scene: ordered timed steps plus how it plays and is released.
class CVXFile;
class CScene {
public:
    // Derived lengths (UpdateLen): one pass without the first fade, one loop.
    int lenNoFirstFade = 0;
    int loopLen = 0;

    // Playing state; all times in ms of the scene's own speed-scaled clock.
    int curStepIndex = 0;
    int startOffset = 0;
    int stepStart = 0;
    int stepEnd = 0;
    int fadeInLen = 0;
    int fadeOutLen = 0;
    short loopCount = 0;
    int loopTime = 0;
    int curTime = 0;
    int timeInStep = 0;
    int delayInElapsed = 0;
    int delayOutElapsed = 0;
    int fadeInElapsed = 0;
    int fadeOutElapsed = -1;
    bool customFade = false;
    bool endless = false;
    bool stopping = false;
    bool fadingIn = false;
    bool fadingOut = false;

    CStep* curStep = nullptr;
    int nbUniverses = 0;
    int fadeInTime = 0;             // VXFadeIn
    int fadeOutTime = 0;            // VXFadeOut
    int index = -1;
    int position = -1;              // VXPosition; the button's cell, -1 unplaced
    short nbLoops = 0;              // VXLoop; 0 plays endlessly
    int delayInTime = 0;            // VXFadeInDelay
    int customFadeInTime = 0;       // VXCustomFadeIn
    int delayOutTime = 0;           // VXFadeOutDelay
    int customFadeOutTime = 0;      // VXCustomFadeOut
    int fadeInId = -1;              // VXFadeInId
    int fadeOutId = -1;             // VXFadeOutId
    bool fadeInList = false;        // VXFadeInList
    bool fadeOutList = false;       // VXFadeOutList
    bool checkInList = false;       // VXCheckInList
    bool checkOutList = false;      // VXCheckOutList
    bool dynamicFadeIn = false;     // VXDynamicFadeIn
    bool dynamicFadeOut = false;    // VXDynamicFadeOut
    bool jumpOnEnd = true;          // the end may follow autoJump or jump
    int speed = 50;                 // VXSpeed
    int dimmer = 50;                // VXDimmer
    bool pause = false;             // VXPause
    bool blackOut = false;          // VXBlOut
    bool beamOn = false;            // VXBeamOn
    bool liveColor = false;         // VXLiveColor
    CVXColor color;                 // VXColor
    QString name;                   // VXName
    int playMode = 0;               // VXPlayMode: release mode 0..4
    CVXTrigger trigger;             // the trigger's own attributes
    bool playInAllPages = false;    // VXPlayInCurPage
    bool autoJump = false;          // VXAutoJump
    int jump = -1;                  // VXJump: index of the next scene in the page
    CScene* jumpScene = nullptr;    // resolved from jump by the page
    bool defaultButPic = true;      // VXDefaultButPic
    bool useDefaultButPic = true;
    QString butPicPath;             // VXButPic
    QPixmap butPic;
    QPixmap butPicHighlighted;
    // Told when the picture arrives (ShowPictures): the button takes it.
    ShowPictures::Waiter butPicWaiter{[this] { UpdateButtonPic(); }};
    bool playSound = false;         // VXPlaySound
    QString soundPath;              // VXSound
    CStep* fadeOutStep = nullptr;   // owned; built for a fade-out
    // Owned: room for the next fade-out's copy of a step, made as the show
    // opens or the scene is imported (ReserveFadeOut), and then the last
    // fade-out step, kept as the scene starts again: a stop copies its step
    // into its records, list and buffers, not into fresh heap pages.
    CStep* fadeOutRoom = nullptr;
    QList<CStep*> steps;            // owned, in playing order
    QList<CStep*> selectedSteps;    // not owned
    QList<CEffect*> effects;        // owned
    QList<CScene*> releaseList;     // not owned, not stored; mode 4 stops them
    // Per universe 512 flags: channels the scene drives (VXActivBuffer per
    // universe), and channels a live blackout or beam-on forced when a step
    // was written (fades snap them; not stored).
    unsigned char** activChannels = nullptr;
    unsigned char** snapChannels = nullptr;
    // The fixtures whose playing count the start raised (its first step's
    // records then): the stop lowers exactly these, whatever the first step
    // became in between. Not owned; a removed fixture leaves the list. A
    // vector: a fading button fills a hundred of them with thousands of
    // fixtures on one click.
    std::vector<CFixture*> countedFixtures;
    // Records made for the scene on fixtures without a profile (the virtual
    // fixtures of addresses among them) since it was made or last merged: at
    // 0 no step holds levels by address, and a merge passes the scene by.
    int addressRecords = 0;

    explicit CScene(QString const& name);
    CScene(CScene const& src, bool copyLive, bool copyTrigger, bool copySteps);
    virtual ~CScene();
    CScene(CScene const&) = delete;
    CScene& operator=(CScene const&) = delete;

    virtual bool IsEffect() const { return false; }
    virtual bool CanPlay() const;
    virtual bool StartPlaying(int startStep, int startTime, bool notPlaying, bool custom, bool fromTimeLine);
    virtual void UpdateActivChannels(QList<int>& oldUniverses, QList<int>& oldAddresses, QList<int>& newUniverses,
                                     QList<int>& newAddresses, QList<int>& channelCounts);

    void Release();
    // Puts an undo point's steps, effects, active channels and settings into
    // this scene, which keeps its identity, release list and button position.
    void RestoreFrom(CScene const& point);

    // Times from a QTime: minutes, seconds and milliseconds (hours dropped).
    static int TimeToMs(QTime const& time);
    void SetFadeInTime(QTime const& time) { fadeInTime = TimeToMs(time); }
    void SetFadeOutTime(QTime const& time) { fadeOutTime = TimeToMs(time); }
    void SetDelayInTime(QTime const& time) { delayInTime = TimeToMs(time); }
    void SetDelayOutTime(QTime const& time) { delayOutTime = TimeToMs(time); }
    void SetCustomFadeInTime(QTime const& time) { customFadeInTime = TimeToMs(time); }
    void SetCustomFadeOutTime(QTime const& time) { customFadeOutTime = TimeToMs(time); }

    QString GetName() const { return name; }
    // The jump target is gone (removed, or on another page): no jump.
    void LoseJumpTarget()
    {
        jumpScene = nullptr;
        jump = -1;
        autoJump = false;
    }
    bool HasLiveTrigger() const;

    // Texts of the fading window and the scene editor.
    static QString T(int ms);
    QString GetStrFadeIn() const { return T(fadeInTime); }
    QString GetStrFadeOut() const { return T(fadeOutTime); }
    QString GetStrDelayIn() const { return T(delayInTime); }
    QString GetStrDelayOut() const { return T(delayOutTime); }
    QString GetStrCustomFadeIn() const { return T(customFadeInTime); }
    QString GetStrCustomFadeOut() const { return T(customFadeOutTime); }
    QString GetStrFadeInType() const;
    QString GetStrFadeOutType() const;
    QString GetStrLoop() const;
    QString GetStrJump() const;
    QString GetStrLen() const;

    // Display rows: a plain step, or a run of consecutive steps of one effect.
    int GetNbDisplaySteps() const;
    int GetDisplayStepIndex(int row) const;
    int GetDisplayStepRow(CStep* step) const;
    CStep* GetDisplayStep(int row) const;

    // Step editing.
    void ResetSelectedSteps();
    void AddSelectedStep(int row);
    void AddStep(int row, bool flag, CStep* src);
    void AddSteps(int row, QList<CStep*>& src);
    void CheckActivFixtures(CStep* a, CStep* b);
    void CheckActivFixture(CFixture* fixture);
    void RemoveSelectedSteps(bool deleteSteps);
    void RemoveEffect(CEffect* effect, bool deleteIt);

    // Trigger tests of the dispatcher.
    bool IsShortCut(int key, bool onShownPage) const;
    bool IsMidiTrigger(eMidiCmdType type, int channel, int number, bool onShownPage) const;
    bool IsSaTrigger(unsigned char b0, unsigned char b1, unsigned char b2, bool onShownPage) const;

    // Patch support.
    bool CanRemoveFixtures(QList<CFixture*>& fixtures);
    // A copy kept aside (an undo point) gives false: only a scene of the show
    // keeps its levels on the freed addresses.
    void RemoveFixtures(QList<CFixture*>& fixtures, bool keepLevels = true);
    // Levels held by address move into the fixtures covering them; true when
    // a step changed (its image is dropped). Owners shared by a merge over
    // many scenes; null: found for this scene.
    bool PatchFixturesOnFreeSpaces(QList<CFixture*>& fixtures, CAddressOwners* owners = nullptr);
    // Decoded beside the show at the size of the page window's button, once
    // for all the scenes naming one file, however its path is spelled
    // (ShowPictures); a file that does not decode is tried once too, until
    // it changes. The button keeps the default look until the picture has
    // arrived, and for good when it cannot be shown.
    void UpdateButtonPic();
    enum { ButtonPictureWidth = ShowPictures::ButtonWidth, ButtonPictureHeight = ShowPictures::ButtonHeight };

    // Playback.
    void InitCurStep(int index, int t);
    void StartFadingOut(bool custom);
    // Makes the room for a fade-out's copy of the largest step, unless it
    // has it; not for effect scenes, nor while a fade-out step is kept.
    void ReserveFadeOut();
    // The step ReserveFadeOut would copy into a new or larger room; null
    // when it makes none.
    CStep* FadeOutRoomFor() const;
    // Fading out, the scene writes its fade-out step alone; a delay before
    // the fade and a dynamic fade-out write its own step too.
    bool WritesFadeOutStepAlone() const
    {
        return fadingOut && fadeOutStep && (!customFade || (delayOutTime <= 0 && !dynamicFadeOut));
    }
    // Puts a custom fade-in or fade-out t ms from its start, as the fading
    // window's slider does: in its delay, or on the fade short of its end.
    void SetCustomFadeTime(int t, bool out);
    bool IsFadingOutFinished() const;
    void StopPlaying();
    void UpdateStepTime()
    {
        loopTime = (curTime / 40) * 40;
        timeInStep = curTime - stepStart;
    }
    void UpdateCurStep();
    void Restart();
    void UpdateLen();
    int GetFullLen() const;
    void UpdatePlayingTime(int t);
    void WriteStepTime(int t, CPlayScene* record, unsigned char** levels);
    int GetCurTime() const;
    bool StartFadingIn(bool custom);
    void UpdatePlayingFixtures();

    // The speed rule: how far a tick of ms moves a clock at speed s (0..100).
    static int Advance(int s, int ms)
    {
        if (s == 50)
            return ms;
        if (s < 50)
            return ((s * 95 / 50) + 5) * ms / 100;
        return ms + (s * 360 - 18000) / 50;
    }
    int Advance(int ms) const { return Advance(speed, ms); }

private:
    int EffectRunEnd(int i) const;
    // Deep copies of src's effects and steps, appended.
    void CopyStepsFrom(CScene const& src);
};

// A scene whose steps are computed by an effect: a button of the live effects
// that plays its effect on the fixtures selected when it starts. The library
// scene never plays itself; each start plays a copy. Static levels fill in
// what the effect does not drive, in every step.
class CEffectScene : public CScene {
public:
    // A new playing copy waits in the first page's stopping list to join the
    // playing effects, and may fade out as soon as it joins.
    bool pending = false;
    bool fadeOnPlay = false;
    bool staticLevelsChanged = false; // a static level was added since the editor cleared it
    CEffectScene* sourceScene = nullptr; // a copy's library scene; null in the library
    QList<CEffectLevels> profileLevels;  // per profile and mode: (-1, index in the mode, level)
    QList<channelLevel> staticLevels;    // by address: (universe, channel, level)
    QList<CFixture*> playFixtures;       // not owned
    QList<CFixture*> deletedFixtures;    // not owned
    // Per universe index, the channels a playing copy drives; not unique.
    QList<QList<int>> playChannels;

    explicit CEffectScene(QString const& name) : CScene(name) {}
    CEffectScene(CEffectScene const& src, bool copyPlayData, bool copyLive, bool copyTrigger, bool copySteps);
    ~CEffectScene() override = default;
    bool IsEffect() const override { return true; }
    bool CanPlay() const override { return !effects.isEmpty(); }
    // Rebuilds the steps for the current selection, then starts like a scene.
    bool StartPlaying(int startStep, int startTime, bool notPlaying, bool custom, bool fromTimeLine) override;
    void UpdateActivChannels(QList<int>& oldUniverses, QList<int>& oldAddresses, QList<int>& newUniverses,
                             QList<int>& newAddresses, QList<int>& channelCounts) override;

    // Playing copies.
    bool StartPlayingScene(int startStep, int startTime, bool notPlaying, bool custom, bool fromTimeLine)
    {
        return CScene::StartPlaying(startStep, startTime, notPlaying, custom, fromTimeLine);
    }
    // Rebuilds the steps of a copy after its effect changed, on the same fixtures.
    bool UpdatePlaying(int startStep, int startTime);
    void UpdateDeletedFixtures(CGroup* group);
    // Takes other's deletedFixtures out of this copy's steps where both
    // copies drive one of their channels; true when the first step is left
    // without any record.
    bool RemoveEffectFixtures(CEffectScene* other);

    // Static levels.
    CEffectLevels* GetEffectLevels(CVXProfile* profile);
    int GetChannelLevel(CEffectLevels* levels, int channel) const;
    int GetChannelLevel(int universe, int channel) const;
    void AddStaticLevel(CFixtureProfile* profile, int channel, unsigned char level);
    void AddStaticLevel(int universe, int channel, unsigned char level);
    void RemoveStaticLevel(CFixtureProfile* profile, int channel);
    void RemoveStaticLevel(int universe, int channel);
    bool IsActivChannel(CVXProfile* profile, int channel);
    bool HasStaticLevels() const;

    // Play channels: a fixture's channel counts when it passes the fixture's
    // selection test and lies inside its universe.
    void AddPlayChan(int universe, int channel);
    void AddPlayChannel(CFixture* fixture, CVXChannel* channel);
    void AddDimmerPlayChannels(CFixture* fixture);
    void AddDimmerPlayChannel(CFixture* fixture, int index);
    void AddColorPlayChan(int universe, int r, int g, int b, int w);
    void AddColorPlayChannels(CFixture* fixture);
    void AddColorPlayChannel(CFixture* fixture, int index);
    void AddPanTiltPlayChan(int universe, int pan, int tilt, int panFine, int tiltFine);
    void AddPanTiltPlayChannels(CFixture* fixture);
    void AddPanTiltPlayChannel(CFixture* fixture, int index);

private:
    // Address of the fixture's channel at a mode index, -1 outside its universe.
    static int ChannelAddress(CFixture* fixture, CVXChannel* channel);
    // Steps 5, 7 and 8 of a start: the steps rebuilt from the first effect.
    void RebuildSteps();
};
