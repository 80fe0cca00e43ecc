/*
 * Draws the direction pads and turns presses on them into direction values. A press goes through
 * HitTest with the pad's own rectangle table; a new direction is stored, signalled and then
 * repainted. Painting goes through DrawPad, which picks a picture of the whole pad by the
 * direction's number from a list shared by the pads of one kind.
 */
#include "DirectionCtrl.h"
#include <QMouseEvent>
#include <QPainter>

namespace {
// Straight directions before the diagonals: they win where rectangles overlap.
const CDirectionPad::Hit kHits[] = {
    {dirCenter, 36, 63, 36, 63}, {dirLeft, 12, 35, 36, 63}, {dirRight, 64, 87, 36, 63},
    {dirUp, 34, 65, 12, 35},     {dirDown, 34, 65, 64, 87},
};
// The corner squares reach into the straight arms, so the order matters: a press at (45, 20) lies
// in both up and left-up, and up, listed first, wins.
const CDirectionPad::Hit kFullHits[] = {
    {fullDirCenter, 40, 59, 40, 59},    {fullDirLeft, 12, 39, 40, 59},      {fullDirRight, 60, 87, 40, 59},
    {fullDirUp, 40, 59, 12, 39},        {fullDirDown, 40, 59, 60, 87},      {fullDirLeftUp, 12, 49, 12, 49},
    {fullDirLeftDown, 12, 49, 60, 97},  {fullDirRightUp, 60, 97, 12, 49},   {fullDirRightDown, 60, 97, 60, 97},
};

const char* const kPictures[] = {
    ":/Tavrex/Images/Directions/Center.png", ":/Tavrex/Images/Directions/Left.png",
    ":/Tavrex/Images/Directions/Right.png",  ":/Tavrex/Images/Directions/Up.png",
    ":/Tavrex/Images/Directions/Down.png",
};
// Indexed by the direction's numeric value, unlike the hit table, whose entries carry their
// direction, so the two orders may differ.
const char* const kFullPictures[] = {
    ":/Tavrex/Images/Directions/FullCenter.png",    ":/Tavrex/Images/Directions/FullLeft.png",
    ":/Tavrex/Images/Directions/FullLeftUp.png",    ":/Tavrex/Images/Directions/FullUp.png",
    ":/Tavrex/Images/Directions/FullRightUp.png",   ":/Tavrex/Images/Directions/FullRight.png",
    ":/Tavrex/Images/Directions/FullRightDown.png", ":/Tavrex/Images/Directions/FullDown.png",
    ":/Tavrex/Images/Directions/FullLeftDown.png",
};

template <class T, int N> constexpr int Count(T const (&)[N])
{
    return N;
}

// Shared by every pad of a kind; loaded at the first paint.
QVector<QPixmap> padPictures, fullPadPictures;
}

CDirectionPad::CDirectionPad(QWidget* parent)
    : QWidget(parent)
{
    // The widget has the size the hit tables are laid out for, so presses are tested without
    // scaling.
    setFixedSize(kSize, kSize);
}

int CDirectionPad::HitTest(QPoint const& pt, Hit const* table, int count)
{
    for (int i = 0; i < count; i++)
        if (pt.x() >= table[i].x1 && pt.x() <= table[i].x2 && pt.y() >= table[i].y1 && pt.y() <= table[i].y2)
            return table[i].direction;
    return -1;
}

void CDirectionPad::DrawPad(QVector<QPixmap>& pictures, char const* const* paths, int count, int direction)
{
    // QPixmap needs the GUI application to exist, so the file-level lists start empty and are
    // filled here, not during static initialisation.
    if (pictures.isEmpty())
        for (int i = 0; i < count; i++)
            pictures.append(QPixmap(QString::fromLatin1(paths[i])));
    QPainter p(this);
    p.drawPixmap(0, 0, pictures[direction >= 0 && direction < count ? direction : 0]);
}

// ---------------------------------------------------------------- five-way

CDirectionCtrl::CDirectionCtrl(eDirection dir, QWidget* parent)
    : CDirectionPad(parent), m_nDirection(dir)
{
    // Lets the signal's enum argument travel through queued connections.
    qRegisterMetaType<eDirection>();
}

void CDirectionCtrl::paintEvent(QPaintEvent*)
{
    DrawPad(padPictures, kPictures, Count(kPictures), m_nDirection);
}

void CDirectionCtrl::mousePressEvent(QMouseEvent* event)
{
    const int dir = HitTest(event->localPos().toPoint(), kHits, Count(kHits));
    // A press outside the rectangles, or on the direction already shown, sends no signal.
    if (dir < 0 || dir == m_nDirection)
        return;
    m_nDirection = eDirection(dir);
    emit dirChanged(m_nDirection);
    update();
}

// ---------------------------------------------------------------- nine-way

CFullDirectionCtrl::CFullDirectionCtrl(eFullDirection dir, QWidget* parent)
    : CDirectionPad(parent), m_nDirection(dir)
{
    qRegisterMetaType<eFullDirection>();
}

void CFullDirectionCtrl::paintEvent(QPaintEvent*)
{
    DrawPad(fullPadPictures, kFullPictures, Count(kFullPictures), m_nDirection);
}

void CFullDirectionCtrl::mousePressEvent(QMouseEvent* event)
{
    const int dir = HitTest(event->localPos().toPoint(), kFullHits, Count(kFullHits));
    if (dir < 0 || dir == m_nDirection)
        return;
    // Stored before the signal, so a slot that reads the member already sees the new direction.
    m_nDirection = eFullDirection(dir);
    emit dirChanged(m_nDirection);
    update();
}
