/*
 * Builds the matrix dialog and keeps its controls in step with the grid editor in matrixWnd, which
 * holds the cells and addresses. A new first address refills the fixtures-per-universe list, whose
 * selection sets the editor's addressing, recomputes maximum and rebuilds the grid. The two size
 * fields limit each other so that the live cells stay within maximum. The updating flag mutes
 * these handlers while code changes the controls. During test play a timer steps the editor and
 * the slider together, and done() ends the play before the dialog closes.
 */
#include "MatrixDlg.h"
#include "MatrixWnd.h"
#include "PatchRecords.h"
#include "base/VXTranslate.h"
#include "base/widgets/SmallControls.h"
#include <QAction>
#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QScrollArea>
#include <QSpinBox>
#include <QTimer>
#include <QToolBar>

namespace {
// The index is cast to eMatrixOrder and the text names the icon file, so the sequence must match
// both.
const char* kOrderNames[16] = {"H1", "H2", "H3", "H4", "H5", "H6", "H7", "H8",
                               "V1", "V2", "V3", "V4", "V5", "V6", "V7", "V8"};

QString Word(int line)
{
    return CVXTranslate::GetVXWord(line);
}

// A width of 0 leaves the label at its natural size.
QLabel* Label(QString const& text, QWidget* parent, int width = 0)
{
    auto* label = new QLabel(text + QStringLiteral(" :"), parent);
    if (width)
        label->setFixedWidth(width);
    return label;
}
}

CMatrixDlg::CMatrixDlg(CFixtureProfile* profile, int firstUniverse, int firstChannel, int columns, int rows,
                       int endAddress, int maxFixtures, QWidget* parent)
    : QDialog(parent, Qt::Tool), maximum(maxFixtures), callerMaximum(maxFixtures)
{
    setWindowTitle(Word(75));
    if (parent && parent->window())
        setPalette(parent->window()->palette());
    setAutoFillBackground(true);

    // The slot is passed as a member pointer, so each action is connected as it is made. None of
    // the slots runs before the user triggers it.
    auto action = [this](QString const& icon, QString const& text, void (CMatrixDlg::*slot)()) {
        auto* a = new QAction(QIcon(QStringLiteral(":/Tavrex/Images/Patch/") + icon), text, this);
        connect(a, &QAction::triggered, this, slot);
        return a;
    };
    defaultAction = action(QStringLiteral("DragDrop.png"), Word(57), &CMatrixDlg::DefaultMode);
    addRemoveAction =
        action(QStringLiteral("AddRemove.png"), Word(38) + QStringLiteral(" / ") + Word(42), &CMatrixDlg::AddRemoveMode);
    selectAction = action(QStringLiteral("Select.png"), Word(106), &CMatrixDlg::SelectMode);
    // These three are not in an action group. SetMode sets all three check marks itself, which
    // also restores the mark when the user clicks the mode already active.
    for (QAction* a : {defaultAction, addRemoveAction, selectAction})
        a->setCheckable(true);
    defaultAction->setChecked(true);
    removeAction = action(QStringLiteral("Remove.png"), Word(42), &CMatrixDlg::Remove);
    removeAction->setEnabled(false);
    zoomAction = action(QStringLiteral("ZoomIn.png"), Word(46), &CMatrixDlg::Zoom);
    playAction = action(QStringLiteral("Play.png"), Word(50), &CMatrixDlg::Play);
    for (int o = 0; o < 16; o++) {
        const QString name = QString::fromLatin1(kOrderNames[o]);
        orderActions[o] = new QAction(QIcon(QStringLiteral(":/Tavrex/Images/Patch/Matrix/") + name + ".png"), name, this);
        // matrixWnd is created further down. The lambda reads it only when the action is
        // triggered, by which time it exists.
        connect(orderActions[o], &QAction::triggered, this,
                [this, o] { matrixWnd->SetOrder(eMatrixOrder(o), followingCheck->isChecked()); });
    }

    auto toolBar = [this]() {
        auto* bar = new QToolBar(this);
        bar->setIconSize(QSize(32, 32));
        bar->setToolButtonStyle(Qt::ToolButtonIconOnly);
        return bar;
    };
    mainToolBar = toolBar();
    mainToolBar->addAction(defaultAction);
    mainToolBar->addAction(addRemoveAction);
    mainToolBar->addAction(selectAction);
    mainToolBar->addAction(removeAction);
    mainToolBar->addSeparator();
    mainToolBar->addAction(zoomAction);
    mainToolBar->addSeparator();
    mainToolBar->addAction(playAction);
    playSlider = new CVXSlider(Qt::Horizontal, this);
    playSlider->setEnabled(false);
    connect(playSlider, &QSlider::valueChanged, this, &CMatrixDlg::OnSliderMoved);
    mainToolBar->addWidget(playSlider);
    followingCheck = new QCheckBox(Word(438), this);
    followingCheck->setChecked(true);
    QToolBar* orderBars[4];
    for (int b = 0; b < 4; b++) {
        orderBars[b] = toolBar();
        for (int o = 0; o < 4; o++)
            orderBars[b]->addAction(orderActions[b * 4 + o]);
    }
    // H1-H4, H5-H8, V1-V4, V5-V8.

    nameEdit = new QLineEdit(QStringLiteral("Matrix"), this);
    nameEdit->setAlignment(Qt::AlignCenter);
    nameEdit->setMaximumWidth(160);
    xSpin = new QSpinBox(this);
    ySpin = new QSpinBox(this);
    // The range comes before the values, because a QSpinBox clamps to its range and starts with 0
    // to 99. The signals are connected after both, since the handlers use matrixWnd, which does
    // not exist yet.
    for (QSpinBox* spin : {xSpin, ySpin})
        spin->setRange(1, std::max(1, maximum));
    xSpin->setValue(columns);
    ySpin->setValue(rows);
    connect(xSpin, QOverload<int>::of(&QSpinBox::valueChanged), this, &CMatrixDlg::OnXValueChanged);
    connect(ySpin, QOverload<int>::of(&QSpinBox::valueChanged), this, &CMatrixDlg::OnYValueChanged);
    firstAddrCombo = new QComboBox(this);
    perUnivCombo = new QComboBox(this);
    lastAddrLabel = new QLabel(this);
    for (QWidget* w : {static_cast<QWidget*>(firstAddrCombo), static_cast<QWidget*>(perUnivCombo),
                       static_cast<QWidget*>(lastAddrLabel)})
        w->setFixedWidth(80);

    matrixWnd = new CMatrixWnd(profile, firstUniverse, firstChannel, endAddress, columns, rows, this);
    connect(matrixWnd, &CMatrixWnd::selChanged, this, &CMatrixDlg::OnMatrixSelChanged);
    scrollArea = new QScrollArea(this);
    scrollArea->setWidgetResizable(true);
    scrollArea->setWidget(matrixWnd);

    auto* previewBox = new QGroupBox(Word(215), this);
    auto* previewArea = new QScrollArea(previewBox);
    previewArea->setAlignment(Qt::AlignCenter);
    // The scroll area takes ownership of the preview, so it needs no parent here.
    previewArea->setWidget(new C2DFixtureWnd(profile));
    (new QVBoxLayout(previewBox))->addWidget(previewArea);
    auto* orderBox = new QGroupBox(Word(470), this);
    auto* orderLayout = new QVBoxLayout(orderBox);
    orderLayout->setContentsMargins(4, 4, 4, 4);
    orderLayout->setSpacing(0);
    orderLayout->addWidget(followingCheck);
    orderLayout->addSpacing(4);
    for (QToolBar* bar : orderBars)
        orderLayout->addWidget(bar);
    auto* patchBox = new QGroupBox(Word(61), this);
    auto* legend = new QGridLayout(patchBox);
    // Six rows suffice, because MatrixUniverseColor repeats after six colours. Universes are
    // counted from 0 inside and shown from 1.
    for (int i = 0; i < 6; i++) {
        auto* swatch = new QLabel(patchBox);
        QPixmap pm(16, 16);
        pm.fill(MatrixUniverseColor(i));
        swatch->setPixmap(pm);
        legend->addWidget(swatch, i, 0);
        legend->addWidget(new QLabel(Word(68) + QStringLiteral(" %1").arg(firstUniverse + 1 + i), patchBox), i, 1);
    }
    legend->setRowStretch(6, 1);

    // Only start addresses from which a whole fixture fits are offered: with 10 channels the list
    // ends at 503, and 503 to 512 is the last possible fixture.
    const int n = std::max(1, PatchChannelCount(profile));
    for (int k = 1; k <= 513 - n; k++)
        firstAddrCombo->addItem(QString::number(k));
    // Connected after the list is filled, because adding the first item to an empty combo box
    // selects it and emits currentIndexChanged.
    connect(firstAddrCombo, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &CMatrixDlg::On1stAddrChanged);
    connect(perUnivCombo, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &CMatrixDlg::OnNbFixtPerUnivChanged);
    firstAddrCombo->setCurrentIndex(0);
    // The first item is already selected, so setCurrentIndex(0) emits nothing. This direct call is
    // what sets up the addressing and builds the first grid.
    UpdateNbFixtPerUniv();

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* fields = new QHBoxLayout;
    fields->setContentsMargins(10, 0, 10, 0);
    auto* left = new QGridLayout;
    left->addWidget(Label(Word(0), this, 100), 0, 0);
    left->addWidget(nameEdit, 0, 1, 1, 3);
    left->addWidget(Label(Word(104), this, 100), 1, 0);
    left->addWidget(xSpin, 1, 1);
    left->addWidget(new QLabel(QStringLiteral("  x  "), this), 1, 2, Qt::AlignCenter);
    left->addWidget(ySpin, 1, 3);
    auto* right = new QGridLayout;
    const int texts[3] = {467, 469, 468};
    QWidget* values[3] = {firstAddrCombo, perUnivCombo, lastAddrLabel};
    for (int r = 0; r < 3; r++) {
        right->addWidget(Label(Word(texts[r]), this), r, 0, Qt::AlignRight);
        right->addWidget(values[r], r, 1);
    }
    fields->addLayout(left);
    fields->addStretch(1);
    fields->addLayout(right);
    auto* side = new QVBoxLayout;
    side->addWidget(previewBox);
    side->addWidget(orderBox);
    side->addStretch(1);
    auto* middle = new QHBoxLayout;
    middle->addWidget(scrollArea, 1);
    middle->addLayout(side);
    middle->addWidget(patchBox);
    auto* main = new QVBoxLayout(this);
    main->addWidget(mainToolBar);
    main->addLayout(fields);
    main->addLayout(middle, 1);
    main->addWidget(buttons);
}

CMatrixDlg::~CMatrixDlg() = default;

// Closing ends the test and puts the channels it lit back to 0.
void CMatrixDlg::done(int result)
{
    // The timer exists only once Play has been used. Play is ended before QDialog::done, whose
    // signals may lead the caller to read or delete the dialog.
    if (playTimer)
        playTimer->stop();
    matrixWnd->StopPlaying();
    QDialog::done(result);
}

void CMatrixDlg::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    QScreen* screen = parentWidget() && parentWidget()->window()->screen() ? parentWidget()->window()->screen()
                                                                           : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    // The dialog takes its present size without the scroll area, plus the size the grid asks for,
    // capped to leave 200 pixels of screen width and 300 of height. On a 1920 pixel wide screen a
    // grid of 1500 gets 1502, one of 3000 gets 1720.
    const int w = width() - scrollArea->width() + std::min(area.width() - 200, matrixWnd->gridWidth + 2);
    const int h = height() - scrollArea->height() + std::min(area.height() - 300, matrixWnd->gridHeight + 2);
    setGeometry(area.left() + (area.width() - w) / 2, area.top() + (area.height() - h) / 2, w, h);
}

void CMatrixDlg::On1stAddrChanged(int index)
{
    if (updating || index < 0)
        return;
    // Item 0 is address 1, so the index is the zero-based start channel. A new start always resets
    // the count per universe to the largest that fits.
    matrixWnd->startChannel = index;
    UpdateNbFixtPerUniv();
}

// Offers 1 to p fixtures per universe and selects p. With start channel 0 and 10 channels, p is
// 512 / 10 = 51; with start channel 100 it is 412 / 10 = 41.
void CMatrixDlg::UpdateNbFixtPerUniv()
{
    const int p = std::max(1, (512 - matrixWnd->startChannel) / matrixWnd->nbChannels);
    matrixWnd->nbFixtPerUniv = p;
    // Clearing and refilling the list moves its current index, which would otherwise run
    // OnNbFixtPerUnivChanged with half-built contents.
    updating = true;
    perUnivCombo->clear();
    for (int i = 1; i <= p; i++)
        perUnivCombo->addItem(QString::number(i));
    updating = false;
    perUnivCombo->setCurrentIndex(p - 1);
    // The refill has already selected index 0, so for p = 1 the call above changes nothing and
    // emits no signal. The handler must then be called directly.
    if (p == 1)
        OnNbFixtPerUnivChanged(0);
}

// Applies the addressing and rebuilds the grid. The order matters: GetNbFixtMax reads the values
// that SetAddressing stores, and the size fields take their range from its result.
void CMatrixDlg::OnNbFixtPerUnivChanged(int index)
{
    if (updating || index < 0)
        return;
    matrixWnd->SetAddressing(matrixWnd->startChannel, index + 1);
    lastAddrLabel->setText(QString::number(matrixWnd->lastChannel + 1));
    // A narrower range can clamp the spin boxes, and setValue changes them as well. The flag stops
    // both from starting the size handlers.
    updating = true;
    // Never more than the caller found room for.
    maximum = std::min(matrixWnd->GetNbFixtMax(), callerMaximum);
    xSpin->setRange(1, std::max(1, maximum));
    ySpin->setRange(1, std::max(1, maximum));
    int x = matrixWnd->nbX, y = matrixWnd->nbY;
    if (x * y > maximum) {
        // Takes one column, then one row, in turn until the grid fits: 10 x 6 with a maximum of 50
        // goes to 9 x 6 = 54, then 9 x 5 = 45. Neither side falls below 1, so the loop ends at 1 x
        // 1 at the latest.
        for (bool columns = true; x * y > std::max(1, maximum); columns = !columns)
            (columns ? x : y) = std::max(1, (columns ? x : y) - 1);
        xSpin->setValue(x);
        ySpin->setValue(y);
        if (!matrixWnd->playing)
            ApplySize(x, y);
    } else {
        matrixWnd->Init(false);
    }
    updating = false;
}

void CMatrixDlg::ApplySize(int x, int y)
{
    matrixWnd->prevNbX = matrixWnd->nbX;
    matrixWnd->prevNbY = matrixWnd->nbY;
    matrixWnd->prevNbItems = matrixWnd->nbItems;
    matrixWnd->nbX = x;
    matrixWnd->nbY = y;
    matrixWnd->nbItems = x * y;
    // A size typed by the user keeps removed cells removed. When an addressing change shrinks the
    // grid, updating is set and the whole grid is filled anew.
    matrixWnd->Init(!updating);
}

int CMatrixDlg::RemovedCount() const
{
    return matrixWnd->nbItems - matrixWnd->LiveCount();
}

// Removed cells use no address, so they are added to what the grid may hold. With a maximum of 50,
// 2 removed cells and 4 rows, 13 columns pass (52 - 2 = 50), while 14 reduce the rows to 52 / 14 =
// 3.
void CMatrixDlg::OnXValueChanged(int x)
{
    if (updating)
        return;
    int y = ySpin->value();
    const int removed = RemovedCount();
    if (x * y - removed > maximum) {
        y = std::max(1, (maximum + removed) / x);
        // This runs OnYValueChanged at once, which already applies the new size. The ApplySize
        // below then repeats it with the same values.
        ySpin->setValue(y);
    }
    if (!matrixWnd->playing)
        ApplySize(x, y);
}

// Mirror of OnXValueChanged: here the row count typed is kept and the columns give way.
void CMatrixDlg::OnYValueChanged(int y)
{
    if (updating)
        return;
    int x = xSpin->value();
    const int removed = RemovedCount();
    if (x * y - removed > maximum) {
        x = std::max(1, (maximum + removed) / y);
        xSpin->setValue(x);
    }
    if (!matrixWnd->playing)
        ApplySize(x, y);
}

// The editor drops its selection on a mode change without emitting selChanged, so the Remove
// action is disabled here. setChecked does not emit triggered, so the mode slots are not called
// again.
void CMatrixDlg::SetMode(int mode)
{
    matrixWnd->SetMode(eMatrixMode(mode));
    matrixWnd->UpdateBackground();
    defaultAction->setChecked(mode == mmDefault);
    addRemoveAction->setChecked(mode == mmAddRemove);
    selectAction->setChecked(mode == mmSelect);
    removeAction->setEnabled(false);
}

void CMatrixDlg::DefaultMode()
{
    SetMode(mmDefault);
}

void CMatrixDlg::AddRemoveMode()
{
    SetMode(mmAddRemove);
}

void CMatrixDlg::SelectMode()
{
    SetMode(mmSelect);
}

void CMatrixDlg::OnMatrixSelChanged()
{
    removeAction->setEnabled(!matrixWnd->selection.isEmpty());
}

void CMatrixDlg::Remove()
{
    matrixWnd->Remove();
    // Every removed cell makes room for one more in the outline: with a maximum of 50 and 2 cells
    // removed, a single row may be 52 long.
    const int top = std::max(1, maximum + RemovedCount());
    xSpin->setRange(1, top);
    ySpin->setRange(1, top);
}

void CMatrixDlg::Zoom()
{
    matrixWnd->SetZoom(eZoomMode((matrixWnd->zoom + 1) % 3));
}

// Toggles the test. Mode, zoom and size are locked while it runs, because the editor computes its
// step count once, at the start, from the live cells and the zoom.
void CMatrixDlg::Play()
{
    const bool start = !matrixWnd->playing;
    for (QAction* a : {defaultAction, addRemoveAction, selectAction, zoomAction})
        a->setEnabled(!start);
    removeAction->setEnabled(!start && !matrixWnd->selection.isEmpty());
    xSpin->setEnabled(!start);
    ySpin->setEnabled(!start);
    if (start) {
        playAction->setIcon(QIcon(QStringLiteral(":/Tavrex/Images/Patch/Stop.png")));
        stepCounter = 0;
        // Must come before the slider is set up, since StartPlaying computes nbSteps. The signals
        // are blocked because OnSliderMoved would light a fixture for a change the user did not
        // make.
        matrixWnd->StartPlaying();
        playSlider->blockSignals(true);
        playSlider->setRange(0, std::max(0, matrixWnd->nbSteps - 1));
        playSlider->setValue(0);
        playSlider->blockSignals(false);
        playSlider->setEnabled(true);
        if (!playTimer) {
            playTimer = new QTimer(this);
            connect(playTimer, &QTimer::timeout, this, &CMatrixDlg::OnTimer);
        }
        // One step every 120 ms.
        playTimer->start(120);
    } else {
        playTimer->stop();
        // The channels it lit go dark: nothing else clears them.
        matrixWnd->StopPlaying();
        playSlider->blockSignals(true);
        playSlider->setValue(0);
        playSlider->blockSignals(false);
        stepCounter = 0;
        playSlider->setEnabled(false);
        playAction->setIcon(QIcon(QStringLiteral(":/Tavrex/Images/Patch/Play.png")));
    }
}

void CMatrixDlg::OnTimer()
{
    // Idle while the user holds the slider: the test goes on from its step.
    if (playSlider->isSliderDown() || matrixWnd->nbSteps < 1)
        return;
    // The editor advances itself and stepCounter follows it, so both must wrap at nbSteps. The
    // guard above also keeps the modulo from dividing by zero.
    matrixWnd->OnTimer();
    stepCounter = (stepCounter + 1) % matrixWnd->nbSteps;
    playSlider->blockSignals(true);
    playSlider->setValue(stepCounter);
    playSlider->blockSignals(false);
}

void CMatrixDlg::OnSliderMoved(int value)
{
    if (!matrixWnd->playing)
        return;
    // Storing the value lets the next timer tick go on from the step the user chose.
    stepCounter = value;
    matrixWnd->SetCurrentItem(value);
}
