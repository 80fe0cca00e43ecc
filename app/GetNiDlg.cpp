/*
 * Builds two small modal dialogs for choosing or typing an IP address. The network dialog walks
 * the machine's interfaces, keeps the addresses that AcceptsAddress passes, and hands the chosen
 * one back through GetIp. The typing dialog leaves its text in editIp for the caller. Both take
 * the main window's palette and share one OK/Cancel row.
 */
#include "GetNiDlg.h"
#include "Tavrex.h"
#include "base/VXTranslate.h"
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QNetworkInterface>
#include <QRegularExpression>
#include <QVBoxLayout>

void TakeMainPalette(QDialog* dialog)
{
    if (Tavrex* main = Tavrex::Instance())
        dialog->setPalette(main->palette);
    dialog->setAutoFillBackground(true);
}

namespace {
// The dialog is the parent and deletes the box. The two connections are what make exec() return
// Accepted or Rejected.
QDialogButtonBox* OkCancel(QDialog* dialog)
{
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dialog);
    QObject::connect(buttons, SIGNAL(accepted()), dialog, SLOT(accept()));
    QObject::connect(buttons, SIGNAL(rejected()), dialog, SLOT(reject()));
    return buttons;
}
}

bool CGetNiDlg::AcceptsAddress(bool artNet, QString const& address)
{
    // Anchored: "192.168.1.10x" or "12.0.0.1" must not pass on a part of them.
    static const QRegularExpression artNetPattern(
        QRegularExpression::anchoredPattern(R"(((2)(\.|$))(([0-2]?[0-9][0-9]?)(\.|$)){3})"));
    static const QRegularExpression devicePattern(
        QRegularExpression::anchoredPattern(R"(((192|172|10)(\.|$))(([0-2]?[0-9][0-9]?)(\.|$)){3})"));
    return (artNet ? artNetPattern : devicePattern).match(address).hasMatch();
}

CGetNiDlg::CGetNiDlg(bool artNet, QWidget* parent) : QDialog(parent, Qt::Tool)
{
    setWindowTitle(CVXTranslate::GetVXWord(432));
    setFixedSize(400, 100);
    TakeMainPalette(this);
    auto* label = new QLabel(CVXTranslate::GetVXWord(433) + " :", this);
    comboIp = new QComboBox(this);
    for (QNetworkInterface const& itf : QNetworkInterface::allInterfaces()) {
        for (QNetworkAddressEntry const& entry : itf.addressEntries()) {
            const QString address = entry.ip().toString();
            if (AcceptsAddress(artNet, address)) {
                // List and combo box grow together, so entry i of one belongs to entry i of the
                // other; GetIp relies on it.
                ipAddresses << address;
                comboIp->addItem(itf.humanReadableName() + " : " + address);
            }
        }
    }
    comboIp->setCurrentIndex(0);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 10, 10, 10);
    layout->addWidget(label);
    layout->addWidget(comboIp);
    layout->addStretch();
    layout->addWidget(OkCancel(this));
}

QString CGetNiDlg::GetIp() const
{
    const int index = comboIp->currentIndex();
    // An empty combo box has index -1, which gives an empty string.
    return index >= 0 && index < ipAddresses.size() ? ipAddresses[index] : QString();
}

CGetIpDlg::CGetIpDlg(QString const& ip, QWidget* parent) : QDialog(parent, Qt::Tool)
{
    setWindowTitle("IP address");
    setFixedSize(140, 60);
    TakeMainPalette(this);
    editIp = new QLineEdit(ip, this);
    editIp->setFixedWidth(132);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(editIp);
    layout->addWidget(OkCancel(this));
}
