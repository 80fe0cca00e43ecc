/*
 * Translates between the pair Fc and F0 and the frequencies a user sets. F0 is the centre of the
 * band and Fc half its width; an F0 of 0 stands for low-pass and 20000 for high-pass. The
 * constructor turns the pair into a kind and spin box values, and GetFc and GetF0 turn them back.
 * The OnClicked slots keep labels, ranges and m_nType in step, and the getters depend on m_nType,
 * so a change of kind has to go through them.
 */
#include "FilterDlg.h"
#include "base/widgets/FitText.h"
#include <QBoxLayout>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QRadioButton>
#include <QSpinBox>

namespace {
// The first frequency's label changes with the kind of filter.
const char* const kCutOff = "Cut Off frequency :";
const char* const kMaxFrequency = "Max frequency :";
const char* const kMinFrequency = "Min frequency :";

QLabel* Picture(QString const& path, QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setPixmap(QPixmap(path));
    return label;
}
}

std::function<int(CFilterDlg&)> CFilterDlg::execDialog;

int CFilterDlg::Run()
{
    activateWindow();
    return execDialog ? execDialog(*this) : exec();
}

CFilterDlg::CFilterDlg(int fc, int f0, bool filter, QWidget* parent)
    : QDialog(parent, Qt::Tool)
{
    setWindowTitle(QStringLiteral("Filter"));
    // The time line's windows carry the main window's theme palette.
    if (parent)
        setPalette(parent->window()->palette());
    setAutoFillBackground(true);

    m_pCheckApply = new QCheckBox(QStringLiteral("Apply"), this);
    // Set before connecting, since OnCheckApply reaches for the radio buttons and spin boxes,
    // which do not exist yet. The constructor calls it at the end instead.
    m_pCheckApply->setChecked(filter);
    connect(m_pCheckApply, SIGNAL(stateChanged(int)), this, SLOT(OnCheckApply(int)));

    m_pRadioHP = new QRadioButton(QStringLiteral("High-Pass"), this);
    m_pRadioBP = new QRadioButton(QStringLiteral("Band-Pass"), this);
    m_pRadioLP = new QRadioButton(QStringLiteral("Low-Pass"), this);
    connect(m_pRadioHP, SIGNAL(clicked(bool)), this, SLOT(OnClickedHP(bool)));
    connect(m_pRadioBP, SIGNAL(clicked(bool)), this, SLOT(OnClickedBP(bool)));
    connect(m_pRadioLP, SIGNAL(clicked(bool)), this, SLOT(OnClickedLP(bool)));

    m_pLabel1 = new QLabel(kMaxFrequency, this);
    m_pLabel2 = new QLabel(kMinFrequency, this);
    // Room for the longest text either label shows, so that the column
    // keeps its width as the kind changes.
    int labelWidth = 0;
    for (const char* text : {kCutOff, kMaxFrequency, kMinFrequency})
        labelWidth = qMax(labelWidth, m_pLabel1->fontMetrics().size(0, text).width());
    m_pLabel1->setMinimumWidth(labelWidth);
    m_pLabel2->setMinimumWidth(labelWidth);
    m_pSpin1 = new QSpinBox(this);
    m_pSpin1->setSingleStep(1000);
    m_pSpin1->setSuffix(QStringLiteral(" Hz"));
    m_pSpin2 = new QSpinBox(this);
    m_pSpin2->setRange(0, 20000);
    m_pSpin2->setSingleStep(1000);
    m_pSpin2->setSuffix(QStringLiteral(" Hz"));

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, SIGNAL(accepted()), this, SLOT(accept()));
    connect(buttons, SIGNAL(rejected()), this, SLOT(reject()));

    auto* choices = new QGridLayout;
    choices->setContentsMargins(0, 0, 0, 0);
    choices->addWidget(Picture(QStringLiteral(":/Tavrex/Images/TimeLine/HP.png"), this), 0, 0);
    choices->addWidget(m_pRadioHP, 0, 1);
    choices->addWidget(Picture(QStringLiteral(":/Tavrex/Images/TimeLine/BP.png"), this), 1, 0);
    choices->addWidget(m_pRadioBP, 1, 1);
    choices->addWidget(Picture(QStringLiteral(":/Tavrex/Images/TimeLine/LP.png"), this), 2, 0);
    choices->addWidget(m_pRadioLP, 2, 1);
    auto* frequencies = new QGridLayout;
    frequencies->setContentsMargins(0, 0, 0, 0);
    frequencies->addWidget(m_pLabel1, 0, 0);
    frequencies->addWidget(m_pSpin1, 0, 1);
    frequencies->addWidget(m_pLabel2, 1, 0);
    frequencies->addWidget(m_pSpin2, 1, 1);
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->addLayout(choices);
    row->addStretch();
    row->addLayout(frequencies);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(m_pCheckApply);
    layout->addLayout(row);
    layout->addStretch();
    layout->addWidget(buttons);
    // Comes before a kind is chosen, while both frequency rows still count in the layout;
    // high-pass and low-pass hide the second.
    SetFixedSizeToFit(this, QSize(320, 200));

    OnCheckApply(filter ? Qt::Checked : Qt::Unchecked);
    if (f0 == 20000) {
        // Checking a button from code does not emit clicked, so each branch calls the slot itself.
        // The slot has to run before the values are set, because it sets the range and fills in
        // defaults.
        m_pRadioHP->setChecked(true);
        OnClickedHP(true);
        // An fc of 4000 shows as 16000. The spin box holds the result within 10000 to 20000.
        m_pSpin1->setValue(20000 - fc);
    } else if (f0 != 0) {
        m_pRadioBP->setChecked(true);
        OnClickedBP(true);
        // An f0 of 10000 with an fc of 6000 shows as 16000 and 4000.
        m_pSpin1->setValue(f0 + fc);
        m_pSpin2->setValue(f0 - fc);
    } else {
        m_pRadioLP->setChecked(true);
        OnClickedLP(true);
        m_pSpin1->setValue(fc);
    }
}

bool CFilterDlg::GetFilter() const
{
    return m_pCheckApply->isChecked();
}

int CFilterDlg::GetFc() const
{
    switch (m_nType) {
    case HighPass:
        return 20000 - m_pSpin1->value();
    case BandPass:
        // Halves are whole numbers, here and in GetF0: 15001 and 4000 give 5500 and 9500, which
        // come back as 15000 and 4000.
        return (m_pSpin1->value() - m_pSpin2->value()) / 2;
    default:
        return m_pSpin1->value();
    }
}

int CFilterDlg::GetF0() const
{
    switch (m_nType) {
    case HighPass:
        return 20000;
    case BandPass:
        return (m_pSpin1->value() + m_pSpin2->value()) / 2;
    default:
        return 0;
    }
}

// Only greys the controls out. Kind and frequencies stay, and GetFc and GetF0 still return them
// while the filter is off.
void CFilterDlg::OnCheckApply(int state)
{
    const bool on = state == Qt::Checked;
    for (QWidget* w : {static_cast<QWidget*>(m_pRadioHP), static_cast<QWidget*>(m_pRadioBP),
                       static_cast<QWidget*>(m_pRadioLP), static_cast<QWidget*>(m_pSpin1),
                       static_cast<QWidget*>(m_pSpin2)})
        w->setEnabled(on);
}

void CFilterDlg::OnClickedHP(bool)
{
    m_pLabel1->setText(kCutOff);
    // The range goes first: under the low-pass limit of 10000 the value 16000 would be cut down.
    m_pSpin1->setRange(10000, 20000);
    m_pSpin1->setValue(16000);
    m_pLabel2->hide();
    m_pSpin2->hide();
    m_nType = HighPass;
}

void CFilterDlg::OnClickedBP(bool)
{
    m_pLabel1->setText(kMaxFrequency);
    m_pSpin1->setRange(0, 20000);
    // Every click on a kind, even the current one, puts its default frequencies back. The second
    // box needs no range here, as the constructor gave it a fixed one.
    m_pSpin1->setValue(16000);
    m_pSpin2->setValue(4000);
    m_pLabel2->show();
    m_pSpin2->show();
    m_nType = BandPass;
}

void CFilterDlg::OnClickedLP(bool)
{
    m_pLabel1->setText(kCutOff);
    // Shrinking the range pulls a higher value down to 10000, before the default replaces it.
    m_pSpin1->setRange(0, 10000);
    m_pSpin1->setValue(4000);
    m_pLabel2->hide();
    m_pSpin2->hide();
    m_nType = LowPass;
}
