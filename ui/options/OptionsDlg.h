#pragma once
#include <QDialog>

class CArtNetPage;
class CCommandsPage;
class CDevicePage;
class CGeneralPage;
class CMidiPage;
class CNetworkPage;
class COptionsHost;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class QStackedWidget;

// The options: six pages chosen from a column of icons. Built anew at every
// opening, so each page reads the settings and the devices afresh. General
// and MIDI apply on demand (Apply, and again on OK); the other pages act on
// every change at once.
class COptionsDlg : public QDialog {
    Q_OBJECT
public:
    enum Page { General, Network, Commands, Device, Midi, ArtNet, NbPages };

    COptionsDlg(COptionsHost& host, QWidget* parent = nullptr);

    // After OK, in page order; only General and MIDI do something.
    void ApplyPages();
    void UpdateLanguage();

    QListWidget* pIconList = nullptr;
    QStackedWidget* pPages = nullptr;
    QListWidgetItem* pIcons[NbPages] = {};
    CGeneralPage* pGeneralPage = nullptr;
    CNetworkPage* pNetworkPage = nullptr;
    CCommandsPage* pCommandsPage = nullptr;
    CDevicePage* pDevicePage = nullptr;
    CMidiPage* pMidiPage = nullptr;
    CArtNetPage* pArtNetPage = nullptr;
    QPushButton* pApplyButton = nullptr;
    int nCurPage = General;

public slots:
    void changePage(QListWidgetItem* current, QListWidgetItem* previous);
    void Apply();

private:
    void CreateIcons();
};
