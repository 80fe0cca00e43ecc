/*
 * Lists one check box for each MIDI port and opens or closes the ports to match when Apply runs.
 * The constructor takes names and states from the host's CMidiManager, and the position in inputs
 * is the port number used later.
 */
#include "MidiPage.h"
#include "OptionsHost.h"
#include "Common/Midi/MidiManager.h"
#include "base/VXTranslate.h"
#include "base/widgets/VXMessageBox.h"
#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

CMidiPage::CMidiPage(COptionsHost& host, QWidget* parent)
    : QWidget(parent), host(host)
{
    CMidiManager& midi = host.OptionsMidi();
    pInputBox = new QGroupBox(this);
    auto* column = new QVBoxLayout(pInputBox);
    column->setContentsMargins(4, 4, 4, 4);
    column->addSpacing(10);
    const int count = midi.GetPortCount();
    for (int i = 0; i < count; i++) {
        auto* check = new QCheckBox(midi.GetPortName(i), pInputBox);
        check->setChecked(midi.GetPortState(i));
        column->addWidget(check);
        inputs.append(check);
    }
    // The label is not added to inputs, so Apply has nothing to go through.
    if (count == 0) {
        auto* row = new QHBoxLayout;
        row->addWidget(new QLabel("!! NO MIDI INPUT !!", pInputBox));
        column->addLayout(row);
    }
    column->addSpacing(10);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(pInputBox);
    layout->addStretch();
    UpdateLanguage();
}

void CMidiPage::Apply()
{
    CMidiManager& midi = host.OptionsMidi();
    QString error = "Cannot open midi device(s) :";
    bool failed = false;
    // Both bounds are needed: the port count is asked again here and may differ from the number of
    // boxes built.
    for (int i = 0; i < midi.GetPortCount() && i < inputs.size(); i++) {
        const bool checked = inputs[i]->isChecked();
        midi.SetPortState(i, checked);
        // Reading the state back reveals a port that did not open. The loop goes on, so one
        // warning names all the failed ports. Their boxes stay checked, and the next Apply tries
        // them again.
        if (checked && !midi.GetPortState(i)) {
            error += QString("\n- %1").arg(midi.GetPortName(i));
            failed = true;
        }
    }
    if (failed)
        VXWarning(this, CVXTranslate::GetVXWord(69), error);
}

void CMidiPage::UpdateLanguage()
{
    pInputBox->setTitle(CVXTranslate::GetVXWord(315));
}
