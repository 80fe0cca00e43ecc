#pragma once
#include "base/Product.h"
#include <QDialog>
#include <QList>
#include <QString>

class CVXDevice;
class QLabel;
class QTableWidget;

// The interface lines of the About box, one per connected or not responding
// interface, numbered by list position.
QString AboutDevicesText(QList<CVXDevice*> const& devices);

class CAboutDlg : public QDialog {
    Q_OBJECT
public:
    explicit CAboutDlg(QWidget* parent);

    QLabel* copyrightLabel = nullptr;

private slots:
    void OnWebSite();
    void OnCopyRight();
};

// The read-only list of keyboard shortcuts.
class CShortCutsDlg : public QDialog {
    Q_OBJECT
public:
    explicit CShortCutsDlg(QWidget* parent);

    void AddShortCut(int& row, QString const& key, QString const& action, bool title);

    QTableWidget* shortcutTable = nullptr;
};
