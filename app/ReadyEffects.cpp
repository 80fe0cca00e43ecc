// Ready-made effects offered after a patch change: the scan of the patched
// profiles, the offer, and one creator per effect kind.
#include "GetNiDlg.h"
#include "Tavrex.h"
#include "effects/PanTiltGenerator.h"
#include "effects/ReadyEffects.h"
#include "show/FixtureProfile.h"
#include "show/Matrix.h"
#include "show/Scene.h"
#include "ui/live/PageWnd.h"
#include "ui/live/PagesWnd.h"
#include "ui/scene/AddEffectsDlg.h"

// Turns what the patched profiles can do into effect scenes of the show. CreateEffects gathers the
// profiles' abilities, lists for four families (presets, colours, matrix, pan/tilt) the effects
// the show lacks, lets the user untick some, and calls a creator for each one left. The creators
// fill in an effect and hand it to AddReadyEffect, which puts it in a new scene. A position in a
// family's list gives the effect's id, its name and its settings, so the tables here must keep the
// order of the name lists. The function defined here, when set, answers in place of the dialog.
std::function<bool(QList<bool>&, QList<bool>&, QList<bool>&, QList<bool>&)> Tavrex::execAddEffectsDlg;

namespace {
const CVXColor red(255, 0, 0, 0), green(0, 255, 0, 0), blue(0, 0, 255, 0), white(255, 255, 255, 0),
    black(0, 0, 0, 0), deepBlue(0, 57, 229, 0), fullWhite(255, 255, 255, 255);

// One preset entry: its channel kind (Undef: none), preset kind, second
// value and cursor flag; a channel preset of the same kind enables it.
struct PresetEntry {
    vxChannelType channel;
    vxPresetType preset;
    int second;
    bool cursor;
};
// An entry's position is also its offset from presetEffectIds and its place in PRESET_EFFECTS.
// Inserting one in the middle would shift the ids of those after it, and Offers would then look
// for the wrong effects in the show.
const PresetEntry presetEntries[] = {
    {vxChannelDimmer, vxPresetDimmer, 0, true},        {vxChannelShutter, vxPresetShutterOpen, 0, true},
    {vxChannelUndef, vxPresetStrob, 0, true},          {vxChannelIris, vxPresetIris, 0, true},
    {vxChannelPrism, vxPresetPrism, -1, false},        {vxChannelPrismRot, vxPresetPrismRot, 0, true},
    {vxChannelPrismIndex, vxPresetPrismIndex, 0, true}, {vxChannelZoom, vxPresetZoom, 0, true},
    {vxChannelGoboRot, vxPresetGoboRot, 0, true},      {vxChannelGoboIndex, vxPresetGoboIndex, 0, true},
};
constexpr int nbPresetEntries = int(sizeof(presetEntries) / sizeof(presetEntries[0]));
// Positions in presetEntries; they must follow if the table is reordered.
enum { dimmerEntry = 0, shutterEntry = 1 };

// The preset entries a profile's channels enable, into enabled.
void ScanPresets(CFixtureProfile const* profile, QList<bool>& enabled)
{
    // Only the current mode counts, and a profile without one enables nothing. Flags are set here
    // but not cleared, so the calls for several profiles add up.
    CVXMode const* mode = profile->GetCurMode();
    if (!mode)
        return;
    for (CVXChannel const* channel : mode->channels) {
        if (!channel)
            continue;
        // A dimmer or shutter channel without presets still dims or opens.
        if (channel->presets.isEmpty()) {
            if (channel->type == vxChannelDimmer)
                enabled[dimmerEntry] = true;
            else if (channel->type == vxChannelShutter)
                enabled[shutterEntry] = true;
            continue;
        }
        // Each preset is held against the whole table. A shutter channel whose only open range
        // starts at 0 leaves the shutter entry off; a second open range from 200 would turn it on.
        for (CVXPreset const* preset : channel->presets)
            for (int e = 0; e < nbPresetEntries; e++) {
                if (preset->type != presetEntries[e].preset)
                    continue;
                // An "open" range from 0 is the closed shutter's too.
                if (e == shutterEntry && preset->dmxStart == 0)
                    continue;
                enabled[e] = true;
            }
    }
}

// Offers of a family: every entry whose id the show lacks, or none at all.
QList<bool> Offers(CShow const& show, int firstId, int count, bool familyEnabled, QList<bool> const* enabled)
{
    // Stays empty when the family is out. Otherwise it holds count flags, false for what is not
    // offered, so that positions still match ids.
    QList<bool> offers;
    if (!familyEnabled && !enabled)
        return offers;
    // With a list given, count must not exceed its size. If firstId is 100 and the show already
    // has 101, three enabled entries give true, false, true.
    for (int i = 0; i < count; i++)
        offers << ((enabled ? enabled->at(i) : true) && !show.GetEffectId(firstId + i));
    return offers;
}

bool Any(QList<bool> const& flags)
{
    return flags.contains(true);
}
}

void Tavrex::CreateEffects(QList<CFixtureProfile*>& profiles, CMatrix* matrix, bool start)
{
    // Filled with false first, because ScanPresets assigns by index and needs the elements to
    // exist.
    QList<bool> presetEnabled;
    for (int i = 0; i < nbPresetEntries; i++)
        presetEnabled << false;
    bool colour = false, panTilt = false;
    for (CFixtureProfile const* profile : profiles) {
        if (!profile)
            continue;
        colour = colour || profile->hasColor;
        panTilt = panTilt || profile->hasPanTilt;
        ScanPresets(profile, presetEnabled);
    }
    // A matrix alone is not enough: one of the profiles must have colour too.
    const bool matrixFamily = matrix && colour;
    if (Any(presetEnabled) || colour || panTilt || matrixFamily) {
        // Presets are enabled entry by entry; in the other three families one flag lets in the
        // whole family.
        QList<bool> presets = Offers(show, presetEffectIds, PRESET_EFFECTS.size(), true, &presetEnabled);
        QList<bool> colours = Offers(show, trichroEffectIds, TRICHRO_EFFECTS.size(), colour, nullptr);
        QList<bool> matrices = Offers(show, matrixEffectIds, MATRIX_EFFECTS.size(), matrixFamily, nullptr);
        QList<bool> figures = Offers(show, panTiltEffectIds, PANTILT_EFFECTS.size(), panTilt, nullptr);
        const bool offered = Any(presets) || Any(colours) || Any(matrices) || Any(figures);
        // The dialog unticks what the user leaves out; Cancel creates nothing.
        auto offer = [this](QList<bool>& p, QList<bool>& c, QList<bool>& m, QList<bool>& t) {
            if (execAddEffectsDlg)
                return execAddEffectsDlg(p, c, m, t);
            CAddEffectsDlg dialog(nullptr);
            TakeMainPalette(&dialog);
            dialog.presets = p;
            dialog.trichros = c;
            dialog.matrices = m;
            dialog.panTilts = t;
            dialog.InitTable();
            // Accepting a dialog without rows counts as a refusal.
            if (RunFrameDialog(dialog) != QDialog::Accepted || !dialog.bHasRows)
                return false;
            // The caller's lists change only on acceptance; the loops below create what is still
            // true in them.
            p = dialog.presets;
            c = dialog.trichros;
            m = dialog.matrices;
            t = dialog.panTilts;
            return true;
        };
        if (offered && offer(presets, colours, matrices, figures)) {
            for (int i = 0; i < presets.size(); i++)
                if (presets[i]) {
                    PresetEntry const& e = presetEntries[i];
                    CreatePresetEffect(presetEffectIds + i, e.channel, e.preset, e.second, e.cursor, PRESET_EFFECTS[i]);
                }
            // The list none stays empty, which the creators take as "keep the colours the effect
            // was built with".
            QList<CVXColor> rgb = {red, green, blue}, rgbw = {red, green, blue, white}, none,
                            blackWhite = {black, white}, blackBlue = {black, deepBlue};
            struct Sequence {
                eTrichroEffect kind;
                int size, number;
                QList<CVXColor>* colors;
            };
            // The first two colour effects are gradients, so this table starts at position 2:
            // position 3 takes sequences[1], a rainbow of size 20 and number 8. Its five entries
            // serve positions 2 to 6; a longer name list needs more of them.
            const Sequence sequences[] = {{trichroRainbow, 1, 8, &none}, {trichroRainbow, 20, 8, &none},
                                          {trichroRandom, 1, 8, &none},  {trichroRandom, 1, 2, &blackWhite},
                                          {trichroWave, 10, 2, &blackBlue}};
            for (int i = 0; i < colours.size(); i++) {
                if (!colours[i])
                    continue;
                const int id = trichroEffectIds + i;
                if (i < 2)
                    CreateGradientEffect(id, i == 0 ? rgb : rgbw, TRICHRO_EFFECTS[i]);
                else
                    CreateTrichroEffect(id, sequences[i - 2].kind, *sequences[i - 2].colors, sequences[i - 2].size,
                                        sequences[i - 2].number, TRICHRO_EFFECTS[i]);
            }
            struct Animation {
                eMatrixEffect kind;
                int size, number;
                bool vertical;
                QList<CVXColor>* colors;
            };
            // Serves positions 0 to 2. Position 3 is the text, and any later one the GIF.
            const Animation animations[] = {{matrixCircle, 2, 8, false, &none},
                                            {matrixWave2, 4, 8, false, &none},
                                            {matrixRain, 4, 2, true, &blackBlue}};
            for (int i = 0; i < matrices.size(); i++) {
                if (!matrices[i])
                    continue;
                const int id = matrixEffectIds + i;
                if (i < 3)
                    CreateMatrixEffect(matrix, id, animations[i].kind, *animations[i].colors, animations[i].size,
                                       animations[i].number, animations[i].vertical, MATRIX_EFFECTS[i]);
                else if (i == 3)
                    CreateTextEffect(matrix, id, "WELCOME", fullWhite, black, MATRIX_EFFECTS[i]);
                else
                    CreateGifEffect(matrix, id, "System/Effects/Spirals/Spiral (3).gif", MATRIX_EFFECTS[i]);
            }
            struct Figure {
                eShapeType shape;
                int controls, phase;
            };
            // Indexed by the position itself, so it must be as long as PANTILT_EFFECTS. Positions
            // 7 and 8 repeat the lines and the circle of 0 and 1 with a phase of 20; the last
            // entry has a single control point.
            const Figure figureEntries[] = {{shapeLines, 4, 0},  {shapeCircle, 4, 0}, {shapeStar, 5, 0},
                                            {shapeCross, 5, 0},  {shapeFlower, 5, 0}, {shapeVortex, 4, 0},
                                            {shapeRandom, 5, 0}, {shapeLines, 4, 20}, {shapeCircle, 4, 20},
                                            {shapeLines, 1, 0}};
            for (int i = 0; i < figures.size(); i++)
                if (figures[i])
                    CreatePanTiltEffect(panTiltEffectIds + i, figureEntries[i].shape, figureEntries[i].controls,
                                        figureEntries[i].phase, PANTILT_EFFECTS[i]);
            if (pPagesWnd && pPagesWnd->nShownView == CLiveEditor::PageView)
                if (CPageWnd* view = pPagesWnd->ShownPageView())
                    view->UpdateRects();
        }
    }
    // What follows does not depend on the offer: with start set it also runs after a cancel, or
    // when the show lacked nothing.
    if (!start)
        return;
    // Whether just made or made by an earlier patch: new fixtures give light.
    for (int id : {presetEffectIds + dimmerEntry, presetEffectIds + shutterEntry}) {
        CEffectScene* scene = show.GetEffectFromId(id);
        // The cast below relies on this test of the first effect's kind. An id the show does not
        // have is passed over.
        if (!scene || scene->effects.isEmpty() || scene->effects.first()->kind != effectPreset)
            continue;
        // CreatePresetEffect leaves these two at 0, so the value is raised before they play.
        static_cast<CPresetEffect*>(scene->effects.first())->value = 100;
        show.StartPlaying(scene, -1, -1);
    }
}

namespace {
void AddReadyEffect(CShow& show, CEffect* effect, int id, QString const& name)
{
    // The id goes on the effect, the name on its scene. The scene's list keeps the pointer, so a
    // creator must not delete the effect afterwards.
    effect->id = id;
    CEffectScene* scene = show.AddEffectScene();
    scene->name = name;
    scene->effects.append(effect);
}
}

void Tavrex::CreatePresetEffect(int id, vxChannelType channel, vxPresetType preset, int second, bool cursor,
                                QString const& name)
{
    auto* effect = new CPresetEffect;
    // Without a channel kind the list stays empty, and the effect is described by its preset type
    // alone.
    if (channel != vxChannelUndef)
        effect->channelTypes << channel;
    effect->presetTypes << preset;
    effect->presetEffectTypes << second;
    effect->hasCursor = cursor;
    // Of the table's entries only the prism has no cursor, so it starts at 50 and the others at 0.
    effect->value = cursor ? 0 : 50;
    AddReadyEffect(show, effect, id, name);
}

void Tavrex::CreateGradientEffect(int id, QList<CVXColor>& colors, QString const& name)
{
    auto* effect = new CGradientEffect(10000);
    effect->gradientType = 1;
    effect->intensity = 100;
    // The pegs the effect was built with go first, or the new ones would be added behind them.
    effect->pegColors.clear();
    effect->pegPositions.clear();
    const int n = colors.size();
    // The colours are spread evenly and the first one is repeated at 1.0, so the gradient ends as
    // it begins. Red, green and blue land on 0, 1/3 and 2/3, with red again at 1. No colours leave
    // no pegs.
    for (int i = 0; i < n; i++) {
        effect->pegColors << colors[i];
        effect->pegPositions << double(i) / n;
    }
    if (n > 0) {
        effect->pegColors << colors.first();
        effect->pegPositions << 1.0;
    }
    AddReadyEffect(show, effect, id, name);
}

void Tavrex::CreateTrichroEffect(int id, eTrichroEffect kind, QList<CVXColor>& colors, int size, int number,
                                 QString const& name)
{
    auto* effect = new CTrichroEffect(80);
    effect->trichroType = kind;
    effect->size = size;
    effect->number = number;
    effect->fade = true;
    effect->intensity = 100;
    if (!colors.isEmpty())
        effect->colors = colors;
    AddReadyEffect(show, effect, id, name);
}

void Tavrex::CreateMatrixEffect(CMatrix* matrix, int id, eMatrixEffect kind, QList<CVXColor>& colors, int size,
                                int number, bool vertical, QString const& name)
{
    // CreateEffects offers the matrix family only when it was given a matrix, so the pointer is
    // not tested here.
    auto* effect = new CMatrixAnimEffect(matrix, 80);
    effect->animType = kind;
    effect->size = size;
    effect->number = number;
    effect->vertical = vertical;
    if (!colors.isEmpty())
        effect->colors = colors;
    AddReadyEffect(show, effect, id, name);
}

void Tavrex::CreateTextEffect(CMatrix* matrix, int id, QString const& text, CVXColor const& textColor,
                              CVXColor const& backColor, QString const& name)
{
    auto* effect = new CMatrixTextEffect(matrix, 80, text, QFont("Symbol", 10), 0, 2, dirLeft, textColor, backColor);
    AddReadyEffect(show, effect, id, name);
}

void Tavrex::CreateGifEffect(CMatrix* matrix, int id, QString const& file, QString const& name)
{
    auto* effect = new CMatrixGifEffect(matrix, 80);
    effect->file = file;
    AddReadyEffect(show, effect, id, name);
}

void Tavrex::CreatePanTiltEffect(int id, eShapeType shape, int controls, int phase, QString const& name)
{
    auto* effect = new CPanTiltEffect;
    effect->shape = shape;
    effect->nbCtrlPoints = controls;
    effect->nbPointsPerCtrl = 4;
    // Must stay nbCtrlPoints times nbPointsPerCtrl: 5 control points give 20 points.
    effect->nbPoints = controls * 4;
    effect->phase = phase;
    if (controls == 1) {
        effect->ctrlX = {32767};
        effect->ctrlY = {32767};
    }
    // A generator of its own: the show's may be bound to an edited effect,
    // and this one must not keep pointing to the new effect.
    CPanTiltGenerator generator;
    // Called once the shape, the counts and a single control's position are set, and before the
    // effect joins the show.
    generator.SetEffect(effect);
    AddReadyEffect(show, effect, id, name);
}
