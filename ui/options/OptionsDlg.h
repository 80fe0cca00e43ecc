#pragma once
#include <QDialog>

// The options dialog: general, network, commands, device, MIDI and Art-Net
// pages. Not built yet: a labelled stand-in with OK and Cancel, whose
// pages apply nothing.
class COptionsDlg : public QDialog {
    Q_OBJECT
public:
    explicit COptionsDlg(QWidget* parent = nullptr);

    // After OK, in this order: general, network, commands, device, MIDI, Art-Net.
    void ApplyPages() {}
};
