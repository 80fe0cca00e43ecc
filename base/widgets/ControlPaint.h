#pragma once
#include <QColor>
#include <QLinearGradient>
#include <QPainter>
#include <QPixmap>
#include <QScreen>
#include <QWidget>

// Shared palette of the self-drawn controls.
namespace ControlPalette {
const QColor frame(115, 115, 110);
const QColor dark(50, 50, 50);
const QColor panel(205, 205, 200);
const QColor inactiveEnd(125, 125, 120);
const QColor activeEnd(175, 175, 170);
const QColor highlight(229, 121, 72);
}

// The size of a picture drawn for a widget that its window lays out, at most
// what can be shown: a screen, or the window where it reaches past the
// screen. A layout that stretches the widget far beyond, if only for a
// moment, costs no picture of that size.
inline QSize ShownPictureSize(QWidget const* widget, QSize const& size)
{
    QSize limit = widget->isWindow() ? QSize() : widget->window()->size();
    if (QScreen const* screen = widget->screen())
        limit = limit.expandedTo(screen->virtualSize());
    return size.boundedTo(limit);
}

// The part of a widget, in its own coordinates, that a picture kept for it
// needs to cover: what its parents leave visible (a scroll area's viewport)
// while it is shown, else its top-left part within ShownPictureSize.
inline QRect ShownPictureRect(QWidget const* widget)
{
    const QRect shown = widget->isVisible() ? widget->visibleRegion().boundingRect()
                                            : QRect(QPoint(0, 0), ShownPictureSize(widget, widget->size()));
    return shown & widget->rect();
}

// A picture kept for what is shown of a widget whose content a scroll area
// may show only in part, never larger than that part: content far larger
// than the screen costs no picture of its own size. `draw(painter, area)`
// paints the widget area `area` in widget coordinates; it may skip what lies
// outside.
class CShownPicture {
public:
    QPixmap picture;
    QRect rect; // where the picture lies, in widget coordinates

    // Made anew for what is shown now.
    template <typename Draw> void Update(QWidget const* widget, Draw const& draw)
    {
        rect = ShownPictureRect(widget);
        if (rect.isEmpty()) {
            picture = QPixmap();
            return;
        }
        if (picture.size() != rect.size())
            picture = QPixmap(rect.size());
        QPainter p(&picture);
        p.translate(-rect.topLeft());
        draw(p, rect);
    }
    // The exposed part: copied from the picture, made anew first when a
    // scroll brought a part it lacks; a part beyond what is shown (the whole
    // widget drawn into an image) is drawn directly.
    template <typename Draw> void Paint(QPainter& p, QWidget const* widget, QRect const& exposed, Draw const& draw)
    {
        if ((picture.isNull() || !rect.contains(exposed)) && ShownPictureRect(widget).contains(exposed))
            Update(widget, draw);
        if (!picture.isNull() && rect.contains(exposed)) {
            // The exposed part alone: a small repaint copies little.
            p.drawPixmap(exposed.topLeft(), picture, exposed.translated(-rect.topLeft()));
            return;
        }
        p.save();
        p.setClipRect(exposed, Qt::IntersectClip);
        draw(p, exposed);
        p.restore();
    }
};

// 1-pixel outline of the whole control: (0,0) to (width - 2, height - 2) stroked.
inline void DrawBorder(QPainter& p, QWidget const* w, QColor const& colour)
{
    p.setPen(colour);
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRect(QPoint(0, 0), QPoint(w->width() - 2, w->height() - 2)));
}

// Tab face from its first edge to its opposite one: white to light grey for
// the current tab, panel light to dark grey for the others.
inline QLinearGradient TabGradient(QPointF from, QPointF to, bool current)
{
    QLinearGradient g(from, to);
    const QColor end = current ? ControlPalette::activeEnd : ControlPalette::inactiveEnd;
    g.setColorAt(0, current ? QColor(255, 255, 255) : ControlPalette::panel);
    g.setColorAt(0.4, end);
    g.setColorAt(1, end);
    return g;
}
