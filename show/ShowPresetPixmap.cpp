/*
 * Supplies the small picture shown for a preset. Colour presets, and gobo presets with a rotary or
 * shake overlay, are painted on each call on one of two shared canvases, and the caller gets a
 * deep copy so that the next call can paint over the canvas. Other presets load their icon through
 * UserFile, scaled to 28x28 and kept in presetPixmaps under the icon's name. A null preset or an
 * unreadable icon falls back to the default picture.
 */
#include "PresetColors.h"
#include "Show.h"
#include "VXProfile.h"
#include "base/UserFile.h"
#include <QPainter>

namespace {
// Made once per program run and never freed: they outlive every show.
struct PresetPictures {
    QPixmap defaultPicture{UserFile::ReadPixmap(QStringLiteral("System/Presets/Undef.png"))};
    QPixmap rotaryOverlay{QStringLiteral(":/Tavrex/Images/Channels/Rotary.png")};
    QPixmap shakeOverlay{QStringLiteral(":/Tavrex/Images/Channels/Shake.png")};
    QPixmap colorCanvas{28, 28};
    QPixmap goboCanvas{28, 28};
    // A QRect made from two corner points includes both, so 0 to 27 spans 28 pixels and covers the
    // whole canvas.
    const QRect iconRect{QPoint(0, 0), QPoint(27, 27)};
};

PresetPictures& Pictures()
{
    // Built on the first call, not at static initialisation, because a QPixmap needs the GUI
    // application object to exist.
    static auto* pictures = new PresetPictures;
    return *pictures;
}

void DrawColorFrame(QPainter& painter)
{
    painter.setPen(QPen(QColor(115, 115, 110), 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(0, 0, 26, 26); // outline through (0, 0) and (26, 26)
}
}

QPixmap CShow::GetPresetPixmap(CVXPreset* preset)
{
    PresetPictures& pics = Pictures();
    if (!preset)
        return pics.defaultPicture;

    if (preset->type == vxPresetColor || preset->type == vxPresetHalfColor) {
        // Cleared first: a new canvas holds garbage, and a colour count that
        // paints nothing must not show the previous preset's colours.
        pics.colorCanvas.fill(Qt::transparent);
        {
            // The inner block destroys the painter, which ends painting, before the canvas is
            // copied below.
            QPainter painter(&pics.colorCanvas);
            if (preset->type == vxPresetColor)
                painter.fillRect(pics.iconRect, preset->colors[0]);
            else
                DrawPresetColors(&painter, pics.iconRect, preset->effectType, preset->colors);
            DrawColorFrame(painter);
        }
        return pics.colorCanvas.copy();
    }

    if (preset->type == vxPresetGobo && (preset->rotary || preset->shake)) {
        pics.goboCanvas.fill(Qt::transparent);
        {
            QPainter painter(&pics.goboCanvas);
            painter.setRenderHint(QPainter::SmoothPixmapTransform);
            const QPixmap picture = UserFile::ReadPixmap(preset->icon);
            const QPixmap gobo = picture.isNull() ? pics.defaultPicture : picture;
            painter.drawPixmap(pics.iconRect, gobo);
            if (preset->rotary)
                painter.drawPixmap(pics.iconRect, pics.rotaryOverlay);
            if (preset->shake)
                painter.drawPixmap(pics.iconRect, pics.shakeOverlay);
        }
        return pics.goboCanvas.copy();
    }

    auto cached = presetPixmaps.constFind(preset->icon);
    if (cached != presetPixmaps.constEnd())
        return *cached;
    QPixmap picture = UserFile::ReadPixmap(preset->icon);
    if (picture.isNull()) // missing or unreadable: not cached, so it is retried later
        return pics.defaultPicture;
    // The aspect ratio is not kept: a 56x28 picture is squeezed to 28x28.
    picture = picture.scaled(28, 28, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    presetPixmaps.insert(preset->icon, picture);
    return picture;
}
