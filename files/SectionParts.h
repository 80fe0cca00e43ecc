#pragma once
// Reader pieces that the show file and the older player-format show share,
// so that both formats decode and bound the same values the same way.
#include <QByteArray>
#include <QList>
#include <QRect>
#include <QString>

class CEffect;
class CFixture;
class CFixtureLevels;
class CFixtureProfile;
class CGroup;
class CMatrix;
class CShow;
class CScene;
class CVXFile;
class CTavrexFile;
struct DeviceConfig;

// About what the model spends on what a reader builds, charged to the
// read's budget (CVXFile::Charge) before it is built.
namespace ModelCost {
// A list entry: a pointer, a flag or a few numbers.
constexpr qint64 Entry = 32;
// A small object of its own: a step, group, mask, button, line, block,
// marker, preset configuration.
constexpr qint64 Object = 256;
// A patched fixture with its positions, or a patch entry with its profile.
constexpr qint64 Fixture = 1024;
// A scene or page: a few level buffers per universe.
qint64 Scene(int universes);
// A matrix of that many cells.
qint64 Matrix(int columns, int rows);
// A step's level record of that many channels.
qint64 Record(int channels);
// A copy of the effect with all its lists.
qint64 Effect(CEffect const* effect);
}

// The fade-out rooms the show makes for the scenes once read
// (CScene::ReserveFadeOut), charged to the read's budget: false past it.
bool ChargeFadeOutRooms(CVXFile& file, QList<CScene*> const& scenes);

// One "VXDmxConfig" record of six ";" fields; false for any other count.
// Fields that are not integers read as 0.
bool ParseDeviceConfig(QString const& text, DeviceConfig& config);

// A matrix size the show can hold: at least one cell, never more cells than
// channels of all universes the program supports.
bool ValidMatrixSize(int columns, int rows);

// The paint cell of one matrix fixture, in layout units, from the profile's
// largest beam coordinates (20 × 20 without beam positions).
QRect MatrixCell(CFixtureProfile const* profile, QPoint const& corner);

// A scene's stored active channels ("VXActivUniverses" under the current
// element), for the configured universes only.
void ReadActiveChannels(CVXFile& file, CScene* scene, int universes);
// A step's level record of a fixture, zero-filled up to its channel count.
CFixtureLevels* NewLevelRecord(CFixture* fixture, CScene* scene, QByteArray const& levels);

// A fixture of a patch entry joins group 0 and, while the entry's matrix
// has a free cell, the matrix. After the entry's fixtures, an entry without
// any goes with its profile and matrix; otherwise its matrix joins group 0.
void AddPatchFixture(CShow& show, CFixture* fixture, CMatrix* matrix);
void EndPatchEntry(CShow& show, CFixtureProfile* profile, CMatrix* matrix, int fixtures);

// Steps and groups name fixtures by id, and -1 names a channel without
// fixture: a repeated id or -1 takes the smallest free id from 1.
void MakeIdsUnique(QList<CFixture*> const& fixtures);

// Grid, magnetic grid, background colour and picture with its mode of a
// group's view; drawing the picture is off while it has no path.
void ReadGroupLook(CVXFile& file, CGroup* group);
// The global group's scene area from "VXSceneRectX" and "VXSceneRectY";
// empty lets the fixture view choose its default scene.
QRect ReadSceneRect(CVXFile& file);

// Fixtures of an imported show get their ids raised so that they never meet
// the open show's. False when the raised id names nothing: past the largest
// int, or -1, which names a channel without fixture.
bool RaiseImportId(int& id);

// The attributes of VXEffScene in the order they are written: the scene's
// fade times, loops, button cell, live options and trigger.
void EffectSceneParams(CTavrexFile& file, bool write, CScene* scene);
