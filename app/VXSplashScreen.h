#pragma once
#include "base/Product.h"
#include <QColor>
#include <QEventLoop>
#include <QRect>
#include <QSplashScreen>

// The start-up and progress picture: a message where the caller wants it and
// the product name with the version in the title box.
class CVXSplashScreen : public QSplashScreen {
    Q_OBJECT
public:
    // An invalid messageRect gives the whole picture less a 5-pixel border.
    CVXSplashScreen(QPixmap const& pixmap, int alignment, QColor textColor, QRect messageRect, QRect titleRect);

    // Repaints at once and lets pending events of the kinds given run, so
    // the text shows while the caller keeps the GUI thread busy.
    void ShowMessage(QString const& text, QEventLoop::ProcessEventsFlags events = QEventLoop::AllEvents);

    QString Message() const { return message; }
    QString Title() const { return title; }
    QRect MessageRect() const { return messageRect; }
    QRect TitleRect() const { return titleRect; }
    // The font of both texts.
    static QFont TextFont();

protected:
    void drawContents(QPainter* painter) override;

private:
    int alignment;
    QColor textColor;
    QRect messageRect;
    QRect titleRect;
    QString message;
    QString title;
};
