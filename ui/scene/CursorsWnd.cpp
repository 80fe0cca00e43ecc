/*
 * Keeps a row of sliders, one for each channel of a DMX universe, in step with the show.
 * UpdateShow binds strips to the fixture channels at their addresses and then has
 * UpdateActivChannels work out the mode of each strip, while UpdateDmxLevels refreshes only the
 * values. UpdateUniverse retargets the strips and runs these in turn, with the
 * updateEffectChannels hook last so that effect marks go over the plain modes. The outer window
 * adds scrolling and passes universe changes down.
 */
#include "CursorsWnd.h"
#include "DmxSlider.h"
#include "base/widgets/SelUniverseCtrl.h"
#include "base/widgets/SmallControls.h"
#include "show/Fixture.h"
#include "show/FixtureProfile.h"
#include "show/Group.h"
#include "show/Scene.h"
#include "show/Show.h"
#include <QHBoxLayout>
#include <QScrollBar>
#include <QSpinBox>

// Both hooks stay empty until assigned, and calling an empty std::function throws, hence the test
// before each call.
std::function<void()> CDmxChannelsWnd::updateEffectChannels;
std::function<void()> CCursorsWnd::openOptions;

namespace {
// Neighbouring fixtures alternate between the two pairs.
const QColor pairLight[2] = {QColor(190, 180, 220), QColor(180, 230, 30)};
const QColor pairDark[2] = {QColor(105, 85, 205), QColor(35, 180, 80)};

bool HasUniverse(int universe)
{
    return pShow && pShow->liveFlags && universe >= 0 && universe < pShow->nbUniverses;
}

// One selected beam is enough. The fixture must not be null.
bool HasSelectedBeam(CFixture const* fixture)
{
    for (bool selected : fixture->selectedBeams)
        if (selected)
            return true;
    return false;
}
} // namespace

// ---- CDmxChannelsWnd

CDmxChannelsWnd::CDmxChannelsWnd(int universe, QWidget* parent)
    : QWidget(parent), universe(universe)
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(1);
    for (int i = 0; i < NbChannels; i++) {
        strips[i] = new CDmxSliderCtrl(universe, short(i), this);
        layout->addWidget(strips[i]);
    }
    layout->addStretch();
}

void CDmxChannelsWnd::UpdateShow()
{
    // All strips are reset first, because the loop below reaches only channels that a fixture
    // covers.
    for (CDmxSliderCtrl* strip : strips)
        strip->Reset();
    if (pShow && pShow->globalGroup) {
        int pair = 0;
        for (CFixture* fixture : pShow->globalGroup->fixtures) {
            CVXMode* mode = fixture->universe == universe && fixture->profile ? fixture->profile->GetCurMode() : nullptr;
            if (!mode)
                continue;
            // The range is checked as a whole: address 500 with 12 channels ends exactly at 512
            // and is bound, with 13 none of its channels are.
            const int count = mode->channels.size();
            // A fixture running past the universe stays unbound.
            if (fixture->address < 0 || fixture->address + count > NbChannels)
                continue;
            for (int j = 0; j < count; j++)
                strips[fixture->address + j]->Bind(fixture, mode->channels[j], pairLight[pair], pairDark[pair]);
            // The pair flips only after a fixture was bound, so skipped ones do not disturb the
            // alternation.
            pair = 1 - pair;
        }
    }
    UpdateActivChannels();
    update();
}

void CDmxChannelsWnd::UpdateActivChannels()
{
    if (!HasUniverse(universe))
        return;
    const int u = universe;
    CScene const* scene = pShow->editScene;
    // Null when the edited scene has no table or fewer universes than the show; the edit flags
    // then decide alone.
    unsigned char const* activ = scene && scene->activChannels && u < scene->nbUniverses ? scene->activChannels[u] : nullptr;
    for (int c = 0; c < NbChannels; c++) {
        int mode;
        if (!scene)
            mode = pShow->liveFlags[u][c] ? chanLive : chanOff;
        else
            mode = (activ && activ[c]) || pShow->editFlags[u][c] ? chanOn : chanOff;
        strips[c]->SetChanMode(mode, false);
    }
}

void CDmxChannelsWnd::UpdateDmxLevels()
{
    if (!HasUniverse(universe))
        return;
    const int u = universe;
    const bool edit = pShow->editScene != nullptr;
    for (int c = 0; c < NbChannels; c++) {
        CDmxSliderCtrl* strip = strips[c];
        // A strip taken over by an effect keeps the value it shows.
        if (strip->disabledByEffect)
            continue;
        // Outside editing, a final level counts only where the live flag is set: 200 with the flag
        // clear is shown as 0.
        const int level = edit ? pShow->editLevels[u][c] : pShow->liveFlags[u][c] ? pShow->finalLevels[u][c] : 0;
        if (strip->pValueBox->value() != level)
            strip->ShowValue(level);
    }
}

void CDmxChannelsWnd::UpdateUniverse(int u)
{
    // Each strip holds its own copy of the universe, so all must change together. A number past
    // the show's last universe is stored too, and the mode and level updates then return early.
    if (u >= 0 && u != universe) {
        universe = u;
        for (CDmxSliderCtrl* strip : strips)
            strip->universe = u;
    }
    UpdateShow();
    UpdateDmxLevels();
    if (updateEffectChannels)
        updateEffectChannels();
}

void CDmxChannelsWnd::SetChannelEffectMode(int kind)
{
    // The fixture is looked at only once the strip is known to have a channel.
    for (CDmxSliderCtrl* strip : strips)
        if (strip->fixtureChannel && strip->fixtureChannel->type == kind && HasSelectedBeam(strip->fixture))
            strip->SetChanMode(chanFx, false);
}

void CDmxChannelsWnd::SetDimmerEffectMode()
{
    // Master dimmers are left out, and beam selection plays no part here.
    for (CDmxSliderCtrl* strip : strips)
        if (strip->fixtureChannel && strip->fixtureChannel->type == vxChannelDimmer && !strip->fixtureChannel->master)
            strip->SetChanMode(chanFx, false);
}

void CDmxChannelsWnd::SetTrichroEffectMode()
{
    for (CDmxSliderCtrl* strip : strips)
        if (strip->fixtureChannel && strip->fixtureChannel->IsColorChannel())
            strip->SetChanMode(chanFx, false);
}

void CDmxChannelsWnd::SetPanTiltEffectMode()
{
    for (CDmxSliderCtrl* strip : strips)
        if (strip->fixtureChannel && strip->fixtureChannel->IsPanTiltChannel())
            strip->SetChanMode(chanFx, false);
}

void CDmxChannelsWnd::RestoreEffectMode()
{
    // Unlike the methods above, this touches unbound strips too.
    for (CDmxSliderCtrl* strip : strips)
        strip->SetChanMode(chanOff, true);
}

// ---- CCursorsWnd

CCursorsWnd::CCursorsWnd(QWidget* parent)
    : QWidget(parent)
    , pScrollArea(new CVXScrollArea(this))
    , pChannelsWnd(new CDmxChannelsWnd(0))
    , pSelUniverse(new CSelUniverseCtrl(pShow ? pShow->nbUniverses : 1, this))
{
    setAutoFillBackground(true);
    pScrollArea->setWidgetResizable(true);
    pScrollArea->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The strips' window was created without a parent; the scroll area becomes its owner here.
    pScrollArea->setWidget(pChannelsWnd);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(pScrollArea, 1);
    layout->addWidget(pSelUniverse, 0);
    connect(pSelUniverse, &CSelUniverseCtrl::buttonPressed, this, &CCursorsWnd::OnUniverseButtonPressed);
    connect(pSelUniverse, &CSelUniverseCtrl::universeChanged, this, &CCursorsWnd::OnUniverseChanged);
}

int CCursorsWnd::GetScrollPos() const
{
    QScrollBar* bar = pScrollArea->horizontalScrollBar();
    return bar ? bar->value() : 0;
}

void CCursorsWnd::SetScrollPos(int pos)
{
    // The scroll bar clamps the position to its current range.
    if (QScrollBar* bar = pScrollArea->horizontalScrollBar())
        bar->setValue(pos);
}

void CCursorsWnd::OnUniverseButtonPressed()
{
    if (openOptions)
        openOptions();
}

void CCursorsWnd::OnUniverseChanged(int universe)
{
    pChannelsWnd->UpdateUniverse(universe);
}
