#include "TestRegistry.h"
#include "tests/effects/EffectHelpers.h"
#include "base/widgets/ControlPaint.h"
#include "base/widgets/SmallControls.h"
#include "base/widgets/VXTimeEdit.h"
#include "effects/EffectGenerator.h"
#include "show/Scene.h"
#include "ui/effects/EffectsWnd.h"
#include "ui/effects/PresetEffectWnd.h"
#include "ui/scene/CursorsWnd.h"
#include "ui/scene/DmxSlider.h"
#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>

namespace {
CVXPreset* AddPreset(CVXChannel* c, int type, int start, int end, int effectType = 0)
{
    auto* p = new CVXPreset;
    p->type = type;
    p->dmxStart = (unsigned char)start;
    p->dmxEnd = (unsigned char)end;
    p->effectType = effectType;
    c->presets.append(p);
    return p;
}

// Channels of the given kinds, each with the presets given for its index;
// the first two pairs are 16-bit when `panTilt16` is set.
struct PresetSpec {
    int channel, type, start, end;
};
CFixtureProfile* BuildProfile(QList<int> const& kinds, QList<PresetSpec> const& presets, bool panTilt16 = false)
{
    auto* profile = new CFixtureProfile;
    for (int i = 0; i < kinds.size(); i++) {
        auto* channel = new CVXChannel;
        channel->type = kinds[i];
        channel->index = i;
        if (panTilt16 && i < 4) {
            channel->msb = i % 2 == 0;
            channel->lsb = !channel->msb;
            channel->index16Bits = channel->msb ? i + 1 : i - 1;
        }
        profile->modes[0]->channels.append(channel);
    }
    for (PresetSpec const& p : presets)
        AddPreset(profile->modes[0]->channels[p.channel], p.type, p.start, p.end);
    profile->Update();
    return profile;
}

// The main window's part in effect mode, on the real channel faders once
// they are made (512 strips: only for the tests that read them).
struct FxHooks : CMainHooks {
    std::unique_ptr<CDmxChannelsWnd> faders;
    void RestoreEffectMode() override
    {
        pShow->ResetFxChannels();
        if (faders)
            faders->RestoreEffectMode();
    }
    void SetChannelEffectMode(int kind) override
    {
        if (faders)
            faders->SetChannelEffectMode(kind);
    }
};

// An RGB, a 16-bit moving head (shutter: Shutter open and Strob; iris;
// focus without presets; gobo wheel; a dimmer with its Dimmer preset) and
// two fixtures with two plain dimmers and a shutter (Strob and Flash).
struct PresetFixture : ShowFixture {
    FxHooks hooks;
    CFixture* rgb;
    CFixture* head;
    CFixture* twinA;
    CFixture* twinB;
    CTimeWidget time{1000, nullptr};
    CEffectsWnd host{&show->effectGenerator};
    CEffectScene* scene = nullptr;

    PresetFixture()
    {
        pMainWnd = &hooks;
        rgb = Patch(*show, MakeProfile({vxChannelRed, vxChannelGreen, vxChannelBlue}), 40, 0, 1);
        CFixtureProfile* headProfile =
            BuildProfile({vxChannelPan, vxChannelPan, vxChannelTilt, vxChannelTilt, vxChannelShutter, vxChannelIris,
                          vxChannelFocus, vxChannelGoboWheel, vxChannelDimmer},
                         {{4, vxPresetShutterOpen, 0, 9}, {4, vxPresetStrob, 10, 110}, {5, vxPresetIris, 0, 255},
                          {7, vxPresetGobo, 0, 20}, {8, vxPresetDimmer, 0, 255}},
                         true);
        head = Patch(*show, headProfile, 0, 0, 2);
        CFixtureProfile* twin = BuildProfile({vxChannelDimmer, vxChannelDimmer, vxChannelShutter},
                                             {{2, vxPresetStrob, 20, 120}, {2, vxPresetFlash, 200, 255}});
        twinA = Patch(*show, twin, 20, 0, 3);
        twinB = Patch(*show, twin, 30, 0, 4);
        show->usedUniverses[0] = 1;
    }
    ~PresetFixture()
    {
        host.Release(true);
        show->effectGenerator.Release(true);
        ResetMainHooks();
    }

    void Select(QList<CFixture*> const& fixtures)
    {
        show->curGroup->selectedFixtures = fixtures;
        for (CFixture* f : show->globalGroup->fixtures)
            std::fill(f->selectedBeams.begin(), f->selectedBeams.end(), fixtures.contains(f));
        show->UpdateFixturesSelection();
    }
    // The faders made and the host opened on a new preset effect of a new
    // effect scene, for a selection.
    CPresetEffectWnd* Open(QList<CFixture*> const& selection)
    {
        hooks.faders.reset(new CDmxChannelsWnd(0));
        hooks.faders->UpdateShow();
        Select(selection);
        scene = show->AddEffectScene();
        host.SetEffect(scene, effectPreset, false);
        return qobject_cast<CPresetEffectWnd*>(host.m_pEffectWnd);
    }
    // The addresses whose fader shows "Fx".
    QList<int> FxFaders() const
    {
        QList<int> list;
        for (int c = 0; c < CDmxChannelsWnd::NbChannels; c++)
            if (hooks.faders->strips[c]->pModeCtrl->m_nMode == chanFx)
                list << c;
        return list;
    }
};

QList<int> Kinds(QListWidget* list, int role = Qt::UserRole)
{
    QList<int> kinds;
    for (int i = 0; i < list->count(); i++)
        kinds << list->item(i)->data(role).toInt();
    return kinds;
}

QListWidgetItem* ItemOf(QListWidget* list, int kind)
{
    for (int i = 0; i < list->count(); i++)
        if (list->item(i)->data(Qt::UserRole).toInt() == kind)
            return list->item(i);
    return nullptr;
}

QList<int> Selected(QListWidget* list)
{
    QList<int> kinds;
    for (QListWidgetItem* item : list->selectedItems())
        kinds << item->data(Qt::UserRole).toInt();
    std::sort(kinds.begin(), kinds.end());
    return kinds;
}

void Click(QListWidget* list, int kind)
{
    QListWidgetItem* item = ItemOf(list, kind);
    QVERIFY(item);
    list->doItemsLayout();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(item).center());
}

QList<int> Sorted(QList<int> list)
{
    std::sort(list.begin(), list.end());
    return list;
}
} // namespace

class TestPresetEditor : public QObject {
    Q_OBJECT
private slots:
    // Every profile in use offers its kinds once: Strob, on the head and on
    // the twin dimmers, is one item; the gobo and the RGB offer nothing, and
    // the head's dimmer offers its preset instead of its kind. An edited
    // effect comes back selected, the time shows 0 and nothing is modified.
    void lists()
    {
        PresetFixture f;
        CPresetEffect edited;
        edited.channelTypes = {vxChannelDimmer};
        edited.presetTypes = {vxPresetStrob, vxPresetFlash};
        edited.presetEffectTypes = {0, 1}; // Flash of another effect type: not this one
        CPresetEffectWnd w(&edited, &f.show->effectGenerator, &f.time, true);
        QCOMPARE(f.show->effectGenerator.effect, static_cast<CEffect*>(w.m_pEffect));
        QCOMPARE(Kinds(w.m_pChannelList), (QList<int>{vxChannelFocus, vxChannelDimmer}));
        QCOMPARE(w.m_pChannelList->m_types, Kinds(w.m_pChannelList));
        QCOMPARE(Kinds(w.m_pPresetList), (QList<int>{vxPresetShutterOpen, vxPresetStrob, vxPresetIris,
                                                      vxPresetDimmer, vxPresetFlash}));
        QCOMPARE(Kinds(w.m_pPresetList, Qt::UserRole + 1), (QList<int>{0, 0, 0, 0, 0}));
        QCOMPARE(Selected(w.m_pChannelList), (QList<int>{vxChannelDimmer}));
        QCOMPARE(Selected(w.m_pPresetList), (QList<int>{vxPresetStrob}));
        QCOMPARE(w.m_pPresetList->viewMode(), QListView::IconMode);
        QCOMPARE(w.m_pPresetList->selectionMode(), QAbstractItemView::MultiSelection);
        QCOMPARE(f.time.Text(), CTimeWidget(0, nullptr).Text());
        QCOMPARE(w.GetCurStep(), -1);
        QVERIFY(w.m_pEffect->fixtures.isEmpty());
        QVERIFY(!w.m_pEffect->modified);

        // A selected item is framed 2 pixels wide, inset from its left edge.
        w.resize(900, 700);
        w.show();
        for (QListWidget* list : {static_cast<QListWidget*>(w.m_pChannelList), static_cast<QListWidget*>(w.m_pPresetList)}) {
            list->doItemsLayout();
            const QRect r = list->visualItemRect(list->selectedItems().value(0));
            const QImage image = list->viewport()->grab().toImage();
            QCOMPARE(image.pixelColor(r.left() + 3, r.center().y()), ControlPalette::highlight);
            QVERIFY(image.pixelColor(r.left(), r.center().y()) != ControlPalette::highlight);
        }

        // A click toggles one item; the effect follows the list.
        Click(w.m_pChannelList, vxChannelFocus);
        QCOMPARE(Sorted(w.m_pEffect->channelTypes), (QList<int>{vxChannelDimmer, vxChannelFocus}));
        Click(w.m_pChannelList, vxChannelDimmer);
        QCOMPARE(w.m_pEffect->channelTypes, (QList<int>{vxChannelFocus}));
        QVERIFY(w.m_pEffect->modified);
    }

    // A show without an offered kind gives two empty lists.
    void nothingOffered()
    {
        ShowFixture bare;
        Patch(*bare.show, MakeProfile({vxChannelRed, vxChannelGreen, vxChannelBlue}), 0);
        Patch(*bare.show, BuildProfile({vxChannelGoboWheel}, {{0, vxPresetGobo, 0, 9}}), 3, 0, 2);
        CPresetEffectWnd w(nullptr, &bare.show->effectGenerator, nullptr, false);
        QCOMPARE(w.m_pChannelList->count() + w.m_pPresetList->count(), 0);
        bare.show->effectGenerator.Release(true);
    }

    // A newly selected preset drops the held presets of its channel in any
    // profile; presets of different channels stay together.
    void onePresetPerChannel_data()
    {
        QTest::addColumn<QList<int>>("clicks");
        QTest::addColumn<QList<int>>("held");
        QTest::newRow("other channels") << QList<int>{vxPresetStrob, vxPresetIris}
                                        << QList<int>{vxPresetStrob, vxPresetIris};
        QTest::newRow("head's shutter") << QList<int>{vxPresetStrob, vxPresetShutterOpen}
                                        << QList<int>{vxPresetShutterOpen};
        QTest::newRow("twin's shutter") << QList<int>{vxPresetStrob, vxPresetFlash} << QList<int>{vxPresetFlash};
        // Flash and Shutter open never share a channel.
        QTest::newRow("through Strob") << QList<int>{vxPresetStrob, vxPresetFlash, vxPresetShutterOpen}
                                       << QList<int>{vxPresetShutterOpen, vxPresetFlash};
        QTest::newRow("toggled off") << QList<int>{vxPresetStrob, vxPresetIris, vxPresetStrob}
                                     << QList<int>{vxPresetIris};
    }
    void onePresetPerChannel()
    {
        QFETCH(QList<int>, clicks);
        QFETCH(QList<int>, held);
        PresetFixture f;
        CPresetEffectWnd w(nullptr, &f.show->effectGenerator, nullptr, true);
        w.resize(900, 700);
        w.show();
        for (int kind : clicks)
            Click(w.m_pPresetList, kind);
        QCOMPARE(Sorted(w.m_pEffect->presetTypes), Sorted(held));
        QCOMPARE(Selected(w.m_pPresetList), Sorted(held));
        QVERIFY(std::all_of(w.m_pEffect->presetEffectTypes.begin(), w.m_pEffect->presetEffectTypes.end(),
                            [](int t) { return t == 0; }));
        QCOMPARE(w.m_pEffect->presetEffectTypes.size(), held.size());
        QVERIFY(!w.m_bUpdating);
    }

    // Min pushes max up, max pulls min down, equal ends stay; only the
    // active range is shown and changed.
    void range()
    {
        PresetFixture f;
        CPresetEffectWnd w(nullptr, &f.show->effectGenerator, nullptr, true);
        CPresetEffect* e = w.m_pEffect;
        QVERIFY(w.m_pPercent->isChecked());
        QCOMPARE(w.m_pPercentMax->currentIndex(), 100);
        QCOMPARE(w.m_pDmxMin->currentIndex(), -1);
        QVERIFY(!w.m_pDmxMin->isEnabled());
        // Min pushes max up, max pulls min down, a max above min leaves it.
        auto pushes = [](QComboBox* minBox, QComboBox* maxBox, int const& min, int const& max) {
            maxBox->setCurrentIndex(40);
            minBox->setCurrentIndex(60);
            QCOMPARE(std::pair(min, max), std::pair(60, 60));
            QCOMPARE(maxBox->currentIndex(), 60);
            maxBox->setCurrentIndex(30);
            QCOMPARE(std::pair(min, max), std::pair(30, 30));
            QCOMPARE(minBox->currentIndex(), 30);
            maxBox->setCurrentIndex(80);
            QCOMPARE(std::pair(min, max), std::pair(30, 80));
        };
        pushes(w.m_pPercentMin, w.m_pPercentMax, e->percentMin, e->percentMax);
        QVERIFY(e->modified);

        w.m_pDmx->click();
        QVERIFY(!e->percentMode);
        QCOMPARE(w.m_pPercentMin->currentIndex(), -1);
        QCOMPARE(w.m_pPercentMax->currentIndex(), -1);
        QVERIFY(!w.m_pPercentMin->isEnabled() && !w.m_pPercentMax->isEnabled());
        QVERIFY(w.m_pDmxMin->isEnabled());
        QCOMPARE(w.m_pDmxMax->currentIndex(), 255);
        pushes(w.m_pDmxMin, w.m_pDmxMax, e->dmxMin, e->dmxMax);
        QCOMPARE(std::pair(e->percentMin, e->percentMax), std::pair(30, 80));
        w.m_pDmxMax->setCurrentIndex(100);
        w.m_pDmxMin->setCurrentIndex(200);
        QCOMPARE(std::pair(e->dmxMin, e->dmxMax), std::pair(200, 200));

        // Back to percent: its range as it was.
        w.m_pPercent->click();
        QVERIFY(e->percentMode);
        QCOMPARE(w.m_pPercentMin->currentIndex(), 30);
        QCOMPARE(w.m_pDmxMax->currentIndex(), -1);
        QCOMPARE(std::pair(e->dmxMin, e->dmxMax), std::pair(200, 200));
    }

    void dmxEffectOpensOnDmx()
    {
        PresetFixture f;
        CPresetEffect edited;
        edited.percentMode = false;
        edited.dmxMin = 12;
        edited.dmxMax = 34;
        CPresetEffectWnd w(&edited, &f.show->effectGenerator, nullptr, true);
        QVERIFY(w.m_pDmx->isChecked() && !w.m_pPercent->isChecked());
        QCOMPARE(w.m_pDmxMin->currentIndex(), 12);
        QCOMPARE(w.m_pDmxMax->currentIndex(), 34);
        QCOMPARE(w.m_pPercentMin->currentIndex(), -1);
        QVERIFY(!w.m_pEffect->modified);
    }

    // Unchecking Cursor puts the value mid-range; checking again keeps it.
    void cursor()
    {
        PresetFixture f;
        CPresetEffect edited;
        edited.value = 80;
        CPresetEffectWnd w(&edited, &f.show->effectGenerator, nullptr, true);
        QVERIFY(w.m_pCursor->isChecked());
        w.m_pCursor->setChecked(false);
        QVERIFY(!w.m_pEffect->hasCursor);
        QCOMPARE(w.m_pEffect->value, 50);
        w.m_pEffect->value = 70;
        w.m_pCursor->setChecked(true);
        QVERIFY(w.m_pEffect->hasCursor);
        QCOMPARE(w.m_pEffect->value, 70);
        QVERIFY(w.m_pEffect->modified);
    }

    // Through the host: a chosen channel kind shows "Fx" on the faders of
    // that kind of the selected fixtures only, follows the selection, and
    // deselecting every kind clears every "Fx".
    void fxModes()
    {
        PresetFixture f;
        CPresetEffectWnd* w = f.Open({f.twinA, f.twinB});
        QVERIFY(w);
        QVERIFY(f.FxFaders().isEmpty());
        ItemOf(w->m_pChannelList, vxChannelDimmer)->setSelected(true);
        QCOMPARE(f.FxFaders(), (QList<int>{20, 21, 30, 31}));
        QVERIFY(f.show->fxFlags[0][20] && !f.show->fxFlags[0][22]);
        // A preset kind takes no part.
        ItemOf(w->m_pPresetList, vxPresetStrob)->setSelected(true);
        QCOMPARE(f.FxFaders(), (QList<int>{20, 21, 30, 31}));

        f.Select({f.twinB, f.rgb});
        f.host.UpdateSelection();
        QCOMPARE(f.FxFaders(), (QList<int>{30, 31}));
        QVERIFY(!f.show->fxFlags[0][20]);
        QCOMPARE(w->m_pChannelList->count(), 2);

        // The faders changing universe ask the editor again.
        f.hooks.faders->RestoreEffectMode();
        f.host.UpdateEditChannels(true);
        QCOMPARE(f.FxFaders(), (QList<int>{30, 31}));

        ItemOf(w->m_pChannelList, vxChannelDimmer)->setSelected(false);
        QVERIFY(f.FxFaders().isEmpty());
        QVERIFY(!f.show->fxFlags[0][30]);
    }

    // The whole road: the dimmer kind and Strob chosen, Ok, and the effect
    // scene started on the selection sets the plain dimmers to the level and
    // each Strob to the level inside its own range; the head's dimmer, which
    // has presets, and the fixture not selected stay dark.
    void playsOnTheSelection_data()
    {
        QTest::addColumn<bool>("percent");
        QTest::addColumn<QList<int>>("levels"); // twin A's dimmers and shutter, head's shutter
        QTest::newRow("percent 0..100 at 50") << true << QList<int>{127, 127, 70, 60};
        QTest::newRow("DMX 100..200 at 50") << false << QList<int>{150, 150, 120, 110};
    }
    void playsOnTheSelection()
    {
        QFETCH(bool, percent);
        QFETCH(QList<int>, levels);
        PresetFixture f;
        CPresetEffectWnd* w = f.Open({f.twinA, f.head});
        QVERIFY(w);
        ItemOf(w->m_pChannelList, vxChannelDimmer)->setSelected(true);
        ItemOf(w->m_pPresetList, vxPresetStrob)->setSelected(true);
        QCOMPARE(f.FxFaders(), (QList<int>{8, 20, 21}));
        if (!percent) {
            w->m_pDmx->click();
            w->m_pDmxMin->setCurrentIndex(100);
            w->m_pDmxMax->setCurrentIndex(200);
        }
        w->m_pCursor->setChecked(false);
        emit f.host.m_pButtons[CEffectsWnd::OkBt]->pressed();
        QCOMPARE(f.scene->effects.size(), 1);

        QVERIFY(f.show->StartPlaying(f.scene, -1, -1));
        f.show->OnTimer(25);
        f.show->WriteDmxLevels();
        unsigned char const* out = f.show->finalLevels[0];
        QCOMPARE((QList<int>{out[20], out[21], out[22], out[4]}), levels);
        QCOMPARE((QList<int>{out[8], out[30], out[31], out[32]}), (QList<int>{0, 0, 0, 0}));
    }
};

TAVREX_TEST(TestPresetEditor)
#include "tst_preseteditor.moc"
