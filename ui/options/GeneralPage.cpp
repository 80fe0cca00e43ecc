/*
 * Shows the program version and lets the user edit the language, universe count, start options and
 * repaint period. The constructor fills the controls from CVXTranslate, pShow and pIniFile; Apply
 * is the only place that writes them back. A list entry or radio id stands for a stored value, so
 * the constructor and Apply have to use the same offsets. A stored value that no control offers
 * leaves that control without a choice, and Apply then keeps the stored value.
 */
#include "GeneralPage.h"
#include "OptionsHost.h"
#include "base/IniFile.h"
#include "base/VXTranslate.h"
#include "base/widgets/VXMessageBox.h"
#include "show/Show.h"
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QVBoxLayout>

#include "base/Product.h"

namespace {
QHBoxLayout* BoxRow(QGroupBox* box)
{
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(4, 4, 4, 4);
    return row;
}
}

CGeneralPage::CGeneralPage(COptionsHost& host, QWidget* parent)
    : QWidget(parent), host(host)
{
    pVersionBox = new QGroupBox(this);
    pVersionBox->setFixedHeight(200);
    QHBoxLayout* version = BoxRow(pVersionBox);
    auto* logo = new QLabel(pVersionBox);
    logo->setPixmap(QPixmap(":/Tavrex/Images/OEM/LogoVornhagel.png"));
    auto* about = new QLabel(QString("<b>%1</b><br>").arg(kProductName) + GetSoftwareVersion(), pVersionBox);
    about->setAlignment(Qt::AlignCenter);
    version->addStretch();
    version->addWidget(logo);
    version->addSpacing(20);
    version->addWidget(about);
    version->addStretch();

    pLanguageBox = new QGroupBox(this);
    pLanguageList = new QComboBox(pLanguageBox);
    pLanguageList->setFixedWidth(160);
    for (int i = 0; i < CVXTranslate::NbLanguages; i++)
        pLanguageList->addItem(CVXTranslate::GetTitle(i));
    pLanguageList->setCurrentIndex(CVXTranslate::GetLanguage());
    BoxRow(pLanguageBox)->addWidget(pLanguageList);

    nMinUniverses = pShow->GetNbUniversesUsed();
    pUniverseBox = new QGroupBox(this);
    pUniverseList = new QComboBox(pUniverseBox);
    pUniverseList->setFixedWidth(160);
    // Entry 0 stands for nMinUniverses, so with a minimum of 4 a stored count of 6 selects entry
    // 2. A minimum above MaxUniverses leaves the list empty.
    for (int n = nMinUniverses; n <= CIniFile::MaxUniverses; n++)
        pUniverseList->addItem(QString("%1 %2").arg(n).arg(CVXTranslate::GetVXWord(68)));
    // A stored count the list does not offer leaves no entry chosen.
    const int index = pIniFile->nbUniverses - nMinUniverses;
    // A stored count below the minimum gives a negative index, which passes this test; QComboBox
    // treats it as no selection, the same as -1.
    pUniverseList->setCurrentIndex(index < pUniverseList->count() ? index : -1);
    BoxRow(pUniverseBox)->addWidget(pUniverseList);

    pOptionsBox = new QGroupBox(this);
    auto* options = new QVBoxLayout(pOptionsBox);
    options->setContentsMargins(4, 4, 4, 4);
    pStartLastShow = new QCheckBox(pOptionsBox);
    pStartLastShow->setChecked(pIniFile->startLastShow);
    pAutoPlay = new QCheckBox(pOptionsBox);
    pAutoPlay->setChecked(pIniFile->startScenes);
    options->addWidget(pStartLastShow);
    options->addWidget(pAutoPlay);

    pRefreshBox = new QGroupBox(this);
    QHBoxLayout* refresh = BoxRow(pRefreshBox);
    pRenderGroup = new QButtonGroup(this);
    for (int i = 0; i < 4; i++) {
        pRender[i] = new QRadioButton(QString("%1 ms").arg(40 * (i + 1)), pRefreshBox);
        // The id is the stored value and the period is 40 times it: the third button has id 3 and
        // reads 120 ms.
        pRenderGroup->addButton(pRender[i], i + 1);
        refresh->addWidget(pRender[i]);
    }
    // button() returns null for a stored value without a radio button, and none is checked then.
    if (QAbstractButton* stored = pRenderGroup->button(pIniFile->viewRender))
        stored->setChecked(true);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(pVersionBox);
    layout->addWidget(pLanguageBox);
    layout->addWidget(pUniverseBox);
    layout->addWidget(pOptionsBox);
    layout->addWidget(pRefreshBox);
    layout->addStretch();
    UpdateLanguage();
}

void CGeneralPage::Apply()
{
    const int language = pLanguageList->currentIndex();
    // The language comes first so that the universe message further down already appears in the
    // new one. SetLanguage has to precede host.UpdateLanguage, because the texts are looked up
    // again there.
    if (language >= 0 && language != CVXTranslate::GetLanguage()) {
        CVXTranslate::SetLanguage(language);
        host.UpdateLanguage();
    }
    // No entry chosen (a stored count outside the list, or no count offered
    // at all): the stored count stays.
    const int index = pUniverseList->currentIndex();
    if (index >= 0) {
        const int count = index + nMinUniverses;
        // The message appears only when the count changes, so pressing Apply and then OK shows it
        // once.
        if (count != pIniFile->nbUniverses) {
            pIniFile->nbUniverses = count;
            VXInformation(this, CVXTranslate::GetVXWord(70), CVXTranslate::GetVXWord(351));
        }
    }
    pIniFile->startLastShow = pStartLastShow->isChecked();
    pIniFile->startScenes = pAutoPlay->isChecked();
    // checkedId() is -1 when no button is checked, and the stored period is kept.
    if (pRenderGroup->checkedId() > 0)
        pIniFile->viewRender = pRenderGroup->checkedId();
    // Must follow the store above, since the host takes the period from the settings. It runs even
    // when the period is unchanged.
    host.UpdateFrameRate();
}

void CGeneralPage::UpdateLanguage()
{
    pVersionBox->setTitle(CVXTranslate::GetVXWord(242));
    pLanguageBox->setTitle(CVXTranslate::GetVXWord(22));
    pUniverseBox->setTitle(CVXTranslate::GetVXWord(68));
    pOptionsBox->setTitle(CVXTranslate::GetVXWord(145));
    pRefreshBox->setTitle(CVXTranslate::GetVXWord(269));
    pStartLastShow->setText(CVXTranslate::GetVXWord(162));
    pAutoPlay->setText(CVXTranslate::GetVXWord(435));
}
