#pragma once
#include <QDialog>
#include <QList>

class QCheckBox;
class QTableWidget;

// Chooses which scenes of an imported older show stay, and whether they go
// to a page of their own. One row per scene of the show's import list.
class CVextorImportDlg : public QDialog {
    Q_OBJECT
public:
    explicit CVextorImportDlg(QWidget* parent = nullptr);
    ~CVextorImportDlg() override;

    void AddScene(int row, QString const& name);

    QTableWidget* sceneTable = nullptr;
    QCheckBox* newPageCheck = nullptr;
    // One entry per row: true while the row's scene is to be imported.
    QList<bool> checkList;

private slots:
    void OnCheckScene(int state);
};
