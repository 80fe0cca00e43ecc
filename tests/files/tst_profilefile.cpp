/*
 * Checks that lighting fixture profiles survive the trip between the in-memory model and their XML
 * files, in both storages. Tests either build a CVXProfile by hand, write it through CVXFile and
 * inspect the document or read it back, or write XML text to a temporary folder and open it. Small
 * helpers in the anonymous namespace build channels and presets, store files and pick elements out
 * of the document. Reading fills modes, channels and presets first, and the links between channels
 * are asserted only after Open or UpdateChannelsPtrs has run. Failed opens, failed saves and the
 * shipped library are covered as well.
 */
#include "FileSizeLimit.h"
#include "TestRegistry.h"
#include "files/VXFile.h"
#include "show/VXProfile.h"
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <iterator>

namespace {

// The index is taken before the append, so it equals the channel's position: the first channel
// gets 0, the second 1. Pair and target positions in a file refer to these numbers.
CVXChannel* AddChannel(CVXMode* mode, int type, QString const& name = QString())
{
    auto* c = new CVXChannel;
    c->type = type;
    c->name = name;
    c->index = mode->channels.size();
    mode->channels.append(c);
    return c;
}

// Unlike AddChannel this sets no index, so tests that look at a preset's index see what reading
// the file put there.
CVXPreset* AddPreset(CVXChannel* c, int type)
{
    auto* p = new CVXPreset;
    p->type = type;
    c->presets.append(p);
    return p;
}

// The document as written, parsed again from its hex storage.
void ReadBack(CVXFile const& out, CVXFile& in)
{
    // QVERIFY2 returns only from the function it stands in. After a failure here the calling test
    // still runs on, with the failure already recorded.
    QString error;
    QVERIFY2(in.ReadBytes(out.doc.toByteArray(1).toHex(), CVXFile::StorageHex, error), qPrintable(error));
}

// Counts matches through the whole document in document order, whatever their parent. Past the
// last match the result is a null element, whose attributes read as empty strings, so callers can
// test isNull() for absence.
QDomElement Nth(CVXFile const& f, QString const& tag, int n = 0)
{
    return f.doc.elementsByTagName(tag).at(n).toElement();
}

void SaveText(QString const& path, QByteArray const& bytes)
{
    // QFile does not create folders, and the temporary folder starts out empty, so the path down
    // to the file is made first.
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(f.write(bytes), qint64(bytes.size()));
}

// A profile file in the given storage, written by hand.
void SaveProfileFile(QString const& path, QString const& profileXml)
{
    // The profile goes inside a VXFile root element, so callers pass only what stands below it.
    const QByteArray xml = ("<VXFile Version=\"2.0\">" + profileXml + "</VXFile>").toUtf8();
    QByteArray raw;
    // The file does not exist yet, so the path alone decides the storage. Offset storage adds 77
    // to each byte modulo 256: '<' is 60 and becomes 137, while 200 becomes 277 - 256 = 21. The
    // other branch writes two hex digits per byte.
    if (CVXFile::GetTypeOfFile(path) == CVXFile::StorageOffset) {
        raw = xml;
        for (char& c : raw)
            c = char(uchar(c) + 77);
    } else {
        raw = xml.toHex();
    }
    SaveText(path, raw);
}

// The state a profile has after a failed Open: one empty mode, no paths and the default values. A
// caller must first set some of these to other values, or the check would pass without any reset.
void ExpectReset(CVXProfile const& p)
{
    QCOMPARE(p.modes.size(), 1);
    QVERIFY(p.modes[0]->channels.isEmpty());
    QCOMPARE(p.curMode, 0);
    QVERIFY(p.path.isEmpty() && p.picturePath.isEmpty());
    QCOMPARE(p.beamOpening, 16);
    QCOMPARE(p.panAmplitude, 360);
    QCOMPARE(int(p.tiltCenter), 127);
    QCOMPARE(p.fixtureType, 0);
    QVERIFY(p.beamPositions.isEmpty());
}

// A profile in one of both storages, written by hand.
const char* const HandSpot = R"(
<VXProfile>
 <VXProperties VXFixtPath="Elsewhere/Old.kvp" VXFixtType="3" VXShapeType="1" VXPictureIndex="4"
   VXAmpliPan="540" VXAmpliTilt="270" VXTimePan="3" VXTimeTilt="x" VXPanCenter="300" VXTiltCenter="10">
  <VXBeams VXNbBeam="9"><VXBeam VXBeamPosX="50" VXBeamPosY="125"/><VXBeam VXBeamPosX="100" VXBeamPosY="0"/></VXBeams>
 </VXProperties>
 <VXModes VXNbMode="7">
  <VXMode>
   <VXChannel VXChannelType="1" VXChannelName="Pan" VXChannelMSB="1" VXChannelLSB="1" VXChannel16BitsIndex="1"><VXPresets/></VXChannel>
   <VXChannel VXChannelType="1" VXChannelName="Pan fine" VXChannelLSB="1" VXChannel16BitsIndex="0">
    <VXPresets><VXPreset VXPresetType="1"/></VXPresets>
   </VXChannel>
   <VXChannel VXChannelType="32" VXChannelName="Col&#xFFFD;our &#xC2;" VXChannelTypeIndex="2"
     VXChannelColorMin="0" VXChannelColorMax="33023">
    <VXBeams><VXBeam VXBeamIndex="0"/><VXBeam/><VXBeam VXBeamIndex="259"/></VXBeams>
    <VXPresets><VXPreset VXPresetType="21" VXPresetTarget="0" VXPresetPriority="2" VXPresetLevelMax="300"/></VXPresets>
    <VXPresets2><VXPreset VXPresetType="1"/></VXPresets2>
   </VXChannel>
   <VXChannel VXChannelType="7" VXChannelName="Dimmer" VXChannelColorMax="255" VXChannel2Presets="1" VXChannel2PresetsIndex="2">
    <VXChannelDmxRanges VXChannelNbRange="5">
     <VXChannelDmxRange VXChannelRangeMin="0" VXChannelRangeMax="127"/>
     <VXChannelDmxRange VXChannelRangeMin="200" VXChannelRangeMax="511"/>
    </VXChannelDmxRanges>
    <VXPresets>
     <VXPreset VXPresetType="2" VXPresetName="Half" VXPresetEffectType="3" VXPresetColor="255"
       VXPresetColor2="65280" VXPresetColor3="16711680" VXPresetColor4="255"/>
     <VXPreset VXPresetType="1" VXPresetDefaultPreset="1" VXPresetColor="33023"/>
    </VXPresets>
    <VXPresets2><VXPreset VXPresetType="19" VXPresetDefaultPreset="1"/><VXPreset VXPresetType="20"/></VXPresets2>
   </VXChannel>
  </VXMode>
  <VXMode><VXChannel VXChannelType="25"/><VXChannel VXChannelType="26"/></VXMode>
 </VXModes>
</VXProfile>)";

// Kinds and positions that no table or mode holds.
const char* const BadValues = R"(
<VXProfile><VXProperties/><VXModes><VXMode>
 <VXChannel VXChannelType="35" VXChannelMSB="1" VXChannel16BitsIndex="3">
  <VXPresets>
   <VXPreset VXPresetType="41" VXPresetColor="255" VXPresetDefaultPreset="1"/>
   <VXPreset VXPresetType="-1"/>
   <VXPreset VXPresetType="8" VXPresetTarget="3"/>
   <VXPreset VXPresetType="8" VXPresetTarget="-2"/>
  </VXPresets>
 </VXChannel>
 <VXChannel VXChannelType="-4" VXChannelLSB="1" VXChannel16BitsIndex="-1"/>
 <VXChannel VXChannelType="2147483647" VXChannel2Presets="1" VXChannel2PresetsIndex="99">
  <VXChannelDmxRanges><VXChannelDmxRange VXChannelRangeMin="0" VXChannelRangeMax="9"/></VXChannelDmxRanges>
  <VXPresets/><VXPresets2><VXPreset VXPresetType="1"/></VXPresets2>
 </VXChannel>
</VXMode></VXModes></VXProfile>)";

// Codes for the fields that the moving effects share: Pn and Px are paramMin and paramMax, Ln and
// Lx levelMin and levelMax, E is effectType and Pr is priority. The calls to check in
// presetKindsRoundTrip tie each code to its field.
const QString Rot = QStringLiteral("Pn Px Ln Lx E Pr");

} // namespace

// Qt Test runs each private slot as a test, calling the slot of the same name ending in _data
// first and then the test once per row. Each run builds its own profiles, so no state passes
// between rows.
class TestProfileFile : public QObject {
    Q_OBJECT
private slots:
    // Every preset kind carries exactly its own parameters through a file:
    // the listed fields come back, all others keep a new preset's values.
    void presetKindsRoundTrip_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("carried");
        // Adds the target channel to the shared set, for kinds that act on another channel's
        // presets or on their own.
        const QString rotT = "T " + Rot;
        const struct {
            int kind;
            QString carried;
        } rows[] = {
            {vxPresetUndef, "D"},
            {vxPresetColor, "C1"},
            {vxPresetHalfColor, "E C1 C2 C3 C4"},
            {vxPresetColorWheelRot, rotT},
            {vxPresetDimmer, "D Pn Px"},
            {vxPresetDimmer2, "D Pn"},
            {vxPresetDimmerPulse, "D " + Rot},
            {vxPresetGobo, "C1 R S SR I " + Rot},
            {vxPresetGoboRot, rotT},
            {vxPresetGoboIndex, rotT},
            {vxPresetGoboShake, rotT},
            {vxPresetGoboWheelRot, rotT},
            {vxPresetIris, "D Pn Px"},
            {vxPresetIris2, "D Pn"},
            {vxPresetIrisPulse, Rot},
            {vxPresetZoom, "D Pn Px"},
            {vxPresetZoom2, "D Pn"},
            {vxPresetLampOn, "E Pn"},
            {vxPresetLampOff, "E Pn"},
            {vxPresetShutterOpen, "D"},
            {vxPresetShutterClosed, "D"},
            {vxPresetStrob, Rot},
            {vxPresetFlash, Rot},
            {vxPresetBlackOutMoving, ""},
            {vxPresetFocus, ""},
            {vxPresetFocus2, ""},
            {vxPresetFrost, "D Pn Px"},
            {vxPresetFrost2, "D Pn"},
            {vxPresetSpeed, rotT},
            {vxPresetSpeedTracking, rotT},
            {vxPresetSpeed2, rotT},
            {vxPresetPrism, "E R SR I " + Rot}, // a prism does not shake
            {vxPresetPrismRot, rotT},
            {vxPresetPrismIndex, rotT},
            {vxPresetFilter, "Pn Px"},
            {vxPresetFilter2, "Pn C1"},
            {vxPresetRoller, Rot},
            {vxPresetSmoke, "Pn Px"},
            {vxPresetSmoke2, "Pn"},
            {vxPresetFrostPulse, Rot},
            {vxPresetZoomPulse, Rot},
        };
        // A new preset kind without a row here stops the build. Only the number of rows is
        // compared, so a kind listed twice in place of another would still compile.
        static_assert(std::size(rows) == vxPresetTypeCount);
        // The number in front keeps row names apart even where two kinds share a display name.
        for (auto const& row : rows)
            QTest::addRow("%d %s", row.kind, qPrintable(GetPresetName(row.kind))) << row.kind << row.carried;
    }
    void presetKindsRoundTrip()
    {
        QFETCH(int, kind);
        QFETCH(QString, carried);
        // Splitting gives whole codes, so looking for "S" does not match "SR" and "C1" does not
        // match "C2". An empty string gives an empty list, and then every coded field must keep
        // its default.
        const QStringList has = carried.split(' ', Qt::SkipEmptyParts);

        CVXProfile src{"root/"};
        CVXChannel* channel = AddChannel(src.modes[0], vxChannelGoboWheel);
        // This first preset pushes the tested one to position 1, so the index check below cannot
        // be met by a plain zero.
        AddPreset(channel, vxPresetUndef)->name = "before";
        // The values below should differ from those of a new preset. A field equal to its default
        // would pass both branches of check and prove nothing.
        CVXPreset& p = *AddPreset(channel, kind);
        p.name = QString::fromUtf8("Gobo \"<1>\" é");
        p.icon = "System/Gobos/G1.png";
        p.dmxStart = 10;
        p.dmxEnd = 250;
        p.dmxDefault = 130;
        p.showDimmer = true;
        p.defaultPreset = true;
        p.colors[0] = QColor(1, 2, 3);
        p.colors[1] = QColor(4, 5, 6);
        p.colors[2] = QColor(7, 8, 9);
        p.colors[3] = QColor(10, 11, 12);
        // Four lets the half colour kind write all four of its colours, since this number decides
        // how many are stored. It is also non-zero, which the lamp kinds need before they write
        // paramMin.
        p.effectType = 4;
        // Position 0 is the channel that holds the preset, so the target is resolved to that same
        // channel after reading.
        p.target = 0;
        p.paramMin = -7;
        p.paramMax = 720;
        p.levelMin = 10;
        p.levelMax = 200;
        p.priority = 1;
        // A gobo or prism writes its index and rotation values only when rotary and selfRotary are
        // both set, so both must be true for their rows to hold.
        p.rotary = true;
        p.shake = true;
        p.selfRotary = true;
        p.indexValue = 1;

        CVXFile out;
        out.Init();
        out.WriteProfile(&src, true);
        CVXFile in;
        ReadBack(out, in);
        CVXProfile dst{"root/"};
        QVERIFY(in.ReadProfile(&dst));
        // ReadProfile is called directly here, so the links between channels are set by hand
        // before targetChannel is compared. Tests that go through Open find them set already.
        dst.UpdateChannelsPtrs();
        // Sizes are checked before presets[1] is taken, because QCOMPARE leaves the test on a
        // mismatch and so keeps the access below within the list.
        QCOMPARE(dst.modes[0]->channels.size(), 1);
        QCOMPARE(dst.modes[0]->channels[0]->presets.size(), 2);
        const CVXPreset& q = *dst.modes[0]->channels[0]->presets[1];
        // An untouched preset supplies the expected values of fields that are not carried, so a
        // changed default needs no edit here.
        const CVXPreset fresh;

        QCOMPARE(q.type, kind);
        QCOMPARE(q.index, 1);
        QCOMPARE(q.name, p.name);
        QCOMPARE(q.icon, p.icon);
        QCOMPARE(int(q.dmxStart), 10);
        QCOMPARE(int(q.dmxEnd), 250);
        QCOMPARE(int(q.dmxDefault), 130);
        QCOMPARE(q.showDimmer, true);
        // Compares with the sent value if the kind lists the code, else with the default. It thus
        // catches both a lost field and one written for a kind that should not have it. QVERIFY2
        // leaves only the lambda, so the remaining fields are still checked, and the code names
        // the one that failed.
        auto check = [&](const char* code, auto got, auto sent, auto unset) {
            if (has.contains(QLatin1String(code)))
                QVERIFY2(got == sent, code);
            else
                QVERIFY2(got == unset, code);
        };
        check("D", q.defaultPreset, p.defaultPreset, fresh.defaultPreset);
        check("C1", q.colors[0], p.colors[0], fresh.colors[0]);
        check("C2", q.colors[1], p.colors[1], fresh.colors[1]);
        check("C3", q.colors[2], p.colors[2], fresh.colors[2]);
        check("C4", q.colors[3], p.colors[3], fresh.colors[3]);
        check("E", q.effectType, p.effectType, fresh.effectType);
        check("T", q.target, p.target, fresh.target);
        // The pointer must lead into the profile that was read, not back to the source, so the
        // expected value is taken from dst.
        check("T", q.targetChannel, dst.modes[0]->channels[0], fresh.targetChannel);
        check("Pn", q.paramMin, p.paramMin, fresh.paramMin);
        check("Px", q.paramMax, p.paramMax, fresh.paramMax);
        check("Ln", q.levelMin, p.levelMin, fresh.levelMin);
        check("Lx", q.levelMax, p.levelMax, fresh.levelMax);
        check("Pr", q.priority, p.priority, fresh.priority);
        check("R", q.rotary, p.rotary, fresh.rotary);
        check("S", q.shake, p.shake, fresh.shake);
        check("SR", q.selfRotary, p.selfRotary, fresh.selfRotary);
        check("I", q.indexValue, p.indexValue, fresh.indexValue);
    }

    // Attributes behind a condition are written only when it holds.
    void conditionalPresetAttributes_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("effectType");
        QTest::addColumn<bool>("rotary");
        QTest::addColumn<bool>("shake");
        QTest::addColumn<bool>("selfRotary");
        QTest::addColumn<QStringList>("present");
        QTest::addColumn<QStringList>("absent");
        // effectType is the number of colours for this kind: 2 stores the first two, 3 adds
        // VXPresetColor3, and VXPresetColor4 needs more than 3.
        QTest::newRow("half colour, two") << int(vxPresetHalfColor) << 2 << false << false << false
                                          << QStringList{"VXPresetColor", "VXPresetColor2"}
                                          << QStringList{"VXPresetColor3", "VXPresetColor4"};
        QTest::newRow("half colour, three") << int(vxPresetHalfColor) << 3 << false << false << false
                                            << QStringList{"VXPresetColor3"} << QStringList{"VXPresetColor4"};
        // selfRotary depends on rotary: with rotary false it is not written even though it is set,
        // and the index and rotation values go with it.
        QTest::newRow("gobo still, self-rotary set")
            << int(vxPresetGobo) << 0 << false << false << true << QStringList{"VXPresetRotary", "VXPresetShake"}
            << QStringList{"VXPresetSelfRotary", "VXPresetIndex", "VXPresetParamMin", "VXPresetPriority"};
        QTest::newRow("gobo rotary, not by itself")
            << int(vxPresetGobo) << 0 << true << false << false << QStringList{"VXPresetSelfRotary"}
            << QStringList{"VXPresetIndex", "VXPresetParamMin"};
        QTest::newRow("gobo rotating by itself")
            << int(vxPresetGobo) << 0 << true << false << true
            << QStringList{"VXPresetIndex", "VXPresetParamMin", "VXPresetLevelMax", "VXPresetPriority"}
            << QStringList{"VXPresetTarget"};
        // shake is set but must not appear, and as rotary is false selfRotary is held back too.
        // The effect of a prism is stored as VXPresetPrismType instead of VXPresetEffectType.
        QTest::newRow("prism ignores shake")
            << int(vxPresetPrism) << 0 << false << true << true << QStringList{"VXPresetPrismType", "VXPresetRotary"}
            << QStringList{"VXPresetShake", "VXPresetSelfRotary", "VXPresetEffectType"};
        // For both lamp kinds an effectType of 0 leaves out the parameter, and 1, in the next row,
        // writes it.
        QTest::newRow("lamp without parameter")
            << int(vxPresetLampOn) << 0 << false << false << false << QStringList{"VXPresetEffectType"}
            << QStringList{"VXPresetParamMin"};
        QTest::newRow("lamp with parameter") << int(vxPresetLampOff) << 1 << false << false << false
                                             << QStringList{"VXPresetParamMin"} << QStringList{};
        QTest::newRow("gobo rotation has a target")
            << int(vxPresetGoboRot) << 0 << false << false << false << QStringList{"VXPresetTarget", "VXPresetPriority"}
            << QStringList{};
        QTest::newRow("strobe has none") << int(vxPresetStrob) << 0 << false << false << false
                                         << QStringList{"VXPresetPriority"} << QStringList{"VXPresetTarget"};
        // The round trip table has 41 rows for kinds counted from 0, so 41 is the first number
        // past the end. Only the attributes common to all kinds may be written, although the flags
        // and effect type would switch on more for a known kind.
        QTest::newRow("kind beyond the table") << 41 << 3 << true << true << true << QStringList{"VXPresetDmxDefault"}
                                               << QStringList{"VXPresetColor", "VXPresetParamMin", "VXPresetRotary"};
    }
    void conditionalPresetAttributes()
    {
        QFETCH(int, kind);
        QFETCH(int, effectType);
        QFETCH(bool, rotary);
        QFETCH(bool, shake);
        QFETCH(bool, selfRotary);
        QFETCH(QStringList, present);
        QFETCH(QStringList, absent);
        CVXProfile src{"root/"};
        CVXPreset* p = AddPreset(AddChannel(src.modes[0], vxChannelGoboWheel), kind);
        p->effectType = effectType;
        p->rotary = rotary;
        p->shake = shake;
        p->selfRotary = selfRotary;
        CVXFile out;
        out.Init();
        out.WriteProfile(&src, true);
        // The written document is examined without reading it back, so an attribute that the
        // reader would ignore still shows up here.
        const QDomElement e = Nth(out, "VXPreset");
        QCOMPARE(e.attribute("VXPresetType"), QString::number(kind));
        for (QString const& key : present)
            QVERIFY2(e.hasAttribute(key), qPrintable(key));
        for (QString const& key : absent)
            QVERIFY2(!e.hasAttribute(key), qPrintable(key));
    }

    // A file in either profile storage opens into the model: properties,
    // beams, modes (plus the trailing empty one), channels, pairs, ranges,
    // both preset sets, and the path below "Profiles/".
    void handWrittenProfileOpens_data()
    {
        // The file extension selects the storage in both SaveProfileFile and Open; the XML and the
        // expected values are the same for both rows.
        QTest::addColumn<QString>("file");
        QTest::newRow("hex") << "Profiles/Maker/Hand Spot.kvp";
        QTest::newRow("older offset") << "Profiles/Maker/Hand Spot.vxp";
    }
    void handWrittenProfileOpens()
    {
        QFETCH(QString, file);
        QTemporaryDir dir;
        const QString path = dir.filePath(file);
        SaveProfileFile(path, QString::fromUtf8(HandSpot));

        CVXProfile p{"root/"};
        // The second argument is false for a full read and true for the quick scan.
        QVERIFY(p.Open(path, false));
        // The path stored inside the file, Elsewhere/Old.kvp, is ignored in favour of where the
        // file was found.
        QCOMPARE(p.path, QString("Maker/") + QFileInfo(file).fileName());
        QCOMPARE(p.fixtureType, 3);
        QCOMPARE(p.shapeType, 1);
        // Fixture type 3 gives the MH folder and name, and the picture number is the stored index
        // plus one: 4 becomes MH5. The front part is the root given to the constructor.
        QCOMPARE(p.picturePath, QString("root/MH/MH5.png"));
        QCOMPARE(p.beamOpening, 16); // missing: the default stays
        QCOMPARE(p.panAmplitude, 540);
        QCOMPARE(p.panTime, 3);
        QCOMPARE(p.tiltTime, 0); // not a number
        // The centre keeps the low eight bits: 300 - 256 = 44.
        QCOMPARE(int(p.panCenter), 44);
        QCOMPARE(int(p.tiltCenter), 10);
        // The file claims nine beams but holds two. The elements count, not the attribute; the
        // same goes for VXNbMode="7" below.
        QCOMPARE(p.beamPositions.size(), 2);
        // Positions are stored in hundredths, so 50 reads as 0.5 and 125 as 1.25. The maxima below
        // are the largest value on each axis.
        QCOMPARE(p.beamPositions[0].x, 0.5f);
        QCOMPARE(p.beamPositions[0].y, 1.25f);
        QCOMPARE(p.beamXMax, 1.0f);
        QCOMPARE(p.beamYMax, 1.25f);

        // Two modes in the file, then the empty one the reader leaves behind.
        QCOMPARE(p.modes.size(), 3);
        QCOMPARE(p.curMode, 0);
        QCOMPARE(p.modes[1]->channels.size(), 2);
        QCOMPARE(p.modes[1]->channels[1]->index, 1);
        QCOMPARE(p.modes[1]->channels[1]->type, int(vxChannelGreen));
        QVERIFY(p.modes[2]->channels.isEmpty());

        const QList<CVXChannel*>& ch = p.modes[0]->channels;
        QCOMPARE(ch.size(), 4);
        // Coarse wins over a fine flag on the same channel; the fine half keeps no presets.
        QVERIFY(ch[0]->msb && !ch[0]->lsb);
        // The stored positions point at each other, 1 from the coarse half and 0 from the fine
        // half, and become pointers in both directions.
        QCOMPARE(ch[0]->channel16Bits, ch[1]);
        QVERIFY(ch[1]->lsb);
        QCOMPARE(ch[1]->channel16Bits, ch[0]);
        QVERIFY(ch[1]->presets.isEmpty());

        // The replacement character U+FFFD is dropped from the name, while the ordinary accented
        // letter written as a character reference stays.
        QCOMPARE(ch[2]->name, QString::fromUtf8("Colour Â"));
        QCOMPARE(ch[2]->typeIndex, 2);
        QCOMPARE(ch[2]->colorMin, QColor(Qt::black));
        // Colours are stored with red in the lowest byte: 33023 = 255 + 128 * 256, which is red
        // 255, green 128, blue 0.
        QCOMPARE(ch[2]->colorMax, QColor(255, 128, 0));
        // Of three beam elements the one without an index is skipped, and 259 keeps its low byte,
        // 259 - 256 = 3. The length is passed explicitly because the data starts with a zero byte.
        QCOMPARE(ch[2]->beams, QByteArray("\x00\x03", 2));
        QVERIFY(!ch[2]->presets2); // no two-preset flag
        const CVXPreset* strobe = ch[2]->presets[0];
        // The file holds priority 2 and level 300, which come back as 1 and as 300 - 256 = 44.
        QCOMPARE(int(strobe->priority), 1);
        QCOMPARE(int(strobe->levelMax), 44);
        QCOMPARE(strobe->targetChannel, nullptr); // strobes have no target

        QCOMPARE(ch[3]->colorMax, QColor(Qt::white)); // dimmers carry no colours
        // Only channel 3 stores a position, 2, yet the link is set on both channels.
        QCOMPARE(ch[3]->channel2Presets, ch[2]);
        QCOMPARE(ch[2]->channel2Presets, ch[3]);
        // Two range elements are present although the attribute says five. 200 is 0xc8, and 511
        // ends up as 0xff.
        QCOMPARE(ch[3]->nbRanges, 2);
        QCOMPARE(ch[3]->rangeMins, QByteArray("\x00\xc8", 2));
        QCOMPARE(ch[3]->rangeMaxes, QByteArray("\x7f\xff", 2));
        QCOMPARE(ch[3]->presets.size(), 2);
        // 16711680 is 255 * 65536, and the third byte is blue.
        QCOMPARE(ch[3]->presets[0]->colors[2], QColor(0, 0, 255));
        QCOMPARE(ch[3]->presets[0]->colors[3], QColor(Qt::white)); // three colours only
        // The file sets the default flag on this preset, but a plain colour does not carry it. The
        // shutter preset in the second set does.
        QVERIFY(!ch[3]->presets[1]->defaultPreset);
        QCOMPARE(ch[3]->presets[1]->colors[0].alpha(), 255);
        QVERIFY(ch[3]->presets2);
        QCOMPARE(ch[3]->presets2->presets.size(), 2);
        QVERIFY(ch[3]->presets2->presets[0]->defaultPreset);
        QCOMPARE(ch[3]->presets2->presets[1]->index, 1);
        QCOMPARE(ch[3]->presets2->presets[1]->type, int(vxPresetShutterClosed));
    }

    // Kinds beyond the tables read as Undef, stored positions outside the
    // mode link nothing, and pairs without partner read as plain channels,
    // as they are saved.
    void outOfRangeValuesAreHarmless()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("Profiles/M/Bad.kvp");
        SaveProfileFile(path, BadValues);
        CVXProfile p{"root/"};
        QVERIFY(p.Open(path, false));
        const QList<CVXChannel*>& ch = p.modes[0]->channels;
        QCOMPARE(ch.size(), 3);
        // The stored kinds 35, -4 and 2147483647 cover just past the table, below zero and the
        // largest int.
        for (CVXChannel* c : ch)
            QCOMPARE(c->type, int(vxChannelUndef));
        QCOMPARE(ch[0]->index16Bits, 3); // kept as read, not followed
        QCOMPARE(ch[0]->channel16Bits, nullptr);
        QCOMPARE(ch[1]->channel16Bits, nullptr);
        QCOMPARE(ch[2]->channel2Presets, nullptr);
        // Both flags are set in the file. Without a partner they are cleared, so that no later
        // code sees half a pair.
        QVERIFY(!ch[0]->msb && !ch[1]->lsb);
        // Position 99 lies outside a mode of three channels. Losing the partner also discards the
        // second preset set and the ranges that the file gives.
        QVERIFY(!ch[2]->twoPresets && !ch[2]->presets2 && ch[2]->nbRanges == 0);
        const QList<CVXPreset*>& pr = ch[0]->presets;
        QCOMPARE(pr[0]->type, int(vxPresetUndef));
        QCOMPARE(pr[0]->colors[0], QColor(Qt::white)); // Undef carries no colour
        QCOMPARE(pr[1]->type, int(vxPresetUndef));
        // With three channels the valid targets are 0 to 2, so 3 is the first one past the end;
        // the next preset tries -2.
        QCOMPARE(pr[2]->targetChannel, nullptr);
        QCOMPARE(pr[3]->targetChannel, nullptr);
        QCOMPARE(pr[2]->fineChannel, nullptr);

        // Saving drops what links nowhere.
        QVERIFY(p.SaveAs(path));
        CVXFile f;
        QString error;
        QVERIFY(f.Read(path, error));
        const QDomElement first = Nth(f, "VXChannel");
        // index16Bits still holds 3 in memory, but the writer goes by the link, so neither the
        // flag nor the position reaches the file.
        QCOMPARE(first.attribute("VXChannelMSB"), QString("0"));
        QVERIFY(!first.hasAttribute("VXChannel16BitsIndex"));
        QCOMPARE(Nth(f, "VXChannel", 2).attribute("VXChannel2Presets"), QString("0"));

        // A full disk while the small profile still fits Qt's write buffer.
        QFile saved(path);
        QVERIFY(saved.open(QIODevice::ReadOnly));
        const QByteArray before = saved.readAll();
        saved.close();
        // The change makes the new content differ from the old, so a save that did go through
        // would show in the comparison below.
        p.modes[0]->channels[0]->name = "Changed";
        {
            // The inner block ends the limit's lifetime before the file is opened again.
            FileSizeLimit limit(32);
            QVERIFY(!p.SaveAs(path));
        }
        QVERIFY(saved.open(QIODevice::ReadOnly));
        // A failed save must leave the earlier file byte for byte as it was, and the listing below
        // shows that no partly written file stays next to it.
        QCOMPARE(saved.readAll(), before);
        QCOMPARE(QDir(QFileInfo(path).path()).entryList(QDir::Files), QStringList { "Bad.kvp" });
    }

    // A model written and read again: pairs, colours, beams, ranges and
    // both preset sets, with the attributes other readers of the file expect.
    void profileRoundTrip()
    {
        CVXProfile src{"root/"};
        src.fixtureType = 2;
        src.pictureIndex = 1;
        src.panCenter = 200;
        // The third x is cut towards zero when stored: -0.257 * 100 becomes -25, and reading gives
        // -0.25.
        src.beamPositions = {{0.5f, 1.25f}, {1, 0}, {-0.257f, 3}};
        CVXMode* m = src.modes[0];
        // A plain channel comes first so that the pair below sits at positions 2 and 3, where a
        // position of 0 written by mistake would be noticed.
        AddChannel(m, vxChannelDimmer, "Dim");
        CVXChannel* lone = AddChannel(m, vxChannelPan, "Lone coarse");
        lone->msb = true;
        CVXChannel* coarse = AddChannel(m, vxChannelTilt, "Tilt");
        CVXChannel* fine = AddChannel(m, vxChannelTilt, "Tilt fine");
        // A pair needs the flags and the pointers on both halves. The lone channels in this test
        // have only a flag and must be saved as plain ones.
        coarse->msb = fine->lsb = true;
        coarse->channel16Bits = fine;
        fine->channel16Bits = coarse;
        AddPreset(coarse, vxPresetUndef);
        AddPreset(fine, vxPresetColor); // a fine half writes no presets
        CVXChannel* colour = AddChannel(m, vxChannelColorDimmer, "CD");
        colour->colorMax = QColor(255, 128, 0);
        colour->beams = QByteArray("\x00\x03", 2);
        CVXChannel* two = AddChannel(m, vxChannelGoboWheel, "Two");
        two->twoPresets = true;
        two->channel2Presets = colour;
        // Three ranges with only two lower bounds: the writer has to go by nbRanges and fill in
        // the one that is absent.
        two->nbRanges = 3;
        two->rangeMins = QByteArray("\x00\xc8", 2);
        two->rangeMaxes = QByteArray("\x7f\xff\x10", 3);
        AddPreset(two, vxPresetGobo)->name = "first";
        // The second set is kept in a channel of its own that is not in the mode's list, so it
        // takes no position and does not shift the channels after it.
        two->presets2 = new CVXChannel;
        AddPreset(two->presets2, vxPresetGobo)->name = "second";
        AddPreset(two->presets2, vxPresetColor);
        CVXChannel* loneFine = AddChannel(m, vxChannelPan, "Lone fine");
        loneFine->lsb = true;
        AddPreset(loneFine, vxPresetColor);
        src.modes.append(new CVXMode);
        AddChannel(src.modes[1], vxChannelRed);
        src.modes.append(new CVXMode); // no channels: counted, not written
        // Saving walks through all modes, and the check after SaveAs shows that the selected one
        // is still 1 afterwards.
        src.curMode = 1;

        QTemporaryDir dir;
        const QString path = dir.filePath("Profiles/Maker/Scan.kvp");
        QDir().mkpath(QFileInfo(path).path());
        QVERIFY(src.SaveAs(path));
        QCOMPARE(src.curMode, 1);
        QCOMPARE(src.path, QString("Maker/Scan.kvp"));

        CVXFile f;
        QString error;
        QVERIFY(f.Read(path, error));
        QCOMPARE(Nth(f, "VXProperties").attribute("VXFixtPath"), QString("Maker/Scan.kvp"));
        // The attribute counts all three modes, while only the two with channels get an element.
        QCOMPARE(Nth(f, "VXModes").attribute("VXNbMode"), QString("3"));
        QCOMPARE(f.doc.elementsByTagName("VXMode").size(), 2);
        // The beam positions belong to the properties, which come before the modes, so the first
        // three VXBeam elements are these and not the beam list of a channel.
        const QDomElement beam3 = Nth(f, "VXBeam", 2);
        QCOMPARE(beam3.attribute("VXBeamPosX"), QString("-25"));
        QCOMPARE(Nth(f, "VXBeam", 0).attribute("VXBeamPosY"), QString("125"));
        // Numbers run over the whole document. The first mode has seven channels, so 0 to 6 are
        // its own and match the order of the AddChannel calls above.
        auto channel = [&](int i) { return Nth(f, "VXChannel", i); };
        QCOMPARE(channel(0).attribute("VXChannelColorMax"), QString()); // a dimmer has none
        QCOMPARE(channel(1).attribute("VXChannelMSB"), QString("0"));
        QVERIFY(!channel(1).hasAttribute("VXChannel16BitsIndex"));
        QCOMPARE(channel(2).attribute("VXChannelMSB"), QString("1"));
        QCOMPARE(channel(2).attribute("VXChannelLSB"), QString("0"));
        QCOMPARE(channel(2).attribute("VXChannel16BitsIndex"), QString("3"));
        QCOMPARE(channel(3).attribute("VXChannelLSB"), QString("1"));
        QCOMPARE(channel(3).attribute("VXChannel16BitsIndex"), QString("2"));
        QVERIFY(channel(3).firstChildElement("VXPresets").isNull());
        QCOMPARE(channel(4).attribute("VXChannelColorMax"), QString::number(255 + 128 * 256));
        QCOMPARE(channel(5).attribute("VXChannel2PresetsIndex"), QString("4"));
        QCOMPARE(channel(5).firstChildElement("VXChannelDmxRanges").attribute("VXChannelNbRange"), QString("3"));
        QCOMPARE(channel(5).firstChildElement("VXPresets2").attribute("VXNbPreset"), QString("2"));
        // The lone fine channel loses its flag but is still written without its presets, so
        // channel 6 comes back empty. The lone coarse one, below, does write a preset list, with a
        // count of 0.
        QCOMPARE(channel(6).attribute("VXChannelLSB"), QString("0"));
        QVERIFY(channel(6).firstChildElement("VXPresets").isNull());
        QCOMPARE(channel(1).firstChildElement("VXPresets").attribute("VXNbPreset"), QString("0"));

        CVXProfile dst{"root/"};
        QVERIFY(dst.Open(path, false));
        // Two modes were written and the reader adds its trailing empty one, so the total equals
        // the source's only because that also ended in an empty mode.
        QCOMPARE(dst.modes.size(), 3);
        QCOMPARE(dst.fixtureType, 2);
        QCOMPARE(dst.picturePath, QString("root/SCAN/SCAN2.png"));
        QCOMPARE(int(dst.panCenter), 200);
        QCOMPARE(dst.beamPositions.size(), 3);
        QCOMPARE(dst.beamPositions[1].x, 1.0f);
        QCOMPARE(dst.beamPositions[2].x, -0.25f);
        QCOMPARE(dst.beamXMax, 1.0f);
        const QList<CVXChannel*>& ch = dst.modes[0]->channels;
        QCOMPARE(ch.size(), 7);
        QVERIFY(!ch[1]->msb && !ch[1]->channel16Bits);
        QCOMPARE(ch[2]->channel16Bits, ch[3]);
        QCOMPARE(ch[3]->channel16Bits, ch[2]);
        // Presets of the coarse half also point to the fine channel, which holds none of its own.
        QCOMPARE(ch[2]->presets[0]->fineChannel, ch[3]);
        QVERIFY(ch[3]->presets.isEmpty());
        QCOMPARE(ch[4]->colorMax, QColor(255, 128, 0));
        QCOMPARE(ch[4]->beams, QByteArray("\x00\x03", 2));
        QCOMPARE(ch[5]->channel2Presets, ch[4]);
        QCOMPARE(ch[5]->nbRanges, 3);
        QCOMPARE(ch[5]->rangeMins, QByteArray("\x00\xc8\x00", 3)); // short list padded with 0
        QCOMPARE(ch[5]->rangeMaxes, QByteArray("\x7f\xff\x10", 3));
        QCOMPARE(ch[5]->presets[0]->name, QString("first"));
        QCOMPARE(ch[5]->presets2->presets.size(), 2);
        QCOMPARE(ch[5]->presets2->presets[0]->name, QString("second"));
        QVERIFY(!ch[6]->lsb && ch[6]->presets.isEmpty());
        QCOMPARE(dst.modes[1]->channels.size(), 1);
    }

    // A single beam is no layout; writing the current mode alone writes at
    // most that mode; the quick scan counts channels.
    void singleBeamCurrentModeAndFastScan()
    {
        CVXProfile src{"root/"};
        src.beamPositions = {{2, 3}};
        src.modes.append(new CVXMode);
        AddChannel(src.modes[1], vxChannelRed);
        AddChannel(src.modes[1], vxChannelGreen);

        CVXFile out;
        out.Init();
        // QDomElement is a handle to a node, so comparing it later tells whether the writer put
        // its cursor back on the root element.
        const QDomElement root = out.curElement;
        out.WriteProfile(&src, false); // current mode 0 is empty
        QCOMPARE(out.curElement, root);
        QVERIFY(Nth(out, "VXBeams").isNull());
        // The count is 1 even though the selected mode is empty and gets no element.
        QCOMPARE(Nth(out, "VXModes").attribute("VXNbMode"), QString("1"));
        QVERIFY(Nth(out, "VXMode").isNull());

        CVXFile out2;
        out2.Init();
        src.curMode = 1;
        src.fixtureType = 4;
        src.shapeType = 3;
        out2.WriteProfile(&src, false);
        QCOMPARE(Nth(out2, "VXModes").attribute("VXNbMode"), QString("1"));
        QCOMPARE(Nth(out2, "VXMode").attribute("VXNbChannel"), QString("2"));

        CVXFile in;
        ReadBack(out2, in);
        CVXProfile read{"root/"};
        // Filled beforehand so that the check below shows reading clears old positions when the
        // file has no layout.
        read.beamPositions = {{1, 1}, {2, 2}};
        QVERIFY(in.ReadProfile(&read));
        QVERIFY(read.beamPositions.isEmpty());
        // The source's mode 1 was the only one written, so it comes back as mode 0.
        QCOMPARE(read.modes[0]->channels.size(), 2);

        CVXProfile fast{"root/"};
        // The same CVXFile is read a second time, which works because ReadProfile leaves the
        // cursor at the root.
        QVERIFY(in.ReadFast(&fast));
        QCOMPARE(fast.fixtureType, 4);
        QCOMPARE(fast.shapeType, 3);
        QCOMPARE(fast.modes.size(), 2);
        QCOMPARE(fast.modes[0]->channels.size(), 2);
        // The file says green here. The quick scan creates the right number of numbered channels
        // but leaves their kind undefined.
        QCOMPARE(fast.modes[0]->channels[1]->type, int(vxChannelUndef));
        QCOMPARE(fast.modes[0]->channels[1]->index, 1);
        QCOMPARE(fast.curMode, 0);
    }

    void missingElementsFail_data()
    {
        QTest::addColumn<QString>("body");
        // False in all three rows, including the last one, which a full read accepts: the quick
        // scan needs the modes element as well.
        QTest::addColumn<bool>("fastOk");
        QTest::newRow("no profile") << "<VXOther/>" << false;
        QTest::newRow("no properties") << "<VXProfile><VXModes><VXMode><VXChannel/></VXMode></VXModes></VXProfile>"
                                       << false;
        QTest::newRow("no modes, fast scan") << "<VXProfile><VXProperties/></VXProfile>" << false;
    }
    // Open fails and leaves the reset profile; the reader's cursor stays.
    void missingElementsFail()
    {
        QFETCH(QString, body);
        QFETCH(bool, fastOk);
        QTemporaryDir dir;
        const QString path = dir.filePath("Profiles/M/Broken.kvp");
        SaveProfileFile(path, body);
        // A full read needs the properties but not the modes, so among these rows only the last
        // one opens. The expected result is taken from the body text instead of a further column.
        const bool full = body.contains("VXProperties");

        CVXProfile p{"root/"};
        // Values left over from earlier use, so that ExpectReset can tell a real reset from a
        // profile that was never changed.
        p.beamOpening = 40;
        p.path = "old.kvp";
        AddChannel(p.modes[0], vxChannelPan);
        QCOMPARE(p.Open(path, false), full);
        if (!full)
            ExpectReset(p);
        else
            QCOMPARE(p.modes.size(), 1); // no modes element: the single empty mode
        // The same object is opened again. In the last row it holds a profile that opened well,
        // and the failed scan must wipe that too, path included.
        QCOMPARE(p.Open(path, true), fastOk);
        ExpectReset(p);

        CVXFile f;
        QString error;
        QVERIFY(f.Read(path, error));
        // Whether ReadProfile succeeds or fails, the cursor must return here, so a caller can go
        // on using the file.
        const QDomElement root = f.curElement;
        CVXProfile q{"root/"};
        QCOMPARE(f.ReadProfile(&q), full);
        QCOMPARE(f.curElement, root);
    }

    // The generic library shipped in the working folder opens, with its
    // paths relative to the library and its pairs linked.
    void shippedProfilesOpen()
    {
        // The source folder is a string literal defined by the build and joined to the rest at
        // compile time, so the working folder does not matter.
        const QString library = QStringLiteral(TAVREX_SOURCE_DIR "/data/Profiles");
        QDirIterator it(library, {"*.kvp"}, QDir::Files, QDirIterator::Subdirectories);
        int count = 0;
        while (it.hasNext()) {
            const QString path = it.next();
            count++;
            CVXProfile p{"root/"};
            QVERIFY2(p.Open(path, false), qPrintable(path));
            QCOMPARE(p.path, QDir(library).relativeFilePath(path));
            QVERIFY(p.path.startsWith("Generic/"));
            QVERIFY(!p.modes[0]->channels.isEmpty());
            for (CVXMode* mode : p.modes)
                for (CVXChannel* c : mode->channels) {
                    // Undef is excluded too: a shipped channel that reads as Undef would mean its
                    // stored kind was not recognised.
                    QVERIFY(c->type > vxChannelUndef && c->type < vxChannelTypeCount);
                    // Holds in both directions: a coarse or fine flag requires a linked partner,
                    // and a link requires one of the flags.
                    QCOMPARE(c->msb || c->lsb, c->channel16Bits != nullptr);
                    for (CVXPreset* preset : c->presets)
                        QVERIFY(preset->dmxStart <= preset->dmxDefault && preset->dmxDefault <= preset->dmxEnd);
                }
        }
        // An empty or wrong folder would let the loop pass without opening anything, so a minimum
        // number of files is required.
        QVERIFY(count >= 5);
    }
};

// The class is declared in a .cpp file, so the moc output has to be included after it; without
// that its meta-object code would be undefined at link time.
TAVREX_TEST(TestProfileFile)
#include "tst_profilefile.moc"
