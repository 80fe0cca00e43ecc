/*
 * Edits one trigger record through lists and radio buttons. The constructor builds the widgets and
 * loads the record into them; a radio handler then reloads its MIDI or DMX lists from the record
 * and enables those its kind uses. Incoming MIDI messages and key presses only change selections.
 * midiKind and dmxMode hold the kinds being edited until OnOk turns list positions back into
 * stored values. Since lists work by index, loading and storing must apply the same offset to each
 * list.
 */
#include "TriggerDlg.h"
#include "base/VXTranslate.h"
#include "show/Show.h"
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QRadioButton>
#include <QVBoxLayout>

std::function<int(CTriggerDlg&)> CTriggerDlg::execDialog;

namespace {
enum {
    TxUniverse = 68, TxChannel = 86, TxValue = 87, TxMin = 88, TxMax = 89, TxButtons = 204, TxRemote = 205,
    TxContacts = 206, TxAutoRelease = 207, TxTriggers = 208, TxShortcut = 312, TxSelectShortcut = 313,
    TxMidiTrigger = 316, TxNoMidi = 317, TxMidiNote = 318, TxMidiCtrl = 319, TxMidiProg = 320, TxNoDmx = 321,
    TxDmxLevel = 322, TxDmxScale = 323
};
// The record's DMX channel is one byte: channels 1 to 256.
const int kDmxChannels = 256;

QString W(int line)
{
    return CVXTranslate::GetVXWord(line);
}

QLabel* RightLabel(QString const& text)
{
    auto* label = new QLabel(text + " :");
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return label;
}

// The entry for v sits at index v - first, which is why lists starting at 1 need an offset of 1
// when the record holds the number itself. A width pads with zeros: 7 with width 2 shows as "07".
QComboBox* NumberList(int first, int last, int width = 0)
{
    auto* list = new QComboBox;
    for (int v = first; v <= last; v++)
        list->addItem(width ? QString("%1").arg(v, width, 10, QChar('0')) : QString::number(v));
    return list;
}

QGridLayout* BoxGrid(QGroupBox* box)
{
    auto* grid = new QGridLayout(box);
    grid->setContentsMargins(4, 4, 4, 4);
    return grid;
}

// Index v when the list has it, else no selection.
void Select(QComboBox* list, int v)
{
    list->setCurrentIndex(v >= 0 && v < list->count() ? v : -1);
}

// A list shown from the record and enabled, or cleared and disabled.
void Show(QComboBox* list, bool used, int index)
{
    list->setEnabled(used);
    Select(list, used ? index : -1);
}

// The value stored for a list's selection: its index plus offset; a list
// without a selection stores 0.
unsigned char Stored(QComboBox* list, int offset = 0)
{
    // For example, "60" in a list starting at 1 has index 59 and is stored as 60 with offset 1.
    // Without a selection the offset is not added.
    const int i = list->currentIndex();
    return i < 0 ? 0 : (unsigned char)(i + offset);
}
}

CTriggerDlg::CTriggerDlg(CVXTrigger* trigger, bool valueOnly, bool allowAutoRelease, QWidget* parent)
    : QDialog(parent, Qt::Tool), trigger(trigger), valueOnly(valueOnly), allowAutoRelease(allowAutoRelease)
{
    setWindowTitle(W(TxTriggers));
    setModal(true);
    setAutoFillBackground(true);
    if (parent && parent->window())
        setPalette(parent->window()->palette());

    auto* shortcutBox = new QGroupBox(W(TxShortcut));
    auto* shortcutRow = new QHBoxLayout(shortcutBox);
    shortcutRow->setContentsMargins(4, 4, 4, 4);
    shortcutRow->addWidget(new QLabel(W(TxSelectShortcut) + " :"));
    pKeyList = new QComboBox;
    pKeyList->addItems(keyList);
    shortcutRow->addWidget(pKeyList);

    auto* midiBox = new QGroupBox(W(TxMidiTrigger));
    QGridLayout* midiGrid = BoxGrid(midiBox);
    auto* midiGroup = new QButtonGroup(this);
    // The position in these arrays is also the index in pMidiRadios, which the rest of the class
    // addresses by MIDI kind. Texts and slots must therefore follow the values of midiNone,
    // midiNote, midiControl and midiProgram.
    const int midiTexts[4] = {TxNoMidi, TxMidiNote, TxMidiCtrl, TxMidiProg};
    const char* midiSlots[4] = {SLOT(OnRadioMidiNone()), SLOT(OnRadioMidiNote()), SLOT(OnRadioMidiCtrl()),
                                SLOT(OnRadioMidiProg())};
    for (int i = 0; i < 4; i++) {
        pMidiRadios[i] = new QRadioButton(W(midiTexts[i]));
        midiGroup->addButton(pMidiRadios[i]);
        // Qt emits pressed() for the user's press but not for setChecked(), so code that selects a
        // radio has to run the handler itself, as PressMidiRadio does.
        connect(pMidiRadios[i], SIGNAL(pressed()), this, midiSlots[i]);
        midiGrid->addWidget(pMidiRadios[i], i, 0);
    }
    const int midiLabels[4] = {TxChannel, TxValue, TxMin, TxMax};
    // Channels start at 0, so index and channel are the same; the three lists below start at 1 and
    // sit one below their number.
    pMidiChannel = NumberList(0, 15);
    pMidiValue = NumberList(1, 127);
    pMidiMin = NumberList(1, 127);
    pMidiMax = NumberList(1, 127);
    QComboBox* midiLists[4] = {pMidiChannel, pMidiValue, pMidiMin, pMidiMax};
    for (int i = 0; i < 4; i++) {
        midiGrid->addWidget(RightLabel(W(midiLabels[i])), i, 1);
        midiGrid->addWidget(midiLists[i], i, 2);
    }

    auto* dmxBox = new QGroupBox("DMX");
    QGridLayout* dmxGrid = BoxGrid(dmxBox);
    auto* dmxGroup = new QButtonGroup(this);
    // The position is the DMX mode: 0 none, 1 level, 2 scale.
    const int dmxTexts[3] = {TxNoDmx, TxDmxLevel, TxDmxScale};
    const char* dmxSlots[3] = {SLOT(OnRadioDmxNone()), SLOT(OnRadioDmxLevel()), SLOT(OnRadioDmxScale())};
    for (int i = 0; i < 3; i++) {
        pDmxRadios[i] = new QRadioButton(W(dmxTexts[i]));
        dmxGroup->addButton(pDmxRadios[i]);
        connect(pDmxRadios[i], SIGNAL(pressed()), this, dmxSlots[i]);
        dmxGrid->addWidget(pDmxRadios[i], i, 0);
    }
    pDmxUniverse = new QComboBox;
    // Without a show the universe list stays empty and can have no selection.
    const int universes = pShow ? pShow->nbUniverses : 0;
    for (int u = 0; u < universes; u++)
        pDmxUniverse->addItem(QString("%1 %2").arg(W(TxUniverse)).arg(u + 1));
    // Shown from 1 but stored from 0: "1" is kept as 0 and "256" as 255, which still fits the
    // byte.
    pDmxChannel = NumberList(1, kDmxChannels);
    pDmxValue = NumberList(0, 255);
    pDmxMin = NumberList(0, 255);
    pDmxMax = NumberList(0, 255);
    const int dmxLabels[5] = {TxUniverse, TxChannel, TxValue, TxMin, TxMax};
    QComboBox* dmxLists[5] = {pDmxUniverse, pDmxChannel, pDmxValue, pDmxMin, pDmxMax};
    for (int i = 0; i < 5; i++) {
        dmxGrid->addWidget(RightLabel(W(dmxLabels[i])), i, 1);
        dmxGrid->addWidget(dmxLists[i], i, 2);
    }

    auto* saBox = new QGroupBox("SA Triggers");
    QGridLayout* saGrid = BoxGrid(saBox);
    const int saLabels[3] = {TxButtons, TxRemote, TxContacts};
    const int saCounts[3] = {10, 10, 15};
    for (int i = 0; i < 3; i++) {
        pSaLists[i] = NumberList(1, saCounts[i], 2);
        // The blank first entry shifts the numbers so that index and input number agree: "03" is
        // at index 3, and 0 means no input.
        pSaLists[i]->insertItem(0, QString());
        saGrid->addWidget(RightLabel(W(saLabels[i])), i, 0);
        saGrid->addWidget(pSaLists[i], i, 1);
    }

    pAutoRelease = new QCheckBox(W(TxAutoRelease));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    connect(buttons, SIGNAL(accepted()), this, SLOT(OnOk()));
    connect(buttons, SIGNAL(rejected()), this, SLOT(OnCancel()));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(shortcutBox);
    layout->addWidget(midiBox);
    layout->addWidget(dmxBox);
    layout->addWidget(saBox);
    layout->addWidget(pAutoRelease);
    layout->addStretch();
    layout->addWidget(buttons);
    // Larger where a language's texts or the style's boxes need more room.
    setFixedSize(QSize(440, 600).expandedTo(layout->totalSizeHint()));

    // The shortcut, note, program, level and stand-alone choices are all disabled here. A record
    // that uses one of these is shown without it, and OK then stores what is shown.
    if (valueOnly) {
        pKeyList->setCurrentIndex(-1);
        pKeyList->setEnabled(false);
        pMidiRadios[midiNote]->setEnabled(false);
        pMidiRadios[midiProgram]->setEnabled(false);
        PressMidiRadio(trigger->midi.type == midiControl ? midiControl : midiNone);
        pDmxRadios[1]->setEnabled(false);
        PressDmxRadio(trigger->dmx.mode == 2 ? 2 : 0);
        for (QComboBox* list : pSaLists) {
            list->setCurrentIndex(-1);
            list->setEnabled(false);
        }
    } else {
        // The match is exact, including case; a shortcut that is not in the list leaves the box
        // without a selection.
        pKeyList->setCurrentIndex(pKeyList->findText(trigger->shortCut, Qt::MatchExactly | Qt::MatchCaseSensitive));
        const int kind = trigger->midi.type;
        // The kind becomes an array index in PressMidiRadio, so a value outside the known range
        // falls back to none.
        PressMidiRadio(kind >= midiNote && kind <= midiProgram ? kind : midiNone);
        const int mode = trigger->dmx.mode;
        PressDmxRadio(mode == 1 || mode == 2 ? mode : 0);
        for (int i = 0; i < 3; i++)
            Select(pSaLists[i], trigger->saInputs[i]);
    }
    // Where auto release is not allowed, the box is unchecked as well as disabled, so OK stores
    // false whatever the record held.
    pAutoRelease->setChecked(allowAutoRelease && trigger->autoRelease);
    pAutoRelease->setEnabled(allowAutoRelease);
}

void CTriggerDlg::PressMidiRadio(int kind)
{
    pMidiRadios[kind]->setChecked(true);
    switch (kind) {
    case midiNote: OnRadioMidiNote(); break;
    case midiControl: OnRadioMidiCtrl(); break;
    case midiProgram: OnRadioMidiProg(); break;
    default: OnRadioMidiNone(); break;
    }
}

void CTriggerDlg::PressDmxRadio(int mode)
{
    pDmxRadios[mode]->setChecked(true);
    switch (mode) {
    case 1: OnRadioDmxLevel(); break;
    case 2: OnRadioDmxScale(); break;
    default: OnRadioDmxNone(); break;
    }
}

// Values come from the record, not from the lists, so switching kinds discards selections made but
// not yet confirmed. Number, min and max are shown at value - 1: controller 7 selects index 6.
void CTriggerDlg::LoadMidi(int kind, bool withNumber, bool withRange)
{
    midiKind = kind;
    CMidiTrigger const& midi = trigger->midi;
    Show(pMidiChannel, withNumber, midi.channel);
    Show(pMidiValue, withNumber, midi.number - 1);
    Show(pMidiMin, withRange, midi.min - 1);
    Show(pMidiMax, withRange, midi.max - 1);
}

// Mode 1 uses the threshold and mode 2 the range, while both use universe and channel. The values
// are list indexes as they stand, with no offset.
void CTriggerDlg::LoadDmx(int mode, bool withThreshold, bool withRange)
{
    dmxMode = mode;
    CDmxTrigger const& dmx = trigger->dmx;
    const bool used = mode != 0;
    Show(pDmxUniverse, used, dmx.universe);
    Show(pDmxChannel, used, dmx.channel);
    Show(pDmxValue, withThreshold, dmx.threshold);
    Show(pDmxMin, withRange, dmx.min);
    Show(pDmxMax, withRange, dmx.max);
}

void CTriggerDlg::OnRadioMidiNone()
{
    LoadMidi(midiNone, false, false);
}

void CTriggerDlg::OnRadioMidiNote()
{
    LoadMidi(midiNote, true, false);
}

void CTriggerDlg::OnRadioMidiCtrl()
{
    LoadMidi(midiControl, true, true);
}

void CTriggerDlg::OnRadioMidiProg()
{
    LoadMidi(midiProgram, true, false);
}

void CTriggerDlg::OnRadioDmxNone()
{
    LoadDmx(0, false, false);
}

void CTriggerDlg::OnRadioDmxLevel()
{
    LoadDmx(1, true, false);
}

void CTriggerDlg::OnRadioDmxScale()
{
    LoadDmx(2, false, true);
}

void CTriggerDlg::OnOk()
{
    trigger->SetShortCut(pKeyList->currentText());

    CMidiTrigger& midi = trigger->midi;
    midi.type = midiKind;
    // The kind decides which fields are written. For a note or a program, min and max keep what
    // the record had.
    if (midiKind == midiNote || midiKind == midiProgram || midiKind == midiControl) {
        midi.channel = Stored(pMidiChannel);
        midi.number = Stored(pMidiValue, 1);
        if (midiKind == midiControl) {
            midi.min = Stored(pMidiMin, 1);
            midi.max = Stored(pMidiMax, 1);
            // A reversed range, such as 100 to 20, resets the whole MIDI trigger, channel and
            // number included. Equal limits are accepted.
            if (midi.min > midi.max)
                midi = CMidiTrigger();
        }
    } else {
        midi = CMidiTrigger();
    }
    // Runs after every branch, a reset included, so that the text is made from the final values.
    trigger->UpdateStrMidiTrigger();

    CDmxTrigger& dmx = trigger->dmx;
    dmx.mode = dmxMode;
    if (dmxMode == 1 || dmxMode == 2) {
        dmx.universe = Stored(pDmxUniverse);
        dmx.channel = Stored(pDmxChannel);
        // Level mode leaves min and max alone, while scale mode clears the threshold. A reversed
        // range resets the DMX trigger just as it does for MIDI.
        if (dmxMode == 1) {
            dmx.threshold = Stored(pDmxValue);
        } else {
            dmx.threshold = 0;
            dmx.min = Stored(pDmxMin);
            dmx.max = Stored(pDmxMax);
            if (dmx.min > dmx.max)
                dmx = CDmxTrigger();
        }
    } else {
        dmx = CDmxTrigger();
    }
    trigger->UpdateStrDmxTrigger();

    for (int i = 0; i < 3; i++)
        trigger->saInputs[i] = Stored(pSaLists[i]);
    trigger->autoRelease = pAutoRelease->isChecked();
    accept();
}

void CTriggerDlg::OnCancel()
{
    reject();
}

void CTriggerDlg::MidiEvent(eMidiCmdType kind, int channel, int number, int)
{
    // Besides ignoring other messages, this keeps kind usable as an index into pMidiRadios.
    if (kind != midiNote && kind != midiControl && kind != midiProgram)
        return;
    if (valueOnly && kind != midiControl)
        return;
    // The radio is pressed only when the kind changes, because pressing reloads the lists from the
    // record. While a controller keeps sending, the min and max the user has picked therefore
    // survive.
    if (!pMidiRadios[kind]->isChecked())
        PressMidiRadio(kind);
    midiKind = kind;
    Select(pMidiChannel, channel);
    Select(pMidiValue, number - 1);
}

void CTriggerDlg::keyPressEvent(QKeyEvent* event)
{
    const int key = event->key();
    if (key == Qt::Key_Escape) {
        reject();
        return;
    }
    // Escape and Return are handled before learning, so neither can be learned as a shortcut. The
    // event is not passed to QDialog, whose own key handling therefore does not run.
    if (key == Qt::Key_Return) {
        OnOk();
        return;
    }
    if (valueOnly)
        return;
    QString name;
    // The map goes from name to key code, so the name has to be searched by value; the first match
    // in the map's order wins.
    for (auto it = keyMap.constBegin(); it != keyMap.constEnd(); ++it)
        if (it.value() == key) {
            name = it.key();
            break;
        }
    pKeyList->setCurrentIndex(pKeyList->findText(name, Qt::MatchExactly | Qt::MatchCaseSensitive));
}
