#pragma once
#include "VXColor.h"
#include "Selection.h"
#include "Trigger.h"
#include "effects/EffectGenerator.h"
#include <QHash>
#include <QList>
#include <QMap>
#include <QPixmap>
#include <QSet>
#include <QString>
#include <functional>

class CPage;
class CGroup;
class CFixture;
class CFixtureItem;
class CMatrix;
class CMatrixItem;
class CScene;
class CStep;
class CEffectScene;
class CEffect;
class CGradientEffect;
class CTrichroEffect;
class CCurveEffect;
class CPanTiltEffect;
class CPresetEffect;
class CMatrixColorEffect;
class CFixtureLevels;
class CFixtureProfile;
class CFadingButton;
class CMask;
class CFilePlayer;
class CTavrexFile;
struct CVXDocument;
class CVextorFile;
class CVXFile;
enum eFixtDrawType : int;
enum vxChannelType : int;
class CVXPreset;
class CVXChannel;

// Port configuration of one interface, kept with the show: port A mode,
// port B mode (0 none, 1 input, 2 output), port A and B universes (-1 none),
// stand-alone universes of port A and B (-1 without stand-alone setup).
struct DeviceConfig {
    int portAMode = 0;
    int portBMode = 0;
    int portAUniverse = -1;
    int portBUniverse = -1;
    int standAloneUniverseA = -1;
    int standAloneUniverseB = -1;
};

// The one show: root of the model and owner of the per-universe DMX buffers.
class CShow {
public:
    CPage* curPage = nullptr;
    CPage* firstPage = nullptr;
    CGroup* curGroup = nullptr;
    CGroup* globalGroup = nullptr;
    QList<CFixture*> virtualFixtList;
    bool hasInvPanTilt = false;
    QList<CFixture*> invPanTiltFixtures;
    QMap<QString, QPixmap> presetPixmaps;
    bool playing = false;
    bool effectWndShown = false;
    bool busy = false;
    bool colorFxEdit = false;
    bool dimmerFxEdit = false;
    bool panTiltFxEdit = false;
    int nbUniverses = 4;
    int volume = 100;
    int speed = 50;
    int dimmer = 50;
    bool pause = false;
    bool blackOut = false;
    bool beamOn = false;
    bool liveColor = false;
    CVXColor color;
    CScene* editScene = nullptr;
    CScene* recordScene = nullptr;
    CSelection selection;

    // DMX buffer model: one used byte per universe, then per universe 512 entries.
    unsigned char* usedUniverses = nullptr;
    unsigned char** liveFlags = nullptr;
    unsigned char** editFlags = nullptr;
    unsigned char** fxFlags = nullptr;
    unsigned char** showLevels = nullptr;
    unsigned char** editLevels = nullptr;
    unsigned char** liveLevels = nullptr;
    unsigned char** finalLevels = nullptr;
    unsigned char** inputLevels = nullptr;
    unsigned char** recordLevels = nullptr;
    CFixture*** virtualFixtures = nullptr;
    // Scratch of CEffectScene::RemoveEffectFixtures, per universe 512
    // entries kept zeroed between calls: play-channel marks of the two
    // copies, and the taken fixture at its address.
    unsigned char** effectChanMarks = nullptr;
    CFixture*** effectFixtMarks = nullptr;
    // The show levels when a part of a playing copy started to fade out; its
    // fade-out starts from them when it joins on the next tick.
    unsigned char** effectFadeLevels = nullptr;

    QList<CPage*> pages;
    QList<CGroup*> groups;
    QList<CEffectScene*> effectScenes;
    QList<CEffectScene*> playingEffects;
    QList<CPage*> restartPages;
    QList<CScene*> restartScenes;
    QList<CEffect*> restartEffects;
    QList<CFixtureProfile*> profiles;
    QList<CFixtureProfile*> editedProfiles;
    QList<DeviceConfig> dmxConfigs;
    int dmxOutputMode = 0;
    QList<CFadingButton*> fadingButtons;
    QList<CMask*> masks;
    CFilePlayer* soundPlayer = nullptr;
    // Group 0's selection as the groups reader found it; UpdateShow puts it
    // back after restarting scenes and empties the lists.
    QList<CFixture*> loadedSelFixtures;
    QList<CMatrix*> loadedSelMatrices;
    QList<CFixture*> importFixtures;
    QList<CScene*> importScenes;
    CEffectGenerator effectGenerator;

    CShow();
    ~CShow();
    CShow(CShow const&) = delete;
    CShow& operator=(CShow const&) = delete;

    // Lifecycle
    void Init(int universes);
    void InitDmxArrays();
    void Release();

    // Live settings, copied into every playing scene
    void SetPause(bool on);
    void SetBlackOut(bool on);
    void SetBeamOn(bool on);
    void SetSpeed(int value);
    void SetDimmer(int value);
    void SetLiveColor(bool on);
    void SetColor(unsigned char red, unsigned char green, unsigned char blue);
    void SetW(unsigned char white);
    void SetVolume(int value);

    // Buffer operations
    void ResetDmxLevels();
    void ResetFinalDmxLevels();
    void ResetFxChannels();
    int GetNbUniversesUsed() const;
    CFixture* GetVirtualFixture(int universe, int channel);
    void UpdateDmxLevels(bool editStep);
    void CopyLiveLevels();
    void ReleaseLiveCtrls();
    bool HasLiveChannels() const;
    bool CopyMaskLevels(int maskIndex);
    bool IsValidAddress(int universe, int channel) const
    {
        return universe >= 0 && universe < nbUniverses && channel >= 0 && channel < 512 && usedUniverses;
    }

    // Tick and merge
    void OnTimer(int ms);
    void WriteDmxLevels();
    void StartPlaying();
    void StopPlaying();
    // A stop with a fade-out copies the scene's step: room for every scene's
    // copy (CScene::ReserveFadeOut) and in its page's stopping list is made
    // as the show opens, and for the scenes an import adds, not by the first
    // cross-fade.
    void ReserveFadeOutRecords();
    void ReserveFadeOutRecords(QList<CScene*> const& scenes);

    // Pages and scenes
    CPage* AddPage(QString const& name);
    bool RemovePage(int index);
    CScene* AddScene(bool withStep);
    bool RemoveScene(int index);
    void ReleasePlayingScenes();
    bool IsSelectionPlaying(CScene* scene) const;
    bool IsSameChannelsPlaying(CScene* scene) const;
    CEffectScene* IsSelectionEffectPlaying(CEffectScene* scene);
    // Takes a scene that is about to be deleted out of everything of the show
    // and its windows that points to it.
    void ForgetScene(CScene* scene);

    // Pages
    bool IsPlaying(CScene* scene) const;

    // Channel modes: the eChanMode a channel takes when an editor changes it.
    int GetEditChanMode() const;
    // Switching channels of the edited scene off and on; without an edited
    // scene, or while it plays here, the live buffers take the change. A
    // channel the edited effect drives cannot be switched off.
    void ResetChannelMode(int universe, int channel);
    void ResetChannelMode(CFixture* fixture, int index);
    void RestoreChannelMode(CFixture* fixture, int index, unsigned char level);
    // Only channels of selected beams, with their 16-bit partner.
    void ResetChannelActivMode(CFixture* fixture, int index);
    void ResetSelectedChannelsActivMode(CVXChannel* channel);
    void ResetCommonSelectedChannelsActivMode(CVXChannel* channel, bool allowBeam);
    // colour 0 red, 1 green, 2 blue, 3 white; the reset takes any other value as all.
    void ResetSelectedColorActivMode(int colour, bool master);
    void RestoreSelectedColorActivMode(int colour, unsigned char level, bool master);
    // which 0 pan, 1 tilt; the reset takes any other value as both.
    void ResetSelectedPanTiltActivMode(int which, bool master);
    void RestoreSelectedPanTiltActivMode(int which, unsigned char level, unsigned char fineLevel, bool master);
    // The channels of the selection that the edited effect drives; only
    // UpdateFxChannels marks them as the effect's own (fxFlags).
    void UpdateFxChannels(vxChannelType kind);
    void UpdateDimmerEditChannels();
    void UpdateTrichroEditChannels();
    void UpdatePanTiltEditChannels();
    void ResetNoSelectedEditChannels();
    // Deletes the edited effect and clears the edit buffers.
    void ReleaseEditChannels();
    void ResetEditChannels();
    bool CanEditLevels() const;
    // Whether edited levels may go out now.
    bool EnableEditDmx();
    // The fixture view changed the selection.
    void UpdateSelection();

    // Patch
    bool IsAddrFree(int universe, int channel) const;
    void UpdateShow(bool sortGroups, bool startScenes);
    void UpdateFixturesSelection();
    void UpdateAddresses(QList<int>& oldUniverses, QList<int>& oldAddresses, QList<int>& newUniverses,
                         QList<int>& newAddresses, QList<int>& channelCounts);
    QString GetFreeProfilePath() const;
    CGroup* AddGroup(QString const& name);
    void AddSelectedToGroup(int index);
    void RemoveGroup(int index);
    CFixture* AddFixture(int address, int universe, int id, int matrixId, QString const& name,
                         CFixtureProfile* profile, bool invertPan, bool invertTilt, CFixtureItem* item);
    bool CanRemoveFixtures(QList<CFixture*>& fixtures);
    // holders: the only scenes of the pages that may hold the fixtures (an
    // import's own, for the fixtures it read); null: every scene.
    void RemoveFixtures(QList<CFixture*>& fixtures, bool fromMatrix, QList<CScene*> const* holders = nullptr);
    void PatchFixturesOnFreeSpaces(QList<CFixture*>& fixtures);
    CMatrix* AddMatrix(CFixtureProfile* profile, int id, int columns, int rows, CMatrixItem* item);
    void RemoveMatrix(CMatrix* matrix);
    void RemoveInvPanTiltFixture(CFixture* fixture);
    void SetDefaultDmxLevels();

    // Editing levels: into the edit buffers (and the edited scene) while a
    // scene is edited, else into the live buffers.
    void UpdateCursorChannelLevel(int universe, int channel, unsigned char level);
    void UpdateCursorChannelLevel(CFixture* fixture, CVXChannel* channel, unsigned char level);
    void UpdatePresetLevels(CFixtureProfile* profile, CVXChannel* channel, unsigned char level);
    void UpdateCommonPresetLevels(CVXChannel* channel, CVXPreset* preset, unsigned char level, bool allowBeam,
                                  bool fine);
    void SetColor(CFixture* fixture, int group, unsigned char r, unsigned char g, unsigned char b, unsigned char w);
    void UpdateColorPresetLevels(unsigned char r, unsigned char g, unsigned char b, unsigned char w, bool master);
    void UpdatePanTiltPresetLevels(unsigned char pan, unsigned char tilt, unsigned char panFine,
                                   unsigned char tiltFine, unsigned char panSpread, unsigned char tiltSpread,
                                   bool master);
    void UpdatePanTiltEffectLevels(unsigned char pan, unsigned char tilt, unsigned char panFine,
                                   unsigned char tiltFine);
    // The output follows the buffers at once while nothing plays; the
    // fixture view repaints.
    void UpdateFixtViewLevels();

    // Pictures
    QPixmap GetPresetPixmap(CVXPreset* preset);

    // Effects applied to scenes: the generator's computed effect becomes
    // ordinary steps; the edited effect is the one bound to effectGenerator.
    bool CanApplyEffect(CEffect* effect, CFixtureProfile* profile, bool inMatrix, bool colourOnly, bool anyCurve);
    void UpdateSelectedEffectFixtures(CEffect* effect, bool colourOnly, bool anyCurve);
    void SelectEffectFixtures(CEffect* effect);
    // Hands the effect over to the generator, which deletes it later.
    void BuildEffectAndAddToScene(CEffect* effect, CScene* scene, int index);
    void AddEffectToScene(CScene* scene, int index);
    void AddGradientEffect(CGradientEffect* effect, CScene* scene, int index);
    void AddTrichroEffect(CTrichroEffect* effect, CScene* scene, int index);
    void AddCurveEffect(CCurveEffect* effect, CScene* scene, int index);
    void AddPanTiltEffect(CPanTiltEffect* effect, CScene* scene, int index);
    void AddPresetEffect(CPresetEffect* effect, CScene* scene, int index);
    void AddMatrixColorEffect(CMatrixColorEffect* effect, CScene* scene, int index);
    void SetCurveEffect(CEffectScene* effectScene, CCurveEffect* curve, CFixture* fixture, CFixtureLevels* levels,
                        int fixtureEntry, int point);
    void AddStaticEffectLevels(CEffectScene* effectScene, CEffect* effect);
    void ApplyEffect(CScene* scene, bool replace, int mode, int stepIndex, int stepTime);
    void UpdateStaticEffectLevels();
    void InitEffectPos(int index);
    void AddEffectToEffectScene(CEffectScene* effectScene);

    // Effect scenes: the library (effectScenes) and its playing copies
    // (playingEffects), which all play in firstPage. A started copy waits in
    // firstPage's stopping list and joins on the next tick.
    CEffectScene* AddEffectScene();
    // The started copies still waiting to join.
    QList<CEffectScene*> PendingEffects() const;
    bool RemoveEffectScene(int index);
    void DeleteEffectScene(int index);
    bool GetEffectId(int id) const;
    CEffectScene* GetEffectFromId(int id) const;
    bool StartPlayingEffect(int index);
    bool StartPlaying(CEffectScene* scene, int step, int time);
    void PlayEffect(CEffectScene* copy);
    bool StopPlaying(CEffectScene* scene, bool allCopies);
    bool StopPlayingEffect(int index);
    bool StartEffectFading(CEffectScene* copy, bool remove);
    void ReleasePlayingEffects();
    bool ShortCut(CEffectScene* scene, bool canStart, bool canStop);
    bool StartMidiEffect(CEffectScene* scene, eMidiCmdType type, int value);
    void RemovePlayingEffect(int index, CEffectScene* copy);
    void RemovePlayingEffects(CEffectScene* copy);
    void RemovePlayingEffectFixtures(CEffectScene* copy);
    bool RemoveEffectFixtures(CEffectScene* copy, CEffectScene* other);
    bool UpdatePlayingEffect(int index, int step, int time);
    void UpdatePlayingEffects(CEffectScene* scene, bool startNew, int step, int time);
    void UpdatePlayingEffectsLiveOpts(CEffectScene* scene, bool dimmerOnly);
    void UpdatePlayingPresetEffects(CEffectScene* scene, bool forSelection);
    void UpdatePlayingPresetEffectLevel(CPresetEffect* effect, CEffectScene* copy);
    int GetPlayingEffectCurStep(CEffectScene* scene);
    // Whether a copy of the scene plays in firstPage.
    bool IsEffectPlaying(CEffectScene* scene) const;
    // The fade-out of a joining part starts from the levels saved when it was made.
    void RestoreEffectFadeLevels();

    // Files
    // Current show file: the path of the open show, or "project%1.kv3" with
    // a running number while untitled. An untitled show has no file a plain
    // Save could overwrite; an older show whose current-format name is taken
    // by another file keeps that name but stays untitled, so that the first
    // save asks.
    QString fileName;
    bool untitled = true;
    int untitledNumber = 1;
    void SetFileName(QString const& path);
    void New();
    bool Open(QString const& path);
    // False with the reason when the file could not be written.
    bool Save(QString const& path, QString* error = nullptr);
    // Writes the show to the file as Save does, keeping its name and modified flag.
    bool SaveCopy(QString const& path, QString* error = nullptr);
    // The show's document as Save writes it, before the storage encoding
    // (CVXFile::WriteDocumentBytes); false, with why, past the file limits.
    bool ShowBytes(QByteArray& xml, QString& error);
    // The part of it that reads the show: the tree, its level buffers not
    // yet packed. The rest (CVXFile::DocumentBytes) needs no show. With a
    // pause, the tree is built in slices of sliceMs with the pause between
    // them (CTavrexFile::Breathe); the pause must change nothing the file
    // holds.
    CVXDocument ShowDocument(std::function<void()> pause = {}, int sliceMs = 0);
    // A save's slice: a tick that falls due meanwhile is this much late at
    // most. Settable, so that tests see the slices on small shows.
    static inline int saveSliceMs = 4;
    // Replaces the show by a parsed show document, as Open does after
    // decoding; a refused document leaves the empty show.
    bool LoadShow(CTavrexFile& file);
    bool ReadShow(CTavrexFile& file);
    void WriteShow(CTavrexFile& file);
    // Older player-format shows, read only. In import mode no parameters
    // are read, no matrix is built, fixture ids are raised by 50000 and the
    // imported fixtures and scenes are noted in importFixtures and
    // importScenes. False only when the patch needs more universes.
    bool ReadVextorShow(CVextorFile& file, bool import);
    void ReadVextorParams(CVextorFile& file);
    bool ReadVextorPatch(CVextorFile& file, bool import);
    CFixture* ReadVextorFixture(CVextorFile& file, CFixtureProfile* profile);
    void ReadVextorScenes(CVextorFile& file, bool programs, bool import);
    void ReadVextorStep(CVextorFile& file, CScene* scene, CStep* step, bool& firstStep, bool import);
    // Brings the scenes of an older show into the open show, bound by DMX
    // address to its fixtures; the user chooses them in the import dialog.
    void Import(QString const& path);
    // made: the step change count before the file was read.
    void ImportScenes(unsigned long long made);
    // Pieces both show formats read alike (the current element is the
    // element that holds the attributes): the parameters, a new fixture with
    // its address kept inside its universe, and a step's times and "SData"
    // (false without it), whose fixture ids are raised when importing; the
    // first step of a scene starts a new carried layout.
    void ReadSharedParams(CVXFile& file, bool olderFormat);
    CFixture* NewFixture(CVXFile& file, CFixtureProfile* profile, eFixtDrawType drawType);
    bool ReadStepData(CVXFile& file, CScene* scene, CStep* step, bool& firstStep, bool import);
    // After a patch was read: true when its universes fit the configured
    // ones; otherwise asks to raise the setting for the next start.
    bool CheckPatchUniverses(int maxUniverse);
    void ReadParams(CTavrexFile& file);
    void WriteParams(CTavrexFile& file);
    bool ReadPatch(CTavrexFile& file);
    void WritePatch(CTavrexFile& file);
    CFixture* ReadFixture(CTavrexFile& file, CFixtureProfile* profile);
    void WriteFixture(CTavrexFile& file, CFixture* fixture);
    void ReadGroups(CTavrexFile& file);
    void WriteGroups(CTavrexFile& file);
    void ReadGroup(CTavrexFile& file, CGroup* group);
    void ReadViewParams(CTavrexFile& file, CGroup* group);
    void WriteViewParams(CTavrexFile& file, CGroup* group);
    void ReadSubGroups(CTavrexFile& file, CGroup* group);
    void WriteSubGroups(CTavrexFile& file, CGroup* group);
    void ReadPresetConfigs(CTavrexFile& file, CGroup* group);
    void WritePresetConfigs(CTavrexFile& file, CGroup* group);
    void ReadPages(CTavrexFile& file);
    void WritePages(CTavrexFile& file);
    void WriteScenes(CTavrexFile& file, CPage* page);
    void ReadScenes(CTavrexFile& file, CPage* page);
    void WriteStep(CTavrexFile& file, CStep* step, bool& firstStep);
    void ReadStep(CTavrexFile& file, CScene* scene, CStep* step, bool& firstStep);
    // An effect run: the consecutive steps that one effect computed, stored
    // as one VXStep from the run's first step; the reader appends the
    // recomputed steps to the scene.
    void WriteEffectRun(CTavrexFile& file, CStep* first);
    void ReadEffectRun(CTavrexFile& file, CScene* scene);
    void ReadEffects(CTavrexFile& file);
    void WriteEffects(CTavrexFile& file);
    // Where an effect plays, as VXEMatrix, VXEFixts and VXEBeamFixts hold
    // it: values and shared lists, which outlive the effect.
    struct EffectPlace {
        explicit EffectPlace(CEffect const* effect);
        bool hasMatrix = false;
        int matrixId = -1;
        bool tempMatrix = false;
        QList<CFixture*> fixtures;
        QList<bool> fixtureFlags;
        QList<int> beamIndexes;
        QList<CFixture*> beamFixtures;
        QList<bool> beamFlags;
    };
    // What plays as a save starts: the scenes, and each playing copy's
    // effect scene and place. The ticks between the save's slices start,
    // jump, fade out and free; the file records one moment all the same.
    struct PlayingAtSave {
        QSet<CScene const*> scenes;
        QList<QPair<CScene const*, EffectPlace>> copies;
        // The time line's cursor and whether it plays, at the same moment.
        int timeLineTime = 0;
        bool timeLinePlaying = false;
    };
    PlayingAtSave playingAtSave;
    void TakePlayingAtSave();
    // VXEMatrix, VXEFixts and VXEBeamFixts under the file's effect cursor;
    // the reader appends them to the effect from the current element.
    void WriteEffectFixtures(CTavrexFile& file, EffectPlace const& place);
    void ReadEffectFixtures(CTavrexFile& file, CEffect* effect);
    // The levels a run's first step holds on channels its effect does not
    // drive, put back into the run's steps first..last-1.
    void ReadEffectSteps(CTavrexFile& file, CScene* scene, CEffect* effect, int first, int last);
    void WriteEffectSteps(CTavrexFile& file, CStep* step);
    void WriteStaticEffectLevels(CTavrexFile& file, CEffectScene* scene);
    void ReadStaticEffectLevels(CTavrexFile& file, CEffectScene* scene);
    // Later sections name a scene by its page's and its own number, which the
    // pages writer has just set; false for a page or scene no longer in the
    // show. The reader takes the two attributes and finds the scene, false
    // when one is missing or out of range.
    bool GetScenePlace(CPage* page, CScene* scene, int& pageNumber, int& sceneNumber) const;
    bool ReadScenePlace(CTavrexFile& file, QString const& pageKey, QString const& sceneKey, CPage*& page,
                        CScene*& scene) const;
    // Group 0's fixture of an id while a show file is read; the index lives
    // from IndexFixtureIds to ForgetFixtureIds.
    CFixture* ReadFixtureId(int id) const;
    void IndexFixtureIds();
    void ForgetFixtureIds();
    void ReadFadingButtons(CTavrexFile& file);
    void WriteFadingButtons(CTavrexFile& file);
    void ReadTimeLines(CTavrexFile& file);
    void WriteTimeLines(CTavrexFile& file);
    void ReadMasks(CTavrexFile& file);
    void WriteMasks(CTavrexFile& file);

private:
    // Step layouts of the pages section, kept from one plain step to the next
    // within a scene: the last written (fixture id, count or -1, universe,
    // channel entries), and the last read as fixtures (null for an unknown
    // one) with their byte counts.
    QVector<int> lastIdArray;
    QList<CFixture*> fixtArray;
    QList<int> chanArray;
    // Group 0's fixtures by id while a show file is read after its patch
    // (the first of an id, as GetFixtureFromID finds it): steps, groups
    // and effects name fixtures by the hundred thousand.
    QHash<int, CFixture*> readIds;
    bool readIdsBuilt = false;

    template <typename F> void ForEachPlayingScene(F f);
    // Where a level edit goes after the buffers.
    enum class EditFollowUp { None, StaticLevels, Steps };
    EditFollowUp GetEditFollowUp() const;
    bool IsEditScenePlayingHere() const;
    // The address of channel index of a fixture, false outside its universe.
    bool EditChannelAddress(CFixture* fixture, int index, int& universe, int& channel) const;
    template <typename F> void ResetAddress(int universe, int channel, F removeStatic);
    void MarkEditChannel(CFixture* fixture, CVXChannel* channel, bool effectDriven);
    void RefreshAfterChannelModes();
    // One channel into the edit buffers, or the live ones without edit scene.
    void SetBufferLevel(int universe, int channel, unsigned char level);
    // The selected steps of the edited scene, indexed for the edit.
    template <typename F> void ForEachSelectedStep(F f);
    // The follow-up in the edited scene (static levels, or the selected steps
    // with an undo point), then the refresh; clears busy.
    template <typename S, typename F>
    void EndLevelEdit(S addStatic, F setStep, int undoKind, char const* undoText);
    // A matrix about to be deleted leaves every other group and every effect.
    void ForgetMatrix(CMatrix* matrix);
    template <typename F> void ForEachEffect(F f);
    // Turns the live colour on with the current colour, in every playing scene too.
    void ApplyLiveColor();
    bool IsEditOutput() const;
    unsigned char MergedLevel(int universe, int channel, bool outputEdit) const;
    void FreeDmxArrays();
    // Zeroes the 512 entries of every used universe of one buffer.
    void ClearUsedUniverses(unsigned char** buffers);
};

extern CShow* pShow;
// The profile being edited in the add-profiles dialog; null when none. The
// show owns it (it sits in the profile list).
extern CFixtureProfile* pEditProfile;
