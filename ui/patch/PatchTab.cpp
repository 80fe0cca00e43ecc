/*
 * Turns the user's choice of a profile, universe, first channel and count into fixture and matrix
 * records, and lets those records be moved, copied, renamed and removed. The records in lists are
 * the one source for what is free: Occupancy recounts them for a universe, and the first-channel
 * list, the count limit and the patching loops build on it. Patching runs through
 * UpdateBeforePatch, which settles the profile pointer and the base name before a record is made.
 * Selection, copy buffer and matrix records hold plain pointers to the same records, so code that
 * deletes one must take it out of them too. The busy flag keeps the controls' change signals from
 * re-entering the handlers that refill them. Addresses count from 0 inside and from 1 in the
 * controls.
 */
#include "PatchTab.h"
#include "MatrixDlg.h"
#include "MatrixWnd.h"
#include "PatchWnd.h"
#include "ProfilesList.h"
#include "base/VXTranslate.h"
#include "base/widgets/FitText.h"
#include "base/widgets/VXFileDialog.h"
#include "base/widgets/VXMessageBox.h"
#include "base/widgets/VXTabs.h"
#include "files/VXFile.h"
#include "show/Fixture.h"
#include "show/FixtureProfile.h"
#include "show/Matrix.h"
#include "show/Show.h"
#include <QAction>
#include <QBoxLayout>
#include <QButtonGroup>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSaveFile>
#include <QSpinBox>
#include <QToolBar>
#include <algorithm>
#include <array>

// Replaces the input dialog of Rename when set. The last argument brings the present name in and
// takes the new one out; returning false counts as a cancel.
std::function<bool(QWidget*, QString const&, QString const&, QString&)> CPatchTab::getText;

namespace {
// A relative path, so it is looked up from the working directory. Folder browsing compares against
// this exact text to know that it is at the top.
const QString libraryRoot = QStringLiteral("Profiles");
const QString patchImages = QStringLiteral(":/Tavrex/Images/Patch/");
const QString profileFilter = QStringLiteral("Profiles (*.kvp *.vxp)");
// Imports from the selection, numbered for the whole program run.
int importCounter = 1;

QString Word(int line)
{
    return CVXTranslate::GetVXWord(line);
}

QString Colon(int line)
{
    return Word(line) + QStringLiteral(" :");
}

QLabel* FixedLabel(QString const& text, int width, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setFixedWidth(width);
    return label;
}

// Takes the index counted from 0 and shows it counted from 1: index 0 reads as universe 1.
QString UniverseName(int universe)
{
    return QStringLiteral("%1 %2").arg(Word(68)).arg(universe + 1);
}

// The left column's boxes get their common width here, so a larger extra must reach each box or
// the column becomes ragged.
QGridLayout* BoxGrid(QGroupBox* box, int extra)
{
    box->setFixedWidth(270 + extra);
    auto* grid = new QGridLayout(box);
    grid->setContentsMargins(10, 10, 10, 10);
    grid->setSpacing(10);
    return grid;
}

// Occupied channels of one universe, as running counts: the channels
// [c, c + n) hold a record when used[c + n] - used[c] > 0.
std::array<int, 513> Occupancy(QList<CDrawFixture*> const& records, int universe)
{
    // Marked channel by channel first, so two records that overlap during a move do not count a
    // channel twice. The clamps keep a record outside 0 to 511 from writing past the array, and a
    // record whose last channel lies before its first marks nothing.
    std::array<bool, 512> taken{};
    for (CDrawFixture const* record : records)
        if (record->universe == universe)
            for (int c = std::max(0, record->address); c <= std::min(511, record->lastChannel); c++)
                taken[c] = true;
    // One entry more than there are channels, so that a range ending on channel 511 can still be
    // looked up as used[512].
    std::array<int, 513> used{};
    for (int c = 0; c < 512; c++)
        used[c + 1] = used[c] + (taken[c] ? 1 : 0);
    return used;
}

// The range is free when the running count does not grow across it. With one record on channels 10
// to 12, used[10] is 0 and used[11] is 1: five channels from 5 are free (used[10] equals used[5]),
// three from 8 are not (used[11] differs from used[8]). The bounds are tested first because they
// guard the array reads.
bool FreeIn(std::array<int, 513> const& used, int first, int count)
{
    return first >= 0 && count >= 1 && first + count <= 512 && used[first + count] == used[first];
}
}

CPatchTab::CPatchTab(QWidget* parentDialog) : QWidget(parentDialog), dialog(parentDialog)
{
    setMinimumSize(960, 510);
    setAutoFillBackground(true);
    // Without a show the tab still works, with four universes. The number is fixed for the life of
    // the tab: one grid and one combo entry are made for each.
    nbUniverses = pShow ? pShow->nbUniverses : 4;

    auto action = [this](QString const& file, int text, const char* slot) {
        auto* a = new QAction(QIcon(patchImages + file), Word(text), this);
        connect(a, SIGNAL(triggered()), this, slot);
        return a;
    };
    copyAction = action(QStringLiteral("Copy.png"), 53, SLOT(Copy()));
    pasteAction = action(QStringLiteral("Paste.png"), 54, SLOT(Paste()));
    renameAction = action(QStringLiteral("Rename.png"), 76, SLOT(Rename()));
    removeAction = action(QStringLiteral("Remove.png"), 42, SLOT(Remove()));
    importAction = action(QStringLiteral("Import.png"), 135, SLOT(ImportProfileFromSelection()));
    updateAction = action(QStringLiteral("Update.png"), 85, SLOT(UpdateSelectionProfiles()));
    editMatrixAction = action(QStringLiteral("EditMatrix.png"), 66, SLOT(EditMatrix()));

    toolBar = new QToolBar(this);
    toolBar->setIconSize(QSize(24, 24));
    toolBar->setToolButtonStyle(Qt::ToolButtonIconOnly);
    toolBar->addAction(copyAction);
    toolBar->addAction(pasteAction);
    toolBar->addAction(renameAction);
    toolBar->addAction(removeAction);
    toolBar->addSeparator();
    toolBar->addAction(importAction);
    toolBar->addAction(updateAction);
    toolBar->addSeparator();
    toolBar->addAction(editMatrixAction);
    auto* spacer = new QWidget(toolBar);
    spacer->setFixedHeight(24);
    spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    toolBar->addWidget(spacer);
    dipSwitch = new CDipSwitchCtrl(toolBar);
    toolBar->addWidget(dipSwitch);
    // Has to follow the creation of the actions and of dipSwitch, since it sets the state of them
    // all.
    UpdateToolBar();

    // The address controls and their labels are 120 pixels wide, unless the
    // style frames a combo box too widely for the last universe's name, or a
    // label's translation is longer: then they, and the left column's boxes
    // with them, grow by what is missing.
    const int extra = qMax(0, ComboWidth({UniverseName(nbUniverses - 1)}, font()) - 120);
    int labelWidth = 120;
    // A temporary label, child of the tab so that it takes over its font, is measured for each of
    // the three texts.
    for (int text : {68, 72, 73})
        labelWidth = qMax(labelWidth, QLabel(Colon(text), this).sizeHint().width());
    // With a combo box 10 pixels too narrow and a label 140 wide, the boxes grow by 10 + 20 = 30,
    // from 270 to 300.
    const int boxExtra = extra + labelWidth - 120;

    // The profile to patch: the edited one under a name, or the library's.
    auto* currentBox = new QGroupBox(this);
    QGridLayout* grid = BoxGrid(currentBox, boxExtra);
    radioCurrent = new QRadioButton(Word(102), currentBox);
    nameEdit = new QLineEdit(currentBox);
    nameEdit->setFixedWidth(180);
    nameEdit->setAlignment(Qt::AlignCenter);
    grid->addWidget(radioCurrent, 0, 0, 1, 2);
    grid->addWidget(FixedLabel(Colon(0), 60, currentBox), 1, 0);
    grid->addWidget(nameEdit, 1, 1);
    connect(nameEdit, &QLineEdit::textEdited, this, &CPatchTab::OnNameEdited);

    auto* listBox = new QGroupBox(this);
    grid = BoxGrid(listBox, boxExtra);
    radioList = new QRadioButton(Word(103), listBox);
    auto* importButton = new QPushButton(QStringLiteral("..."), listBox);
    importButton->setFixedWidth(30);
    connect(importButton, &QPushButton::clicked, this, &CPatchTab::OnImportProfile);
    auto* radioRow = new QHBoxLayout;
    radioRow->addWidget(radioList);
    radioRow->addStretch();
    radioRow->addWidget(importButton);
    manufacturerLabel = FixedLabel(QString(), 90, listBox);
    manufacturerCombo = new QComboBox(listBox);
    manufacturerCombo->setFixedWidth(150);
    profilesList = new CProfilesList(listBox);
    // Why the entry picked cannot be patched; shown for a damaged file only.
    libraryNote = new QLabel(listBox);
    libraryNote->setWordWrap(true);
    libraryNote->hide();
    grid->addLayout(radioRow, 0, 0, 1, 2);
    grid->addWidget(manufacturerLabel, 1, 0);
    grid->addWidget(manufacturerCombo, 1, 1);
    grid->addWidget(profilesList, 2, 0, 1, 2);
    grid->addWidget(libraryNote, 3, 0, 1, 2);
    connect(manufacturerCombo, SIGNAL(currentIndexChanged(int)), this, SLOT(OnManufacturerChanged(int)));
    connect(profilesList, &QListWidget::currentItemChanged, this, &CPatchTab::OnSelProfileChanged);
    connect(profilesList, &QListWidget::itemDoubleClicked, this, &CPatchTab::OnSelProfileDblClicked);

    auto* addressBox = new QGroupBox(this);
    grid = BoxGrid(addressBox, boxExtra);
    universeCombo = new QComboBox(addressBox);
    firstChanCombo = new QComboBox(addressBox);
    countSpin = new QSpinBox(addressBox);
    matrixButton = new QPushButton(Word(75), addressBox);
    patchButton = new QPushButton(Word(61), addressBox);
    int row = 0;
    for (auto [text, control] : {std::pair<int, QWidget*>{68, universeCombo}, {72, firstChanCombo}, {73, countSpin}}) {
        control->setFixedWidth(120 + extra);
        grid->addWidget(FixedLabel(Colon(text), labelWidth, addressBox), row, 0);
        grid->addWidget(control, row++, 1);
    }
    for (QPushButton* button : {matrixButton, patchButton}) {
        button->setFixedSize(120, 30);
        button->setEnabled(false);
    }
    grid->addWidget(matrixButton, row, 0);
    grid->addWidget(patchButton, row, 1);
    connect(matrixButton, &QPushButton::clicked, this, &CPatchTab::OnMatrix);
    connect(patchButton, &QPushButton::clicked, this, &CPatchTab::OnPatch);
    connect(universeCombo, SIGNAL(currentIndexChanged(int)), this, SLOT(OnUniverseChanged(int)));
    connect(firstChanCombo, SIGNAL(currentIndexChanged(int)), this, SLOT(On1stChanChanged(int)));
    connect(countSpin, SIGNAL(valueChanged(int)), this, SLOT(OnNbFixtChanged(int)));

    auto* radios = new QButtonGroup(this);
    radios->setExclusive(true);
    radios->addButton(radioCurrent);
    radios->addButton(radioList);
    // The press is used, not the click, because it arrives before the button becomes checked and
    // so lets OnRadioList refuse the choice. Calling setChecked from code sends no press, so
    // SetMode0 and OnSelProfileChanged can set the buttons without running these handlers.
    connect(radioCurrent, &QRadioButton::pressed, this, &CPatchTab::OnRadioCurrent);
    connect(radioList, &QRadioButton::pressed, this, &CPatchTab::OnRadioList);

    auto* left = new QVBoxLayout;
    left->addWidget(currentBox);
    left->addWidget(listBox, 1);
    left->addWidget(addressBox);

    universeTabs = new CVXTabWidget(this);
    universeTabs->setTabPosition(QTabWidget::South);
    universeTabs->setUsesScrollButtons(true);
    const QIcon xlr(patchImages + QStringLiteral("XLR.png"));
    for (int u = 0; u < nbUniverses; u++) {
        auto* wnd = new CPatchWnd(u, this, universeTabs);
        grids.append(wnd);
        universeTabs->addTab(wnd, xlr, QStringLiteral("#%1").arg(u + 1));
    }
    // Connected after the tabs were added, as adding the first tab already changes the current
    // one.
    connect(universeTabs, &QTabWidget::currentChanged, this, &CPatchTab::OnTabChanged);
    auto* right = new QVBoxLayout;
    right->setSpacing(0);
    right->addWidget(toolBar);
    right->addWidget(universeTabs, 1);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addLayout(left);
    layout->addLayout(right, 1);

    // Filled last: the first entry added becomes current and runs OnUniverseChanged, which needs
    // the tabs, the tool bar and the address controls.
    for (int u = 0; u < nbUniverses; u++)
        universeCombo->addItem(UniverseName(u));
    universeCombo->setCurrentIndex(0);
    OnManufacturerChanged(0);
    radioCurrent->setChecked(true);
}

CPatchTab::~CPatchTab()
{
    // The library profile can go because the records point to registered copies of it. The show's
    // own fixtures, matrices and profiles are not deleted here.
    delete listProfile;
    qDeleteAll(lists.fixtures);
    qDeleteAll(lists.matrices);
}

// ---------------------------------------------------------------- the patch entered

void CPatchTab::InsertFixture(CFixture* fixture)
{
    // The matrix id of -1 marks a fixture outside any matrix. SetFixture then binds the record to
    // the show's fixture, so that its removal can be reported later.
    auto* record = new CDrawFixture(fixture->profile, fixture->universe, fixture->address, -1);
    record->SetFixture(fixture);
    lists.fixtures.append(record);
}

// Enters each member twice by the same pointer: in the overall fixture list, which decides what is
// free, and in the matrix record. Fixtures and cells run parallel, so a member without a cell gets
// an empty rectangle to keep the indexes in step.
void CPatchTab::InsertMatrix(CMatrix* matrix)
{
    auto* record = new CDrawMatrix(matrix);
    for (int k = 0; k < matrix->fixtures.size(); k++) {
        CFixture* fixture = matrix->fixtures[k];
        auto* member = new CDrawFixture(fixture->profile, fixture->universe, fixture->address, fixture->matrixId);
        member->SetFixture(fixture);
        lists.fixtures.append(member);
        record->fixtures.append(member);
        QRect const* cell = matrix->cells.value(k);
        record->cells.append(new QRect(cell ? *cell : QRect()));
    }
    lists.matrices.append(record);
}

// ---------------------------------------------------------------- free places and refresh

bool CPatchTab::IsFreePlace(int universe, int first, int count) const
{
    // Counted anew at every call, so a record that OnPatch appended a moment ago is already seen.
    return FreeIn(Occupancy(lists.fixtures, universe), first, count);
}

// Slides a window of channelCount channels from the start, through the following universes, until
// it meets a taken channel or the end of the last universe. The window positions are counted, then
// turned into fixtures by dividing and rounding up. For 10 channels from channel 0 of an empty
// last universe there are 503 positions, 0 to 502, and (503 + 9) / 10 gives 51 fixtures, which
// fill 510 channels. endAddress is the absolute channel, universe * 512 + channel, where the
// window stopped.
int CPatchTab::GetNbFixtMax(int firstChannel, int channelCount, int universe, int& endAddress) const
{
    const int n = channelCount;
    if (n < 1)
        return 0;
    endAddress = nbUniverses * 512;
    // A negative start means that the first-channel list is empty; endAddress has been set by
    // then, so the caller reads a defined value.
    if (firstChannel < 0)
        return 0;
    int count = 0;
    int c = firstChannel;
    for (int u = universe; u < nbUniverses; u++) {
        const auto used = Occupancy(lists.fixtures, u);
        bool stop = false;
        while (c < 512) {
            if (c + n > 512) {
                if (u == nbUniverses - 1) {
                    endAddress = u * 512 + c;
                    stop = true;
                }
                break; // the positions that do not fit at the end are not counted
            }
            if (!FreeIn(used, c, n)) {
                endAddress = u * 512 + c;
                stop = true;
                break;
            }
            count++;
            c++;
        }
        if (stop)
            break;
        // A run goes on at the start of the next universe. A start of 512, as EditMatrix can pass
        // behind a member that ends on channel 511, skips the loop above and lands here as well.
        c = 0;
    }
    return (count + n - 1) / n;
}

// Refills the list of possible first channels and decides whether the two patch buttons can be
// used. While busy is set, the combo's change signal reaches UpdateNbFixt without effect, so
// callers that need the count limit must call UpdateNbFixt afterwards.
void CPatchTab::Update1stChan(bool selectFirst)
{
    if (busy)
        return;
    busy = true;
    const QString remembered = firstChanCombo->currentText();
    firstChanCombo->clear();
    if (!curProfile) {
        matrixButton->setEnabled(false);
        patchButton->setEnabled(false);
        busy = false;
        return;
    }
    const int u = universeCombo->currentIndex();
    const int n = PatchChannelCount(curProfile);
    if (n >= 1 && n <= 512) {
        const auto used = Occupancy(lists.fixtures, u);
        QStringList items;
        // Overlapping places are offered too: for 10 channels in an empty universe the entries run
        // from 1 to 503, not in steps of ten.
        for (int s = 0; s <= 512 - n; s++)
            if (FreeIn(used, s, n))
                items << QString::number(s + 1);
        firstChanCombo->addItems(items);
    }
    const bool nameMissing = mode == 0 && nameEdit->text().isEmpty();
    if (firstChanCombo->count() > 0) {
        // The channel shown before is kept if it is still free; otherwise, or when selectFirst is
        // set, the index falls back to 0, the lowest free place.
        const int found = selectFirst ? -1 : firstChanCombo->findText(remembered, Qt::MatchExactly | Qt::MatchCaseSensitive);
        firstChanCombo->setCurrentIndex(std::max(0, found));
    }
    // A profile larger than a universe leaves the buttons usable, to say why
    // it cannot be patched.
    const bool enable = (firstChanCombo->count() > 0 || n > 512) && !nameMissing;
    matrixButton->setEnabled(enable);
    patchButton->setEnabled(enable);
    busy = false;
}

void CPatchTab::UpdateNbFixt()
{
    if (busy || !curProfile)
        return;
    busy = true;
    // The entry's text, not its index, gives the channel, because taken places are missing from
    // the list. The text "1" stands for channel 0.
    const int first = firstChanCombo->count() > 0 ? firstChanCombo->currentText().toInt() - 1 : -1;
    int end = 0;
    const int m = GetNbFixtMax(first, PatchChannelCount(curProfile), universeCombo->currentIndex(), end);
    if (m < 1)
        countSpin->setRange(0, 0);
    else
        countSpin->setRange(1, m);
    busy = false;
}

// The record selected last decides whether a matrix can be edited and which address the switch
// control shows: address 0 shows as 1, and 0 is passed when nothing is selected.
void CPatchTab::UpdateToolBar()
{
    const bool any = !selection.isEmpty();
    copyAction->setEnabled(any);
    renameAction->setEnabled(any);
    removeAction->setEnabled(any);
    importAction->setEnabled(any);
    pasteAction->setEnabled(!copyBuffer.isEmpty());
    updateAction->setEnabled(any && curProfile);
    editMatrixAction->setEnabled(any && selection.last()->matrixId >= 0);
    dipSwitch->SetAddress(any ? selection.last()->address + 1 : 0);
}

// The order matters: the count limit is worked out from the first channel that Update1stChan has
// just put into the combo.
void CPatchTab::Refresh()
{
    Update1stChan(false);
    UpdateNbFixt();
    UpdateToolBar();
}

void CPatchTab::RepaintGrids()
{
    for (CPatchWnd* grid : grids)
        grid->update();
}

// The saved places run parallel to the selection by index, so the three lists must be emptied,
// extended and shortened together. The tool bar is not refreshed here.
void CPatchTab::ClearSelection()
{
    selection.clear();
    savedAddresses.clear();
    savedUniverses.clear();
}

// Combo and tabs set each other. The round ends because a control sends no change signal when it
// is given the index it already has. The first free place is chosen since the channel shown
// belonged to the other universe.
void CPatchTab::OnUniverseChanged(int index)
{
    if (index >= 0)
        universeTabs->setCurrentIndex(index);
    Update1stChan(true);
    UpdateNbFixt();
    UpdateToolBar();
}

// A tab picked by the user drops the selection, while a move that crosses into another universe
// sets universeSwitch to keep it. The selection is cleared before the combo changes, because the
// combo's handler refreshes the tool bar from it.
void CPatchTab::OnTabChanged(int index)
{
    if (!universeSwitch)
        ClearSelection();
    universeCombo->setCurrentIndex(index);
}

void CPatchTab::On1stChanChanged(int)
{
    UpdateNbFixt();
}

void CPatchTab::OnNbFixtChanged(int)
{
    Update1stChan(false);
}

void CPatchTab::OnNameEdited(QString const& text)
{
    const int n = PatchChannelCount(curProfile);
    if (!curProfile || text.isEmpty() || n == 0) {
        matrixButton->setEnabled(false);
        patchButton->setEnabled(false);
        return;
    }
    // Enabled buttons mean that a place has already been found, so the search is run only when the
    // name turns from empty to filled.
    if (patchButton->isEnabled())
        return;
    if (n > 512) {
        matrixButton->setEnabled(true);
        patchButton->setEnabled(true);
        return;
    }
    const auto used = Occupancy(lists.fixtures, universeCombo->currentIndex());
    for (int s = 0; s <= 512 - n; s++)
        if (FreeIn(used, s, n)) {
            matrixButton->setEnabled(true);
            patchButton->setEnabled(true);
            return;
        }
}

// ---------------------------------------------------------------- selection and moves

CDrawFixture* CPatchTab::FixtureAt(int universe, int channel) const
{
    // When a move has put two records on the same channel, the one earlier in the list is
    // returned.
    for (CDrawFixture* record : lists.fixtures)
        if (record->universe == universe && channel >= record->address && channel <= record->lastChannel)
            return record;
    return nullptr;
}

// A null record clears the selection. A record not yet selected replaces the selection unless
// toggle is set or clearFirst is not; one already selected leaves it alone, so a group stays
// together when one of its members is picked again.
void CPatchTab::Select(CDrawFixture* record, bool toggle, bool wholeMatrix, bool clearFirst)
{
    if (!record) {
        ClearSelection();
        return;
    }
    const int at = selection.indexOf(record);
    if (at < 0 && !toggle && clearFirst)
        ClearSelection();
    auto append = [this](CDrawFixture* r) {
        // The place is saved along with the pointer; moves are measured from it and can be undone
        // to it.
        selection.append(r);
        savedAddresses.append(r->address);
        savedUniverses.append(r->universe);
    };
    // Adds the members that lie in the same universe as the record; those in other universes stay
    // out. Toggle does not take a matrix out again on this path.
    if (record->matrixId >= 0 && wholeMatrix) {
        for (CDrawFixture* member : lists.fixtures)
            if (member->matrixId == record->matrixId && member->universe == record->universe
                && !selection.contains(member))
                append(member);
        return;
    }
    const int now = selection.indexOf(record);
    if (now < 0) {
        append(record);
    } else if (toggle) {
        selection.removeAt(now);
        savedAddresses.removeAt(now);
        savedUniverses.removeAt(now);
    }
}

// Makes the present places the saved ones, which ends a move: a later restore or offset starts
// from here. The channels given up and taken then show in the free places.
void CPatchTab::UpdateSelectedAdresses()
{
    for (int i = 0; i < selection.size(); i++) {
        selection[i]->overlap = false;
        savedAddresses[i] = selection[i]->address;
        savedUniverses[i] = selection[i]->universe;
    }
    Update1stChan(false);
    UpdateNbFixt();
    UpdateToolBar();
}

// Undoes a move by putting the records back to their saved places. Records whose saved universe is
// not the given one leave the selection, and the loop runs backwards so that removing one does not
// shift those still to come.
void CPatchTab::RestoreSelectedAdresses(int universe)
{
    for (int i = selection.size() - 1; i >= 0; i--) {
        CDrawFixture* record = selection[i];
        record->overlap = false;
        record->universe = savedUniverses[i];
        record->SetAddress(savedAddresses[i]);
        if (record->universe != universe) {
            selection.removeAt(i);
            savedAddresses.removeAt(i);
            savedUniverses.removeAt(i);
        }
    }
}

// Shifts the selection as a block. The offset counts from the saved addresses, not the present
// ones, so repeated calls during one drag do not add up. The records' universe is left alone; the
// argument serves the overlap test.
void CPatchTab::MoveSelectedFixtures(int universe, int offset)
{
    if (selection.isEmpty())
        return;
    // Limited record by record, each test with the offset left by the previous ones.
    for (int i = 0; i < selection.size(); i++) {
        const int saved = savedAddresses[i];
        const int n = PatchChannelCount(selection[i]->profile);
        // To the left, saved addresses 5 and 2 cut an offset of -8 first to -5, then to -2. To the
        // right, a 10-channel fixture saved at 500 cuts an offset of 5 to 512 - 500 - 10 = 2 and
        // ends on channel 511. The offset must be final before the first record is moved, or the
        // distances between them would change.
        if (offset < 0) {
            if (saved + offset < 0)
                offset = -saved;
        } else if (saved + offset + n > 511) {
            offset = 512 - saved - n;
        }
    }
    for (int i = 0; i < selection.size(); i++) {
        CDrawFixture* record = selection[i];
        record->SetAddress(savedAddresses[i] + offset);
        record->overlap = !IsSpaceFree(universe, record);
    }
}

void CPatchTab::SetCurrentUniverse(int universe)
{
    const int shown = universeTabs->currentIndex();
    if (universe == shown || universe < 0 || universe >= grids.size())
        return;
    // Raised before the tab changes, because OnTabChanged runs inside that call and would
    // otherwise clear the selection being carried over.
    universeSwitch = true;
    universeTabs->setCurrentIndex(universe);
    if (shown >= 0 && shown < grids.size())
        grids[universe]->TakeOverDrag(grids[shown]);
    // The saved universes keep their old values, so RestoreSelectedAdresses can still take the
    // move back.
    for (CDrawFixture* record : selection) {
        record->universe = universe;
        record->overlap = !IsSpaceFree(universe, record);
    }
    universeSwitch = false;
}

// Tests the record's channels against the other records of the universe. Selected records are
// passed over because they move together and may still hold an old place. Both ends count as
// occupied: 10 to 19 beside 20 to 29 is free, beside 19 to 28 it is not. A record without channels
// blocks nothing.
bool CPatchTab::IsSpaceFree(int universe, CDrawFixture const* record) const
{
    for (CDrawFixture const* other : lists.fixtures) {
        if (other == record || other->universe != universe || selection.contains(const_cast<CDrawFixture*>(other)))
            continue;
        if (other->address <= record->lastChannel && other->lastChannel >= record->address
            && other->lastChannel >= other->address)
            return false;
    }
    return true;
}

// ---------------------------------------------------------------- the profile to patch

void CPatchTab::SetMode0()
{
    // Changes the mode and the button but not curProfile, which the caller has to set where
    // needed.
    mode = 0;
    radioCurrent->setChecked(true);
}

void CPatchTab::OnRadioCurrent()
{
    mode = 0;
    curProfile = pEditProfile;
    Refresh();
}

// Returns to the profile last loaded from the library. If none was loaded yet, the user is told so
// and the tab goes back to the edited profile's mode.
void CPatchTab::OnRadioList()
{
    if (listProfile) {
        mode = 1;
        curProfile = listProfile;
        Refresh();
        return;
    }
    // Released while not down, the button stays unchecked.
    radioList->setDown(false);
    VXInformation(this, Word(70), Word(169));
    SetMode0();
}

// The name and the mode are set before the refresh because the buttons depend on both: in mode 0
// an empty name disables them. Setting the text from code does not run OnNameEdited.
void CPatchTab::UpdateProfile(QString const& name)
{
    curProfile = pEditProfile;
    nameEdit->setText(name);
    if (mode == 1)
        SetMode0();
    Refresh();
}

// Without a profile the refresh empties the first-channel list and disables both patch buttons.
void CPatchTab::ResetProfile()
{
    curProfile = nullptr;
    nameEdit->clear();
    if (mode == 1)
        SetMode0();
    Refresh();
}

// The flag told that the previous edited profile had gone into records; the renewed one has not
// been patched yet, so it starts cleared.
void CPatchTab::OnEditedProfileRenewed()
{
    editedProfilePatched = false;
    if (mode == 1)
        SetMode0();
    curProfile = pEditProfile;
    Refresh();
}

// The returned pointer is the very object entered in the show's two profile lists, so the caller
// must not delete it while a show is there.
CFixtureProfile* CPatchTab::RegisterCopy(CFixtureProfile const* source)
{
    auto* copy = new CFixtureProfile(*source);
    if (pShow) {
        pShow->profiles.append(copy);
        pShow->editedProfiles.append(copy);
    }
    return copy;
}

void CPatchTab::AddNewListProfile()
{
    if (listProfile)
        curProfile = RegisterCopy(listProfile);
}

// The gate before patching: on success name holds the base name and curProfile the object that the
// records may point to, so callers must read curProfile afterwards. An oversized profile brings a
// warning, an empty one or a missing name just returns false. The selection is cleared in any
// case, so a caller that needs it has to collect it first.
bool CPatchTab::UpdateBeforePatch(QString& name)
{
    ClearSelection();
    const int n = PatchChannelCount(curProfile);
    if (n > 512) {
        VXWarning(this, Word(69), Word(74) + QLatin1Char('\n') + Colon(98) + QStringLiteral(" %1 > 512").arg(n));
        return false;
    }
    if (n < 1)
        return false;
    name.clear();
    if (mode == 1) {
        name = QFileInfo(curProfile->path).completeBaseName();
        // Records never get the list profile itself: one registered copy per
        // chosen entry, shared by the patches that follow.
        if (listCopyNeeded || !listCopy) {
            if (!listProfile)
                return false;
            // OnSelProfileChanged raises listCopyNeeded for each new entry. Patching three times
            // from one entry therefore registers a single copy.
            listCopy = RegisterCopy(listProfile);
            listCopyNeeded = false;
        }
        curProfile = listCopy;
        return true;
    }
    name = nameEdit->text();
    if (name.isEmpty())
        return false;
    if (pEditProfile && storeEditedProfile)
        storeEditedProfile();
    // EditMatrix later takes the base name back from this path: the name Spot is stored as
    // Spot.kvp and read again as Spot.
    curProfile->path = name + QStringLiteral(".kvp");
    editedProfilePatched = true;
    return true;
}

// ---------------------------------------------------------------- patching

void CPatchTab::SetFixtName(CDrawFixture* record, QString const& base)
{
    // A record with a number keeps it, so renaming changes just the base. A new one gets the
    // lowest number not in use: with 1, 2 and 4 taken it becomes 3. The walk needs the numbers
    // sorted, and duplicates do not disturb it. A record must be in the fixture list before the
    // next one is named, or both would get the same number.
    if (record->id == -1) {
        QList<int> ids;
        for (CDrawFixture const* other : lists.fixtures)
            if (other != record && other->id > 0)
                ids << other->id;
        std::sort(ids.begin(), ids.end());
        int id = 1;
        for (int taken : ids)
            if (taken == id)
                id++;
            else if (taken > id)
                break;
        record->id = id;
    }
    record->name = base + QStringLiteral(".%1").arg(record->id);
}

// Places the fixtures one behind the other and moves on to channel 0 of the next universe when one
// no longer fits. It stops with a warning at the first taken place; the records made until then
// stay.
void CPatchTab::OnPatch()
{
    QString name;
    if (!UpdateBeforePatch(name))
        return;
    // The controls are read into variables before the loop, because a tab change inside it runs
    // OnUniverseChanged, which refills the first-channel list and may alter the count.
    int u = universeCombo->currentIndex();
    int c = firstChanCombo->currentText().toInt() - 1;
    const int total = countSpin->value();
    const int n = PatchChannelCount(curProfile);
    if (c < 0 || u < 0)
        return;
    CFixtureProfile* profile = curProfile;
    universeTabs->setCurrentIndex(u);
    for (int k = 1; k <= total; k++) {
        // With 10 channels, a fixture at 500 ends on 509 and stays; the next would start at 510
        // and goes to the following universe.
        if (c + n > 512) {
            if (u == nbUniverses - 1) {
                VXWarning(this, Word(69), Word(74));
                break;
            }
            u++;
            universeTabs->setCurrentIndex(u);
            c = 0;
        }
        if (!IsFreePlace(u, c, n)) {
            VXWarning(this, Word(69), Word(74));
            break;
        }
        auto* record = new CDrawFixture(profile, u, c, -1);
        SetFixtName(record, name);
        lists.fixtures.append(record);
        c += n;
    }
    Update1stChan(false);
    UpdateNbFixt();
    // Back to one fixture, or to 0 when no room is left. The minimum is right only after
    // UpdateNbFixt has set the range.
    countSpin->setValue(countSpin->minimum());
    RepaintGrids();
}

void CPatchTab::Copy()
{
    // Pointers are copied, not records: Paste reads the sources as they are at that time, and code
    // deleting a record has to clear it from here.
    copyBuffer = selection;
    UpdateToolBar();
}

// Puts the copies into the universe shown, behind its highest occupied channel; gaps further down
// are not filled. With channel 99 as the last one taken, the first copy starts at 100. Matrix
// members are passed over because a copy would belong to no matrix record.
void CPatchTab::Paste()
{
    const int u = universeTabs->currentIndex();
    int start = 0;
    for (CDrawFixture const* record : lists.fixtures)
        if (record->universe == u)
            start = std::max(start, record->lastChannel + 1);
    for (CDrawFixture* source : copyBuffer) {
        if (source->matrixId >= 0)
            continue;
        const int n = PatchChannelCount(source->profile);
        if (n < 1 || start > 512 - n)
            continue; // a smaller one further on may still fit
        auto* record = new CDrawFixture(*source, u, start);
        SetFixtName(record, source->GetBaseName());
        lists.fixtures.append(record);
        start += n;
    }
    RepaintGrids();
}

void CPatchTab::Rename()
{
    if (selection.isEmpty())
        return;
    QString text = selection.first()->GetBaseName();
    bool ok = false;
    if (getText) {
        ok = getText(this, Word(76), Word(0), text);
    } else {
        LockOnTopWnds();
        text = QInputDialog::getText(this, Word(76), Word(0), QLineEdit::Normal, text, &ok);
        RestoreOnTopWnds();
    }
    if (!ok || text.isEmpty())
        return;
    for (CDrawFixture* record : selection)
        SetFixtName(record, text);
    RepaintGrids();
}

// Deletes the selected records after taking them out of their matrix, the selection and the
// fixture list. What exists in the show is noted in the removed lists, not deleted here. The loop
// runs backwards so that removals do not shift the indexes still to visit.
void CPatchTab::Remove()
{
    for (int i = lists.fixtures.size() - 1; i >= 0; i--) {
        CDrawFixture* record = lists.fixtures[i];
        const int at = selection.indexOf(record);
        if (at < 0)
            continue;
        if (record->matrixId >= 0) {
            for (int m = 0; m < lists.matrices.size(); m++) {
                CDrawMatrix* matrix = lists.matrices[m];
                if (matrix->id != record->matrixId)
                    continue;
                const int k = matrix->GetFixtIndex(record);
                if (k >= 0) {
                    // Member and cell go together to keep the two lists parallel; the cell is
                    // owned by the matrix record and must be deleted with it.
                    matrix->fixtures.removeAt(k);
                    if (k < matrix->cells.size())
                        delete matrix->cells.takeAt(k);
                }
                // A matrix without members is dropped too. Its show matrix is noted before the
                // record is deleted, and the break below leaves the loop before the shortened list
                // is indexed again.
                if (matrix->fixtures.isEmpty()) {
                    if (!matrix->isNew && matrix->matrix)
                        lists.removedMatrices.append(matrix->matrix);
                    delete lists.matrices.takeAt(m);
                }
                break;
            }
        }
        if (!record->isNew && record->fixture)
            lists.removedFixtures.append(record->fixture);
        selection.removeAt(at);
        if (at < savedAddresses.size())
            savedAddresses.removeAt(at);
        if (at < savedUniverses.size())
            savedUniverses.removeAt(at);
        lists.fixtures.removeAt(i);
        delete record;
    }
    ClearSelection();
    // Emptied completely, since it may hold pointers to the records just deleted.
    copyBuffer.clear();
    RepaintGrids();
    Update1stChan(false);
    UpdateNbFixt();
    UpdateToolBar();
}

// ---------------------------------------------------------------- the library

void CPatchTab::OnManufacturerChanged(int)
{
    // Filling the combo changes its index as well; without this test each refill would walk on
    // into another folder.
    if (busy)
        return;
    busy = true;
    // The first call opens the top folder. After that, picking a folder goes down, from Profiles
    // to Profiles/A, and the two dots go up again by cutting at the last slash.
    if (libraryFolder.isEmpty()) {
        libraryFolder = libraryRoot;
    } else {
        const QString choice = manufacturerCombo->currentText();
        if (choice == QLatin1String(".."))
            libraryFolder = libraryFolder.left(libraryFolder.lastIndexOf('/'));
        else if (!choice.isEmpty())
            libraryFolder += QLatin1Char('/') + choice;
    }
    FillLibrary();
    // Must come before the refresh, as Update1stChan and UpdateNbFixt return at once while busy is
    // set.
    busy = false;
    // Emptying the list may have dropped the current profile.
    Refresh();
}

// Rebuilds the profile list and the folder choice from libraryFolder. Callers must hold off the
// folder combo, by busy or a signal blocker, or adding the entries would count as the user's
// choice of a folder.
void CPatchTab::FillLibrary()
{
    if (libraryFolder.isEmpty())
        libraryFolder = libraryRoot;
    const QDir folder(libraryFolder);
    const QDir::SortFlags order = QDir::Name | QDir::IgnoreCase;
    profilesList->clear();
    for (QString const& file : folder.entryList(QDir::Files, order)) {
        QString name = file;
        RemoveExtension(name);
        profilesList->AddProfile(name, libraryFolder + QLatin1Char('/') + file);
    }
    QStringList folders = folder.entryList(QDir::Dirs | QDir::NoDot, order);
    // At the top the way up is taken out, which keeps browsing inside the library folder.
    if (libraryFolder == libraryRoot)
        folders.removeAll(QStringLiteral(".."));
    manufacturerCombo->clear();
    manufacturerCombo->addItems(folders);
    // No entry stays current, so picking any of them, the first included, is a change and sends
    // the signal.
    manufacturerCombo->setCurrentIndex(-1);
    manufacturerLabel->setText(libraryFolder == libraryRoot ? Colon(96)
                                                            : libraryFolder.mid(libraryFolder.lastIndexOf('/') + 1)
                                                                  + QStringLiteral(" :"));
}

void CPatchTab::RefreshLibrary()
{
    // The selected entry and the profile loaded from it stay as they are:
    // only the list learns of the files now there.
    QListWidgetItem* current = profilesList->currentItem();
    // The path is copied now, because refilling the list deletes the item. It serves to find the
    // same file again; if that file is gone, no entry is selected but the loaded profile remains.
    const QString selected = current ? current->data(Qt::UserRole + 1).toString() : QString();
    const QSignalBlocker listQuiet(profilesList);
    const QSignalBlocker comboQuiet(manufacturerCombo);
    FillLibrary();
    for (int i = 0; i < profilesList->count(); i++)
        if (!selected.isEmpty() && profilesList->item(i)->data(Qt::UserRole + 1).toString() == selected) {
            profilesList->setCurrentRow(i);
            break;
        }
}

// Loads the picked entry and switches to library mode. The new object becomes curProfile before
// the refresh, which reads its channel count.
void CPatchTab::OnSelProfileChanged(QListWidgetItem* current, QListWidgetItem*)
{
    listCopyNeeded = true;
    for (CPatchWnd* grid : grids)
        grid->ReleaseDragFixture();
    if (mode != 1) {
        mode = 1;
        radioList->setChecked(true);
    }
    if (!current) {
        // The loaded profile itself is kept, so the library radio button can bring it back
        // although no entry is current.
        curProfile = nullptr;
    } else {
        // No record points to this object, since patching hands out registered copies; curProfile
        // may, and is set anew below.
        delete listProfile;
        const QString path = current->data(Qt::UserRole + 1).toString();
        // A damaged file still gives an empty profile: nothing to patch.
        listProfile = new CFixtureProfile;
        current->setData(CProfilesList::readRole, true);
        if (!listProfile->Open(path, false))
            profilesList->SetFault(current, ProfileFault(path));
        curProfile = listProfile;
    }
    const bool damaged = current && current->data(CProfilesList::faultRole).isValid();
    if (damaged)
        libraryNote->setText(QStringLiteral("%1\n%2\n%3")
                                 .arg(QFileInfo(current->data(Qt::UserRole + 1).toString()).fileName(),
                                      current->data(CProfilesList::faultRole).toString(), Word(488)));
    libraryNote->setVisible(damaged);
    Refresh();
}

void CPatchTab::OnSelProfileDblClicked(QListWidgetItem*)
{
    OnPatch();
}

// Copies a chosen file into the library folder being shown, then lists and selects it, and
// selecting it loads it through OnSelProfileChanged.
void CPatchTab::OnImportProfile()
{
    const QString source = VXGetOpenFileName(this, QStringLiteral("Import profile"), libraryRoot, profileFilter);
    if (source.isEmpty())
        return;
    const QString fileName = QFileInfo(source).fileName();
    const QString destination = libraryFolder + QLatin1Char('/') + fileName;
    QString name = fileName;
    RemoveExtension(name);
    const QFileInfo target(destination);
    // Canonical paths see through links and relative parts. A file picked from the library folder
    // itself is not written over itself, only selected.
    const bool sameFile = target.exists() && target.canonicalFilePath() == QFileInfo(source).canonicalFilePath();
    if (!sameFile) {
        // Only a readable profile enters the library, and nothing past the
        // reader's own limit is read: no junk is listed as damaged ever after.
        QByteArray bytes;
        QString ignored;
        CFixtureProfile probe;
        if (!CVXFile::LoadRaw(source, bytes, ignored) || !probe.Open(source, false)) {
            VXWarning(this, Word(69), ProfileFault(source));
            return;
        }
        if (target.exists()
            && VXQuestion(this, QStringLiteral("Import profile"),
                          QStringLiteral("%1 already exists, do you want to overwrite it?").arg(destination))
                   != QMessageBox::Yes)
            return;
        // Written beside the destination, then put in its place: a failed
        // copy leaves the library as it was.
        QSaveFile out(destination);
        // The chain stops at the first failure, so a short write is not committed and the
        // destination keeps its former content.
        const bool copied = out.open(QIODevice::WriteOnly) && out.write(bytes) == bytes.size() && out.commit();
        if (!copied) {
            VXWarning(this, Word(69), Word(71));
            return;
        }
    }
    bool listed = false;
    for (int i = 0; i < profilesList->count(); i++)
        listed = listed || profilesList->item(i)->data(Qt::UserRole + 1).toString() == destination;
    // An overwritten file already has its entry; adding it again would list it twice.
    if (!listed)
        profilesList->AddProfile(name, destination);
    for (int i = 0; i < profilesList->count(); i++)
        if (profilesList->item(i)->data(Qt::UserRole).toString() == name) {
            profilesList->setCurrentRow(i);
            break;
        }
}

// Hands a copy of the selection's common profile to the receiver of profileImported. Path and
// current mode must agree throughout the selection; a record without a profile counts as
// different, even when selected alone.
void CPatchTab::ImportProfileFromSelection()
{
    if (selection.isEmpty())
        return;
    CDrawFixture const* first = selection.first();
    for (CDrawFixture const* record : selection)
        if (!record->profile || !first->profile || record->profile->path != first->profile->path
            || record->profile->curMode != first->profile->curMode) {
            VXInformation(this, QStringLiteral("Import profile"),
                          QStringLiteral("There are different types of selected profiles"));
            return;
        }
    auto* copy = new CFixtureProfile(*first->profile);
    // The counter makes repeated imports of one profile differ: the first ends in _I1.kvp, the
    // next in _I2.kvp. The tab keeps no pointer to the copy after the signal.
    ReplaceExtension(copy->path, QStringLiteral("_I%1.kvp").arg(importCounter++));
    emit profileImported(copy);
}

// Gives the selected records the current profile. The channel counts must be equal because the
// addresses and last channels stay as they are. The selection is checked completely before
// anything changes, so a mismatch leaves the patch untouched.
void CPatchTab::UpdateSelectionProfiles()
{
    if (!curProfile)
        return;
    const int n = PatchChannelCount(curProfile);
    QList<CDrawFixture*> records;
    QList<CDrawMatrix*> matrices;
    for (CDrawFixture* record : selection) {
        if (PatchChannelCount(record->profile) != n) {
            VXInformation(this, QStringLiteral("Update profile(s)"),
                          QStringLiteral("The number of channels doesn't match with the selected profiles"));
            return;
        }
        if (record->matrixId < 0) {
            if (!records.contains(record))
                records << record;
            continue;
        }
        // One selected member brings in its whole matrix, members in other universes included,
        // because a matrix has a single profile.
        for (CDrawMatrix* matrix : lists.matrices)
            if (matrix->id == record->matrixId && !matrices.contains(matrix)) {
                matrices << matrix;
                for (CDrawFixture* member : matrix->fixtures)
                    if (!records.contains(member))
                        records << member;
            }
    }
    QString name;
    // Called after the records were collected, since it clears the selection. It may also replace
    // curProfile by the registered copy, which is what the loops below must assign.
    if (!UpdateBeforePatch(name))
        return;
    for (CDrawFixture* record : records)
        record->profile = curProfile;
    // The matrix record follows its members; EditMatrix takes profile and channel count from it.
    for (CDrawMatrix* matrix : matrices)
        matrix->profile = curProfile;
    RepaintGrids();
    UpdateToolBar();
}

// When set, it is called in place of the modal dialog and returns the dialog's result code.
std::function<int(CMatrixDlg&)> CPatchTab::runMatrixDlg;

namespace {
int RunMatrixDlg(CMatrixDlg& dlg)
{
    return CPatchTab::runMatrixDlg ? CPatchTab::runMatrixDlg(dlg) : dlg.exec();
}
}

// Finds the lowest start of count consecutive numbers that no record outside the matrix uses. With
// 1, 2 and 6 taken elsewhere, a matrix of three starts at 3 and takes 3 to 5. The matrix's own
// numbers do not count, as they are given out anew.
int CPatchTab::MatrixIdBase(int matrixId, int count) const
{
    for (int k = 1;; k++) {
        bool taken = false;
        for (CDrawFixture const* record : lists.fixtures)
            if (record->matrixId != matrixId && record->id >= k && record->id <= k + count - 1) {
                taken = true;
                break;
            }
        if (!taken)
            return k;
    }
}

// Carries the dialog's cells over into records, for a new matrix when matrix is null, else into
// the existing one. The places are checked in full before the first change, so a false return
// leaves the patch as it was.
bool CPatchTab::ApplyMatrix(CMatrixDlg& dlg, CDrawMatrix* matrix, CFixtureProfile* profile, QString const& base)
{
    CMatrixWnd* w = dlg.matrixWnd;
    const int n = PatchChannelCount(profile);
    // The -2 differs from the -1 of fixtures outside a matrix, so for a new matrix no record is
    // exempt from the check.
    const int ownId = matrix ? matrix->id : -2;
    // Every live cell must land on free channels of a universe the show has
    // (the edited matrix's own members aside); otherwise nothing changes.
    for (int i = 0; i < w->nbItems; i++) {
        if (!w->IsLive(i))
            continue;
        const int u = w->universes[i], c = w->channels[i];
        bool free = u >= 0 && u < nbUniverses && c >= 0 && c + n <= 512;
        for (CDrawFixture const* other : lists.fixtures) {
            if (!free)
                break;
            if (other->matrixId == ownId && ownId >= 0)
                continue;
            if (other->universe == u && other->address <= c + n - 1 && other->lastChannel >= c)
                free = false;
        }
        if (!free) {
            VXWarning(this, Word(69), Word(74));
            return false;
        }
    }
    const bool isNew = !matrix;
    if (isNew) {
        // The matrix gets the lowest id not yet in use, counted from 1 and separately from the
        // fixture numbers.
        int id = 1;
        while (std::any_of(lists.matrices.begin(), lists.matrices.end(), [id](CDrawMatrix* m) { return m->id == id; }))
            id++;
        matrix = new CDrawMatrix(profile, id, w->nbX, w->nbY);
    } else {
        // Done before members may be deleted further down, so that the selection and the tool bar
        // hold no pointer to them.
        ClearSelection();
        UpdateToolBar();
        matrix->edited = true;
        matrix->columns = w->nbX;
        matrix->rows = w->nbY;
    }
    // The whole grid, gaps included, is reserved as one block. A cell numbered 1 gets the id k
    // itself: with k = 3, numbers 1, 2 and 3 become 3, 4 and 5.
    const int k = MatrixIdBase(matrix->id, w->nbX * w->nbY);
    QList<CDrawFixture*> kept;
    for (int i = 0; i < w->nbItems; i++) {
        QRect r;
        if (!w->GetItemRect(i, r))
            continue;
        CDrawFixture* record = isNew ? nullptr : w->records.value(i);
        const int at = record ? matrix->GetFixtIndex(record) : -1;
        // A cell without a record of this matrix gets a new one, entered in the fixture list and
        // the matrix alike; a known member is moved in place and keeps its link to the show's
        // fixture.
        if (at < 0) {
            record = new CDrawFixture(profile, w->universes[i], w->channels[i], matrix->id);
            record->id = w->numbers[i] + k - 1;
            lists.fixtures.append(record);
            matrix->fixtures.append(record);
            matrix->cells.append(new QRect(r));
        } else {
            record->universe = w->universes[i];
            record->SetAddress(w->channels[i]);
            record->id = w->numbers[i] + k - 1;
            if (at < matrix->cells.size())
                *matrix->cells[at] = r;
        }
        // The id is set before this call, so SetFixtName keeps it and does not search for the
        // lowest free number.
        SetFixtName(record, base);
        kept << record;
    }
    if (isNew) {
        lists.matrices.append(matrix);
    } else {
        // Has to wait until kept is complete: members missing from it are deleted, and the show's
        // fixtures among them are noted as removed.
        matrix->RemoveMissingFixtures(kept, lists.fixtures, lists.removedFixtures);
        // A deleted record must not stay where Paste or a move would read it.
        for (int i = copyBuffer.size() - 1; i >= 0; i--)
            if (!lists.fixtures.contains(copyBuffer[i]))
                copyBuffer.removeAt(i);
        UpdateToolBar();
    }
    return true;
}

// Opens the editor for the matrix of the record selected last and applies the result to the same
// record.
void CPatchTab::EditMatrix()
{
    if (selection.isEmpty() || selection.last()->matrixId < 0)
        return;
    const int id = selection.last()->matrixId;
    CDrawMatrix* matrix = nullptr;
    for (CDrawMatrix* m : lists.matrices)
        if (m->id == id) {
            matrix = m;
            break;
        }
    if (!matrix || matrix->fixtures.isEmpty())
        return;
    const int n = PatchChannelCount(matrix->profile);
    if (n < 1)
        return;
    int fc = 0, fu = 0, lc = 0, lu = 0, end = 0;
    matrix->GetFirstAddress(fc, fu);
    matrix->GetLastAddress(lc, lu);
    // The room behind the matrix is measured from the channel after its highest member: with that
    // member at 90 and 10 channels, from 100. The matrix's own members are added to get the
    // dialog's limit.
    const int m = GetNbFixtMax(lc + n, n, lu, end);
    CMatrixDlg dlg(matrix->profile, fu, fc, matrix->columns, matrix->rows, end, m + matrix->fixtures.size(), this);
    dlg.matrixWnd->InitFromMatrix(matrix);
    if (RunMatrixDlg(dlg) != QDialog::Accepted)
        return;
    // The members take the profile's file name as their base again, also where Rename had given
    // them another.
    const QString base = QFileInfo(matrix->profile->path).completeBaseName();
    if (ApplyMatrix(dlg, matrix, matrix->profile, base)) {
        Update1stChan(false);
        UpdateNbFixt();
    }
    RepaintGrids();
}

// Offers a new matrix starting at the chosen place. The profile is settled before the dialog
// opens, so after a cancel a copy registered from the library stays and serves the next patch of
// that entry.
void CPatchTab::OnMatrix()
{
    QString name;
    if (!UpdateBeforePatch(name))
        return;
    const int u = universeCombo->currentIndex();
    const int c = firstChanCombo->currentText().toInt() - 1;
    const int n = PatchChannelCount(curProfile);
    if (u < 0 || c < 0 || n < 1)
        return;
    int end = 0;
    const int m = GetNbFixtMax(c, n, u, end);
    if (m < 1)
        return;
    universeTabs->setCurrentIndex(u);
    // Proposes the largest square that fits, at most 10 by 10: room for 20 fixtures gives 4 by 4,
    // since 25 would be too many, and room for 150 gives 10 by 10.
    int side = 1;
    while ((side + 1) * (side + 1) <= m && side < 10)
        side++;
    CMatrixDlg dlg(curProfile, u, c, side, side, end, m, this);
    if (RunMatrixDlg(dlg) != QDialog::Accepted)
        return;
    if (ApplyMatrix(dlg, nullptr, curProfile, name)) {
        Update1stChan(false);
        countSpin->setValue(countSpin->minimum());
    }
    RepaintGrids();
}
