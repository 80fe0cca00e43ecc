#pragma once
#include "../show/PatchHelpers.h"
#include "../show/ShowFixture.h"
#include "show/MainHooks.h"
#include "ui/fixtures/FixturesView.h"
#include "ui/scene/PresetsWnd.h"
#include <QApplication>
#include <QMouseEvent>

// A show with the presets panel, and a fixture view installed as the one
// the paint tools talk to.
struct CtrlFixture : ShowFixture {
    CPresetsWnd panel;
    CFixturesView view;

    CtrlFixture()
    {
        show->curGroup = show->globalGroup;
        pFixtView = &view;
    }
    ~CtrlFixture() { pFixtView = nullptr; }
};

// One mouse event sent straight to a widget: QCursor moves nothing offscreen.
inline void SendMouse(QWidget* w, QEvent::Type type, QPoint const& p, Qt::MouseButton button = Qt::LeftButton)
{
    const Qt::MouseButtons buttons = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
    QMouseEvent event(type, QPointF(p), QPointF(w->mapToGlobal(p)), type == QEvent::MouseMove ? Qt::NoButton : button,
                      buttons, Qt::NoModifier);
    QApplication::sendEvent(w, &event);
}

inline void Drag(QWidget* w, QList<QPoint> const& points, Qt::MouseButton button = Qt::LeftButton)
{
    SendMouse(w, QEvent::MouseButtonPress, points.first(), button);
    for (int i = 1; i < points.size(); i++)
        SendMouse(w, QEvent::MouseMove, points[i], button);
    SendMouse(w, QEvent::MouseButtonRelease, points.last(), button);
}
