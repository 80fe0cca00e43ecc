#pragma once
#include <QDialog>

class CPage;
class CScene;
class QTableWidget;

// The scenes of a page that a scene releases when it starts in the
// "Release List" mode. Ticking a box changes the scene's release list at
// once; the caller puts the old list back when the dialog is not accepted.
class CScenesListDlg : public QDialog {
    Q_OBJECT
public:
    CScenesListDlg(CPage* page, CScene* scene, QWidget* parent);

    CPage* pPage = nullptr;
    CScene* pScene = nullptr;
    QTableWidget* pTable = nullptr;

public slots:
    void OnCheckScene(int state);
};
