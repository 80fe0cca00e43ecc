/*
 * Lets the operator choose a scene's sound file and button picture. The constructor fills the
 * widgets from the scene, the check boxes enable or disable the path rows, and the scene is
 * written only in OnOk, so Cancel leaves it unchanged. Key presses from the dialog and from its
 * children meet in DialogKey, which maps Return and Enter to OK and Escape to Cancel. The scene is
 * not copied and has to stay alive until the dialog closes.
 */
#include "SceneMediaDlg.h"
#include "base/VXTranslate.h"
#include "base/widgets/VXFileDialog.h"
#include "show/Scene.h"
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
QString W(int line)
{
    return CVXTranslate::GetVXWord(line);
}

enum { TxPlay = 50, TxDefaultPicture = 58, TxSound = 365, TxPicture = 366, TxImages = 367 };

// A group holding a check box above a row of a browse button and a path box.
QGroupBox* MediaGroup(QWidget* parent, QString const& title, QCheckBox* check, QPushButton*& browse,
                      QLineEdit*& path)
{
    auto* group = new QGroupBox(title, parent);
    auto* layout = new QVBoxLayout(group);
    layout->setContentsMargins(4, 4, 4, 4);
    // The caller creates the check box with the dialog as parent, and adding it to this layout
    // moves it into the group. The button and path box are made here and handed back through the
    // reference parameters.
    layout->addWidget(check);
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    browse = new QPushButton("...", group);
    browse->setFixedSize(26, 22);
    // Push buttons in a dialog are auto-default, so Return could otherwise press this one and open
    // the file box.
    browse->setAutoDefault(false);
    path = new QLineEdit(group);
    path->setFixedHeight(20);
    row->addWidget(browse);
    row->addWidget(path);
    layout->addLayout(row);
    return group;
}
}

CSceneMediaDlg::CSceneMediaDlg(CScene* scene, QWidget* parent) : QDialog(parent, Qt::Tool), pScene(scene)
{
    setWindowTitle(W(TxSound) + "/" + W(TxPicture));
    setFixedSize(340, 240);
    if (parent)
        setPalette(parent->window()->palette());
    setAutoFillBackground(true);

    pPlaySound = new QCheckBox(W(TxPlay), this);
    QGroupBox* sound = MediaGroup(this, W(TxSound), pPlaySound, pBrowseSound, pSoundPath);
    pDefaultPic = new QCheckBox(W(TxDefaultPicture), this);
    QGroupBox* picture = MediaGroup(this, W(TxPicture), pDefaultPic, pBrowsePic, pPicPath);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(sound);
    layout->addWidget(picture);
    layout->addStretch();
    layout->addWidget(buttons);

    // Filled before the signals are connected, so that nothing reports.
    pPlaySound->setChecked(scene->playSound);
    pSoundPath->setText(scene->soundPath);
    // The slot is called directly because setChecked does not reach it yet; without the call the
    // row would stay enabled with "Play" unchecked.
    OnCheckPlaySound(pPlaySound->checkState());
    pDefaultPic->setChecked(scene->defaultButPic);
    pPicPath->setText(scene->butPicPath);
    OnCheckDefaultButPic(pDefaultPic->checkState());

    connect(pPlaySound, SIGNAL(stateChanged(int)), this, SLOT(OnCheckPlaySound(int)));
    connect(pBrowseSound, SIGNAL(pressed()), this, SLOT(OnBrowseSound()));
    connect(pDefaultPic, SIGNAL(stateChanged(int)), this, SLOT(OnCheckDefaultButPic(int)));
    connect(pBrowsePic, SIGNAL(pressed()), this, SLOT(OnBrowseButtonPic()));
    connect(buttons, SIGNAL(accepted()), this, SLOT(OnOk()));
    connect(buttons, SIGNAL(rejected()), this, SLOT(OnCancel()));
    // This comes last so that findChildren meets every widget, those nested in the groups and the
    // button box included. A child added later would need its own filter.
    for (QWidget* child : findChildren<QWidget*>())
        child->installEventFilter(this);
}

void CSceneMediaDlg::OnCheckPlaySound(int state)
{
    const bool on = state == Qt::Checked;
    pBrowseSound->setEnabled(on);
    pSoundPath->setEnabled(on);
}

void CSceneMediaDlg::OnCheckDefaultButPic(int state)
{
    // The sense is the reverse of the sound row: checking the default picture disables the choice
    // of a file.
    const bool on = state != Qt::Checked;
    pBrowsePic->setEnabled(on);
    pPicPath->setEnabled(on);
}

void CSceneMediaDlg::OnBrowseSound()
{
    const QString file = VXGetOpenFileName(this, W(TxSound), QString(),
                                           "Sound files (" + QString("*.mp3 *.wav *.wma *.cda *.ogg *.aac") + ")");
    // An empty name means that no file was chosen, so the path already in the box is kept.
    if (!file.isEmpty())
        pSoundPath->setText(file);
}

void CSceneMediaDlg::OnBrowseButtonPic()
{
    const QString file = VXGetOpenFileName(this, W(TxImages), QString(), "Images (*.jpg *.bmp *.png)");
    if (!file.isEmpty())
        pPicPath->setText(file);
}

void CSceneMediaDlg::OnOk()
{
    pScene->playSound = pPlaySound->isChecked();
    // The path stays with "Play" unchecked, for a later time.
    pScene->soundPath = pSoundPath->text();
    pScene->defaultButPic = pDefaultPic->isChecked();
    pScene->butPicPath = pPicPath->text();
    // The update follows the assignments so that it works with the new picture settings and not
    // the old ones.
    pScene->UpdateButtonPic();
    accept();
}

void CSceneMediaDlg::OnCancel()
{
    reject();
}

// Returns true when the key closed the dialog, which tells eventFilter to keep the event from the
// child.
bool CSceneMediaDlg::DialogKey(int key)
{
    switch (key) {
    case Qt::Key_Escape:
        OnCancel();
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        OnOk();
        return true;
    default:
        return false;
    }
}

void CSceneMediaDlg::keyPressEvent(QKeyEvent* event)
{
    DialogKey(event->key());
    // Every key is accepted, used or not, so none goes on to the parent widget. QDialog's own key
    // handling is not called, which leaves DialogKey to decide.
    event->accept();
}

bool CSceneMediaDlg::eventFilter(QObject* watched, QEvent* event)
{
    // The filter sees a key before the focused child does, so Return in a path box confirms the
    // dialog. The type is tested first because the cast to QKeyEvent holds only for key events.
    if (event->type() == QEvent::KeyPress && DialogKey(static_cast<QKeyEvent*>(event)->key()))
        return true;
    return QDialog::eventFilter(watched, event);
}
