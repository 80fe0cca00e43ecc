/*
 * Builds a page of twelve trigger buttons and lets the user reassign what fires each live command.
 * The constructor loads every record from pIniFile and ties the button to a slot through
 * kCommands. A press runs that slot, then OnTrig, which looks up the allowed trigger kinds, then
 * SetTrigger, which opens the main window's editor and writes the result back. The command number
 * is the shared index for kCommands, triggers, labels, buttons and the settings arrays, so all of
 * them must stay in the same order.
 */
#include "CommandsPage.h"
#include "OptionsHost.h"
#include "base/VXTranslate.h"
#include "show/MainHooks.h"
#include <QDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
struct CommandDef {
    int text;
    const char* slot;
    bool allTriggers;  // shortcut, note, program change, DMX level, stand-alone
    bool autoRelease;
};
// The first six rows fill the Scenes box and the last six the Live box. Each row's slot must pass
// on the row's own index, or a press would edit another command's record.
const CommandDef kCommands[NbLiveCommands] = {
    {369, SLOT(OnTrigBlackOut()), true, true},
    {370, SLOT(OnTrigBeamOn()), true, true},
    {2, SLOT(OnTrigNext()), true, false},
    {371, SLOT(OnTrigPause()), true, true},
    {245, SLOT(OnTrigDimmer()), false, false},
    {246, SLOT(OnTrigSpeed()), false, false},
    {369, SLOT(OnTrigCommonBlackOut()), true, true},
    {370, SLOT(OnTrigCommonBeamOn()), true, true},
    {2, SLOT(OnTrigCommonNext()), true, false},
    {371, SLOT(OnTrigCommonPause()), true, true},
    {245, SLOT(OnTrigCommonDimmer()), false, false},
    {246, SLOT(OnTrigCommonSpeed()), false, false},
};

QGridLayout* BoxGrid(QGroupBox* box)
{
    auto* grid = new QGridLayout(box);
    grid->setContentsMargins(4, 4, 4, 4);
    return grid;
}
}

CCommandsPage::CCommandsPage(COptionsHost& host, QWidget* parent)
    : QWidget(parent), host(host)
{
    pScenesBox = new QGroupBox("Scenes triggers", this);
    pLiveBox = new QGroupBox("Live triggers", this);
    QGridLayout* grids[2] = {BoxGrid(pScenesBox), BoxGrid(pLiveBox)};
    for (int i = 0; i < NbLiveCommands; i++) {
        CVXTrigger& t = triggers[i];
        t.SetShortCut(pIniFile->liveShortCuts[i]);
        t.SetMidiTrigger(pIniFile->liveMidiTriggers[i]);
        t.SetDmxTrigger(pIniFile->liveDmxTriggers[i]);
        t.SetSaTrigger(pIniFile->liveSaTriggers[i]);
        t.autoRelease = pIniFile->liveAutoReleases[i];
        // Two label and button pairs go on each grid row. For i = 7, box is 1 and cell is 1, so
        // the label lands in row 0, column 2 and the button in column 3.
        const int box = i / 6;
        QGroupBox* parentBox = box == 0 ? pScenesBox : pLiveBox;
        pLabels[i] = new QLabel(parentBox);
        pButtons[i] = new QPushButton(t.GetStrTrigger(), parentBox);
        connect(pButtons[i], SIGNAL(pressed()), this, kCommands[i].slot);
        const int cell = i % 6;
        grids[box]->addWidget(pLabels[i], cell / 2, (cell % 2) * 2);
        grids[box]->addWidget(pButtons[i], cell / 2, (cell % 2) * 2 + 1);
    }
    pFadingBox = new QGroupBox("Fading", this);
    BoxGrid(pFadingBox);
    pTimeLineBox = new QGroupBox(this);
    BoxGrid(pTimeLineBox);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(pScenesBox);
    layout->addWidget(pLiveBox);
    layout->addWidget(pFadingBox);
    layout->addWidget(pTimeLineBox);
    layout->addStretch();
    UpdateLanguage();
}

void CCommandsPage::OnTrig(int command)
{
    SetTrigger(command, !kCommands[command].allTriggers, kCommands[command].autoRelease, pButtons[command]);
}

void CCommandsPage::SetTrigger(int command, bool noKeyNoteProg, bool allowAutoRelease, QPushButton* button)
{
    if (command < 0 || command >= NbLiveCommands)
        return;
    // The editor works on a copy, so that only OK changes the record.
    CVXTrigger edited = triggers[command];
    if (pMainWnd->EditTrigger(&edited, noKeyNoteProg, allowAutoRelease, this)) {
        CVXTrigger& t = triggers[command];
        t = edited;
        // A negative keyCode means no key is assigned, so an empty string is stored instead of
        // whatever text shortCut holds.
        pIniFile->liveShortCuts[command] = t.keyCode >= 0 ? t.shortCut : QString();
        pIniFile->liveMidiTriggers[command] = t.SaveMidiTrigger();
        pIniFile->liveDmxTriggers[command] = t.SaveDmxTrigger();
        pIniFile->liveSaTriggers[command] = t.SaveSaTrigger();
        pIniFile->liveAutoReleases[command] = t.autoRelease;
        button->setText(t.GetStrTrigger());
    }
}

void CCommandsPage::UpdateLanguage()
{
    for (int i = 0; i < NbLiveCommands; i++)
        pLabels[i]->setText(CVXTranslate::GetVXWord(kCommands[i].text) + " :");
    pTimeLineBox->setTitle(CVXTranslate::GetVXWord(346));
}
