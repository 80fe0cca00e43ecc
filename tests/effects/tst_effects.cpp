/*
 * Checks the effect classes by themselves, with no generator involved: starting values, copying,
 * default names, channel claims, colours, recorded video frames and fixture lists. CopyEffect is
 * at the centre, because a copy must carry the settings of its kind, drop the modified flag and
 * get its own temporary matrix while sharing a patched one. A slot that needs a matrix or fixtures
 * builds its own ShowFixture, so no state passes between slots. The slots ending in _data fill
 * tables, and Qt Test runs the slot named without that ending once per row.
 */
#include "EffectHelpers.h"
#include "TestRegistry.h"
#include "effects/CurveEffect.h"
#include "effects/EffectFixtures.h"
#include "effects/EffectKinds.h"
#include "effects/PanTiltEffect.h"
#include "show/Matrix.h"
#include <QTest>
#include <memory>

// Makes the pointer type usable as a QMetaType value, which is how addColumn and QFETCH move the
// effects through the table of defaultNames.
Q_DECLARE_METATYPE(CEffect*)

namespace {
// An object carrying a kind code that no effect class has.
struct UnknownKindEffect : CEffect {
    UnknownKindEffect() : CEffect(eEffect(7)) {}
};
}

// Q_OBJECT in a .cpp file needs the .moc include at the end, and that include has to stay below
// the class.
class TestEffectObjects : public QObject {
    Q_OBJECT
private slots:
    void newEffectDefaults()
    {
        ShowFixture f;
        // The constructor with an argument gives a ready set of colours and turns fade on. The
        // default constructor, checked below through temporaries, leaves fade off and the list
        // empty.
        CTrichroEffect trichro(200);
        QCOMPARE(trichro.number, 8);
        QCOMPARE(trichro.size, 2);
        QVERIFY(trichro.fade);
        QCOMPARE(trichro.colors.size(), 8);
        QCOMPARE(trichro.colors[7], defaultClrArray[7]);
        QVERIFY(!CTrichroEffect().fade);
        QVERIFY(CTrichroEffect().colors.isEmpty());

        CGradientEffect gradient(4000);
        QCOMPARE(gradient.length, 4000);
        QCOMPARE(gradient.pegColors, QList<CVXColor>({CVXColor(0, 0, 0, 0), CVXColor(255, 255, 255, 0)}));
        QCOMPARE(gradient.pegPositions, QList<double>({0.0, 1.0}));

        // Columns come before rows: 3, 2 gives three columns and two rows, which the effect takes
        // into its own fields. The last argument makes the matrix temporary (true) or patched
        // (false), and tempMatrix follows it.
        CMatrix* m = MakeMatrix(f, 3, 2, false);
        CMatrixAnimEffect anim(m, 80);
        QCOMPARE(anim.matrix, m);
        QCOMPARE(anim.rows, 2);
        QCOMPARE(anim.columns, 3);
        QCOMPARE(anim.stepTime, 80);
        QVERIFY(anim.fade && !anim.tempMatrix && !anim.applyToSelection);
        QCOMPARE(anim.intensity, 100);
        QCOMPARE(anim.saturation, 0);

        CMatrixTextEffect text(m, 40);
        QCOMPARE(text.font.family(), QString("Arial"));
        QCOMPARE(text.font.pointSize(), 8);
        QCOMPARE(text.textColor, CVXColor(255, 255, 255, 0));

        CCurveEffect curve(1000);
        // A curve spreads its length over its points: 1000 / 200 gives 5 per point.
        QCOMPARE(curve.pointCount, 200);
        QCOMPARE(curve.pointTime, 5.0f);
        QVERIFY(curve.recomputeAll);
        CPanTiltEffect panTilt;
        QCOMPARE(panTilt.shape, int(shapeLines));
        QCOMPARE(panTilt.nbPoints, 8);
        QCOMPARE(panTilt.fade, 600);
    }

    // A temporary matrix is copied with the effect and owned by each copy;
    // deleting either effect leaves the other's matrix whole (ASan checks
    // both orders). A patched matrix is shared and never deleted.
    void copyOwnsOnlyTemporaryMatrix()
    {
        ShowFixture f;
        // Both orders are needed because a matrix shared by mistake fails in two ways: the
        // survivor would read freed memory, or its own delete would free the matrix a second time.
        for (bool sourceFirst : {true, false}) {
            auto* source = new CMatrixAnimEffect(MakeMatrix(f, 4, 2, true), 40);
            // These two values differ in what the copy does with them: length 1234 must arrive,
            // while modified must come out cleared.
            source->modified = true;
            source->length = 1234;
            QVERIFY(source->tempMatrix);
            auto* copy = static_cast<CMatrixAnimEffect*>(CopyEffect(source));
            QVERIFY(copy->matrix && copy->matrix != source->matrix);
            QVERIFY(copy->matrix->temporary && copy->tempMatrix);
            QCOMPARE(copy->matrix->columns, 4);
            QCOMPARE(copy->matrix->cells.size(), source->matrix->cells.size());
            // The cells are compared through their pointers, so equal content is asked for, not
            // the same cell objects.
            QCOMPARE(*copy->matrix->cells[5], *source->matrix->cells[5]);
            QVERIFY(!copy->modified);
            QCOMPARE(copy->length, 1234);
            delete (sourceFirst ? source : copy);
            CEffect* other = sourceFirst ? static_cast<CEffect*>(copy) : source;
            // Reads the survivor's 4 x 2 = 8 cells after the other effect is gone, so a matrix
            // freed with it would be touched here.
            QCOMPARE(other->matrix->cells.size(), 8);
            delete other;
        }

        CMatrix* patched = MakeMatrix(f, 2, 2, false);
        CMatrixGifEffect gif(patched, 40);
        gif.tempMatrix = true; // as a file could say: the matrix's own flag decides
        std::unique_ptr<CEffect> copy(CopyEffect(&gif));
        QCOMPARE(copy->matrix, patched);
        // Destroying the copy and calling ReleaseMatrix are the two ways the matrix could be freed
        // here. Its own temporary flag is false, so neither may do it, although tempMatrix claims
        // ownership.
        copy.reset();
        gif.ReleaseMatrix();
        QCOMPARE(patched->columns, 2); // still alive: the show deletes it
    }

    void copyEffectOfEveryKind()
    {
        ShowFixture f;
        CMatrix* m = MakeMatrix(f, 2, 1, false);
        QList<CEffect*> effects = AllKinds(m);
        // Holds CopyEffect to one contract for each effect in the list: a new object of the same
        // kind, id and default name, with modified cleared. The unique_ptr frees each copy, and
        // qDeleteAll frees the originals afterwards.
        for (CEffect* effect : effects) {
            effect->id = 42;
            effect->modified = true;
            std::unique_ptr<CEffect> copy(CopyEffect(effect));
            QVERIFY(copy && copy.get() != effect);
            QCOMPARE(copy->kind, effect->kind);
            QCOMPARE(copy->id, 42);
            QVERIFY(!copy->modified);
            QCOMPARE(copy->GetDefaultName(), effect->GetDefaultName());
        }
        qDeleteAll(effects);
        // Null input and an unknown kind code both give null instead of a partly filled effect, so
        // a caller has to test the result.
        QVERIFY(!CopyEffect(nullptr));
        UnknownKindEffect unknown;
        QVERIFY(!CopyEffect(&unknown));
    }

    void copyCarriesKindFields()
    {
        ShowFixture f;
        CCurveEffect curve(2000);
        curve.precision = 2;
        // The per-channel lists run in parallel, so each gets one entry here to describe channel
        // 0: parameters, flag, buffer, type, number, channel pointer and results.
        curve.params.append(curveEffectParam());
        curve.params[0].ratio = 7.5f;
        curve.activeFlags.append(1);
        curve.curveBuffers.append(QVector<int>(200, 9));
        curve.channelTypes.append(vxChannelDimmer);
        curve.channelNumbers.append(0);
        curve.channels.append(nullptr);
        auto* record = new CEffectFixture(nullptr, 3);
        record->coarse = QByteArray("\x01\x02", 2);
        curve.results.append({record});
        std::unique_ptr<CCurveEffect> copy(static_cast<CCurveEffect*>(CopyEffect(&curve)));
        // Only the precision field was assigned on the source, so the copy works out its points
        // from precision and length: 50 points of 40 again make 2000.
        QCOMPARE(copy->pointCount, 50);
        QCOMPARE(copy->pointTime, 40.0f);
        QCOMPARE(copy->params[0].ratio, 7.5f);
        // The buffer keeps its 200 entries although the copy has 50 points, so index 199 must
        // still be readable.
        QCOMPARE(copy->curveBuffers[0][199], 9);
        QCOMPARE(copy->results.size(), 1);
        // The copy needs a record of its own with equal contents; with a shared one, two effects
        // would point at the same record.
        QVERIFY(copy->results[0][0] != record);
        QCOMPARE(copy->results[0][0]->beam, 3);
        QCOMPARE(copy->results[0][0]->coarse, record->coarse);

        // Stored counts larger than the stored points copy what exists.
        CPanTiltEffect panTilt;
        panTilt.nbCtrlPoints = 1000;
        panTilt.ctrlX = {1, 2};
        panTilt.ctrlY = {3, 4};
        panTilt.reverse = true;
        std::unique_ptr<CPanTiltEffect> ptCopy(static_cast<CPanTiltEffect*>(CopyEffect(&panTilt)));
        QCOMPARE(ptCopy->ctrlX, QVector<int>({1, 2}));
        QVERIFY(ptCopy->reverse);

        CMatrixMediaEffect media(nullptr, 40);
        // 200 x 100 is scaled to a longer side of 100, giving frames of 100 x 50. The square 40 x
        // 40 picture is stretched to that size and does not keep its own proportions.
        media.InitVideo(200, 100);
        media.AddVideoFrame(QImage(40, 40, QImage::Format_RGB32));
        std::unique_ptr<CMatrixMediaEffect> mediaCopy(static_cast<CMatrixMediaEffect*>(CopyEffect(&media)));
        QCOMPARE(mediaCopy->videoFrames.size(), 1);
        QCOMPARE(mediaCopy->videoFrames[0].size(), QSize(100, 50));
    }

    // Each row gets its own newly allocated effect because defaultNames deletes the one it
    // fetches. Using one pointer in two rows would delete it twice.
    void defaultNames_data()
    {
        QTest::addColumn<CEffect*>("effect");
        QTest::addColumn<QString>("name");
        auto trichro = [](int type) {
            auto* e = new CTrichroEffect;
            e->trichroType = eTrichroEffect(type);
            return e;
        };
        auto anim = [](int type) {
            auto* e = new CMatrixAnimEffect;
            e->animType = eMatrixEffect(type);
            return e;
        };
        auto panTilt = [](int shape) {
            auto* e = new CPanTiltEffect;
            e->shape = shape;
            return e;
        };
        auto gif = new CMatrixGifEffect;
        // Has a folder and two dots so that the rule shows: the folder and the last extension go,
        // and "fire.anim" stays.
        gif->file = "Media/fire.anim.gif";
        auto media = new CMatrixMediaEffect;
        media->file = "/shows/Media/clip.mov";
        auto presetChannel = new CPresetEffect;
        // With both a channel type and a preset type set, the channel's name is expected.
        // presetPreset has no channel type and gets the preset's name, and an effect with neither
        // is called "Preset".
        presetChannel->channelTypes = {vxChannelShutter};
        presetChannel->presetTypes = {vxPresetStrob};
        auto presetPreset = new CPresetEffect;
        presetPreset->presetTypes = {21};
        // The casts matter: operator<< takes the type of its argument, and a CGradientEffect*
        // would not match the CEffect* column.
        QTest::newRow("gradient") << (CEffect*)new CGradientEffect << "Gradient";
        QTest::newRow("half wave") << (CEffect*)trichro(2) << "Half Wave";
        QTest::newRow("sequence 9") << (CEffect*)trichro(9) << "Sequencer";
        QTest::newRow("curve") << (CEffect*)new CCurveEffect << "Curve";
        QTest::newRow("vortex") << (CEffect*)panTilt(6) << "Vortex";
        // A shape of -1 falls back to the general name "Pan Tilt", just as anim 8 below falls back
        // to "Matrix".
        QTest::newRow("shape -1") << (CEffect*)panTilt(-1) << "Pan Tilt";
        QTest::newRow("preset channel") << (CEffect*)presetChannel << GetChannelName(vxChannelShutter);
        QTest::newRow("preset preset") << (CEffect*)presetPreset << GetPresetName(21);
        QTest::newRow("preset") << (CEffect*)new CPresetEffect << "Preset";
        QTest::newRow("wave 2") << (CEffect*)anim(7) << "Wave";
        QTest::newRow("anim 8") << (CEffect*)anim(8) << "Matrix";
        QTest::newRow("gif") << (CEffect*)gif << "fire.anim";
        QTest::newRow("gif unset") << (CEffect*)new CMatrixGifEffect << "Animated";
        QTest::newRow("media") << (CEffect*)media << "clip";
        QTest::newRow("media unset") << (CEffect*)new CMatrixMediaEffect << "Media";
        QTest::newRow("text") << (CEffect*)new CMatrixTextEffect << "Text";
    }

    void defaultNames()
    {
        QFETCH(CEffect*, effect);
        QFETCH(QString, name);
        // Takes ownership before the comparison, because a failing QCOMPARE returns from the slot
        // at once and the effect must still be freed.
        std::unique_ptr<CEffect> owned(effect);
        QCOMPARE(effect->GetDefaultName(), name);
    }

    void effectChannels()
    {
        struct Case {
            CEffect* effect;
            int type;
            int number;
            bool expected;
        };
        CGradientEffect gradient;
        CMatrixTextEffect text;
        CPanTiltEffect panTilt;
        CPresetEffect preset;
        preset.channelTypes = {vxChannelRed};
        CCurveEffect curve;
        // Two dimmer channels: number 0 inactive, number 1 active.
        curve.channelTypes = {vxChannelDimmer, vxChannelRed, vxChannelDimmer};
        // Numbers count within one channel type: the second dimmer sits at index 2 but has number
        // 1.
        curve.channelNumbers = {0, 0, 1};
        curve.activeFlags = {0, 1, 1};
        // The gradient claims blue even at number 3, but neither kind of dimmer. The preset claims
        // nothing here, although red is in its channelTypes. For the curve the type and number
        // pick the entry and its flag decides: dimmer 0 is found but off, dimmer 1 is on, and
        // dimmer 2 does not exist.
        const Case cases[] = {
            {&gradient, vxChannelBlue, 3, true},      {&gradient, vxChannelDimmer, 0, false},
            {&gradient, vxChannelWhite, 0, true},     {&gradient, vxChannelColorDimmer, 0, false},
            {&text, vxChannelCyan, 0, true},          {&panTilt, vxChannelTilt, 0, true},
            {&panTilt, vxChannelRed, 0, false},       {&preset, vxChannelRed, 0, false},
            {&curve, vxChannelDimmer, 0, false},      {&curve, vxChannelDimmer, 1, true},
            {&curve, vxChannelDimmer, 2, false},      {&curve, vxChannelRed, 0, true},
            {&curve, vxChannelGreen, 0, false},
        };
        for (Case const& c : cases)
            QVERIFY2(c.effect->IsEffectChannel(c.type, (unsigned char)c.number) == c.expected,
                     qPrintable(QString("kind %1 type %2 number %3").arg(c.effect->kind).arg(c.type).arg(c.number)));
    }

    void defaultColors()
    {
        CTrichroEffect trichro(100);
        trichro.SetDefaultColors();
        // The constructor left 8 colours, so the call adds two, at indexes 8 and 9.
        QCOMPARE(trichro.colors.size(), 10);
        QCOMPARE(trichro.colors[8], CVXColor(76, 254, 121, 0));
        QCOMPARE(trichro.colors[9], CVXColor(76, 121, 254, 0));
        CMatrixAnimEffect anim;
        // Twelve colours are more than the ten defaults. The list must not be cut to ten, and the
        // last entry must keep its value.
        for (int i = 0; i < 12; i++)
            anim.colors.append(CVXColor(i, 0, 0, 0));
        anim.SetDefaultColors();
        QCOMPARE(anim.colors.size(), 12);
        QCOMPARE(anim.colors[11], CVXColor(11, 0, 0, 0));
    }

    void videoRecording_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::addColumn<int>("result");
        QTest::addColumn<QSize>("frame");
        // The longer side becomes 100 and the shorter one follows: 100 * 1080 / 1920 = 56.25, cut
        // to 56. The result is the shorter side, so portrait returns 56 as well.
        QTest::newRow("landscape") << 1920 << 1080 << 56 << QSize(100, 56);
        QTest::newRow("portrait") << 1080 << 1920 << 56 << QSize(56, 100);
        QTest::newRow("square") << 640 << 640 << 100 << QSize(100, 100);
        // A size without a positive width and height returns 0. QSize() counts as empty, which
        // sends videoRecording to its early return.
        QTest::newRow("empty") << 0 << 0 << 0 << QSize();
        QTest::newRow("negative") << -20 << 10 << 0 << QSize();
    }

    void videoRecording()
    {
        QFETCH(int, width);
        QFETCH(int, height);
        QFETCH(int, result);
        QFETCH(QSize, frame);
        CMatrixMediaEffect media;
        // Records one frame first, so that the next InitVideo has something to discard. Otherwise
        // the isEmpty check after it would prove nothing.
        media.InitVideo(320, 200);
        media.AddVideoFrame(QImage(32, 20, QImage::Format_RGB32));
        QCOMPARE(media.InitVideo(width, height), result);
        QVERIFY(media.videoFrames.isEmpty());
        // Uses 8 where a side is not positive, so the picture is valid and it is the refused
        // InitVideo that keeps the list empty.
        QImage image(width > 0 ? width : 8, height > 0 ? height : 8, QImage::Format_RGB32);
        image.fill(Qt::red);
        media.AddVideoFrame(image);
        // A null picture adds no frame, so the count checked below stays at 1.
        media.AddVideoFrame(QImage());
        if (frame.isEmpty()) {
            QVERIFY(media.videoFrames.isEmpty());
            return;
        }
        QCOMPARE(media.videoFrames.size(), 1);
        QCOMPARE(media.videoFrames[0].size(), frame);
        QCOMPARE(QColor(media.videoFrames[0].pixel(0, 0)), QColor(Qt::red));
    }

    void fixtureLists()
    {
        ShowFixture f;
        CFixture* a = PatchColorFixture(f, 0, 1);
        CFixture* b = PatchColorFixture(f, 10, 2);
        CGradientEffect effect;
        AddBeams(effect, a, 1);
        AddBeams(effect, b, 3);
        // fixtures and fixtureFlags run in parallel, so both lose index 0.
        effect.fixtures.removeAt(0); // a keeps beams only
        effect.fixtureFlags.removeAt(0);
        QList<CFixture*> list{a};
        // Contains goes by the fixture list: a beam of a alone does not count.
        QVERIFY(!effect.Contains(list));
        // Returns false here, yet the beam of a is removed and its flag with it, leaving the three
        // beams of b. The call for b then returns true, with all the lists empty.
        QVERIFY(!effect.RemoveFixture(a));
        QCOMPARE(effect.beamFixtures, QList<CFixture*>({b, b, b}));
        QCOMPARE(effect.beamIndexes, QList<int>({0, 1, 2}));
        QCOMPARE(effect.beamFlags.size(), 3);
        QVERIFY(effect.RemoveFixture(b));
        QVERIFY(effect.fixtures.isEmpty() && effect.fixtureFlags.isEmpty() && effect.beamFixtures.isEmpty());
    }

    // Taking over another effect's fixtures frees a selection matrix held
    // before and adopts a copy of the other's (ASan checks ownership).
    void copyFixturesTakesOverMatrix()
    {
        ShowFixture f;
        CFixture* a = PatchColorFixture(f, 0, 1);
        CMatrixAnimEffect target(MakeMatrix(f, 2, 2, true), 40);
        CMatrixTextEffect source(MakeMatrix(f, 3, 1, true), 40);
        AddBeams(source, a, 2);
        target.CopyFixtures(&source);
        QVERIFY(target.matrix != source.matrix);
        // Three columns tell the adopted copy from the two-column matrix that target held before.
        QCOMPARE(target.matrix->columns, 3);
        QVERIFY(target.tempMatrix);
        QCOMPARE(target.beamFixtures, source.beamFixtures);

        CMatrix* patched = MakeMatrix(f, 1, 1, false);
        // With a patched matrix in the source, the second takeover shares the pointer instead of
        // copying, and tempMatrix drops to false.
        source.SetMatrix(patched);
        target.CopyFixtures(&source);
        QCOMPARE(target.matrix, patched);
        QVERIFY(!target.tempMatrix);
        // Releasing the fixtures empties the beam list but leaves the patched matrix attached.
        target.ReleaseFixtures();
        QVERIFY(target.beamFixtures.isEmpty());
        QCOMPARE(target.matrix, patched);
    }
};

TAVREX_TEST(TestEffectObjects)

#include "tst_effects.moc"
