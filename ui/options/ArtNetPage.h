/*
 * Declares a settings page that displays network nodes with their ports and switches the output
 * route. The radio slots each hand a fixed mode to the host at once, and a detected node refills
 * the whole list.
 */
#pragma once
#include <QWidget>

class CArtNetNode;
class COptionsHost;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class QRadioButton;

// The Art-Net nodes that answered the poll, the address Art-Net uses, and
// where DMX goes: interfaces, Art-Net or both. Acts at once; follows the
// node list while shown.
class CArtNetPage : public QWidget {
    Q_OBJECT
public:
    explicit CArtNetPage(COptionsHost& host, QWidget* parent = nullptr);

    void UpdateNetworkInterface();
    void UpdateNodeList();
    void UpdateCurrentNode();
    void UpdateCurrentPort(CArtNetNode* node, int index);
    // Nothing is left to apply, since a chosen output mode has already gone to the host.
    void Apply() {}
    void UpdateLanguage();

    // Row in pNodeList and node index in the manager; checked against the node count before use.
    int nCurNode = 0;
    // True while the port list is being refilled, so that OnPortChanged ignores the changes.
    bool fillingPorts = false;
    QListWidget* pNodeList = nullptr;
    QPushButton* pRefreshButton = nullptr;
    QLabel* pInterfaceLabel = nullptr;
    QLineEdit* pInterfaceField = nullptr;
    QLineEdit* pIpField = nullptr;
    QLineEdit* pSubNetField = nullptr;
    QGroupBox* pPortBox = nullptr;
    QComboBox* pPortList = nullptr;
    QLineEdit* pPortUniverseField = nullptr;
    QLabel* pDmxUniverse = nullptr;
    QGroupBox* pOutputBox = nullptr;
    QRadioButton* pRadioDevice = nullptr;
    QRadioButton* pRadioArtNet = nullptr;
    QRadioButton* pRadioAll = nullptr;
    QGroupBox* pWarningBox = nullptr;

private slots:
    void SearchArtNetNodes();
    void OnNodeDetected() { UpdateNodeList(); }
    void OnNodeChanged(QListWidgetItem* item);
    void OnPortChanged(int index);
    void OnRadioDevice() { SetOutputMode(0); }
    void OnRadioArtNet() { SetOutputMode(1); }
    void OnRadioAll() { SetOutputMode(2); }

private:
    void SetOutputMode(int mode);
    // Held by reference, so the host must outlive the page.
    COptionsHost& host;
};
