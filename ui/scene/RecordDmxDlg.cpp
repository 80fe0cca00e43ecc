/*
 * Records DMX into a scene, plays it back and hands the result to the caller. Record stores the
 * settings and starts the main window's recording, after which the Play action works as a stop
 * button, for the recording as for a playback. OK and Cancel both stop what is running and then
 * take the scene out of the show; OK keeps it for TakeRecording, Cancel deletes it. The methods
 * share the show's recordScene and the playing flag, while whether a recording runs is asked of
 * CEditSceneWnd each time.
 */
#include "RecordDmxDlg.h"
#include "EditSceneWnd.h"
#include "base/IniFile.h"
#include "base/VXTranslate.h"
#include "base/widgets/FitText.h"
#include "base/widgets/VXTimeEdit.h"
#include "show/MainHooks.h"
#include "show/Page.h"
#include "show/Scene.h"
#include "show/Show.h"
#include "base/VXFonts.h"
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QSpinBox>
#include <QToolBar>
#include <QVBoxLayout>

// Both functions may be unset, so Play and UpdateCurrentTime test them before the call.
std::function<void()> CRecordDmxDlg::stopMainRecording;
std::function<int()> CRecordDmxDlg::recordingTime;

namespace {
QString W(int line)
{
    return CVXTranslate::GetVXWord(line);
}

// These values are the lines handed to GetVXWord, so renumbering one changes the text on the
// screen.
enum { TxHold = 3, TxFade = 4, TxSteps = 28, TxTitle = 446, TxAutoStart = 447, TxStopAfter = 448, TxFrequency = 449,
       TxGenerate = 450 };

// Sampling periods in ms, in the order of the period box.
const int kPeriods[CRecordDmxDlg::NbPeriods] = {40, 100, 200, 500, 1000, 2000, 5000, 10000, 20000, 60000};
// The names run parallel to kPeriods: index 4 is 1000 ms in one table and "1 s" in the other. A
// change to one table needs the same change in the other.
const char* const kPeriodNames[CRecordDmxDlg::NbPeriods] = {"40 ms", "100 ms", "200 ms", "500 ms", "1 s",
                                                            "2 s",   "5 s",    "10 s",   "20 s",   "1 mn"};

QIcon Icon(const char* name)
{
    return QIcon(QString(":/Tavrex/Images/Icons/") + name);
}

QSpinBox* LimitBox(int max, QString const& suffix, int value, QWidget* parent)
{
    auto* box = new QSpinBox(parent);
    // The range has to be set before the value, because setValue clamps to the current range. A
    // new spin box ends at 99, so a stored 300 would be cut to 99.
    box->setRange(0, max);
    box->setSingleStep(10);
    // Stepping up from the maximum goes on at 0, and stepping down from 0 goes to the maximum.
    box->setWrapping(true);
    box->setSuffix(suffix);
    box->setValue(value);
    return box;
}
}

CRecordDmxDlg::CRecordDmxDlg(QWidget* parent)
    : QDialog(parent, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setWindowTitle(W(TxTitle));
    if (parent)
        setPalette(parent->window()->palette());
    setAutoFillBackground(true);
    CIniFile const& ini = *pIniFile;

    pToolBar = new QToolBar(this);
    pToolBar->setStyleSheet(
        "QToolBar { border: 1px solid gray; background-image: url(\":/Tavrex/Images/Icons/HorzToolBarBig.png\") }");
    pToolBar->setIconSize(QSize(32, 32));
    pToolBar->setToolButtonStyle(Qt::ToolButtonIconOnly);
    pPlayAction = pToolBar->addAction(Icon("PlayBig.png"), "Play");
    // Play stays disabled until Record enables it, first of all as the way to stop.
    pPlayAction->setEnabled(false);
    pRecordAction = pToolBar->addAction(Icon("RecordBig.png"), "Record");
    pTime = new CTimeWidget(0, this);
    pTime->setFixedHeight(40);
    pTime->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    pTime->setFont(VXArial(26));
    pToolBar->addWidget(pTime);

    auto* grid = new QGridLayout;
    grid->setContentsMargins(4, 4, 4, 4);
    auto* label = new QLabel(W(TxFrequency) + " :", this);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    grid->addWidget(label, 0, 0);
    pPeriod = new QComboBox(this);
    for (const char* name : kPeriodNames)
        pPeriod->addItem(name);
    pPeriod->setCurrentIndex(PeriodIndex(ini.recPeriod));
    grid->addWidget(pPeriod, 0, 1);

    auto* group = new QGroupBox(W(TxGenerate), this);
    auto* radios = new QHBoxLayout(group);
    radios->setContentsMargins(4, 4, 4, 4);
    pFade = new QRadioButton(W(TxFade), group);
    pHold = new QRadioButton(W(TxHold), group);
    radios->addWidget(pFade);
    radios->addWidget(pHold);
    (ini.recFade ? pFade : pHold)->setChecked(true);
    grid->addWidget(group, 1, 0, 1, 2);

    pAutoStart = new QCheckBox(W(TxAutoStart), this);
    pAutoStart->setChecked(ini.recAutoStart);
    grid->addWidget(pAutoStart, 2, 0, 1, 2);

    pMaxLen = new QCheckBox(W(TxStopAfter) + " :", this);
    pLen = LimitBox(600, " s", ini.recTime, this);
    pMaxSteps = new QCheckBox(W(TxStopAfter) + " :", this);
    pSteps = LimitBox(1000, " " + W(TxSteps), ini.recSteps, this);
    // Stored settings may hold both flags; only one stop condition is shown.
    const bool stopOnTime = ini.recStopOnTime;
    // When both flags are stored, the time limit wins and the step limit comes up unchecked.
    const bool stopOnSteps = ini.recStopOnSteps && !stopOnTime;
    pMaxLen->setChecked(stopOnTime);
    // The limit boxes are enabled by hand, since the check boxes are connected to their slots only
    // further down.
    pLen->setEnabled(stopOnTime);
    pMaxSteps->setChecked(stopOnSteps);
    pSteps->setEnabled(stopOnSteps);
    grid->addWidget(pMaxLen, 3, 0);
    grid->addWidget(pLen, 3, 1);
    grid->addWidget(pMaxSteps, 4, 0);
    grid->addWidget(pSteps, 4, 1);

    auto* box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(pToolBar);
    layout->addLayout(grid);
    layout->addStretch();
    layout->addWidget(box);
    SetFixedSizeToFit(this, QSize(300, 240));

    connect(pPlayAction, &QAction::triggered, this, &CRecordDmxDlg::Play);
    connect(pRecordAction, &QAction::triggered, this, &CRecordDmxDlg::Record);
    connect(pMaxLen, &QCheckBox::stateChanged, this, &CRecordDmxDlg::OnCheckMaxLen);
    connect(pMaxSteps, &QCheckBox::stateChanged, this, &CRecordDmxDlg::OnCheckMaxSteps);
    connect(box, &QDialogButtonBox::accepted, this, &CRecordDmxDlg::OnOk);
    connect(box, &QDialogButtonBox::rejected, this, &CRecordDmxDlg::OnCancel);
}

// Frees a recording that OK kept and no one took. After TakeRecording the pointer is null and
// nothing is deleted.
CRecordDmxDlg::~CRecordDmxDlg()
{
    delete recorded;
}

int CRecordDmxDlg::PeriodIndex(int ms)
{
    // Index 0 needs no test, as it is also the answer for an unknown period: 500 gives 3, while 40
    // and 77 both give 0.
    for (int i = 1; i < NbPeriods; i++)
        if (kPeriods[i] == ms)
            return i;
    return 0;
}

int CRecordDmxDlg::PeriodMs(int index)
{
    // A combo box without a current entry reports -1, which falls back to the first period here.
    return index >= 1 && index < NbPeriods ? kPeriods[index] : kPeriods[0];
}

int CRecordDmxDlg::GetRecordingFrequency() const
{
    return PeriodMs(pPeriod->currentIndex());
}

void CRecordDmxDlg::GetRecordingParameters()
{
    CIniFile& ini = *pIniFile;
    ini.recPeriod = GetRecordingFrequency();
    ini.recFade = pFade->isChecked();
    ini.recAutoStart = pAutoStart->isChecked();
    ini.recStopOnTime = pMaxLen->isChecked();
    ini.recTime = pLen->value();
    ini.recStopOnSteps = pMaxSteps->isChecked();
    ini.recSteps = pSteps->value();
}

// An unset isRecording function counts as not recording.
bool CRecordDmxDlg::Recording()
{
    return CEditSceneWnd::isRecording && CEditSceneWnd::isRecording();
}

void CRecordDmxDlg::OnCheckMaxLen(int state)
{
    const bool on = state == Qt::Checked;
    pLen->setEnabled(on);
    if (on) {
        // Unchecking the other box fires its slot with the unchecked state, which only disables
        // its limit, so the two slots do not call each other endlessly. Both boxes may be
        // unchecked together, but the operator cannot have both checked.
        pMaxSteps->setChecked(false);
        pSteps->setEnabled(false);
    }
}

void CRecordDmxDlg::OnCheckMaxSteps(int state)
{
    const bool on = state == Qt::Checked;
    pSteps->setEnabled(on);
    if (on) {
        pMaxLen->setChecked(false);
        pLen->setEnabled(false);
    }
}

// Leaves the playing flag and the enabled state of Play alone. Play therefore remains usable after
// a recording, to start the playback.
void CRecordDmxDlg::ShowIdle()
{
    pPlayAction->setIcon(Icon("PlayBig.png"));
    pRecordAction->setEnabled(true);
    pTime->UpdateTime(0);
}

void CRecordDmxDlg::Record()
{
    if (Recording() || playing)
        return;
    // A scene left from an earlier recording in this dialog is used again; a new one is made only
    // after OK or Cancel has emptied the slot.
    if (!pShow->recordScene)
        pShow->recordScene = new CScene("DMX Record");
    // The settings are stored before StartRecording, so whatever reads pIniFile from then on finds
    // the values on the screen.
    GetRecordingParameters();
    pPlayAction->setIcon(Icon("StopBig.png"));
    pPlayAction->setEnabled(true);
    pRecordAction->setEnabled(false);
    pMainWnd->StartRecording();
}

// Tidies up after a recording but does not end it; Play asks for that through stopMainRecording.
void CRecordDmxDlg::StopRecording()
{
    if (pShow->recordScene)
        pShow->recordScene->UpdateLen();
    ShowIdle();
}

void CRecordDmxDlg::Play()
{
    CScene* scene = pShow->recordScene;
    // The recording is tested first, so a click during it can only stop it. The buttons are not
    // touched on this path, because StopRecording brings them back.
    if (Recording()) {
        if (stopMainRecording)
            stopMainRecording();
        return;
    }
    if (playing) {
        // With the scene or the page gone there is nothing to stop, but the buttons and the flag
        // are still reset.
        if (scene && pShow->curPage)
            pShow->curPage->StopPlaying(scene, false, false, true, true);
        ShowIdle();
        playing = false;
        return;
    }
    // When the page refuses the scene, the buttons and the playing flag keep their idle state.
    if (!scene || !pShow->curPage || !pShow->curPage->StartPlaying(scene, -1, -1, false, false))
        return;
    pPlayAction->setIcon(Icon("StopBig.png"));
    pRecordAction->setEnabled(false);
    playing = true;
}

void CRecordDmxDlg::UpdateCurrentTime()
{
    // With neither playback nor recording, the time is left as it was, which is 0 after ShowIdle.
    if (playing) {
        if (pShow->recordScene)
            pTime->UpdateTime(pShow->recordScene->curTime);
    } else if (Recording() && recordingTime) {
        pTime->UpdateTime(recordingTime());
    }
}

void CRecordDmxDlg::StopAll()
{
    // Play is a toggle, so calling it with nothing running would start a playback.
    if (Recording() || playing)
        Play();
}

CScene* CRecordDmxDlg::DetachRecordScene()
{
    CScene* scene = pShow->recordScene;
    pShow->recordScene = nullptr;
    if (!scene)
        return nullptr;
    for (CPage* page : pShow->pages) {
        // stopScenes and stopRemoveFlags are parallel lists, so the same index must leave both. If
        // the scene is at index 1 of three, entry 1 goes from each and hasStopScenes stays true;
        // if it was the sole entry, the flag becomes false.
        const int listed = page->stopScenes.indexOf(scene);
        if (listed >= 0) {
            page->stopScenes.removeAt(listed);
            page->stopRemoveFlags.removeAt(listed);
            page->hasStopScenes = !page->stopScenes.isEmpty();
        }
        // The playing state is tested apart from the stopping list, so a page is cleared of the
        // scene in either case.
        if (page->IsPlaying(scene))
            page->StopScene(scene, false);
    }
    return scene;
}

void CRecordDmxDlg::OnOk()
{
    // Stopping comes first because Play finds the scene through pShow->recordScene, which
    // DetachRecordScene sets to null.
    StopAll();
    GetRecordingParameters();
    // A recording kept by an earlier OK and never taken is freed before its pointer is replaced.
    delete recorded;
    recorded = DetachRecordScene();
    pMainWnd->showModified = true;
    accept();
}

void CRecordDmxDlg::OnCancel()
{
    StopAll();
    delete DetachRecordScene();
    // The base class is named on purpose: a plain reject() would come back here through the
    // override and never end.
    QDialog::reject();
}

void CRecordDmxDlg::reject()
{
    OnCancel();
}

// Ownership passes to the caller with the pointer, so a second call returns null and the
// destructor has nothing left to delete.
CScene* CRecordDmxDlg::TakeRecording()
{
    CScene* scene = recorded;
    recorded = nullptr;
    return scene;
}
