#pragma once
#include <QDialog>

class CScene;
class QCheckBox;
class QLineEdit;
class QPushButton;

// The sound a scene plays as it starts and the picture of its button. OK
// writes the four fields into the scene and rebuilds its button pictures.
class CSceneMediaDlg : public QDialog {
    Q_OBJECT
public:
    CSceneMediaDlg(CScene* scene, QWidget* parent);

    CScene* pScene = nullptr;
    QCheckBox* pPlaySound = nullptr;
    QPushButton* pBrowseSound = nullptr;
    QLineEdit* pSoundPath = nullptr;
    QCheckBox* pDefaultPic = nullptr;
    QPushButton* pBrowsePic = nullptr;
    QLineEdit* pPicPath = nullptr;

public slots:
    void OnCheckPlaySound(int state);
    void OnBrowseSound();
    void OnCheckDefaultButPic(int state);
    void OnBrowseButtonPic();
    void OnOk();
    void OnCancel();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    // Return and Escape reach the dialog from whichever child has the focus.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Acts on Return and Escape; false for any other key.
    bool DialogKey(int key);
};
