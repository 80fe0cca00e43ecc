/*
 * Builds a fixed-size dialog with three radio buttons, OK and Cancel, where pressing a radio
 * button stores its generation in version. That member already holds the value of the first,
 * prechecked radio, so OK without a press is a valid answer. Cancel does not reset version, so a
 * caller has to look at the dialog result before using it.
 */
#include "FirmwareVersionDlg.h"
#include "base/Product.h"
#include "base/VXTranslate.h"
#include <QDialogButtonBox>
#include <QLabel>
#include <QRadioButton>
#include <QVBoxLayout>

CFirmwareVersionDlg::CFirmwareVersionDlg(QWidget* parent)
    : QDialog(parent, Qt::Tool)
{
    setWindowTitle(CVXTranslate::GetVXWord(248));
    setFixedSize(550, 220);
    setAutoFillBackground(true);
    if (parent)
        setPalette(parent->palette());
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QString("%1\n%2\n%3")
                                     .arg(CVXTranslate::GetVXWord(273), CVXTranslate::GetVXWord(274),
                                         CVXTranslate::GetVXWord(167)),
        this));
    static const char* const texts[] = {
        "Vextor 512 / Vextor 1024 - (SA / IR LED / No button) - 2011/2013",
        "Vextor 512 / Vextor 1024 - (SA / IR LED / No button) - >2013",
        "VXSA 512 / VXSA 1024 - (Buttons + LED Display)",
    };
    // Entry i belongs to texts[i], so both tables must keep one order: pressing the second radio
    // runs OnRadio02 and stores FirmwareGen1Sa2014.
    static const char* const radioSlots[] = {SLOT(OnRadio01()), SLOT(OnRadio02()), SLOT(OnRadio03())};
    for (int i = 0; i < 3; i++) {
        QString text = texts[i];
        SetProductRef(text);
        auto* radio = new QRadioButton(text, this);
        radio->setChecked(i == 0);
        connect(radio, SIGNAL(pressed()), this, radioSlots[i]);
        layout->addWidget(radio);
    }
    layout->addStretch();
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, SIGNAL(accepted()), this, SLOT(accept()));
    connect(buttons, SIGNAL(rejected()), this, SLOT(reject()));
    layout->addWidget(buttons);
}
