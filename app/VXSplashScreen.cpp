#include "VXSplashScreen.h"
#include "base/VXFonts.h"
#include <QBitmap>
#include <QCoreApplication>
#include <QPainter>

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
    repaint();
    QCoreApplication::processEvents(events);
}

QFont CVXSplashScreen::TextFont()
{
    return VXArial(12);
}

void CVXSplashScreen::drawContents(QPainter* painter)
{
    painter->drawPixmap(0, 0, pixmap());
    painter->setFont(TextFont());
    painter->setPen(textColor);
    painter->drawText(messageRect, alignment, message);
    painter->drawText(titleRect, Qt::AlignHCenter | Qt::AlignBottom, title);
}
