/*
 * Declares the matrix dialog, whose handlers pass sizes, addressing and modes from the controls to
 * the grid editor in matrixWnd.
 */
#pragma once
#include <QDialog>

class CFixtureProfile;
class CMatrixWnd;
class CVXSlider;
class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QScrollArea;
class QSpinBox;
class QTimer;
class QToolBar;

// The "Matrix" dialog: dimensions, addressing, wiring orders and the test
// play around the grid editor. The caller reads the editor after Ok.
class CMatrixDlg : public QDialog {
    Q_OBJECT
public:
    CMatrixDlg(CFixtureProfile* profile, int firstUniverse, int firstChannel, int columns, int rows, int endAddress,
               int maxFixtures, QWidget* parent);
    ~CMatrixDlg() override;

    QAction* defaultAction;
    QAction* addRemoveAction;
    QAction* selectAction;
    QAction* removeAction;
    QAction* zoomAction;
    QAction* playAction;
    QAction* orderActions[16];
    QToolBar* mainToolBar;
    QCheckBox* followingCheck;
    CVXSlider* playSlider;
    QLineEdit* nameEdit;
    QSpinBox* xSpin;
    QSpinBox* ySpin;
    QComboBox* firstAddrCombo;
    QComboBox* perUnivCombo;
    QLabel* lastAddrLabel;
    QScrollArea* scrollArea;
    // Created on the first Play and owned by the dialog; null until then.
    QTimer* playTimer = nullptr;
    // Most live fixtures allowed under the present addressing, never above callerMaximum. Removed
    // cells do not count towards it.
    int maximum;
    int callerMaximum;
    // Step the slider shows, kept equal to the editor's own position during play.
    int stepCounter = 0;
    // Set while code changes the controls, so that their change handlers return at once.
    bool updating = false;
    CMatrixWnd* matrixWnd;

    // Refills the per-universe list after startChannel changes; this also recomputes maximum and
    // the grid.
    void UpdateNbFixtPerUniv();

public slots:
    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;

private slots:
    void On1stAddrChanged(int index);
    void OnNbFixtPerUnivChanged(int index);
    void OnMatrixSelChanged();
    void OnXValueChanged(int x);
    void OnYValueChanged(int y);
    void DefaultMode();
    void AddRemoveMode();
    void SelectMode();
    void Remove();
    void Zoom();
    void Play();
    void OnTimer();
    void OnSliderMoved(int value);

private:
    void SetMode(int mode);
    void ApplySize(int x, int y);
    int RemovedCount() const;
};
