#pragma once
#include <QDialog>
#include <QStringList>

class QComboBox;

// Frame dialogs take the main window's theme palette on a filled background.
void TakeMainPalette(QDialog* dialog);

class QLineEdit;

// Chooses the local address of the network for the interfaces (private
// addresses) or for Art-Net (2.x.x.x).
class CGetNiDlg : public QDialog {
    Q_OBJECT
public:
    CGetNiDlg(bool artNet, QWidget* parent);

    // The chosen address; empty when there is none.
    QString GetIp() const;
    // Whether the whole address text fits the network's pattern.
    static bool AcceptsAddress(bool artNet, QString const& address);

    QComboBox* comboIp = nullptr;
    QStringList ipAddresses;
};

// One IP address typed in.
class CGetIpDlg : public QDialog {
    Q_OBJECT
public:
    CGetIpDlg(QString const& ip, QWidget* parent);

    QLineEdit* editIp = nullptr;
};
