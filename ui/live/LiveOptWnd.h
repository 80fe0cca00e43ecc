#pragma once
#include <QDialog>

class CScene;
class CTavSlider;
class QPushButton;

// The floating window of one scene's live options: pause, blackout, beam on,
// speed and dimmer, each acting at once on the playing scene, and Edit.
// Blackout and beam on set here exclude each other.
class CLiveOptWnd : public QDialog {
    Q_OBJECT
public:
    CLiveOptWnd(CScene* scene, QWidget* parent);

    // Null changes nothing.
    void SetScene(CScene* scene);
    CScene* GetScene() const { return m_pScene; }
    // The scene is gone or replaced: the window points at nothing.
    void ClearScene() { m_pScene = nullptr; }

    void SetPause(bool on);
    void SetBlackOut(bool on);
    void SetBeamOn(bool on);
    // Shows a value, clamped, without touching the scene.
    void SetSpeed(int value);
    void SetDimmer(int value);

    CScene* m_pScene = nullptr;
    QPushButton* m_pPause;
    QPushButton* m_pBlackOut;
    QPushButton* m_pBeamOn;
    CTavSlider* m_pSpeed;
    CTavSlider* m_pDimmer;
    QPushButton* m_pDefaultSpeed;
    QPushButton* m_pDefaultDimmer;
    QPushButton* m_pEdit;

signals:
    void edit();

public slots:
    void OnPause();
    void OnBlackOut();
    void OnBeamOn();
    void OnSpeedValueChanged(int value);
    void OnDimmerValueChanged(int value);
    void OnDefaultSpeed();
    void OnDefaultDimmer();
    void OnEdit();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    // The show changed; the live options of an effect scene reach its
    // playing copies.
    void UpdateEffect(bool dimmerOnly);
    void UpdatePictures();
};
