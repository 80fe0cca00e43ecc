#pragma once
#include "MidiBackend.h"
#include <QList>
#include <QObject>
#include <QString>
#include <functional>
#include <vector>

// Installed as the library's input callback; userData is the manager. Runs on
// the library's thread and only emits signals.
void midiCallback(double timeStamp, std::vector<unsigned char>* message, void* userData);

// Opens every MIDI input port and turns its channel messages into signals,
// emitted from the MIDI thread (receivers in the GUI thread get them queued).
// No library error ever leaves the manager.
class CMidiManager : public QObject {
    Q_OBJECT
public:
    // Library errors while listing or opening ports go here (the program
    // shows a critical box); without a sink they are logged.
    using ErrorSink = std::function<void(QString const& title, QString const& text)>;

    explicit CMidiManager(QObject* parent = nullptr);
    ~CMidiManager() override;

    // Tests replace the library; the backend must outlive the manager's ports.
    void SetBackend(CMidiBackend* backend);
    void SetErrorSink(ErrorSink sink);

    void InitMidi();
    void Release();
    void OpenPort(int port);
    int GetPortCount() const { return inputs.size(); }
    QString GetPortName(int port) const;
    void SetPortState(int port, bool open);
    bool GetPortState(int port) const;
    bool IsInitDone() const { return initDone; }

    void NoteOn(unsigned char channel, unsigned char note, unsigned char velocity);
    void NoteOff(unsigned char channel, unsigned char note, unsigned char velocity);
    void PolyKeyPress(unsigned char channel, unsigned char note, unsigned char pressure);
    void ControlChange(unsigned char channel, unsigned char controller, unsigned char value);
    void ProgramChange(unsigned char channel, unsigned char program);
    void ChannelKeyPress(unsigned char channel, unsigned char pressure);
    void PitchWheel(unsigned char channel, unsigned char value);

signals:
    void noteOn(unsigned char channel, unsigned char note, unsigned char velocity);
    void noteOff(unsigned char channel, unsigned char note, unsigned char velocity);
    void polyKeyPress(unsigned char channel, unsigned char note, unsigned char pressure);
    void controlChange(unsigned char channel, unsigned char controller, unsigned char value);
    void programChange(unsigned char channel, unsigned char program);
    void channelKeyPress(unsigned char channel, unsigned char pressure);
    void pitchWheel(unsigned char channel, unsigned char value);

private:
    CMidiInput* CreateInput();
    // Throws RtMidiError; a port that fails leaves its entry null.
    void OpenPortOrThrow(int port);
    void ClosePort(int port);
    void ReportError(RtMidiError const& error);

    bool initDone = false;
    QList<CMidiInput*> inputs;
    QList<QString> portNames;
    CMidiBackend* backend;
    ErrorSink errorSink;
};
