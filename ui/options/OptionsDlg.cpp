/*
 * Builds the options dialog: a column of icons on the left selects one of six pages in a stacked
 * widget. The row in the list, the index in the stack, the entry in kIcons and the Page value are
 * one and the same number, so a new page has to be added at the same place in each. changePage
 * follows the selection, refreshes pages that show connection state and enables the Apply button
 * where it has an effect. Apply handles the current page alone, while ApplyPages goes through all
 * of them.
 */
#include "OptionsDlg.h"
#include "ArtNetPage.h"
#include "CommandsPage.h"
#include "DevicePage.h"
#include "GeneralPage.h"
#include "MidiPage.h"
#include "NetworkPage.h"
#include "OptionsHost.h"
#include "base/VXTranslate.h"
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QStackedWidget>
#include <QStyle>
#include <QVBoxLayout>

namespace {
struct IconDef {
    const char* picture;
    int text; // -1: the fixed "Art-Net"
};
// In the order of the Page enum: entry 3 is Device. The text is a word number for GetVXWord,
// looked up at each use so that labels follow the language.
const IconDef kIcons[COptionsDlg::NbPages] = {
    {":/Tavrex/Images/Options/General.png", 253}, {":/Tavrex/Images/Options/Network.png", 458},
    {":/Tavrex/Images/Options/Commands.png", 466}, {":/Tavrex/Images/Options/Device.png", 192},
    {":/Tavrex/Images/Options/Midi.png", 314}, {":/Tavrex/Images/Options/ArtNet.png", -1},
};

QString IconLabel(int page)
{
    return kIcons[page].text < 0 ? QString("Art-Net") : CVXTranslate::GetVXWord(kIcons[page].text);
}

// The page list is 82 pixels wide, or as wide as its longest label needs
// beside the item's text margins and the list's spacing, so that it never
// scrolls sideways.
void FitIconList(QListWidget* list)
{
    int widest = 0;
    for (int page = 0; page < COptionsDlg::NbPages; page++)
        widest = qMax(widest, list->fontMetrics().horizontalAdvance(IconLabel(page)));
    const int margin = list->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, list) + 1;
    // With a widest label of 80, a margin of 3, spacing 4 and frame 1, the width is 80 + 2 * 8 =
    // 96; a label of 50 gives 66 and the minimum of 82 applies.
    list->setFixedWidth(qMax(82, widest + 2 * (margin + list->spacing() + list->frameWidth())));
}
}

COptionsDlg::COptionsDlg(COptionsHost& host, QWidget* parent)
    : QDialog(parent, Qt::Tool)
{
    setWindowTitle(CVXTranslate::GetVXWord(145));
    setFixedSize(800, 700);
    setAutoFillBackground(true);
    setPalette(host.OptionsPalette());

    pIconList = new QListWidget(this);
    pIconList->setViewMode(QListView::IconMode);
    pIconList->setIconSize(QSize(64, 48));
    pIconList->setMovement(QListView::Static);
    pIconList->setFixedWidth(82);
    pIconList->setSpacing(4);

    pPages = new QStackedWidget(this);
    // The pages are created without a parent; adding them to the stack below makes it their owner.
    pGeneralPage = new CGeneralPage(host);
    pNetworkPage = new CNetworkPage(host);
    pCommandsPage = new CCommandsPage(host);
    pDevicePage = new CDevicePage(host);
    pMidiPage = new CMidiPage(host);
    pArtNetPage = new CArtNetPage(host);
    for (QWidget* page : {static_cast<QWidget*>(pGeneralPage), static_cast<QWidget*>(pNetworkPage),
             static_cast<QWidget*>(pCommandsPage), static_cast<QWidget*>(pDevicePage),
             static_cast<QWidget*>(pMidiPage), static_cast<QWidget*>(pArtNetPage)})
        pPages->addWidget(page);

    pApplyButton = new QPushButton(CVXTranslate::GetVXWord(160), this);
    connect(pApplyButton, SIGNAL(pressed()), this, SLOT(Apply()));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, SIGNAL(accepted()), this, SLOT(accept()));
    connect(buttons, SIGNAL(rejected()), this, SLOT(reject()));

    // Comes after the pages and the Apply button exist, because it connects changePage, which uses
    // both. Selecting row 0 afterwards runs that slot once and so sets up the first page.
    CreateIcons();
    pIconList->setCurrentRow(0);

    auto* top = new QHBoxLayout;
    top->addWidget(pIconList, 0);
    top->addWidget(pPages, 1);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(pApplyButton);
    bottom->addWidget(buttons);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(bottom);
}

void COptionsDlg::CreateIcons()
{
    for (int page = 0; page < NbPages; page++) {
        // Passing the list to the constructor appends the item and gives the list ownership;
        // pIcons only keeps a pointer for relabelling.
        auto* item = new QListWidgetItem(pIconList);
        item->setIcon(QIcon(kIcons[page].picture));
        item->setText(IconLabel(page));
        item->setTextAlignment(Qt::AlignHCenter);
        item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
        pIcons[page] = item;
    }
    // Replaces the provisional width from the constructor, now that the spacing it reads has been
    // set.
    FitIconList(pIconList);
    connect(pIconList, SIGNAL(currentItemChanged(QListWidgetItem*, QListWidgetItem*)), this,
        SLOT(changePage(QListWidgetItem*, QListWidgetItem*)));
}

void COptionsDlg::changePage(QListWidgetItem* current, QListWidgetItem* previous)
{
    // Without a current item the previous one is used, so the page on display stays.
    QListWidgetItem* item = current ? current : previous;
    if (!item)
        return;
    nCurPage = pIconList->row(item);
    pPages->setCurrentIndex(nCurPage);
    // Connections can change while another page is in front, so these two read their state again
    // each time they are shown.
    switch (nCurPage) {
    case Network:
        pNetworkPage->UpdateNetworkInterfaces();
        break;
    case ArtNet:
        pArtNetPage->UpdateNetworkInterface();
        break;
    default:
        break;
    }
    pApplyButton->setEnabled(nCurPage == General || nCurPage == Midi);
}

void COptionsDlg::Apply()
{
    if (nCurPage == Midi) {
        pMidiPage->Apply();
    } else if (nCurPage == General) {
        pGeneralPage->Apply();
        // Runs after the page has set the language, so the dialog and its pages pick up the new
        // words at once.
        UpdateLanguage();
    }
}

// Unlike Apply, this does not depend on the page in front, so edits on General and MIDI both take
// effect.
void COptionsDlg::ApplyPages()
{
    pGeneralPage->Apply();
    pNetworkPage->Apply();
    pCommandsPage->Apply();
    pDevicePage->Apply();
    pMidiPage->Apply();
    pArtNetPage->Apply();
}

void COptionsDlg::UpdateLanguage()
{
    setWindowTitle(CVXTranslate::GetVXWord(145));
    pApplyButton->setText(CVXTranslate::GetVXWord(160));
    for (int page = 0; page < NbPages; page++)
        pIcons[page]->setText(IconLabel(page));
    // Labels differ in length between languages, so the column is measured again after the new
    // texts are set.
    FitIconList(pIconList);
    pGeneralPage->UpdateLanguage();
    pNetworkPage->UpdateLanguage();
    pCommandsPage->UpdateLanguage();
    pDevicePage->UpdateLanguage();
    pMidiPage->UpdateLanguage();
    pArtNetPage->UpdateLanguage();
}
