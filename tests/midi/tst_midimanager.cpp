/*
 * Runs a CMidiManager on a fake backend and compares the signals, port states and error boxes it
 * produces with expected texts. The fixture installs the fake before a test calls InitMidi, and
 * deletes the manager before the fake, so leftover inputs and callbacks can still be counted.
 * Messages enter through Deliver on a second thread and are read from a Recorder after
 * processEvents has run. Failures are switched on in the fake between manager calls, so their
 * order within a test decides which call meets them.
 */
#include "Common/Midi/MidiManager.h"
#include "FakeMidi.h"
#include "TestRegistry.h"
#include <QCoreApplication>
#include <QTest>
#include <QThread>

using Bytes = std::vector<unsigned char>;
// Qt's meta-type system needs the type to be known before a test data column can carry it.
Q_DECLARE_METATYPE(Bytes)

namespace {
// Records the manager's signals in the GUI thread, as the main window's slots get them.
class Recorder : public QObject {
    Q_OBJECT
public:
    explicit Recorder(CMidiManager& m)
    {
        // Passing this as the context ties the lambda to the recorder's thread: a signal emitted
        // on the driver thread is queued instead of run there. It also drops the connection when
        // the recorder goes out of scope, before the manager is deleted.
        connect(&m, &CMidiManager::noteOn, this, [this](uchar c, uchar n, uchar v) { Add("noteOn", {c, n, v}); });
        connect(&m, &CMidiManager::noteOff, this, [this](uchar c, uchar n, uchar v) { Add("noteOff", {c, n, v}); });
        connect(&m, &CMidiManager::polyKeyPress, this, [this](uchar c, uchar n, uchar v) { Add("polyKeyPress", {c, n, v}); });
        connect(&m, &CMidiManager::controlChange, this, [this](uchar c, uchar n, uchar v) { Add("controlChange", {c, n, v}); });
        connect(&m, &CMidiManager::programChange, this, [this](uchar c, uchar p) { Add("programChange", {c, p}); });
        connect(&m, &CMidiManager::channelKeyPress, this, [this](uchar c, uchar p) { Add("channelKeyPress", {c, p}); });
        connect(&m, &CMidiManager::pitchWheel, this, [this](uchar c, uchar v) { Add("pitchWheel", {c, v}); });
    }
    QStringList events;
    // Stays true when no signal arrives, so it means something only together with a check of
    // events.
    bool inGuiThread = true;

private:
    void Add(QString text, std::initializer_list<uchar> args)
    {
        // Latches: a single call on another thread leaves it false for the rest of the test.
        inGuiThread = inGuiThread && QThread::currentThread() == qApp->thread();
        // The arguments become decimal numbers, so noteOff with 3, 60 and 0 is recorded as
        // "noteOff 3 60 0".
        for (uchar a : args)
            text += ' ' + QString::number(a);
        events << text;
    }
};
}

class TestMidiManager : public QObject {
    Q_OBJECT
    CFakeMidiBackend* fake = nullptr;
    CMidiManager* manager = nullptr;
    QStringList boxes;

private slots:
    // Qt Test calls this before each test function and again before each data row, so no port
    // state carries over.
    void init()
    {
        fake = new CFakeMidiBackend;
        fake->ports = {"Keys", "Pads", "Faders"};
        manager = new CMidiManager;
        // The test keeps the fake and deletes it in cleanup.
        manager->SetBackend(fake);
        boxes.clear();
        manager->SetErrorSink([this](QString const& title, QString const& text) { boxes << title + ": " + text; });
    }
    void cleanup()
    {
        delete manager;
        // The inputs' destructors count down in the fake and erase their callbacks there, so the
        // fake has to outlive the manager.
        QCOMPARE(fake->alive, 0);
        QVERIFY(fake->callbacks.empty());
        delete fake;
    }

    void decodesChannelMessages_data()
    {
        QTest::addColumn<Bytes>("message");
        QTest::addColumn<QString>("signal");
        QTest::newRow("note on") << Bytes{0x90, 60, 100} << "noteOn 0 60 100";
        // The low four bits of the status byte give the channel, here 3. MIDI treats a note on
        // with velocity 0 as a note off.
        QTest::newRow("note on velocity 0") << Bytes{0x93, 60, 0} << "noteOff 3 60 0";
        QTest::newRow("note off keeps velocity") << Bytes{0x81, 60, 64} << "noteOff 1 60 64";
        QTest::newRow("poly pressure") << Bytes{0xA2, 61, 20} << "polyKeyPress 2 61 20";
        QTest::newRow("control channel 0") << Bytes{0xB0, 7, 127} << "controlChange 0 7 127";
        QTest::newRow("control channel 15") << Bytes{0xBF, 7, 1} << "controlChange 15 7 1";
        QTest::newRow("program") << Bytes{0xC5, 12} << "programChange 5 12";
        QTest::newRow("channel pressure") << Bytes{0xD4, 90} << "channelKeyPress 4 90";
        // The two data bytes form a 14-bit value, low seven bits first, and the signal carries its
        // low eight bits: 0x40 << 7 is 8192, which leaves 0, and (1 << 7) + 127 is 255.
        QTest::newRow("pitch centre") << Bytes{0xE0, 0x00, 0x40} << "pitchWheel 0 0";
        QTest::newRow("pitch low byte") << Bytes{0xE0, 0x7F, 0x01} << "pitchWheel 0 255";
        QTest::newRow("data bytes unmasked") << Bytes{0x90, 0x80, 0xFF} << "noteOn 0 128 255";
        QTest::newRow("short note") << Bytes{0x90, 60} << "";
        QTest::newRow("short program") << Bytes{0xC0} << "";
        QTest::newRow("song position") << Bytes{0xF2, 1, 2} << "";
        QTest::newRow("start") << Bytes{0xFA} << "";
        QTest::newRow("reset") << Bytes{0xFF} << "";
        // The first byte is below 0x80 and so no status byte. The status of an earlier message
        // must not be applied to it.
        QTest::newRow("running status") << Bytes{60, 100} << "";
        QTest::newRow("empty") << Bytes{} << "";
    }
    void decodesChannelMessages()
    {
        QFETCH(Bytes, message);
        QFETCH(QString, signal);
        Recorder recorder(*manager);
        manager->InitMidi();
        // Deliver looks the callback up with at(), which throws if the manager registered none for
        // port 1. It joins its thread, so the message is fully handled before the events are
        // processed.
        fake->Deliver(1, {message});
        QCoreApplication::processEvents();
        QCOMPARE(recorder.events, signal.isEmpty() ? QStringList() : QStringList{signal});
        QVERIFY(recorder.inGuiThread);
    }

    void opensEveryPort()
    {
        manager->InitMidi();
        QVERIFY(manager->IsInitDone());
        QCOMPARE(manager->GetPortCount(), 3);
        QCOMPARE(manager->GetPortName(2), QString("Faders"));
        QCOMPARE(manager->GetPortName(3), QString());
        for (int i = 0; i < 3; ++i)
            QVERIFY(manager->GetPortState(i));
        QCOMPARE(fake->alive, 3);

        // Opening a port that is already open must not create a second input, which would raise
        // the count to 4.
        manager->SetPortState(1, true);
        QCOMPARE(fake->alive, 3);
        manager->SetPortState(1, false);
        QVERIFY(!manager->GetPortState(1));
        QCOMPARE(int(fake->callbacks.count(1)), 0);
        manager->SetPortState(1, true);
        QVERIFY(manager->GetPortState(1));
        // One index below and one above the valid range 0 to 2; both calls must change nothing.
        manager->SetPortState(-1, false);
        manager->SetPortState(3, true);
        QCOMPARE(fake->alive, 3);

        // A second InitMidi lists and opens everything anew.
        manager->InitMidi();
        // Still 3 and not 6: the list is rebuilt rather than extended, and the first three inputs
        // are gone.
        QCOMPARE(manager->GetPortCount(), 3);
        QCOMPARE(fake->alive, 3);
        manager->Release();
        QCOMPARE(manager->GetPortCount(), 0);
        QCOMPARE(manager->GetPortName(0), QString());
        QCOMPARE(fake->alive, 0);
        QVERIFY(boxes.isEmpty());
    }

    // No sequencer (no sound device) or no port at all: no port, no box, and
    // SetPortState does nothing.
    void noMidiSystemIsSilent_data()
    {
        QTest::addColumn<bool>("noClient");
        QTest::newRow("no sequencer") << true;
        QTest::newRow("no port") << false;
    }
    void noMidiSystemIsSilent()
    {
        QFETCH(bool, noClient);
        if (noClient)
            fake->createError = RtMidiError::DRIVER_ERROR;
        else
            fake->ports.clear();
        manager->InitMidi();
        QCOMPARE(manager->GetPortCount(), 0);
        QVERIFY(!manager->IsInitDone());
        manager->SetPortState(0, true);
        QVERIFY(!manager->GetPortState(0));
        QCOMPARE(fake->alive, 0);
        QVERIFY(boxes.isEmpty());
    }

    void portThatStaysClosed()
    {
        fake->neverOpens = {1};
        manager->InitMidi();
        QVERIFY(manager->IsInitDone());
        QVERIFY(manager->GetPortState(0) && !manager->GetPortState(1) && manager->GetPortState(2));
        // The fake reports no error for port 1, so the manager has to ask IsPortOpen and delete
        // the input that stayed closed.
        QCOMPARE(fake->alive, 2);
        QVERIFY(boxes.isEmpty());
    }

    // An open error stops the listing with one box; what was listed stays.
    void openErrorShowsOneBox()
    {
        fake->openThrows = {1};
        manager->InitMidi();
        QCOMPARE(boxes, QStringList{"Error. Aborting: cannot open port 1"});
        QVERIFY(!manager->IsInitDone());
        // Port 1 was listed before its opening failed and port 2 was not reached, hence two names
        // but one living input.
        QCOMPARE(manager->GetPortCount(), 2);
        QVERIFY(manager->GetPortState(0) && !manager->GetPortState(1));
        QCOMPARE(fake->alive, 1);

        // Other errors creating the client are not "no MIDI system".
        manager->Release();
        fake->createError = RtMidiError::MEMORY_ERROR;
        manager->InitMidi();
        QCOMPARE(boxes.size(), 2);
    }

    // Opening from the options page: an error leaves the port closed and
    // never escapes.
    void setPortStateOpenError()
    {
        manager->InitMidi();
        manager->SetPortState(2, false);
        fake->openThrows = {2};
        manager->SetPortState(2, true);
        QVERIFY(!manager->GetPortState(2));
        QCOMPARE(boxes, QStringList{"Error. Aborting: cannot open port 2"});
        QCOMPARE(fake->alive, 2);
    }

    // Library errors while closing still close, delete and forget every port.
    void releaseAfterErrorsClosesAll()
    {
        fake->openThrows = {2};
        manager->InitMidi();
        QCOMPARE(fake->alive, 2);
        // With this set the fake throws before it erases a callback or resets its port. The
        // callbacks can then vanish only through the inputs' destructors, so the checks below
        // prove that each input was deleted despite the exceptions.
        fake->closeThrows = true;
        manager->Release();
        QCOMPARE(fake->alive, 0);
        QVERIFY(fake->callbacks.empty());
        QCOMPARE(manager->GetPortCount(), 0);
        QVERIFY(!manager->GetPortState(0));
    }
};

TAVREX_TEST(TestMidiManager)
#include "tst_midimanager.moc"
