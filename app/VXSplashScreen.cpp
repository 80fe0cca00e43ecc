#include "VXSplashScreen.h"
#include "base/VXFonts.h"
#include <QBitmap>
#include <QCoreApplication>
#include <QPainter>
#include <QTextOption>
#include <algorithm>

CVXSplashScreen::CVXSplashScreen(QPixmap const& pixmap, int alignment, QColor textColor, QRect messageRect,
                                 QRect titleRect)
    : QSplashScreen(pixmap, Qt::WindowStaysOnTopHint), alignment(alignment), textColor(textColor),
      messageRect(messageRect), titleRect(titleRect)
{
    title = tr("%1\n%2").arg(kProductName, GetSoftwareVersion());
    if (!this->messageRect.isValid())
        this->messageRect = rect().adjusted(5, 5, -5, -5);
    // The transparent parts of the picture are not part of the window.
    if (pixmap.hasAlphaChannel())
        setMask(pixmap.mask());
}

void CVXSplashScreen::ShowMessage(QString const& text, QEventLoop::ProcessEventsFlags events)
{
    message = text;
    // Painted here and now; QSplashScreen's own repaint would run every
    // pending event, user input included, whatever the caller allows.
    QWidget::repaint();
    QCoreApplication::processEvents(events);
}

QFont CVXSplashScreen::TextFont()
{
    return VXArial(12);
}

namespace {
// Below it a text is no longer read at a glance.
const int kSmallestPixels = 9;
// Between a long message and the title.
const int kTitleGap = 10;

QTextOption MessageOption(int alignment)
{
    QTextOption option{Qt::Alignment(alignment)};
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    return option;
}
}

CVXSplashScreen::Placed CVXSplashScreen::PlaceMessage(QPainter& painter) const
{
    const QFont old = painter.font();
    const QTextOption option = MessageOption(alignment);
    const QRect room(messageRect.topLeft(),
                     QPoint(std::max(messageRect.right(), width() - 1 - messageRect.left()),
                            std::max(messageRect.bottom(), titleRect.top() - kTitleGap)));
    Placed placed;
    for (QRect const& box : {messageRect, room}) {
        for (int pixels = TextFont().pixelSize(); pixels >= kSmallestPixels; pixels--) {
            // The box as given holds only the full size.
            if (box == messageRect && pixels != TextFont().pixelSize())
                break;
            placed.box = box;
            placed.font = TextFont();
            placed.font.setPixelSize(pixels);
            painter.setFont(placed.font);
            placed.bounds = painter.boundingRect(QRectF(box), message, option);
            if (placed.bounds.width() <= box.width() + 0.5 && placed.bounds.height() <= box.height() + 0.5) {
                painter.setFont(old);
                return placed;
            }
        }
    }
    painter.setFont(old);
    return placed;
}

void CVXSplashScreen::drawContents(QPainter* painter)
{
    painter->drawPixmap(0, 0, pixmap());
    painter->setPen(textColor);
    const Placed placed = PlaceMessage(*painter);
    painter->setFont(placed.font);
    painter->drawText(QRectF(placed.box), message, MessageOption(alignment));
    painter->setFont(TextFont());
    painter->drawText(titleRect, Qt::AlignHCenter | Qt::AlignBottom, title);
}
