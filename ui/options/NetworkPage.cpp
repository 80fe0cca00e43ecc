/*
 * Shows the host address and two similar boxes, one for the device network and one for Art-Net,
 * each with a check box, an address button and a state picture. The slots write to pIniFile at
 * once and then call UpdateNetworkInterfaces, which redraws both boxes from the settings and the
 * managers. The Art-Net slots also restart the server, but only when its manager already exists.
 * The device slots store the choice and restart nothing.
 */
#include "NetworkPage.h"
#include "OptionsHost.h"
#include "PageWidgets.h"
#include "Common/ArtNet/ArtNetManager.h"
#include "base/IniFile.h"
#include "base/VXTranslate.h"
#include "devices/DeviceManager.h"
#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// Device on, device off, Art-Net on, Art-Net off; read once per run.
QPixmap const& StatePicture(bool artNet, bool on)
{
    // Built on the first call and not at program start, because a QPixmap needs the running GUI
    // application.
    static const QPixmap pictures[4] = {
        QPixmap(":/Tavrex/Images/Icons/DeviceNetworkOn.png"), QPixmap(":/Tavrex/Images/Icons/DeviceNetworkOff.png"),
        QPixmap(":/Tavrex/Images/Icons/ArtNetNetworkOn.png"), QPixmap(":/Tavrex/Images/Icons/ArtNetNetworkOff.png")};
    // Art-Net adds 2 and off adds 1, so Art-Net off is picture 3 and device on is picture 0.
    return pictures[(artNet ? 2 : 0) + (on ? 0 : 1)];
}

QString CheckText()
{
    return CVXTranslate::GetVXWord(439) + " :";
}

// Creates one box and hands its three controls back through the reference parameters. The address
// button starts enabled only when the network is in use, the state the check slots keep up
// afterwards.
QGroupBox* NetworkBox(QWidget* parent, bool use, QCheckBox*& check, QPushButton*& select, QLabel*& state)
{
    auto* box = new QGroupBox(parent);
    check = new QCheckBox(box);
    check->setChecked(use);
    select = new QPushButton(box);
    select->setEnabled(use);
    state = new QLabel(box);
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(4, 4, 4, 4);
    row->addWidget(check);
    row->addWidget(select, 1);
    row->addWidget(state);
    return box;
}

QString ButtonText(bool use, QString const& address)
{
    // Unchecking a box does not erase its address; the dots only hide it, and it shows again once
    // the box is checked.
    return use && !address.isEmpty() ? address : QString("...");
}
}

CNetworkPage::CNetworkPage(COptionsHost& host, QWidget* parent)
    : QWidget(parent), host(host)
{
    QLabel* ipLabel = RightLabel("IP :", this);
    pAddressField = new QLineEdit(host.GetIp(), this);
    pAddressField->setAlignment(Qt::AlignCenter);
    pAddressField->setReadOnly(true);
    auto* ipRow = new QHBoxLayout;
    ipRow->setContentsMargins(0, 0, 0, 0);
    ipRow->addWidget(ipLabel);
    ipRow->addWidget(pAddressField);

    // Built checked as stored before the slots listen, so building changes nothing.
    pDevicesBox = NetworkBox(this, pIniFile->selectNIDevices, pDevicesCheck, pDevicesSelect, pDevicesState);
    pArtNetBox = NetworkBox(this, pIniFile->selectNIArtNet, pArtNetCheck, pArtNetSelect, pArtNetState);
    pArtNetBox->setTitle("Art-Net");
    connect(pDevicesCheck, SIGNAL(stateChanged(int)), this, SLOT(OnCheckNIDevices(int)));
    connect(pArtNetCheck, SIGNAL(stateChanged(int)), this, SLOT(OnCheckNIArtNet(int)));
    connect(pDevicesSelect, SIGNAL(pressed()), this, SLOT(OnSelectNIDevices()));
    connect(pArtNetSelect, SIGNAL(pressed()), this, SLOT(OnSelectNIArtNet()));

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(ipRow);
    layout->addWidget(pDevicesBox);
    layout->addWidget(pArtNetBox);
    layout->addStretch();
    UpdateLanguage();
    // Needed once here to fill the button texts and pictures, which UpdateLanguage does not set.
    UpdateNetworkInterfaces();
}

void CNetworkPage::UpdateNetworkInterfaces()
{
    pDevicesSelect->setText(ButtonText(pIniFile->selectNIDevices, pIniFile->niDevicesAddress));
    pArtNetSelect->setText(ButtonText(pIniFile->selectNIArtNet, pIniFile->niArtNetAddress));
    pDevicesState->setPixmap(StatePicture(false, host.OptionsDevices().connected));
    // The manager is null until Art-Net was first started, which shows as off.
    CArtNetManager* artNet = host.OptionsArtNet();
    pArtNetState->setPixmap(StatePicture(true, artNet && artNet->IsConnected()));
}

void CNetworkPage::OnCheckNIDevices(int state)
{
    pIniFile->selectNIDevices = state == Qt::Checked;
    pDevicesSelect->setEnabled(pIniFile->selectNIDevices);
    UpdateNetworkInterfaces();
}

void CNetworkPage::OnCheckNIArtNet(int state)
{
    pIniFile->selectNIArtNet = state == Qt::Checked;
    pArtNetSelect->setEnabled(pIniFile->selectNIArtNet);
    // Checked without an address: the select button chooses one first.
    const bool waitsForAddress = pIniFile->selectNIArtNet && pIniFile->niArtNetAddress.isEmpty();
    // Unchecking never waits for an address, so it restarts the server too. The settings are
    // stored before the call, and the refresh comes after it so that the picture shows the
    // resulting connection state.
    if (!waitsForAddress && host.OptionsArtNet())
        host.StartArtNetServer(true);
    UpdateNetworkInterfaces();
}

void CNetworkPage::OnSelectNIDevices()
{
    // A disabled button sends no press; this check covers a call made in another way.
    if (!pIniFile->selectNIDevices)
        return;
    const QString address = host.SelectNetworkInterface(false);
    // Empty means cancelled or nothing to choose from, and the earlier address is kept.
    if (address.isEmpty())
        return;
    pIniFile->niDevicesAddress = address;
    UpdateNetworkInterfaces();
}

void CNetworkPage::OnSelectNIArtNet()
{
    if (!pIniFile->selectNIArtNet)
        return;
    const QString address = host.SelectNetworkInterface(true);
    if (address.isEmpty())
        return;
    pIniFile->niArtNetAddress = address;
    // Completes the case where Art-Net was checked without an address: the start skipped in
    // OnCheckNIArtNet happens here, after the address is stored.
    if (host.OptionsArtNet())
        host.StartArtNetServer(true);
    UpdateNetworkInterfaces();
}

void CNetworkPage::UpdateLanguage()
{
    pDevicesBox->setTitle(CVXTranslate::GetVXWord(307));
    pDevicesCheck->setText(CheckText());
    pArtNetCheck->setText(CheckText());
}
