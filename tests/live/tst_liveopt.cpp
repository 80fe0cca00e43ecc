#include "LiveHelpers.h"
#include "TestRegistry.h"
#include "base/VXTranslate.h"
#include "base/widgets/TavSlider.h"
#include "ui/live/LiveOptWnd.h"
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

namespace {
// Scenes A (channel 0) and B (channel 1) playing on page 1, shown.
struct PopupFixture : LiveFixture {
    CScene* a;
    CScene* b;

    PopupFixture()
    {
        a = Scene(0, "A", 0);
        b = Scene(0, "B", 1);
        Open();
        ChooseTab(1);
        for (CScene* scene : {a, b})
            show->firstPage->StartPlaying(scene, -1, -1, false, false);
    }
    // A click on the small icon of button i.
    CLiveOptWnd* OpenPopup(int i)
    {
        QTest::mousePress(View(), Qt::LeftButton, Qt::NoModifier, View()->iconRects[i].center());
        return View()->liveOptWnd;
    }
    int Level(int channel)
    {
        show->OnTimer(25);
        return show->showLevels[0][channel];
    }
    int Dmx(int channel, int level)
    {
        show->inputLevels[0][channel] = (unsigned char)level;
        pages->CheckDmxTriggers(0);
        return 0;
    }
};
}

class TestLiveOpt : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        CVXTranslate::SetResFolder(":/Tavrex/Resources/");
        CVXTranslate::SetLanguage(0);
    }

    // The icon opens the popup at the stored height; a press in the view
    // closes it and stores its height; the next icon points it elsewhere.
    void opensFromTheIcon()
    {
        PopupFixture f;
        f.ini.liveOptWnd = 300;
        f.b->speed = 150;
        f.b->blackOut = true;
        CLiveOptWnd* popup = f.OpenPopup(0);
        QVERIFY(popup && popup->isVisible());
        QVERIFY(popup->windowFlags() & Qt::Tool);
        QCOMPARE(popup->width(), 112);
        QCOMPARE(popup->height(), 300);
        QCOMPARE(popup->palette().color(QPalette::Window), QColor(195, 195, 190));
        QCOMPARE(popup->GetScene(), f.a);
        QCOMPARE(popup->windowTitle(), QString("A"));
        // The icon neither starts nor stops.
        QVERIFY(f.show->firstPage->IsPlaying(f.a));

        popup->resize(112, 260);
        QTest::mousePress(f.View(), Qt::LeftButton, Qt::NoModifier, QPoint(5, 390));
        QVERIFY(!popup->isVisible());
        QCOMPARE(f.ini.liveOptWnd, 260);
        QCOMPARE(popup->GetScene(), f.a);

        QCOMPARE(f.OpenPopup(1), popup);
        QCOMPARE(popup->windowTitle(), QString("B"));
        QCOMPARE(popup->m_pSpeed->m_nValue, 100);
        QCOMPARE(f.b->speed, 150);
        QCOMPARE(popup->height(), 260);

        QSignalSpy edits(f.View(), SIGNAL(editScene(int)));
        QTest::mousePress(popup->m_pEdit, Qt::LeftButton);
        QCOMPARE(edits.count(), 1);
        QCOMPARE(edits.at(0).at(0).toInt(), 1);
        QVERIFY(!popup->isVisible());
    }

    void optionsReachTheSceneAlone()
    {
        PopupFixture f;
        QCOMPARE(f.Level(0), 255);
        CLiveOptWnd* popup = f.OpenPopup(0);
        QTest::mousePress(popup->m_pBeamOn, Qt::LeftButton);
        QVERIFY(f.a->beamOn && !f.b->beamOn);
        QTest::mousePress(popup->m_pBlackOut, Qt::LeftButton);
        QVERIFY(f.a->blackOut && !f.a->beamOn);
        QCOMPARE(f.Level(0), 0);
        QCOMPARE(f.Level(1), 255);
        QTest::mousePress(popup->m_pBeamOn, Qt::LeftButton);
        QVERIFY(!f.a->blackOut && f.a->beamOn);
        QTest::mousePress(popup->m_pBeamOn, Qt::LeftButton);
        QVERIFY(!f.a->blackOut && !f.a->beamOn);
        QTest::mousePress(popup->m_pPause, Qt::LeftButton);
        QVERIFY(f.a->pause && !f.b->pause);
        QTest::mousePress(popup->m_pPause, Qt::LeftButton);

        // The dimmer is that scene's only.
        emit popup->m_pDimmer->sliderMoved(0);
        QCOMPARE(f.a->dimmer, 0);
        QCOMPARE(f.b->dimmer, 50);
        QTest::mousePress(popup->m_pDefaultDimmer, Qt::LeftButton);
        QCOMPARE(f.a->dimmer, 50);
        QCOMPARE(popup->m_pDimmer->m_nValue, 50);
        emit popup->m_pSpeed->sliderMoved(80);
        QCOMPARE(f.a->speed, 80);
        QTest::mousePress(popup->m_pDefaultSpeed, Qt::LeftButton);
        QCOMPARE(f.a->speed, 50);
        QCOMPARE(popup->m_pSpeed->m_nValue, 50);
    }

    // The settings' live triggers reach an open popup's scene, values
    // clamped, and a closed popup not at all.
    void triggersReachAnOpenPopup()
    {
        PopupFixture f;
        f.ini.liveMidiTriggers[LiveSpeed] = "2|0|7|1|100";
        f.ini.liveDmxTriggers[LiveDimmer] = "2|0|5|127|0|255";
        f.ini.liveShortCuts[LiveBlackOut] = "K";
        f.ini.liveShortCuts[LiveBeamOn] = "L";
        CLiveOptWnd* popup = f.OpenPopup(0);

        f.pages->MidiEvent(midiControl, 0, 7, 127);
        QCOMPARE(popup->m_pSpeed->m_nValue, 100);
        QCOMPARE(f.a->speed, 100);
        f.Dmx(5, 255);
        QCOMPARE(popup->m_pDimmer->m_nValue, 100);
        QCOMPARE(f.a->dimmer, 100);
        f.Dmx(5, 128);
        QCOMPARE(f.a->dimmer, 50);
        QCOMPARE(popup->m_pDimmer->m_nValue, 50);
        f.pages->KeyPressedEvent('K', false);
        QVERIFY(f.a->blackOut);
        f.pages->KeyPressedEvent('L', false);
        QVERIFY(f.a->beamOn && !f.a->blackOut);
        QCOMPARE(f.b->speed, 50);

        popup->close();
        f.pages->MidiEvent(midiControl, 0, 7, 1);
        f.Dmx(5, 0);
        f.pages->KeyPressedEvent('L', false);
        QCOMPARE(f.a->speed, 100);
        QCOMPARE(f.a->dimmer, 50);
        QVERIFY(f.a->beamOn);
    }

    void triggerRules()
    {
        PopupFixture f;
        f.ini.liveMidiTriggers[LiveBlackOut] = "1|0|60|1|127";
        f.ini.liveMidiTriggers[LiveDimmer] = "2|0|8|20|100";
        f.ini.liveDmxTriggers[LiveBlackOut] = "1|0|3|127|127|255";
        f.ini.liveDmxTriggers[LiveBeamOn] = "1|0|4|127|127|255";
        f.ini.liveSaTriggers[LivePause] = "0|3|0";
        CLiveOptWnd* popup = f.OpenPopup(0);
        // A note holds blackout while it is held, auto release or not.
        f.pages->MidiEvent(midiNote, 0, 60, 1);
        QVERIFY(f.a->blackOut);
        f.pages->MidiEvent(midiNote, 0, 60, 0);
        QVERIFY(!f.a->blackOut);
        // A program change never operates a live command.
        f.pages->MidiEvent(midiProgram, 0, 60, -1);
        QVERIFY(!f.a->blackOut);
        // Below the controller's range: dimmer 0.
        f.pages->MidiEvent(midiControl, 0, 8, 5);
        QCOMPARE(f.a->dimmer, 0);
        QCOMPARE(popup->m_pDimmer->m_nValue, 0);
        // Blackout and beam on in one read: beam on comes second and wins.
        f.show->inputLevels[0][3] = 255;
        f.show->inputLevels[0][4] = 255;
        f.pages->CheckDmxTriggers(0);
        QVERIFY(f.a->beamOn && !f.a->blackOut);
        // Stand-alone code: a toggle on every new code.
        f.pages->CheckSaTriggers(0, 3, 0);
        QVERIFY(f.a->pause);
        f.pages->CheckSaTriggers(1, 3, 0);
        QVERIFY(!f.a->pause);
        // Only the popup's scene is operated.
        QVERIFY(!f.b->beamOn && !f.b->pause);
    }

    // A new show, or a page removed, lets the popup's scene go before it is freed.
    void showAndPageChangesLetTheSceneGo()
    {
        PopupFixture f;
        f.ini.liveShortCuts[LivePause] = "P";
        CLiveOptWnd* popup = f.OpenPopup(0);
        f.pages->UpdateShow();
        QVERIFY(!popup->isVisible());
        QVERIFY(!popup->GetScene());
        f.pages->KeyPressedEvent('P', false);
        QVERIFY(!f.a->pause);
        // Edit and the options with no scene do nothing.
        popup->OnPause();
        popup->OnDefaultDimmer();
        popup->SetBlackOut(true);
        popup->OnEdit();

        f.ChooseTab(1);
        f.OpenPopup(0);
        QCOMPARE(popup->GetScene(), f.a);
        f.pages->OnTabClosed(1);
        QVERIFY(!popup->GetScene());
        QVERIFY(!popup->isVisible());
    }
};

TAVREX_TEST(TestLiveOpt)
#include "tst_liveopt.moc"
