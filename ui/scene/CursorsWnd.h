#pragma once
#include <QWidget>
#include <functional>

class CDmxSliderCtrl;
class CSelUniverseCtrl;
class CVXScrollArea;

// The 512 channel strips of one universe, in a row. Built once; a show
// change only rebinds and recolours them.
class CDmxChannelsWnd : public QWidget {
    Q_OBJECT
public:
    enum { NbChannels = 512 };

    CDmxChannelsWnd(int universe, QWidget* parent = nullptr);

    int universe;
    CDmxSliderCtrl* strips[NbChannels];

    // The effect editor marks the channels it drives again; set by the main
    // window (the strips cannot see the pages window).
    static std::function<void()> updateEffectChannels;

    void UpdateShow();
    void UpdateActivChannels();
    void UpdateDmxLevels();
    // -1: the universe already shown, refreshed.
    void UpdateUniverse(int universe);
    void SetChannelEffectMode(int kind);
    void SetDimmerEffectMode();
    void SetTrichroEffectMode();
    void SetPanTiltEffectMode();
    void RestoreEffectMode();
    void UpdateLanguage() {}
};

// The channel faders tool window: the strips in a scroll area, the universe
// selector at the right.
class CCursorsWnd : public QWidget {
    Q_OBJECT
public:
    explicit CCursorsWnd(QWidget* parent = nullptr);

    CVXScrollArea* pScrollArea;
    CDmxChannelsWnd* pChannelsWnd;
    CSelUniverseCtrl* pSelUniverse;

    // The selector's button: the options dialog; set by the main window.
    static std::function<void()> openOptions;

    void UpdateLanguage() { pChannelsWnd->UpdateLanguage(); }
    void UpdateUniverse(int universe) { pChannelsWnd->UpdateUniverse(universe); }
    int GetScrollPos() const;
    void SetScrollPos(int pos);

public slots:
    void OnUniverseButtonPressed();
    void OnUniverseChanged(int universe);
};
