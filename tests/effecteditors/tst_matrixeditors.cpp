/*
 * Drives the matrix animation and text editors the way a user would, through spin boxes, swatches,
 * typed keys and emitted signals, then checks the effect, the generator and the widgets. An edit
 * goes from a widget into the effect; the generator turns the effect into steps, and the step
 * count times the step time gives the length shown in the time display. Editors in one test share
 * a single generator, which works on the effect of the editor that took it over last. The fixture
 * therefore has to be declared before the editors, so that it is destroyed after them. Several
 * tests alter the effect directly or clear its modified flag first, so that a later check can only
 * pass because of the edit under test.
 */
#include "TestRegistry.h"
#include "tests/effects/EffectHelpers.h"
#include "base/VXTranslate.h"
#include "base/widgets/ColorChooser.h"
#include "base/widgets/SmallControls.h"
#include "base/widgets/VXFontDialog.h"
#include "base/widgets/VXTimeEdit.h"
#include "effects/EffectGenerator.h"
#include "show/Group.h"
#include "show/Scene.h"
#include "ui/effects/DirectionCtrl.h"
#include "ui/effects/EffectsWnd.h"
#include "ui/effects/MatrixEffectWnd.h"
#include "ui/effects/TextEffectWnd.h"
#include "ui/effects/TrichroPreviewWnd.h"
#include "ui/scene/ColorCircleCtrl.h"
#include "ui/scene/ColorPresetCtrl.h"
#include "ui/scene/PresetsWnd.h"
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QtTest>
#include <algorithm>
#include <memory>

namespace {
// The small show: a patched 16 x 8 matrix of RGB fixtures, selected, the
// show's generator, a time display and a colour control to pick from. Texts
// in English.
struct MatrixFixture : ShowFixture {
    CEffectGenerator& gen;
    CTimeWidget time{0, nullptr};
    CPresetsWnd panel;
    CColorPresetCtrl colorCtrl{false, true, false, &panel};
    // Remains the matrix built by the constructor. A later SelectMatrix returns its matrix without
    // storing it here, so selection() can switch between the two.
    CMatrix* matrix;

    explicit MatrixFixture(int columns = 16, int rows = 8) : gen(show->effectGenerator)
    {
        // The language is static state shared by all tests, and many checks compare with literal
        // English texts, so each fixture starts from language 0.
        CVXTranslate::SetResFolder(":/Tavrex/Resources/");
        CVXTranslate::SetLanguage(0);
        matrix = SelectMatrix(columns, rows);
    }
    ~MatrixFixture()
    {
        // Runs while the show still exists, since the base class is destroyed after this body, and
        // after the editors a test declared below its fixture are gone.
        gen.Release(true);
        // languageChanges ends in language 2; without this the next test class in the same run
        // would start in it.
        CVXTranslate::SetLanguage(0);
        // fontChooser installs a lambda that refers to its own local variables, so it must not
        // stay installed once that test has returned.
        SetVXFontDialog(nullptr);
    }

    // Patches a further matrix and makes it the selected one. The fixtures are added to those
    // already selected, while the list of selected matrices is replaced, so after a second call
    // just the new matrix is in that list.
    CMatrix* SelectMatrix(int columns, int rows)
    {
        CMatrix* m = MakeMatrix(*this, columns, rows, false);
        // Numbering continues after the fixtures already patched, so a second matrix gets its own
        // addresses. With 128 fixtures present its first one has n = 128: channel 384 of universe
        // 0, number 129.
        const int base = show->globalGroup->fixtures.size();
        for (int i = 0; i < columns * rows; i++) {
            const int n = base + i;
            // Each fixture takes three channels, and 510 is the largest multiple of three within
            // the 512 channels of a universe, so none straddles a boundary. Fixture 169 starts at
            // channel 507 of universe 0, and fixture 170 at channel 0 of universe 1.
            auto* fixture = new CFixture(n * 3 % 510, n * 3 / 510, n + 1, 1, QString("M%1").arg(n), m->profile, false,
                                         false, eFixtDrawSymbol);
            show->globalGroup->AddFixture(fixture);
            m->fixtures.append(fixture);
            std::fill(fixture->selectedBeams.begin(), fixture->selectedBeams.end(), true);
            show->curGroup->selectedFixtures.append(fixture);
        }
        // Comes after the loop, when the matrix holds its full set of fixtures.
        m->SortFixtArray();
        show->curGroup->selectedMatrices = {m};
        // Has to come last: it works from the beams, fixtures and matrices selected above.
        show->UpdateFixturesSelection();
        return m;
    }

    // Formats the expected time with the same widget class, so the tests depend on the
    // milliseconds and not on how a time is written.
    QString Shown(int ms) const { return CTimeWidget(ms, nullptr).Text(); }
};

QStringList Entries(QComboBox* combo)
{
    QStringList entries;
    for (int i = 0; i < combo->count(); i++)
        entries << combo->itemText(i);
    return entries;
}

// isEnabled() also returns false when a parent widget is disabled, so this tells whether the user
// could really operate the control.
bool On(QWidget* w)
{
    return w->isEnabled();
}
}

// QtTest calls the private slots one after another, and runs a slot that has a "_data" partner
// once per row. Each test builds its own MatrixFixture, so selection and generator start afresh;
// what is static, the language and the font chooser, is put back by the fixture's destructor.
class TestMatrixEditors : public QObject {
    Q_OBJECT
private slots:
    // The host opens each kind in its editor; a new animation shows its
    // defaults, computed and playing, with the modified flag clear.
    void newAnimation()
    {
        // Locals are destroyed in reverse order, so the editor below goes before the show, the
        // matrix and the colour control it was given.
        MatrixFixture f;
        // The null effect asks for a new one with defaults. The unique_ptr is the owner and
        // deletes the editor at the end of the test.
        std::unique_ptr<CEffectWnd> editor(CEffectsWnd::CreateEditor(effectMatrixAnim, nullptr, &f.gen, f.matrix,
                                                                     &f.colorCtrl, &f.time, false, nullptr));
        auto* w = qobject_cast<CMatrixEffectWnd*>(editor.get());
        QVERIFY(w);
        CMatrixAnimEffect* e = w->m_pEffect;
        QCOMPARE(f.gen.effect, static_cast<CEffect*>(e));
        QCOMPARE(e->matrix, f.matrix);
        // One record per fixture of the matrix: 16 x 8 = 128.
        QCOMPARE(f.gen.colorFixtures.size(), 128);
        QCOMPARE(w->m_pAnimCombo->currentText(), QString("Circles"));
        QCOMPARE(Entries(w->m_pAnimCombo), QStringList({"Circles", "Rhombus", "Fountain", "Headlight", "Border Lines",
                                                         "Rainbow", "Wave", "Wave 2"}));
        // The effect stores ten colours, but "Num." decides how many swatches are visible. The
        // hidden ones are filled as well, which the check of colour 9 proves, so raising the
        // number has colours ready to show.
        QCOMPARE(e->number, 8);
        QCOMPARE(e->colors.size(), 10);
        QCOMPARE(w->m_pChooser->m_nVisible, 8);
        QCOMPARE(w->m_pChooser->m_selection, QList<int>{0});
        QCOMPARE(w->m_pChooser->m_colors[9], e->colors[9]);
        QCOMPARE(w->m_pSize->m_pSpinBox->value(), 2);
        QCOMPARE(w->m_pSize->m_pSpinBox->maximum(), 16);
        QCOMPARE(w->m_pSize->m_pSlider->maximum(), 16);
        // The speeds tested for an animation fit 840 - 40 x value: 18 gives 840 - 720 = 120 ms, 1
        // gives 800 and 20 gives 40.
        QCOMPARE(w->m_pSpeed->m_pSpinBox->value(), 18);
        QCOMPARE(e->stepTime, 120);
        QCOMPARE(w->m_pPreview->m_nStepTime, 120);
        QVERIFY(w->m_pFade->isChecked());
        QVERIFY(!w->m_pComeBack->isChecked());
        QVERIFY(!w->m_pVertical->isChecked());
        QVERIFY(!On(w->m_pVertical));
        QCOMPARE(w->m_pVertical->text(), QString("Vertical"));
        // QIcon has no comparison of its own, so both icons are rendered at the same size and
        // compared by pixels.
        QCOMPARE(w->m_pDirection->icon().pixmap(16).toImage(),
                 QIcon(":/Tavrex/Images/Icons/DirRight.png").pixmap(16).toImage());
        // Opening the editor also loads the wheel with the colour of the selected swatch, here the
        // first.
        QCOMPARE(f.colorCtrl.wheel->GetVXColor(), e->colors[0]);
        QVERIFY(f.gen.nbSteps > 0);
        QVERIFY(w->m_pPreview->m_bPlaying);
        QCOMPARE(f.time.Text(), f.Shown(e->length));
        QVERIFY(e->length > 0);
        // Setting up the widgets must not count as an edit, although it writes values into the
        // same controls a user would change.
        QVERIFY(!e->modified);
    }

    // A new text: the default text in "Symbol" 10, white on black, speed 8,
    // still, both offsets free over the matrix; the family stays the one
    // asked for whatever face the system draws it with.
    void newText()
    {
        MatrixFixture f;
        std::unique_ptr<CEffectWnd> editor(CEffectsWnd::CreateEditor(effectMatrixText, nullptr, &f.gen, f.matrix,
                                                                     &f.colorCtrl, &f.time, false, nullptr));
        auto* w = qobject_cast<CTextEffectWnd*>(editor.get());
        QVERIFY(w);
        CMatrixTextEffect* e = w->m_pEffect;
        QCOMPARE(f.gen.effect, static_cast<CEffect*>(e));
        QCOMPARE(e->text, QString("Enter your text here"));
        QCOMPARE(w->m_pText->text(), e->text);
        QCOMPARE(e->font.family(), QString("Symbol"));
        QCOMPARE(e->font.pointSize(), 10);
        QVERIFY(!e->font.italic());
        QCOMPARE(e->textColor, CVXColor(255, 255, 255, 0));
        QCOMPARE(e->backColor, CVXColor(0, 0, 0, 0));
        QCOMPARE(w->m_pChooser->m_nVisible, 2);
        QCOMPARE(w->m_pChooser->m_colors[0], e->textColor);
        QCOMPARE(w->m_pChooser->m_colors[1], e->backColor);
        QCOMPARE(f.colorCtrl.wheel->GetVXColor(), e->textColor);
        // The text editor has a shorter scale than the animation one; its tested speeds fit 440 -
        // 40 x value, so 8 gives 440 - 320 = 120 ms.
        QCOMPARE(w->m_pSpeed->m_pSpinBox->value(), 8);
        QCOMPARE(e->stepTime, 120);
        QCOMPARE(w->m_pDirection->m_nDirection, dirCenter);
        // Each offset may go one full matrix size either way: 16 columns allow -16 to 16, and 8
        // rows allow -8 to 8.
        QCOMPARE(w->m_pHorzOffset->minimum(), -16);
        QCOMPARE(w->m_pHorzOffset->maximum(), 16);
        QCOMPARE(w->m_pVertOffset->minimum(), -8);
        QCOMPARE(w->m_pVertOffset->maximum(), 8);
        QVERIFY(On(w->m_pHorzOffset) && On(w->m_pVertOffset));
        QCOMPARE(w->m_pHorzLabel->text(), QString("Horizontal :"));
        QCOMPARE(w->m_pSpeedBox->title(), QString("Speed / Intensity / Direction"));
        QCOMPARE(f.gen.nbSteps, 1); // still text
        QVERIFY(w->m_pPreview->m_bPlaying);
        QCOMPARE(f.time.Text(), f.Shown(e->length));
        QVERIFY(!e->modified);

        // A stored effect keeps its family too.
        CMatrixTextEffect stored(f.matrix, 40);
        stored.font = QFont(QStringLiteral("Arial"), 12);
        // Opens a second editor on the same generator while the first is still alive. The stored
        // effect is a local declared before it and so outlives it.
        CTextEffectWnd copy(&stored, &f.gen, f.matrix, nullptr, nullptr, false);
        QCOMPARE(copy.m_pEffect->font.family(), QString("Arial"));
        // The reverse of the speed scale: the 40 the effect was built with comes back as speed 10,
        // since 440 - 40 x 10 = 40.
        QCOMPARE(copy.m_pSpeed->m_pSpinBox->value(), 10);
    }

    // What each animation enables and the number of colours it forces;
    // back on a free kind "Num." is usable again and the number stays.
    void animationKinds_data()
    {
        // The kind is both the index in the animation list and the value of animType, so the order
        // of the list entries must not change on its own.
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("fade");
        QTest::addColumn<bool>("loop");
        QTest::addColumn<bool>("vertical");
        QTest::addColumn<int>("forced"); // -1: "Num." free
        QTest::newRow("circles") << 0 << true << true << false << -1;
        QTest::newRow("rhombus") << 1 << true << true << false << -1;
        QTest::newRow("fountain") << 2 << false << false << true << 2;
        QTest::newRow("headlight") << 3 << true << true << false << 2;
        QTest::newRow("border lines") << 4 << false << true << false << 3;
        QTest::newRow("rainbow") << 5 << true << true << true << -1;
        QTest::newRow("wave") << 6 << true << true << true << -1;
        QTest::newRow("wave 2") << 7 << true << true << true << -1;
    }
    void animationKinds()
    {
        QFETCH(int, kind);
        QFETCH(bool, fade);
        QFETCH(bool, loop);
        QFETCH(bool, vertical);
        QFETCH(int, forced);
        MatrixFixture f;
        CMatrixEffectWnd w(nullptr, &f.gen, f.matrix, nullptr, &f.time, false);
        w.m_pAnimCombo->setCurrentIndex(kind);
        CMatrixAnimEffect* e = w.m_pEffect;
        QCOMPARE(int(e->animType), kind);
        QVERIFY(On(w.m_pDirection));
        QCOMPARE(On(w.m_pFade), fade);
        QCOMPARE(On(w.m_pComeBack), loop);
        QCOMPARE(On(w.m_pVertical), vertical);
        QCOMPARE(On(w.m_pNumber), forced == -1);
        // Free kinds keep the 8 a new animation opens with; the others replace it, for example
        // with 2 for the fountain.
        const int number = forced == -1 ? 8 : forced;
        QCOMPARE(e->number, number);
        QCOMPARE(w.m_pNumber->m_pSpinBox->value(), number);
        QCOMPARE(w.m_pChooser->m_nVisible, number);
        // Disabled boxes keep the flags; the kind is computed and replayed
        // (the list reports no change for the kind it opened on).
        QVERIFY(e->fade);
        QCOMPARE(e->modified, kind != 0);
        QVERIFY(f.gen.nbSteps > 0);
        // A change of kind has to restart the preview, as a step index from the old animation may
        // not exist in the new one.
        QCOMPARE(w.m_pPreview->GetCurStep(), 0);
        QCOMPARE(f.time.Text(), f.Shown(e->length));

        // Picks another free kind: 6, or 0 when the test is already on 6. The index thus really
        // changes in every row, and the combo box signals it.
        w.m_pAnimCombo->setCurrentIndex(kind == 6 ? 0 : 6);
        QVERIFY(On(w.m_pNumber));
        // A forced number is not undone on leaving its kind: coming from the border lines it stays
        // at 3 and does not return to 8.
        QCOMPARE(e->number, number);
        QCOMPARE(w.m_pChooser->m_nVisible, number);
        w.m_pNumber->m_pSpinBox->setValue(5);
        QCOMPARE(e->number, 5);
        QCOMPARE(w.m_pChooser->m_nVisible, 5);
    }

    // The mended fault: a new speed gives the frames computed before the new
    // frame time at once, stored and shown, without a computation.
    void speedKeepsFrames_data()
    {
        // The columns hold plain int, so the effect kinds are cast here and turned back into
        // eEffect when the editor is created.
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("value");
        QTest::addColumn<int>("ms");
        QTest::newRow("animation slowest") << int(effectMatrixAnim) << 1 << 800;
        QTest::newRow("animation fastest") << int(effectMatrixAnim) << 20 << 40;
        QTest::newRow("text slowest") << int(effectMatrixText) << 1 << 400;
        QTest::newRow("text fastest") << int(effectMatrixText) << 10 << 40;
    }
    void speedKeepsFrames()
    {
        QFETCH(int, kind);
        QFETCH(int, value);
        QFETCH(int, ms);
        MatrixFixture f;
        std::unique_ptr<CEffectWnd> editor(CEffectsWnd::CreateEditor(eEffect(kind), nullptr, &f.gen, f.matrix,
                                                                     nullptr, &f.time, false, nullptr));
        auto* text = qobject_cast<CTextEffectWnd*>(editor.get());
        // The cast yields null for the animation rows, so this pointer also serves below as the
        // test for which editor is open.
        if (text) {
            // A new text stands still and has a single frame, which could not show whether the
            // count was kept; scrolling gives many. The change of direction may mark the effect,
            // so the flag is cleared to let the last check speak for the speed alone.
            text->OnDirectionChanged(dirLeft); // many frames
            text->m_pEffect->modified = false;
        }
        // Both effects share this base, which holds the step time and the length; the generator's
        // current effect is the one the new editor just installed.
        auto* e = static_cast<CMatrixColorEffect*>(f.gen.effect);
        CSliderCtrl* speed = text ? text->m_pSpeed : qobject_cast<CMatrixEffectWnd*>(editor.get())->m_pSpeed;
        const int steps = f.gen.nbSteps;
        QVERIFY(steps > 1);
        // Behind the editor's back: a computation would change the count.
        if (text)
            text->m_pEffect->text += "WWWW";
        else
            static_cast<CMatrixAnimEffect*>(e)->size = 5;
        speed->m_pSpinBox->setValue(value);
        QCOMPARE(e->stepTime, ms);
        QCOMPARE(static_cast<CMatrixEffectEditor*>(editor.get())->m_pPreview->m_nStepTime, ms);
        QCOMPARE(f.gen.nbSteps, steps);
        // The length follows from the kept frames without computing them again: 20 frames at 40 ms
        // would be 800 ms.
        QCOMPARE(e->length, steps * ms);
        QCOMPARE(f.time.Text(), f.Shown(steps * ms));
        QVERIFY(e->modified);
    }

    // Two language changes in a row: the list keeps eight entries and its
    // choice, nothing is recomputed or marked changed; both editors follow.
    void languageChanges()
    {
        MatrixFixture f;
        {
            // The inner scope ends this editor before the text editor takes over the generator.
            CMatrixEffectWnd w(nullptr, &f.gen, f.matrix, nullptr, nullptr, false);
            // An entry other than the first, so a list that is refilled and falls back to index 0
            // would be noticed.
            w.m_pAnimCombo->setCurrentIndex(4);
            w.m_pEffect->modified = false;
            const int steps = f.gen.nbSteps;
            // Behind the editor's back: a computation would change the count.
            w.m_pEffect->size = 5;
            // The second round would catch entries being appended to the old ones, which would
            // give more than eight.
            for (int language : {1, 2}) {
                CVXTranslate::SetLanguage(language);
                // The editor is told of the new language explicitly, after the change, because it
                // fetches its words in this call.
                w.UpdateLanguage();
                QCOMPARE(w.m_pAnimCombo->count(), 8);
                QCOMPARE(w.m_pAnimCombo->currentIndex(), 4);
                QCOMPARE(w.m_pAnimCombo->itemText(0), CVXTranslate::GetVXWord(223));
                QCOMPARE(w.m_pAnimCombo->itemText(7), CVXTranslate::GetVXWord(217) + " 2");
                QCOMPARE(int(w.m_pEffect->animType), 4);
                QCOMPARE(w.m_pFade->text(), CVXTranslate::GetVXWord(220));
                QCOMPARE(f.gen.nbSteps, steps);
                QVERIFY(!w.m_pEffect->modified);
            }
            // Guards the comparisons above: had the translations not loaded, both sides could be
            // the same English word and still match.
            QVERIFY(w.m_pAnimCombo->itemText(0) != QString("Circles"));
        }
        // The text editor has to open in English again, so that its titles really change in the
        // loop.
        CVXTranslate::SetLanguage(0);
        CTextEffectWnd w(nullptr, &f.gen, f.matrix, nullptr, nullptr, false);
        for (int language : {1, 2}) {
            CVXTranslate::SetLanguage(language);
            w.UpdateLanguage();
            QCOMPARE(w.m_pTextBox->title(), CVXTranslate::GetVXWord(241));
            QCOMPARE(w.m_pVertLabel->text(), CVXTranslate::GetVXWord(283) + " :");
            QCOMPARE(w.m_pSpeed->m_pLabel->text(), CVXTranslate::GetVXWord(110));
            QCOMPARE(w.m_pSpeedBox->title(), CVXTranslate::GetVXWord(110) + " / " + CVXTranslate::GetVXWord(284)
                                                 + " / " + CVXTranslate::GetVXWord(113));
            QVERIFY(!w.m_pEffect->modified);
        }
        QVERIFY(w.m_pSpeedBox->title() != QString("Speed / Intensity / Direction"));
    }

    // A scroll frees only the offset across it and zeroes the other; back
    // to the centre both are free again with the zeros kept.
    void directionOffsets_data()
    {
        QTest::addColumn<int>("direction");
        QTest::addColumn<bool>("horizontal");
        QTest::addColumn<bool>("vertical");
        QTest::newRow("left") << int(dirLeft) << false << true;
        QTest::newRow("right") << int(dirRight) << false << true;
        QTest::newRow("up") << int(dirUp) << true << false;
        QTest::newRow("down") << int(dirDown) << true << false;
    }
    void directionOffsets()
    {
        QFETCH(int, direction);
        QFETCH(bool, horizontal);
        QFETCH(bool, vertical);
        MatrixFixture f;
        CTextEffectWnd w(nullptr, &f.gen, f.matrix, nullptr, &f.time, false);
        // Set while the text is centred, when both offsets are free. The two values differ, so a
        // mix-up of the axes would show.
        w.m_pHorzOffset->setValue(3);
        w.m_pVertOffset->setValue(-2);
        CMatrixTextEffect* e = w.m_pEffect;
        QCOMPARE(e->hOffset, 3);
        QCOMPARE(e->vOffset, -2);
        QVERIFY(e->modified);
        // Moves the preview into the middle of its first 120 ms step, so that the return to 0 ms
        // checked below can only come from a restart.
        w.m_pPreview->SetCurStep(0, 60);
        // Emitting the control's own signal takes the same connection as a user's choice, without
        // needing to hit a spot on the widget.
        emit w.m_pDirection->dirChanged(eDirection(direction));
        QCOMPARE(int(e->direction), direction);
        QCOMPARE(On(w.m_pHorzOffset), horizontal);
        QCOMPARE(On(w.m_pVertOffset), vertical);
        // For "left" the horizontal offset goes from 3 to 0 and the vertical stays at -2; for "up"
        // it is the other way round. The spin boxes must follow, or their next change would start
        // from a stale value.
        QCOMPARE(e->hOffset, horizontal ? 3 : 0);
        QCOMPARE(e->vOffset, vertical ? -2 : 0);
        QCOMPARE(w.m_pHorzOffset->value(), e->hOffset);
        QCOMPARE(w.m_pVertOffset->value(), e->vOffset);
        // Scrolling: a frame per cell of the text's travel, from the start.
        QVERIFY(f.gen.nbSteps > 16);
        QCOMPARE(w.m_pPreview->GetCurStepTime(), 0);
        QCOMPARE(f.time.Text(), f.Shown(e->length));

        // Centring frees the offsets but does not bring back the value that was zeroed, and the
        // text is down to a single frame again.
        emit w.m_pDirection->dirChanged(dirCenter);
        QVERIFY(On(w.m_pHorzOffset) && On(w.m_pVertOffset));
        QCOMPARE(e->hOffset, horizontal ? 3 : 0);
        QCOMPARE(e->vOffset, vertical ? -2 : 0);
        QCOMPARE(f.gen.nbSteps, 1);
    }

    // Selecting a swatch only moves the wheel; with two swatches picked by
    // Ctrl one colour from the control goes into both, in either editor.
    void ctrlSelectedSwatches()
    {
        MatrixFixture f;
        const CVXColor picked(10, 20, 30, 40);
        {
            CMatrixEffectWnd w(nullptr, &f.gen, f.matrix, &f.colorCtrl, nullptr, false);
            CMatrixAnimEffect* e = w.m_pEffect;
            // A plain click replaces the selection, so swatch 0, selected on opening, drops out;
            // its unchanged colour further down proves it.
            QTest::mouseClick(w.m_pChooser, Qt::LeftButton, {}, w.m_pChooser->m_rects[1].center());
            QCOMPARE(f.colorCtrl.wheel->GetVXColor(), e->colors[1]);
            // Ctrl adds swatch 3 to swatch 1, and the wheel shows the one clicked last.
            QTest::mouseClick(w.m_pChooser, Qt::LeftButton, Qt::ControlModifier, w.m_pChooser->m_rects[3].center());
            QCOMPARE(f.colorCtrl.wheel->GetVXColor(), e->colors[3]);
            // Loading the wheel must not come back as a colour picked by the user, which would
            // write swatch 3's colour into swatch 1 as well.
            QVERIFY(!e->modified);
            const CVXColor first = e->colors[0];
            emit f.colorCtrl.colorChanged(10, 20, 30, 40);
            QCOMPARE(e->colors[1], picked);
            QCOMPARE(e->colors[3], picked);
            QCOMPARE(w.m_pChooser->m_colors[1], picked);
            QCOMPARE(w.m_pChooser->m_colors[3], picked);
            QCOMPARE(e->colors[0], first);
            QVERIFY(e->modified);
        }
        // The animation editor is gone by now, so the colours emitted below reach this editor
        // alone. Swatch 0 is the text colour and swatch 1 the background.
        CTextEffectWnd w(nullptr, &f.gen, f.matrix, &f.colorCtrl, nullptr, false);
        CMatrixTextEffect* e = w.m_pEffect;
        QTest::mouseClick(w.m_pChooser, Qt::LeftButton, {}, w.m_pChooser->m_rects[1].center());
        QCOMPARE(f.colorCtrl.wheel->GetVXColor(), e->backColor);
        QVERIFY(!e->modified);
        emit f.colorCtrl.colorChanged(1, 2, 3, 4);
        QCOMPARE(e->backColor, CVXColor(1, 2, 3, 4));
        QCOMPARE(e->textColor, CVXColor(255, 255, 255, 0));
        QTest::mouseClick(w.m_pChooser, Qt::LeftButton, Qt::ControlModifier, w.m_pChooser->m_rects[0].center());
        emit f.colorCtrl.colorChanged(10, 20, 30, 40);
        QCOMPARE(e->textColor, picked);
        QCOMPARE(e->backColor, picked);
        QCOMPARE(w.m_pChooser->m_colors[0], picked);
        // Without a colour control nothing changes the colours.
        CTextEffectWnd bare(nullptr, &f.gen, f.matrix, nullptr, nullptr, false);
        // There is no control to emit anything, so the slots are called directly; they have to
        // cope with the null pointer.
        bare.OnSelColorChanged(1);
        bare.OnColorChanged(1, 2, 3, 4);
        QCOMPARE(bare.m_pEffect->textColor, CVXColor(255, 255, 255, 0));
        QVERIFY(!bare.m_pEffect->modified);
    }

    // Every typed character recomputes: a scrolling text gains frames with
    // each one, and an empty text is allowed.
    void framesFollowTypedText()
    {
        MatrixFixture f;
        CTextEffectWnd w(nullptr, &f.gen, f.matrix, nullptr, &f.time, false);
        // Scrolling makes the frame count depend on the width of the text; a still text would stay
        // at one frame whatever is typed.
        w.OnDirectionChanged(dirLeft);
        w.m_pText->clear();
        w.m_pText->setFocus();
        int frames = 0;
        for (QChar c : QString("WMW")) {
            QTest::keyClick(w.m_pText, c.toLatin1());
            // The message names the text reached so far, which tells at which character the count
            // stopped growing.
            QVERIFY2(f.gen.nbSteps > frames, qPrintable(w.m_pEffect->text));
            frames = f.gen.nbSteps;
            // The speed is untouched, so each frame lasts the default 120 ms.
            QCOMPARE(w.m_pEffect->length, frames * 120);
            QCOMPARE(f.time.Text(), f.Shown(frames * 120));
        }
        QCOMPARE(w.m_pEffect->text, QString("WMW"));
        for (int i = 0; i < 3; i++)
            QTest::keyClick(w.m_pText, Qt::Key_Backspace);
        QCOMPARE(w.m_pEffect->text, QString());
        // Clearing the text has to recompute too, or the frames of the last characters would keep
        // playing.
        QVERIFY(f.gen.nbSteps < frames);
        QCOMPARE(w.m_pEffect->length, f.gen.nbSteps * 120);
    }

    // The font button asks the chooser on the effect's font with no title:
    // OK takes the chosen font and recomputes; Cancel changes nothing.
    void fontChooser()
    {
        MatrixFixture f;
        CTextEffectWnd w(nullptr, &f.gen, f.matrix, nullptr, &f.time, false);
        CMatrixTextEffect* e = w.m_pEffect;
        QList<QFont> asked;
        QStringList titles;
        bool answer = false;
        // Takes the place of the real dialog, which would wait for a user. It records what it was
        // asked and returns the same bold italic Arial 14 whether or not it reports OK, so the
        // Cancel case proves that the editor goes by the flag and not by the font.
        SetVXFontDialog([&](bool* ok, QFont const& initial, QWidget*, QString const& title) {
            asked << initial;
            titles << title;
            *ok = answer;
            return QFont(QStringLiteral("Arial"), 14, QFont::Bold, true);
        });
        // The editor reacts to the press and not to a full click, so this is the signal to send.
        emit w.m_pFont->pressed();
        QCOMPARE(asked.size(), 1);
        QCOMPARE(asked[0].family(), QString("Symbol"));
        QCOMPARE(titles, QStringList{QString()});
        QCOMPARE(e->font.family(), QString("Symbol"));
        QCOMPARE(e->font.pointSize(), 10);
        QVERIFY(!e->modified);

        // The new font can change the frame count only when the text scrolls, as a still text has
        // one frame in any font.
        w.OnDirectionChanged(dirLeft);
        const int frames = f.gen.nbSteps;
        e->modified = false;
        // The lambda holds this variable by reference, so the chooser already installed now
        // answers OK.
        answer = true;
        emit w.m_pFont->pressed();
        QCOMPARE(asked.size(), 2);
        QCOMPARE(e->font.family(), QString("Arial"));
        QCOMPARE(e->font.pointSize(), 14);
        QVERIFY(e->font.italic());
        QVERIFY(e->modified);
        QVERIFY(f.gen.nbSteps != frames);
        QCOMPARE(f.time.Text(), f.Shown(e->length));
    }

    // With the matrix selected the host opens the text editor and its
    // matrix actions; Ok bakes the typed text into the effect scene.
    void hostCommitsText()
    {
        MatrixFixture f;
        CEffectsWnd host(&f.gen);
        // An effect scene takes the effect as a whole, so the result can be read back from its
        // list of effects.
        CEffectScene* scene = f.show->AddEffectScene();
        host.SetEffect(scene, effectMatrixText, false);
        auto* w = qobject_cast<CTextEffectWnd*>(host.m_pEffectWnd);
        QVERIFY(w);
        QCOMPARE(w->m_pEffect->matrix, f.matrix);
        QVERIFY(host.m_pActions[CEffectsWnd::ApplySelectedAct]->isVisible());
        // With the default text selected, the first typed character replaces it, and "Hi" is all
        // that is left.
        w->m_pText->selectAll();
        QTest::keyClicks(w->m_pText, "Hi");
        emit w->m_pDirection->dirChanged(dirUp);
        emit host.m_pButtons[CEffectsWnd::OkBt]->pressed();
        // Ok closes the editor, so from here on its pointer and its effect must not be used; the
        // result is read from the scene instead.
        QVERIFY(!host.m_pEffectWnd);
        QCOMPARE(scene->effects.size(), 1);
        auto* baked = static_cast<CMatrixTextEffect*>(scene->effects.first());
        QCOMPARE(baked->kind, effectMatrixText);
        QCOMPARE(baked->text, QString("Hi"));
        QCOMPARE(baked->direction, dirUp);
        QCOMPARE(baked->font.family(), QString("Symbol"));
        // Released explicitly while the show and its generator still exist; the host itself is
        // destroyed at the end of the test, before the fixture.
        host.Release(true);
    }

    // A new matrix rebinds and recomputes without marking the effect; the
    // same matrix only refreshes the fixtures; none changes nothing. "Size"
    // and the offsets keep the ranges they opened with.
    void selection()
    {
        MatrixFixture f;
        CMatrixEffectWnd anim(nullptr, &f.gen, f.matrix, nullptr, &f.time, false);
        CMatrixAnimEffect* e = anim.m_pEffect;
        const int steps = f.gen.nbSteps;
        // Neither a null nor the matrix already bound may lead to a computation or empty the list
        // of 128 colour records.
        anim.UpdateSelection(nullptr);
        anim.UpdateSelection(f.matrix);
        QCOMPARE(f.gen.nbSteps, steps);
        QCOMPARE(f.gen.colorFixtures.size(), 128);
        // Adds a second matrix to the show; the first stays patched and is used again below.
        CMatrix* small = f.SelectMatrix(4, 2);
        anim.UpdateSelection(small);
        QCOMPARE(e->matrix, small);
        // The effect keeps its own copy of the column count, which has to change together with its
        // matrix, or the frames would be laid out for the old width.
        QCOMPARE(e->columns, 4);
        QCOMPARE(f.gen.colorFixtures.size(), 8);
        QCOMPARE(f.gen.nbCols, 4);
        QVERIFY(anim.m_pPreview->m_bPlaying);
        QCOMPARE(f.time.Text(), f.Shown(e->length));
        // The limit still stems from the 16 x 8 matrix, so the size can be set above what a 4 x 2
        // one offers.
        QCOMPARE(anim.m_pSize->m_pSpinBox->maximum(), 16);
        QVERIFY(!e->modified);

        // Opens on the small matrix while the animation editor still exists; the generator now
        // works for this one.
        CTextEffectWnd text(nullptr, &f.gen, small, nullptr, nullptr, false);
        QCOMPARE(text.m_pHorzOffset->maximum(), 4);
        text.UpdateSelection(f.matrix);
        QCOMPARE(text.m_pEffect->columns, 16);
        QCOMPARE(f.gen.colorFixtures.size(), 128);
        // The effect has moved to 16 columns, yet the offset still ends at 4, the width it was
        // opened with.
        QCOMPARE(text.m_pHorzOffset->maximum(), 4);
    }
};

// The class with Q_OBJECT is declared in this source and not in a header, so the generated moc
// code has to be included after it.
TAVREX_TEST(TestMatrixEditors)

#include "tst_matrixeditors.moc"
