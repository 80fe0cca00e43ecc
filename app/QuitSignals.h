#pragma once
#include <QObject>

class QSocketNotifier;

// Turns SIGTERM and SIGINT into a Qt signal in the GUI thread. The handler
// only writes one byte to a socket pair; everything else runs from the
// event loop. One instance at a time; the old handlers come back with its end.
class CQuitSignals : public QObject {
    Q_OBJECT
public:
    explicit CQuitSignals(QObject* parent = nullptr);
    ~CQuitSignals() override;

    bool IsInstalled() const { return notifier != nullptr; }

signals:
    void quitRequested(int signalNumber);

private slots:
    void OnSignal();

private:
    QSocketNotifier* notifier = nullptr;
};
