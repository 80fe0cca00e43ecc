#pragma once
#include "Fixture.h"
#include "PictureLoader.h"
#include "Trigger.h"
#include <QColor>
#include <QImage>
#include <QList>
#include <QRect>
#include <QString>

class CFixture;
class CVXFile;
class CFixtureItem;
class CFixtureProfile;
class CMatrix;
class CMatrixItem;

// Layout of one preset control of the presets panel; -1 until the panel sets it.
class CPresetConfig {
public:
    int type = 0; // vxChannelType
    int index = 0;
    int x = -1;
    int y = -1;
    int displayType = -1;
    int displaySize = -1;
    int presetDisplayType = -1;

    CPresetConfig(int channelType, int channelIndex) : type(channelType), index(channelIndex) {}
};

// A saved selection of a group: fixtures and, parallel, their beam flags.
class CSubGroup {
public:
    QList<CFixture*> fixtures;
    QList<CSelectedBeam> beams;
};

// Largest scene width and height, as the group options' size boxes offer.
const int kMaxSceneSize = 10000;

// One tab of the fixture view: fixtures and matrices with their layout,
// selection and saved selections. Group 0 of the show owns all fixtures and
// matrices; the other groups only point to them.
class CGroup {
public:
    QString name;
    float zoom = 1.0f;
    int scrollX = 0;
    int scrollY = 0;
    bool drawGrid = false;
    bool magnetGrid = false;
    bool drawBackImage = false;
    bool commonPositions = false; // uses the global group's layout (slot 0)
    QColor backColor = Qt::white;
    QString backImage;
    // The picture of backImage, decoded beside the show once while its
    // file is unchanged (ShowPictures). Null until it has arrived, and when
    // it cannot be shown.
    QImage const& BackPicture();
    static constexpr qint64 MaxBackPixels = ShowPictures::MaxBackPixels;
    int imageMode = 0; // 0 stretch, 1 adjust, 2 centre
    QRect sceneRect;   // global group only
    QRect cropRect;    // other groups
    int linkedPage = -1;
    CVXTrigger trigger;
    QList<CFixture*> fixtures;
    QList<CMatrix*> matrices;
    QList<CFixture*> selectedFixtures;
    QList<CMatrix*> selectedMatrices;
    QList<CSelectedBeam*> savedBeams; // parallel to fixtures; owned
    // What BackPicture found.
    QImage backPicture;
    ShowPictures::Waiter backWaiter{[this] { BackPicture(); }};
    QList<CSubGroup*> subGroups;      // owned
    QList<CFixtureProfile*> presetProfiles; // entry 0: null, the common layout
    QList<QList<CPresetConfig*>> presetConfigs; // parallel to presetProfiles; owned

    explicit CGroup(QString const& groupName);
    ~CGroup();
    CGroup(CGroup const&) = delete;
    CGroup& operator=(CGroup const&) = delete;

    // With true the group owns its members and deletes them.
    void Release(bool deleteMembers);

    // Members
    void AddFixture(CFixture* fixture);
    CFixture* AddFixture(int address, int universe, int id, int matrixId, QString const& name,
                         CFixtureProfile* profile, bool invertPan, bool invertTilt, int groupCount,
                         CFixtureItem* item);
    void RemoveFixture(CFixture* fixture, bool fromMatrix, bool deleteIt);
    CMatrix* AddMatrix(CFixtureProfile* profile, int id, int columns, int rows, int groupCount, CMatrixItem* item);
    void AddMatrix(CMatrix* matrix);
    void RemoveMatrix(CMatrix* matrix, bool deleteIt);
    void RemoveProfile(CFixtureProfile* profile);
    void SortFixtArray();

    // Look-ups
    CFixture* GetFixtureFromAddr(int universe, int channel) const;
    CFixture* GetFixtureFromID(int id) const;
    CMatrix* GetMatrixFromID(int id) const;
    int GetMaxChannel(int universe) const;
    bool Contains(CFixtureProfile* profile) const;
    CPresetConfig* GetPresetConfig(CFixtureProfile* profile, int channelType, int index);

    // Selection
    bool OnlyMatrixIsSelected() const;
    // One matrix and nothing else: what a matrix effect binds.
    bool OneMatrixOnlyIsSelected() const { return selectedMatrices.size() == 1 && OnlyMatrixIsSelected(); }
    bool AllSelected() const;
    bool AllSelected(QList<CFixture*>& subFixtures, QList<CSelectedBeam>& beams) const;
    bool AddSubGroup();
    bool RemoveSubGroup(int index);
    void SaveState(int groupIndex, int scrollX, int scrollY, QRect const& cropRect);
};
