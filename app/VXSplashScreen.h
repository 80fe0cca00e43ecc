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
    // Where the message goes, in which font, and what it takes there: wrapped
    // at word ends (within a word only where one word is wider than the
    // box), in its box; a message that does not fit takes the picture's
    // width and the height down to the title, then a smaller font, so that
    // the whole of a reason stands on the screen.
    struct Placed {
        QRect box;
        QFont font;
        QRectF bounds;
    };
    Placed PlaceMessage(QPainter& painter) const;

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
