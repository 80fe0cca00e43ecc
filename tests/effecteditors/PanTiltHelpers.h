#pragma once
#include "tests/effects/EffectHelpers.h"
#include "base/VXTranslate.h"
#include "base/widgets/VXMessageBox.h"
#include "effects/EffectGenerator.h"
#include "ui/effects/PanTiltGrid.h"
#include "ui/effects/PanTiltWnd.h"
#include <QtTest>

// A profile of 16-bit pan and tilt: pan, fine pan, tilt, fine tilt.
inline CFixtureProfile* Make16BitPanTiltProfile()
{
    auto* profile = new CFixtureProfile;
    CVXMode* mode = profile->modes[0];
    const int types[] = {vxChannelPan, vxChannelPan, vxChannelTilt, vxChannelTilt};
    for (int i = 0; i < 4; i++) {
        auto* channel = new CVXChannel;
        channel->type = types[i];
        channel->index = i;
        const bool coarse = i % 2 == 0;
        channel->msb = coarse;
        channel->lsb = !coarse;
        channel->index16Bits = coarse ? i + 1 : i - 1;
        mode->channels.append(channel);
    }
    profile->Update();
    return profile;
}

// A show with an 8-bit head (pan 0, tilt 1, dimmer 2) at address 0 and a
// 16-bit head at address 10, both selected, and a pan/tilt effect on them
// bound to the show's generator. Message boxes are counted and answered OK.
struct PanTiltFixture : ShowFixture {
    CFixture* head8;
    CFixture* head16;
    CPanTiltEffect* effect;
    CEffectGenerator& gen;
    QStringList boxes;

    // Control points as (pan, tilt) pairs; none for the default figure.
    explicit PanTiltFixture(QList<QPoint> const& points = {}, int perCtrl = 2)
        : gen(show->effectGenerator)
    {
        CVXTranslate::SetResFolder(":/Tavrex/Resources/");
        CVXTranslate::SetLanguage(0);
        SetVXMessageBox([this](QMessageBox::Icon, QWidget*, QString const& title, QString const& text,
                               QMessageBox::StandardButtons) {
            boxes << title + ": " + text;
            return int(QMessageBox::Ok);
        });
        head8 = Patch(*show, MakeProfile({vxChannelPan, vxChannelTilt, vxChannelDimmer}), 0, 0, 1);
        head16 = Patch(*show, Make16BitPanTiltProfile(), 10, 0, 2);
        show->curGroup->selectedFixtures << head8 << head16;
        effect = new CPanTiltEffect;
        effect->nbPointsPerCtrl = perCtrl;
        for (QPoint const& p : points) {
            effect->ctrlX.append(p.x());
            effect->ctrlY.append(p.y());
        }
        effect->nbCtrlPoints = points.isEmpty() ? 4 : points.size();
        AddBeams(*effect, head8, 1);
        AddBeams(*effect, head16, 1);
        gen.SetEffect(effect);
    }
    ~PanTiltFixture()
    {
        gen.Release(true);
        SetVXMessageBox({});
    }
    unsigned char Edit(int channel) const { return show->editLevels[0][channel]; }
};

// A move with the left button held, as a drag sends it.
inline void DragTo(QWidget* w, QPoint pos)
{
    QMouseEvent move(QEvent::MouseMove, pos, Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w, &move);
}
