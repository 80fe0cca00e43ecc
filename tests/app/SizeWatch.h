#pragma once
#include "base/widgets/TavSlider.h"
#include "ui/live/FadingWnd.h"
#include "ui/live/LiveCommandsWnd.h"
#include <QApplication>
#include <QResizeEvent>
#include <QStringList>
#include <QWidget>
#include <functional>

// Watches the resize events of every widget while it lives and names each
// widget that was given a size beyond its limit, and each fader whose
// picture is larger than the fader or than that limit.
class SizeWatch : public QObject {
public:
    // The largest size allowed to a widget; an invalid size: any.
    std::function<QSize(QWidget const*)> limit;
    QStringList faults;

    explicit SizeWatch(std::function<QSize(QWidget const*)> limit) : limit(std::move(limit))
    {
        QCoreApplication::instance()->installEventFilter(this);
    }
    ~SizeWatch() override { QCoreApplication::instance()->removeEventFilter(this); }

    static QPixmap const* FaderPicture(QWidget const* widget)
    {
        if (auto* fader = qobject_cast<CLiveSlider const*>(widget))
            return &fader->Background();
        if (auto* fader = qobject_cast<CPlaySlider const*>(widget))
            return &fader->Background();
        if (auto* fader = qobject_cast<CTavSliderBase const*>(widget))
            return &fader->Background();
        return nullptr;
    }
    static bool Fits(QSize const& size, QSize const& bound)
    {
        return !bound.isValid() || (size.width() <= bound.width() && size.height() <= bound.height());
    }
    static QString Name(QWidget const* widget, QSize const& size)
    {
        return QString("%1 %2 %3x%4")
            .arg(widget->metaObject()->className(), widget->objectName())
            .arg(size.width())
            .arg(size.height());
    }
    // Each widget checked now, as it stands.
    void CheckAll()
    {
        for (QWidget* widget : QApplication::allWidgets()) {
            Check(widget, widget->size());
            CheckPicture(widget, widget->size());
        }
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Resize && watched->isWidgetType()) {
            auto* widget = static_cast<QWidget*>(watched);
            auto* resize = static_cast<QResizeEvent*>(event);
            Check(widget, resize->size());
            // The picture a fader holds now was made at its previous size.
            CheckPicture(widget, resize->oldSize());
        }
        return false;
    }

private:
    void Check(QWidget const* widget, QSize const& size)
    {
        if (!Fits(size, limit(widget)))
            Add("widget " + Name(widget, size));
    }
    void CheckPicture(QWidget const* widget, QSize const& size)
    {
        QPixmap const* picture = FaderPicture(widget);
        if (picture && !picture->isNull() && (!Fits(picture->size(), size) || !Fits(picture->size(), limit(widget))))
            Add("picture of " + Name(widget, picture->size()));
    }
    void Add(QString const& fault)
    {
        if (!faults.contains(fault))
            faults << fault;
    }
};
