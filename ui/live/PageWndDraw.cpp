// How the page view paints its buttons: faces into the cached background,
// running times, slider cursors and the drop cell on every paint.
#include "PageWnd.h"
#include "base/UserFile.h"
#include "base/IniFile.h"
#include "effects/EffectKinds.h"
#include "effects/PanTiltEffect.h"
#include "show/Page.h"
#include "show/Scene.h"
#include "show/Show.h"
#include "show/VXTypes.h"
#include "base/VXFonts.h"
#include <QPaintEvent>
#include <algorithm>
#include <QPainter>
#include <QTextLayout>
#include <QFontMetricsF>
#include <cmath>
#include <cstring>

namespace {
// Pictures and fonts, loaded once and shared by every button.
struct Faces {
    QPixmap scene{":/Tavrex/Images/Live/ButScene.png"};
    QPixmap effect{":/Tavrex/Images/Live/ButEffect.png"};
    QPixmap selected{":/Tavrex/Images/Live/ButSelected.png"};
    QPixmap gridOff{":/Tavrex/Images/Live/ButGridOff.png"};
    QPixmap gridOn{":/Tavrex/Images/Live/ButGridOn.png"};
    QPixmap autoRelease{":/Tavrex/Images/Live/AutoRelease.png"};
    QPixmap sliders{":/Tavrex/Images/Live/Sliders.png"};
    QPixmap fadeIn{":/Tavrex/Images/Live/FadeIn.png"};
    QPixmap fadeOut{":/Tavrex/Images/Live/FadeOut.png"};
    QPixmap jump{":/Tavrex/Images/Live/Jump.png"};
    QPixmap loop{":/Tavrex/Images/Live/Loop.png"};
    QPixmap fadingIn{":/Tavrex/Images/Live/FadingIn.png"};
    QPixmap fadingOut{":/Tavrex/Images/Live/FadingOut.png"};
    QPixmap sliderLeft{":/Tavrex/Images/Sliders/EffectSlider/SliderLeft.png"};
    QPixmap sliderRight{":/Tavrex/Images/Sliders/EffectSlider/SliderRight.png"};
    QPixmap sliderCenter{":/Tavrex/Images/Sliders/EffectSlider/SliderCenter.png"};
    QPixmap cursor{":/Tavrex/Images/Sliders/EffectSlider/Cursor.png"};
    QFont textFont{VXArial(9)};
    QFont infoFont{VXArial(8)};
};

// The pictures load at the first call rather than at program start, since a QPixmap can only be
// made once the application object exists. The first paint is therefore the one that pays for the
// loading.
Faces& F()
{
    static Faces faces;
    return faces;
}

const QColor effectPen(40, 90, 220);

// The small icon of an effect's kind (empty for a media effect of a type
// without one); false for a kind outside the table.
bool EffectIcon(CEffect* effect, QString& icon)
{
    static const char* const shapes[] = {"XYRandom", "XYLines", "XYCircle", "XYStar", "XYCross", "XYFlower", "XYVortex"};
    static const char* const media[] = {"Picture", "Gif", "Video"};
    switch (effect->kind) {
    case effectGradient: icon = "Gradient"; return true;
    case effectTrichro: icon = "Color"; return true;
    case effectCurve: icon = "Curve"; return true;
    case effectPanTilt: {
        const int shape = static_cast<CPanTiltEffect*>(effect)->shape;
        // The kind says which class the effect is, so the casts here rest on it being right. A
        // shape inside the table picks its name, as 2 gives "XYCircle"; -1 or 7 falls back to
        // "PanTilt".
        icon = shape >= 0 && shape < 7 ? shapes[shape] : "PanTilt";
        return true;
    }
    case effectMatrixAnim: icon = "Matrix"; return true;
    case effectMatrixGif: icon = "Gif"; return true;
    case effectMatrixMedia: {
        const int type = static_cast<CMatrixMediaEffect*>(effect)->mediaType;
        // An empty name still counts as a known kind: DrawEffect then leaves the icon box blank
        // instead of drawing the grey outline.
        icon = type >= 0 && type < 3 ? media[type] : "";
        return true;
    }
    case effectMatrixText: icon = "Text"; return true;
    default: return false;
    }
}

// Small icons by name, loaded on first use.
QPixmap const& SmallIcon(QString const& name)
{
    // A picture that fails to load is kept too, as a null pixmap, so it is not looked for again on
    // the next paint. Use the returned reference at once: a later insert may move what the hash
    // holds.
    static QHash<QString, QPixmap> icons;
    auto it = icons.find(name);
    if (it == icons.end())
        it = icons.insert(name, QPixmap(":/Tavrex/Images/Effects/Small/" + name + ".png"));
    return *it;
}
}

// Minutes, seconds and hundredths, cut and not rounded: 83456 ms gives 1, 23 and 45, so
// "01:23:45". From 100 minutes on, the first field just grows wider.
QString FormatButtonTime(int ms)
{
    if (ms < 0)
        ms = 0;
    return QString::asprintf("%.2d:%.2d:%.2d", ms / 60000, (ms % 60000) / 1000, (ms % 1000) / 10);
}

namespace {
// Lays text out in one line as drawText does: no wrap, the painter's font
// and direction; height: the line's own, without leading.
void LayOutLine(QTextLayout& layout, QString const& text, QPainter const& painter, qreal& height, qreal& width)
{
    layout.setText(text);
    layout.setFont(painter.font());
    QTextOption option;
    option.setTextDirection(painter.layoutDirection());
    layout.setTextOption(option);
    layout.setCacheEnabled(true);
    layout.beginLayout();
    // A single line is created, so whatever follows a line break would be lost. CFaceTexts::Draw
    // sends such texts to drawText before coming here, and FormatButtonTime makes none.
    QTextLine line = layout.createLine();
    line.setLineWidth(0x01000000);
    line.setPosition(QPointF(0, 0));
    layout.endLayout();
    height = line.ascent() + line.descent();
    width = line.naturalTextWidth();
}

// The line drawn at `at`, clipped to r only when its bounds reach past it.
void DrawLine(QPainter& painter, QTextLine const& line, QPointF const& at, QRectF const& r, QRectF const& bounds)
{
    const bool clip = !r.contains(bounds);
    if (clip) {
        painter.save();
        // Intersecting keeps the clip of the paint itself in force; replacing it would let the
        // text spill over parts that are not being repainted.
        painter.setClipRect(r, Qt::IntersectClip);
    }
    line.draw(&painter, at);
    if (clip)
        painter.restore();
}
}

struct CButtonTimes::Entry {
    // -1 matches no time, because Layout brings negative times up to 0 before it looks.
    int hundredths = -1;
    // The number of the paint that last used this entry; Layout recycles only entries whose number
    // is not the current one.
    unsigned paint = 0;
    QTextLayout layout;
    qreal height = 0;
    qreal width = 0;
    // The glyphs' ink from the line's top left, widened for the smoothing.
    QRectF ink;
};

// Both are defined here, after Entry, because destroying the owned entries needs its full
// definition.
CButtonTimes::CButtonTimes() = default;
CButtonTimes::~CButtonTimes() = default;

// Finds the layout for a time in the painter's font, or makes one. Times within the same hundredth
// share it: 1234 and 1239 ms both give 123. A new time takes over an entry not yet used in this
// paint, and the list grows only when there is none, so its size follows the number of different
// times shown together.
CButtonTimes::Entry& CButtonTimes::Layout(QPainter const& painter, int ms)
{
    const int hundredths = std::max(ms, 0) / 10;
    QFont const& font = painter.font();
    Entry* entry = nullptr;
    Entry* free = nullptr;
    for (auto& e : entries) {
        if (e->hundredths == hundredths && e->layout.font() == font) {
            entry = e.get();
            break;
        }
        // An entry used in this paint must not be recycled: the records in drawn know their text
        // by the entry's address, and would then match a different time.
        if (!free && e->paint != paint)
            free = e.get();
    }
    if (!entry) {
        if (!free) {
            // Entries are held by pointer, so growing the list moves none of them and the
            // addresses kept in drawn stay good.
            entries.push_back(std::make_unique<Entry>());
            free = entries.back().get();
        }
        entry = free;
        entry->hundredths = hundredths;
        QTextLayout& layout = entry->layout;
        LayOutLine(layout, FormatButtonTime(ms), painter, entry->height, entry->width);
        // The font metrics measure from the baseline; moving down by the ascent makes the ink
        // relative to the line's top left, which is the point the line is drawn at.
        entry->ink = QFontMetricsF(font)
                         .tightBoundingRect(layout.text())
                         .translated(0, layout.lineAt(0).ascent())
                         .adjusted(-2, -2, 2, 2);
    }
    entry->paint = paint;
    return *entry;
}

void CButtonTimes::DrawLayout(QPainter& painter, Entry const& entry, QRect const& rect)
{
    const QTextLine line = entry.layout.lineAt(0);
    const QRectF r(rect);
    // Centred both ways. With a rectangle at x 100, 60 wide, and a line that advances 44, the text
    // starts at 100 + 16 / 2 = 108.
    const QPointF at(r.x() + (r.width() - line.horizontalAdvance()) / 2, r.y() + (r.height() - entry.height) / 2);
    DrawLine(painter, line, at, r, QRectF(r.x() + (r.width() - entry.width) / 2, at.y(), entry.width, entry.height));
}

void CButtonTimes::Draw(QPainter& painter, QRect const& rect, int ms)
{
    DrawLayout(painter, Layout(painter, ms), rect);
}

namespace {
// True only when one rectangle of the region holds all of r. An r covered by two pieces side by
// side gives false, which merely sends the caller to ordinary drawing.
bool Covers(QRegion const& region, QRect const& r)
{
    return std::any_of(region.begin(), region.end(), [&r](QRect const& e) { return e.contains(r); });
}

// The start of one row of r within the image, with row counted from the top of r. It reads four
// bytes a pixel and checks no bounds, so the image must be 32 bits deep and r must lie inside it.
QRgb const* Pixels(QImage const& image, QRect const& r, int row)
{
    return reinterpret_cast<QRgb const*>(image.constScanLine(r.top() + row)) + r.left();
}
}

// Draws a time, or copies the pixels of the same time drawn earlier in this paint. Smoothed text
// blends with what lies beneath, so a copy is right only if the pixels under both places were
// equal. Each record in drawn therefore keeps the pixels from before its text was laid down, and
// these are compared with the image as it is here now.
void CButtonTimes::Draw(QPainter& painter, QRect const& rect, int ms, QImage* target, QRegion const& exposed)
{
    Entry& entry = Layout(painter, ms);
    // Pixels are copied only where the painter lays them one for one, and
    // where the drawing stays within the rectangle: the glyphs fit it and
    // the paint's clip leaves it whole.
    QTransform const& device = painter.deviceTransform();
    const bool plain = target && target->depth() == 32 && target->devicePixelRatio() == 1.0
                       && device.type() <= QTransform::TxTranslate && device.dx() == std::floor(device.dx())
                       && device.dy() == std::floor(device.dy()) && painter.opacity() == 1.0
                       && painter.compositionMode() == QPainter::CompositionMode_SourceOver;
    const QTextLine line = entry.layout.lineAt(0);
    const QPointF at(rect.x() + (rect.width() - line.horizontalAdvance()) / 2,
                     rect.y() + (rect.height() - entry.height) / 2);
    // The rectangle in pixels of the image. The records in drawn are kept in these terms too, so
    // they can be compared whatever the painter's offset.
    const QRect where = rect.translated(int(device.dx()), int(device.dy()));
    // A time drawn over one kept (buttons on the same cell) leaves it no
    // longer what a copy should show.
    for (int k = 0; k < nbDrawn;)
        if (drawn[size_t(k)].at.intersects(where))
            std::swap(drawn[size_t(k)], drawn[size_t(--nbDrawn)]);
        else
            k++;
    // Times drawn on this path leave no record, so no later time is copied from them.
    if (!plain || !QRectF(rect).contains(entry.ink.translated(at)) || !Covers(exposed, rect)
        || !target->rect().contains(where)) {
        DrawLayout(painter, entry, rect);
        return;
    }
    const QRgb pen = painter.pen().color().rgba();
    const int w = where.width();
    const size_t bytes = size_t(w) * sizeof(QRgb);
    for (int k = 0; k < nbDrawn; k++) {
        Drawn const& d = drawn[size_t(k)];
        // Entries are compared by address, which stands for both text and font. The colour and
        // size must match as well, or the copy would show something else.
        if (d.entry != &entry || d.pen != pen || d.at.size() != where.size())
            continue;
        bool same = true;
        // Stops at the first row that differs. A different picture under the text is enough to
        // refuse the copy.
        for (int y = 0; y < where.height() && same; y++)
            same = memcmp(Pixels(*target, where, y), d.under.data() + size_t(y) * size_t(w), bytes) == 0;
        if (!same)
            continue;
        // The painter has drawn all it was given into the image: its rows
        // are written as it writes them.
        auto* bits = const_cast<uchar*>(target->constBits());
        const qsizetype stride = target->bytesPerLine();
        // Rows are found by the stride, which may be longer than the visible pixels. Source and
        // target cannot overlap, as every record touching this rectangle was dropped above, so
        // memcpy will do.
        for (int y = 0; y < where.height(); y++)
            memcpy(bits + (where.top() + y) * stride + where.left() * int(sizeof(QRgb)),
                   Pixels(*target, d.at, y), bytes);
        copied++;
        return;
    }
    // A few faces at most carry the same time: past that, drawn.
    constexpr int kept = 8;
    // Records past nbDrawn are leftovers; they are overwritten here and their buffers used again,
    // so the vector only ever grows up to the limit.
    if (nbDrawn < kept) {
        if (drawn.size() <= size_t(nbDrawn))
            drawn.resize(size_t(nbDrawn) + 1);
        Drawn& d = drawn[size_t(nbDrawn++)];
        d.entry = &entry;
        d.pen = pen;
        d.at = where;
        d.under.resize(size_t(w) * size_t(where.height()));
        // The pixels must be saved before DrawLayout below: afterwards they would hold the text,
        // and no clean background could match them.
        for (int y = 0; y < where.height(); y++)
            memcpy(d.under.data() + size_t(y) * size_t(w), Pixels(*target, where, y), bytes);
    }
    DrawLayout(painter, entry, rect);
}

struct CFaceTexts::Entry {
    QFont font;
    // Links entries of the same text in different fonts: the position of the next one in entries,
    // or -1 at the end. The index holds only the first of each chain.
    int next = -1;
    QTextLayout layout;
    qreal height = 0;
    qreal width = 0;
};

CFaceTexts::CFaceTexts() = default;
CFaceTexts::~CFaceTexts() = default;

// Draws one line of text from a layout kept by text and font. The rectangle and alignment are not
// part of the key, so a name drawn elsewhere, or aligned differently, uses the same layout.
void CFaceTexts::Draw(QPainter& painter, QRect const& rect, int flags, QString const& text)
{
    // Line breaks, tabs and other controls, another direction or other
    // flags: drawText's own way.
    const bool plain = std::none_of(text.begin(), text.end(), [](QChar c) {
        return c.unicode() < 0x20 || c == QChar::LineSeparator || c == QChar::ParagraphSeparator;
    });
    // Only the flags handled below may pass. AlignCenter is AlignHCenter with AlignVCenter and
    // does; AlignRight, for one, goes to drawText.
    if (!plain || (flags & ~int(Qt::AlignLeft | Qt::AlignHCenter | Qt::AlignTop | Qt::AlignVCenter))
        || painter.layoutDirection() == Qt::RightToLeft) {
        painter.drawText(rect, flags, text);
        return;
    }
    QFont const& font = painter.font();
    Entry* entry = nullptr;
    auto first = index.constFind(text);
    // Remembers the end of the chain, so that a new font for a known text can be linked there. It
    // stays -1 for a text not seen before.
    int last = -1;
    for (int k = first == index.cend() ? -1 : *first; k >= 0; k = entries[size_t(k)]->next) {
        last = k;
        if (entries[size_t(k)]->font == font) {
            entry = entries[size_t(k)].get();
            break;
        }
    }
    if (!entry) {
        // The names of a show are few: a page's worth, kept until far more.
        if (entries.size() >= 4096) {
            entries.clear();
            index.clear();
            // The chain just walked is gone with the entries, so its end must be forgotten;
            // linking to it would index past the new list.
            last = -1;
        }
        entries.push_back(std::make_unique<Entry>());
        entry = entries.back().get();
        const int k = int(entries.size()) - 1;
        // A known text in a new font joins the end of its chain; a new text starts one in the
        // index.
        if (last >= 0)
            entries[size_t(last)]->next = k;
        else
            index.insert(text, k);
        entry->font = font;
        LayOutLine(entry->layout, text, painter, entry->height, entry->width);
    }
    const QTextLine line = entry->layout.lineAt(0);
    const QRectF r(rect);
    // Without AlignHCenter the line starts at the left edge, and without AlignVCenter at the top.
    const bool centred = flags & Qt::AlignHCenter;
    const qreal y = flags & Qt::AlignVCenter ? r.y() + (r.height() - entry->height) / 2 : r.y();
    const QPointF at(centred ? r.x() + (r.width() - line.horizontalAdvance()) / 2 : r.x(), y);
    DrawLine(painter, line, at, r,
             QRectF(centred ? r.x() + (r.width() - entry->width) / 2 : r.x(), y, entry->width, entry->height));
}

// With a custom fade, the scene's ordinary time is ignored and a delay alone is enough: a delay of
// 500 with a custom time of 0 still shows the mark.
bool ShowsFadeIn(CScene const* scene)
{
    if (scene->customFade)
        return scene->delayInTime > 0 || scene->customFadeInTime > 0;
    return scene->fadeInTime > 0;
}

namespace {
bool ShowsFadeOut(CScene const* scene)
{
    if (scene->customFade)
        return scene->delayOutTime > 0 || scene->customFadeOutTime > 0;
    return scene->fadeOutTime > 0;
}
}

void CPageWnd::UpdateBackground()
{
    // Made at the next paint, for the part then shown: the view coming back
    // from an editor is placed, resized and given its page before it shows.
    background.picture = QPixmap();
    update();
}

void CPageWnd::MarksChanged()
{
    // Which faces look selected is drawn into the cached background, and a playing scene's face
    // leaves out its length there, so a change of marks makes the picture out of date.
    UpdateBackground();
}

void CPageWnd::DrawBackground(QPainter& painter, QRect const& area)
{
    painter.fillRect(area, pIniFile ? pIniFile->themeColor : QColor(175, 175, 170));
    // The first row and column round down, so a cell the area only partly touches is drawn as
    // well. Only cells that fit whole into the view get a picture.
    if (dragMode == 1 && width() >= CellWidth)
        for (int r = area.top() / CellHeight; r < height() / CellHeight && r * CellHeight <= area.bottom(); r++)
            for (int c = area.left() / CellWidth; c < width() / CellWidth && c * CellWidth <= area.right(); c++)
                painter.drawPixmap(c * CellWidth, r * CellHeight, F().gridOff);
    const int count = butRects.size();
    if (LaidOut()) {
        for (int i = 0; i < count; i++) {
            if (!butRects[i].adjusted(-8, -8, 8, 8).intersects(area)) // a face's marks may reach past it
                continue;
            if (effectMode)
                DrawEffect(&painter, i, marks.contains(i));
            else
                DrawScene(&painter, i, marks.contains(i));
        }
    }
}

void CPageWnd::paintEvent(QPaintEvent* e)
{
    QPainter painter(this);
    // Part by part: a tick's repaint is many small pieces over the page.
    for (QRect const& part : e->region())
        background.Paint(painter, this, part,
                         [this](QPainter& p, QRect const& area) { DrawBackground(p, area); });
    // Drawn over the background and not into it, so the drop cell can move during a drag without
    // the faces being made again.
    if (dragMode == 1 && dropTarget.isValid())
        painter.drawPixmap(dropTarget.topLeft(), F().gridOn);
    if (!LaidOut())
        return;
    if (!effectMode) {
        times.NextPaint();
        // Into the window's image when painted on screen; a grab paints a
        // picture of its own.
        QPaintDevice* device = redirected(nullptr);
        // The cast is valid only for a device that says it is an image. For anything else the
        // target is null and CButtonTimes::Draw leaves the work to the painter.
        QImage* target = device && device->devType() == QInternal::Image ? static_cast<QImage*>(device) : nullptr;
        painter.setFont(F().textFont);
        painter.setPen(Qt::black);
        for (int i : marks)
            if (i >= 0 && i < butRects.size())
                DrawCurTime(&painter, i, e->region(), target);
        return;
    }
    painter.setFont(F().textFont);
    painter.setPen(effectPen);
    for (int i = 0; i < butRects.size(); i++) {
        CPresetEffect* preset = GetPresetEffect(i);
        if (preset && preset->hasCursor)
            DrawSliderCursor(&painter, i, preset);
    }
}

// Asks for a repaint of just what moves between ticks: the times of playing scenes, or the buttons
// with a slider cursor. Nothing is painted here; paintEvent does that later with the region given.
void CPageWnd::UpdateRunning()
{
    if (!LaidOut()) {
        update();
        return;
    }
    running.clear();
    if (!effectMode) {
        // The running time, and the blinking fade mark under it while a
        // scene fades and once more after, to take the mark away.
        bool fading = false;
        for (int i : marks)
            if (i >= 0 && i < butRects.size() && (page->scenes[i]->fadingIn || page->scenes[i]->fadingOut))
                fading = true;
        // A single fading scene adds the bottom strip for all playing buttons, which keeps their
        // rectangles alike.
        const bool bottoms = fading || fadingShown;
        fadingShown = fading;
        for (int i : marks)
            if (i >= 0 && i < butRects.size())
                running.append(bottoms ? middleRects[i].united(bottomRects[i]) : middleRects[i]);
    } else {
        for (int i = 0; i < butRects.size(); i++) {
            CPresetEffect* preset = GetPresetEffect(i);
            if (preset && preset->hasCursor)
                running.append(butRects[i].adjusted(1, 1, -1, -1));
        }
    }
    if (running.isEmpty())
        return;
    // One region made at once, in the order it keeps its rectangles; buttons
    // that overlap (positions from a file) take the whole view instead.
    std::sort(running.begin(), running.end(), [](QRect const& a, QRect const& b) {
        return a.top() != b.top() ? a.top() < b.top() : a.left() < b.left();
    });
    for (int k = 1; k < running.size(); k++)
        if (running[k].intersects(running[k - 1])
            || (running[k].top() == running[k - 1].top() && running[k].height() != running[k - 1].height())) {
            update();
            return;
        }
    QRegion region;
    region.setRects(running.constData(), running.size());
    update(region);
}

void CPageWnd::DrawNameAndTrigger(QPainter* painter, CScene* scene, QRect const& rect)
{
    // With a live trigger both lines are centred in the same rectangle, the name moved 3 pixels up
    // and the trigger 6 down. The pen is the caller's.
    if (scene->HasLiveTrigger()) {
        painter->setFont(F().infoFont);
        texts.Draw(*painter, rect.translated(0, -3), Qt::AlignCenter, scene->name);
        texts.Draw(*painter, rect.translated(0, 6), Qt::AlignCenter, scene->trigger.GetStrTrigger());
    } else {
        painter->setFont(F().textFont);
        texts.Draw(*painter, rect, Qt::AlignCenter, scene->name);
    }
}

// Places the marks from left to right, with no gap for one that is absent. From left 10, with a
// fade in and a jump but no fade out: fadeIn 10, jump 30, loop 50 and count 66. Without custom,
// only the ordinary fade times count.
FaceMarks GetFaceMarks(CScene const* scene, int left, bool custom, bool jump)
{
    FaceMarks marks;
    int x = left;
    if (custom ? ShowsFadeIn(scene) : scene->fadeInTime > 0) {
        marks.fadeIn = x;
        x += 20;
    }
    if (custom ? ShowsFadeOut(scene) : scene->fadeOutTime > 0) {
        marks.fadeOut = x;
        x += 20;
    }
    // Jump 0 is a real target, hence the test for 0 and above.
    if (jump && (scene->autoJump || scene->jump >= 0)) {
        marks.jump = x;
        x += 20;
    }
    marks.loop = x;
    marks.count = x + 16;
    return marks;
}

// Turns a value into the cursor's left edge in whole pixels: 0 gives x0 + 7, 50 gives x0 + 59 and
// 100 gives x0 + 111. Multiplying before dividing matters, as value / 100 alone would be 0 for
// everything below 100.
int PresetCursorX(int x0, int value)
{
    return x0 + 7 + 104 * value / 100;
}

void CPageWnd::DrawMarks(QPainter* painter, CScene* scene, int i, bool custom, bool jump)
{
    painter->setFont(F().infoFont);
    const QRect& r = bottomRects[i];
    const FaceMarks marks = GetFaceMarks(scene, r.left(), custom, jump);
    if (marks.fadeIn >= 0)
        painter->drawPixmap(marks.fadeIn, r.top(), F().fadeIn);
    if (marks.fadeOut >= 0)
        painter->drawPixmap(marks.fadeOut, r.top(), F().fadeOut);
    if (marks.jump >= 0)
        painter->drawPixmap(marks.jump, r.top(), F().jump);
    painter->drawPixmap(marks.loop, r.top(), F().loop);
    // The count fills the rest of the strip after the loop mark. Fewer than one loop is shown as
    // "oo".
    texts.Draw(*painter, QRect(QPoint(marks.count, r.top()), r.bottomRight()), Qt::AlignLeft | Qt::AlignVCenter,
                      scene->nbLoops >= 1 ? QString::number(scene->nbLoops) : QStringLiteral("oo"));
}

void CPageWnd::DrawScene(QPainter* painter, int i, bool playing)
{
    CScene* scene = page->scenes[i];
    const QRect& but = butRects[i];
    // A scene's own picture is stretched to the button, while the stock faces are drawn at their
    // natural size.
    if (!scene->useDefaultButPic && !scene->butPic.isNull())
        painter->drawPixmap(but, playing ? scene->butPicHighlighted : scene->butPic);
    else
        painter->drawPixmap(but.topLeft(), playing ? F().selected : F().scene);
    QRect name = nameRects[i];
    if (scene->trigger.autoRelease) {
        painter->drawPixmap(but.x() + 113, but.y() + 7, F().autoRelease);
        // Gives up 30 pixels on the right so a long name is cut before it runs under the auto
        // release mark.
        name.setRight(name.right() - 30);
    }
    painter->drawPixmap(iconRects[i].topLeft(), F().sliders);
    painter->setPen(Qt::black);
    if (scene->HasLiveTrigger()) {
        painter->setFont(F().infoFont);
        texts.Draw(*painter, name, Qt::AlignTop | Qt::AlignLeft, scene->name + " - " + scene->trigger.GetStrTrigger());
    } else {
        painter->setFont(F().textFont);
        texts.Draw(*painter, name, Qt::AlignTop | Qt::AlignLeft, scene->name);
    }
    // A playing scene's time is left to DrawCurTime. Drawn here it would stay in the cached
    // background, showing through beneath the running one.
    if (!playing) {
        painter->setFont(F().textFont);
        texts.Draw(*painter, middleRects[i], Qt::AlignCenter, FormatButtonTime(scene->loopLen));
    }
    DrawMarks(painter, scene, i, true, true);
}

void CPageWnd::DrawEffect(QPainter* painter, int i, bool playing)
{
    CScene* scene = pShow->effectScenes[i];
    const QRect& but = butRects[i];
    painter->drawPixmap(but.topLeft(), playing ? F().selected : F().effect);
    const QRect kindBox(but.x() + 10, but.y() + 8, 24, 24);
    // The first effect is taken only after CanPlay agrees; otherwise the pointer is null and the
    // face gets the grey outline below.
    CEffect* effect = scene->CanPlay() ? scene->effects.first() : nullptr;
    // Presets leave here for their own layout, so they get neither the sliders icon nor the strip
    // of marks.
    if (effect && effect->kind == effectPreset) {
        DrawPresetEffect(painter, static_cast<CPresetEffect*>(effect), i, playing);
        return;
    }
    QString icon;
    if (effect && EffectIcon(effect, icon)) {
        if (!icon.isEmpty())
            painter->drawPixmap(kindBox, SmallIcon(icon));
    } else {
        // No effect, or a kind without an icon of its own.
        painter->setPen(QColor(100, 100, 100));
        painter->setBrush(Qt::NoBrush);
        // An outline one pixel wide reaches a pixel beyond the size it is given; taking one off
        // keeps it within the 24 by 24 box.
        painter->drawRect(kindBox.adjusted(0, 0, -1, -1));
    }
    QRect name = nameRects[i];
    name.setLeft(but.x() + 38);
    if (scene->trigger.autoRelease) {
        painter->drawPixmap(but.x() + 113, but.y() + 7, F().autoRelease);
        name.setRight(name.right() - 30);
    }
    painter->drawPixmap(iconRects[i].topLeft(), F().sliders);
    painter->setPen(effectPen);
    DrawNameAndTrigger(painter, scene, name);
    DrawMarks(painter, scene, i, false, false);
}

void CPageWnd::DrawPresetEffect(QPainter* painter, CPresetEffect* preset, int i, bool)
{
    CScene* scene = pShow->effectScenes[i];
    const QRect& but = butRects[i];
    const QRect iconBox(but.x() + 10, but.y() + 8, 16, 16);
    // The first preset type wins over the first channel type; with neither, the icon's place stays
    // empty.
    if (!preset->presetTypes.isEmpty())
        painter->drawPixmap(iconBox, UserFile::ReadPixmap(GetPresetIconPath(preset->presetTypes.first(), "System/Presets/")));
    else if (!preset->channelTypes.isEmpty())
        painter->drawPixmap(iconBox,
                            QPixmap(GetChannelIconPath(preset->channelTypes.first(), ":/Tavrex/Images/Channels/")));
    QRect name = nameRects[i];
    name.setLeft(but.x() + 30);
    painter->setPen(effectPen);
    DrawNameAndTrigger(painter, scene, name);
    // Only the empty track belongs to the background. The cursor and its value change while
    // running, so DrawSliderCursor adds them at each paint.
    if (!preset->hasCursor)
        return;
    const QRect& m = middleRects[i];
    const int x3 = m.left();
    const int y3 = m.top();
    // QRect::right() is the last pixel inside, so one more gives the edge. For a left of 100 and a
    // width of 110, x3r is 210: the centre covers 108 to 203 and the right end starts at 203,
    // leaving no gap.
    const int x3r = m.right() + 1;
    painter->drawPixmap(x3 - 2, y3 + 8, F().sliderLeft);
    painter->drawPixmap(x3r - 7, y3 + 8, F().sliderRight);
    painter->drawPixmap(QRect(x3 + 8, y3 + 8, x3r - x3 - 14, 24), F().sliderCenter);
}

void CPageWnd::DrawSliderCursor(QPainter* painter, int i, CPresetEffect* preset)
{
    const QRect& but = butRects[i];
    const int x = but.x();
    const int y = but.y();
    const int v = preset->value;
    // The cursor's way along the track, from 0 at value 0 to 104 at value 100.
    const int pos = PresetCursorX(x, v) - x - 7;
    painter->drawPixmap(x + 7 + pos, y + 30, F().cursor);
    const QString text = preset->percentMode ? QString("%1 %").arg(v) : QString::number(v);
    QRect track(QPoint(x + 19, y + 30), QPoint(x + 122, y + 53));
    // The text keeps to the side of the cursor with more room.
    if (x + 19 + pos > (x + 19 + x + 122) / 2)
        track.setRight(x + 7 + pos);
    else
        track.setLeft(x + 31 + pos);
    painter->drawText(track, Qt::AlignCenter, text);
}

void CPageWnd::DrawCurTime(QPainter* painter, int i, QRegion const& exposed, QImage* target)
{
    CScene* scene = page->scenes[i];
    // A different number of buttons starts all blink counters again, and ensures there is one for
    // every index used below.
    if (blink.size() != butRects.size())
        blink.fill(0, butRects.size());
    int& counter = blink[i];
    const QRect& bottom = bottomRects[i];
    int time;
    if (scene->fadingIn || scene->fadingOut) {
        counter++;
        time = scene->fadingIn ? scene->fadeInElapsed : scene->fadeOutElapsed;
        // The mark shows while the counter is 1 to 4 and is left out from 5 to 10, after which the
        // count restarts: four paints on, six off.
        if (counter <= 4 && exposed.intersects(bottom)) {
            if (scene->fadingIn)
                painter->drawPixmap(bottom.topLeft(), F().fadingIn);
            else
                painter->drawPixmap(bottom.left() + (ShowsFadeIn(scene) ? 20 : 0), bottom.top(), F().fadingOut);
        }
        if (counter >= 10)
            counter = 0;
    } else {
        time = scene->loopTime;
    }
    // The blink counts every paint; text out of the paint is clipped anyway,
    // and laying it out is the dear part.
    if (!exposed.intersects(middleRects[i]))
        return;
    times.Draw(*painter, middleRects[i], time, target, exposed);
}
