#pragma once
#include <QString>

// Where a firmware update shows its stage: the status dialog of the program
// (devices/widgets), or whatever a test records the texts with. Deleted by
// the device manager once the update ends.
class CFirmwareStatus {
public:
    virtual ~CFirmwareStatus() = default;
    virtual void ShowStatus() = 0;
    // Shows the text at once.
    virtual void Message(QString const& text) = 0;
    // Closes it when visible.
    virtual void CloseStatus() = 0;
};
