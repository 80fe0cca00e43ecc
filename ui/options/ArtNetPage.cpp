/*
 * Lists the detected Art-Net nodes, shows address and ports of the selected one, and passes the
 * chosen output route to the host. Data flows one way: UpdateNodeList fills the list, then
 * UpdateCurrentNode fills the ports, then UpdateCurrentPort fills the port's fields. nCurNode is
 * both the list row and the manager's node index, so list and manager must keep the same order.
 * The manager is fetched from the host at every use and may be null.
 */
#include "ArtNetPage.h"
#include "OptionsHost.h"
#include "PageWidgets.h"
#include "Common/ArtNet/ArtNetManager.h"
#include "base/VXTranslate.h"
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {
// A disabled line edit serves as a display: code sets the text and the user cannot edit it.
QLineEdit* ShowField(QWidget* parent)
{
    auto* field = new QLineEdit(parent);
    field->setEnabled(false);
    return field;
}
}

CArtNetPage::CArtNetPage(COptionsHost& host, QWidget* parent)
    : QWidget(parent), host(host)
{
    pRefreshButton = new QPushButton(this);
    connect(pRefreshButton, SIGNAL(pressed()), this, SLOT(SearchArtNetNodes()));
    pNodeList = new QListWidget(this);
    pNodeList->setAlternatingRowColors(true);
    pNodeList->setPalette(host.OptionsPalette());
    // itemClicked comes from the user's clicks only, so selecting a row in UpdateNodeList does not
    // call the handler.
    connect(pNodeList, SIGNAL(itemClicked(QListWidgetItem*)), this, SLOT(OnNodeChanged(QListWidgetItem*)));

    auto* grid = new QGridLayout;
    pInterfaceLabel = RightLabel(QString(), this);
    pInterfaceField = ShowField(this);
    pIpField = ShowField(this);
    pSubNetField = ShowField(this);
    grid->addWidget(pInterfaceLabel, 0, 0);
    grid->addWidget(pInterfaceField, 0, 1);
    grid->addWidget(RightLabel("IP :", this), 1, 0);
    grid->addWidget(pIpField, 1, 1);
    grid->addWidget(RightLabel("SubNet :", this), 2, 0);
    grid->addWidget(pSubNetField, 2, 1);

    pPortBox = new QGroupBox("Port", this);
    auto* portGrid = new QGridLayout(pPortBox);
    portGrid->setContentsMargins(4, 4, 4, 4);
    pPortList = new QComboBox(pPortBox);
    pPortList->setEnabled(false);
    pPortUniverseField = ShowField(pPortBox);
    pDmxUniverse = new QLabel(pPortBox);
    portGrid->addWidget(RightLabel("Port :", pPortBox), 0, 0);
    portGrid->addWidget(pPortList, 0, 1);
    portGrid->addWidget(RightLabel("Port Universe :", pPortBox), 1, 0);
    portGrid->addWidget(pPortUniverseField, 1, 1);
    portGrid->addWidget(RightLabel("DMX Universe :", pPortBox), 2, 0);
    portGrid->addWidget(pDmxUniverse, 2, 1);

    pOutputBox = new QGroupBox(this);
    auto* output = new QVBoxLayout(pOutputBox);
    output->setContentsMargins(4, 4, 4, 4);
    pRadioDevice = new QRadioButton("Device", pOutputBox);
    pRadioArtNet = new QRadioButton("Art-Net", pOutputBox);
    pRadioAll = new QRadioButton("Device + Art-Net", pOutputBox);
    // Qt does not emit pressed() for setChecked(), so showing the current mode in UpdateNodeList
    // does not send it back to the host.
    connect(pRadioDevice, SIGNAL(pressed()), this, SLOT(OnRadioDevice()));
    connect(pRadioArtNet, SIGNAL(pressed()), this, SLOT(OnRadioArtNet()));
    connect(pRadioAll, SIGNAL(pressed()), this, SLOT(OnRadioAll()));
    output->addWidget(pRadioDevice);
    output->addWidget(pRadioArtNet);
    output->addWidget(pRadioAll);
    output->addSpacing(10);

    pWarningBox = new QGroupBox(this);
    auto* warning = new QHBoxLayout(pWarningBox);
    warning->setContentsMargins(4, 4, 4, 4);
    warning->addWidget(new QLabel(
        "All Art-Net implementations require a Sub-Net mask of 255.0.0.0 with an IP address of 2.?.?.?.\n"
        "Products implementing Art-Net should default to the Primary IP address of 2.?.?.?.",
        pWarningBox));

    auto* left = new QVBoxLayout;
    left->setContentsMargins(0, 0, 0, 0);
    left->addWidget(pRefreshButton);
    left->addWidget(pNodeList);
    auto* right = new QVBoxLayout;
    right->setContentsMargins(0, 0, 0, 0);
    right->addLayout(grid);
    right->addWidget(pPortBox);
    right->addWidget(pOutputBox);
    right->addStretch();
    auto* columns = new QHBoxLayout;
    columns->addLayout(left);
    columns->addLayout(right);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(columns);
    layout->addWidget(pWarningBox);
    // Needs the label, button and boxes to exist, and gives those created without a text their
    // first one.
    UpdateLanguage();

    UpdateNetworkInterface();
    UpdateNodeList();
    // Connected after the first fill. From here on every detected node rebuilds the list, and a
    // change of port refreshes the fields.
    connect(host.ArtNetNotifier(), SIGNAL(artNodeDetected()), this, SLOT(OnNodeDetected()));
    connect(pPortList, SIGNAL(currentIndexChanged(int)), this, SLOT(OnPortChanged(int)));
}

void CArtNetPage::UpdateNetworkInterface()
{
    CArtNetManager* artNet = host.OptionsArtNet();
    // Blank while there is no manager or it is not connected.
    pInterfaceField->setText(artNet && artNet->IsConnected() ? artNet->LocalAddress() : QString());
}

void CArtNetPage::UpdateNodeList()
{
    // Each rebuild goes back to the first node, whichever was selected before.
    nCurNode = 0;
    pNodeList->clear();
    CArtNetManager* artNet = host.OptionsArtNet();
    const int count = artNet ? artNet->GetNbNodes() : 0;
    for (int i = 0; i < count; i++) {
        // Passing the list as parent appends the item and gives the list ownership, so clear()
        // deletes it. One item is added per node, in order, which makes row and node index equal.
        auto* item = new QListWidgetItem(artNet->GetNode(i)->shortName, pNodeList);
        item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    }
    if (count > 0)
        pNodeList->setCurrentRow(0);
    UpdateCurrentNode();
    // The radios show where DMX goes; without a node Art-Net cannot be chosen.
    const int mode = host.GetOutputMode();
    pRadioArtNet->setEnabled(count > 0);
    pRadioAll->setEnabled(count > 0);
    // The modes are 0 for devices, 1 for Art-Net and 2 for both. The current mode stays checked
    // even when its radio is disabled for lack of nodes.
    pRadioDevice->setChecked(mode == 0);
    pRadioArtNet->setChecked(mode == 1);
    pRadioAll->setChecked(mode == 2);
}

void CArtNetPage::UpdateCurrentNode()
{
    CArtNetManager* artNet = host.OptionsArtNet();
    if (!artNet || nCurNode >= artNet->GetNbNodes())
        return;
    CArtNetNode* node = artNet->GetNode(nCurNode);
    pIpField->setText(node->ipAddress);
    pSubNetField->setText(node->subnetText);
    // Clearing the list and adding the first entry both change the current index and would call
    // OnPortChanged in the middle of filling. The flag mutes it, and the port is shown once at the
    // end.
    fillingPorts = true;
    pPortList->clear();
    pPortList->setEnabled(node->GetNbPorts() > 0);
    for (int i = 0; i < node->GetNbPorts(); i++)
        pPortList->addItem(QString("#%1").arg(i + 1));
    if (node->GetNbPorts() > 0)
        pPortList->setCurrentIndex(0);
    fillingPorts = false;
    // For a node without ports, index 0 is out of range and the call clears the port fields.
    UpdateCurrentPort(node, 0);
}

void CArtNetPage::UpdateCurrentPort(CArtNetNode* node, int index)
{
    if (index >= 0 && index < node->GetNbPorts()) {
        CArtNetPort* port = node->GetPort(index);
        pPortUniverseField->setText(port->universeText);
        // The address counts from 0 and the display from 1: address 0 is shown as universe 1.
        pDmxUniverse->setText(QString("%1").arg(port->address + 1));
    } else {
        pPortUniverseField->clear();
        pDmxUniverse->clear();
    }
}

void CArtNetPage::OnNodeChanged(QListWidgetItem* item)
{
    if (!item)
        return;
    CArtNetManager* artNet = host.OptionsArtNet();
    const int row = pNodeList->row(item);
    // The manager's node list can change independently of the widget, so the row is checked
    // against it. Clicking the current node again does nothing, which keeps the chosen port.
    if (!artNet || row < 0 || row >= artNet->GetNbNodes() || row == nCurNode)
        return;
    nCurNode = row;
    UpdateCurrentNode();
}

void CArtNetPage::OnPortChanged(int index)
{
    if (fillingPorts)
        return;
    // An index of -1, meaning no selection, may be passed on: UpdateCurrentPort then clears the
    // fields.
    CArtNetManager* artNet = host.OptionsArtNet();
    if (artNet && nCurNode >= 0 && nCurNode < artNet->GetNbNodes())
        UpdateCurrentPort(artNet->GetNode(nCurNode), index);
}

void CArtNetPage::SearchArtNetNodes()
{
    if (CArtNetManager* artNet = host.OptionsArtNet()) {
        // The old nodes go before the search starts, so that the list fills only with those
        // detected from now on, through OnNodeDetected.
        artNet->ClearNodes();
        UpdateNodeList();
    }
    host.StartArtNetServer(false);
    // Starting the server can change the connection, so the address is read again afterwards.
    UpdateNetworkInterface();
}

void CArtNetPage::SetOutputMode(int mode)
{
    host.SetOutputMode(mode);
}

void CArtNetPage::UpdateLanguage()
{
    // Public as well as called by the constructor, so the texts can be set again after a change of
    // language.
    pInterfaceLabel->setText(CVXTranslate::GetVXWord(432) + " :");
    pRefreshButton->setText(CVXTranslate::GetVXWord(394));
    pOutputBox->setTitle(CVXTranslate::GetVXWord(395));
    pWarningBox->setTitle(CVXTranslate::GetVXWord(70));
}
