#pragma once
#include <QWidget>

// Stands in for a window that is not built yet: its name on a label, so that
// the running program shows plainly where it will go.
class CPendingWnd : public QWidget {
    Q_OBJECT
public:
    CPendingWnd(QString const& name, QWidget* parent = nullptr);
};
