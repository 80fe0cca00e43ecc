/*
 * Drives a real CProfileTab with synthetic mouse, drag and drop events and checks both the widgets
 * and the profile behind them. Bench puts a show of its own into the global pShow and replaces the
 * clock, while lambdas stand in for the modal dialogs and the system's drag loop. An edit goes
 * from an event to the strip or the tab and on into the current mode of pEditProfile, where the
 * helpers read it back as names, types, beam lists or a text snapshot. These globals are shared,
 * so a slot that uses the tab needs a live Bench, whose destructor puts them back.
 */
#include "TestRegistry.h"
#include "show/FixtureProfile.h"
#include "show/Show.h"
#include "ui/profile/BeamsView.h"
#include "ui/profile/ChannelsStrip.h"
#include "ui/profile/ColorDimmerDlg.h"
#include "ui/profile/ColorWidgets.h"
#include "ui/profile/ProfileTab.h"
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QDrag>
#include <QLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QTabWidget>
#include "ui/profile/EditChannelDlg.h"
#include "ui/profile/PresetsStrip.h"
#include <QTemporaryDir>
#include <QTest>
#include <memory>


// A profile tab on a show of its own, with the patch tab's flag modelled:
// patching sets it, a renewed edited profile clears it.
struct Bench {
    CShow show;
    // Taken before the constructor body redirects pShow. Benches can nest, as in
    // createProfileTakesChoices: the inner one hands back the outer one's show, provided they end
    // in reverse order.
    CShow* oldShow;
    bool patched = false;
    // Time as the columns see it, moved by hand. It stands still otherwise, so a test can land
    // exactly on the limit of the delete button's guard.
    qint64 now = 100000;
    std::unique_ptr<CProfileTab> tab;

    Bench() : oldShow(pShow)
    {
        pShow = &show;
        pEditProfile = nullptr;
        // The lambda holds this, so the destructor has to clear the clock.
        CProfileChannelCtrl::clock = [this] { return now; };
        tab.reset(new CProfileTab(nullptr));
        tab->isProfilePatched = [this] { return patched; };
        // Without this the flag would stay set and a second edit would make yet another copy,
        // which copyOnWrite rules out.
        QObject::connect(tab.get(), &CProfileTab::editedProfileRenewed, [this] { patched = false; });
        tab->resize(1400, 700);
        tab->show();
    }
    ~Bench()
    {
        // The tab goes first, while pShow and the clock are still those it was built with.
        // pEditProfile is dropped next, because the profile it points to belongs to the bench's
        // show.
        tab.reset();
        pEditProfile = nullptr;
        pShow = oldShow;
        CProfileChannelCtrl::clock = nullptr;
        // QVERIFY and QCOMPARE return from the slot when they fail, so a slot can't be relied on
        // to clear its own hooks. Some of these lambdas refer to locals of the slot, and one left
        // behind would reach into a dead stack frame during a later test.
        execChannelDrag = nullptr;
        CAssignBeamDlg::execDialog = nullptr;
        CColorDimmerDlg::execDialog = nullptr;
        CEditChannelDlg::execDialog = nullptr;
    }
    CProfileChannelsWnd* strip() const { return tab->m_pChannelsWnd; }
    CVXMode* mode() const { return pEditProfile ? pEditProfile->GetCurMode() : nullptr; }
    void Settle()
    {
        // The geometry of the columns is out of date until the layout has run, and the tests aim
        // their events by it. The second activation places the columns for the size that
        // adjustSize gave the strip.
        strip()->layout()->activate();
        strip()->adjustSize();
        QApplication::processEvents();
        strip()->layout()->activate();
    }
    // Drops the palette's own payload of a kind; index < 0 drops after the
    // last column, else onto column index.
    void Drop(int type, int column, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        Settle();
        // An entry keeps its picture under UserRole and its type one role above. A group goes by
        // the type of one member: vxChannelRed drops Red, Green and Blue, vxChannelWhite those
        // three and White / Amber, vxChannelPan both Pan and Tilt.
        QListWidgetItem* entry = nullptr;
        for (int i = 0; i < tab->m_pChannelsList->count(); i++)
            if (tab->m_pChannelsList->item(i)->data(Qt::UserRole + 1).toInt() == type)
                entry = tab->m_pChannelsList->item(i);
        // Kinds outside the palette come as a moved column's payload would.
        CChannelPayload payload;
        payload.picture = entry ? entry->data(Qt::UserRole).value<QPixmap>()
                                : QPixmap(GetChannelIconPath(type, QStringLiteral(":/Tavrex/Images/Channels/")));
        payload.type = type;
        QMimeData mime;
        // The payload passes through its byte form as in a real drag, so writing it and the
        // strip's reading of it are covered too.
        mime.setData(CChannelPayload::mimeType, payload.Write());
        DropMime(mime, column, mods);
    }
    void DropMime(QMimeData const& mime, int column, Qt::KeyboardModifiers mods)
    {
        Settle();
        // Three pixels inside the right edge, beyond the centre of the last column. An index
        // outside m_columns keeps this point as well and so drops at the end.
        QPoint at(strip()->width() - 3, 20);
        if (column >= 0 && column < strip()->m_columns.size())
            at = strip()->m_columns[column]->geometry().center();
        // The application hands a drop to the widget that accepted the enter.
        QDragEnterEvent enter(at, Qt::MoveAction, &mime, Qt::LeftButton, mods);
        QApplication::sendEvent(strip(), &enter);
        QDragMoveEvent move(at, Qt::MoveAction, &mime, Qt::LeftButton, mods);
        QApplication::sendEvent(strip(), &move);
        QDropEvent drop(at, Qt::MoveAction, &mime, Qt::LeftButton, mods);
        QApplication::sendEvent(strip(), &drop);
        Settle();
    }
    QStringList Names() const
    {
        QStringList names;
        // Before the first edit there is no profile; the list then stays empty.
        if (mode())
            for (CVXChannel* c : mode()->channels)
                names << c->name;
        return names;
    }
    QPoint ColumnCentre(int i) { Settle(); return strip()->m_columns[i]->geometry().center(); }
    void Press(int column, Qt::MouseButton button = Qt::LeftButton)
    {
        QTest::mousePress(strip(), button, Qt::NoModifier, ColumnCentre(column));
    }
    // Presses a column and moves with the button held: the strip's own drag,
    // handed to handler instead of the system's drag loop.
    void Drag(int column, Qt::KeyboardModifiers mods, std::function<Qt::DropAction(QDrag&)> handler)
    {
        // Installed before the events go out, because the strip starts its drag while it handles
        // the move. The handler therefore runs inside that event, and a drop it sends is nested in
        // the drag as it would be in the real loop.
        execChannelDrag = [handler](QDrag& drag, Qt::DropActions) { return handler(drag); };
        Press(column);
        // QTest::mouseMove takes neither buttons nor modifiers, so the event is built by hand with
        // the left button held. The press above is plain and mods travel with the move alone, so
        // Control has to count at the moment the drag starts. Five pixels must be enough to start
        // it.
        QMouseEvent move(QEvent::MouseMove, ColumnCentre(column) + QPoint(5, 0), Qt::NoButton, Qt::LeftButton, mods);
        QApplication::sendEvent(strip(), &move);
        execChannelDrag = nullptr;
        Settle();
    }
    void ClickPicture(QListWidget* list, int row)
    {
        // visualItemRect is in viewport coordinates; for a row scrolled out of view the click
        // would land outside the viewport.
        list->scrollToItem(list->item(row));
        QApplication::processEvents();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, list->visualItemRect(list->item(row)).center());
    }
    void PickPalette(int row)
    {
        ClickPicture(tab->m_pChannelsList, row);
    }
};

// A mouse move with the left button held, straight to the widget.
void MoveHeld(QWidget* widget, QPoint const& p, Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    QMouseEvent move(QEvent::MouseMove, p, Qt::NoButton, Qt::LeftButton, mods);
    QApplication::sendEvent(widget, &move);
}
using BenchChange = std::function<void(Bench&)>;
// Lets a QVariant hold the std::function, which addColumn and QFETCH need. The macro has to stand
// at global scope, hence its place ahead of the unnamed namespace.
Q_DECLARE_METATYPE(BenchChange)

namespace {

QList<int> Types(CVXMode* mode)
{
    QList<int> types;
    for (CVXChannel* c : mode->channels)
        types << c->type;
    return types;
}

QList<QByteArray> Beams(CVXMode* mode)
{
    QList<QByteArray> beams;
    for (CVXChannel* c : mode->channels)
        beams << c->beams;
    return beams;
}

QByteArray B(std::initializer_list<int> list)
{
    // A beam list holds one zero-based beam number per byte: B({0, 2}) is beams 1 and 3. An empty
    // list is shown as All.
    QByteArray a;
    for (int b : list)
        a.append(char(b));
    return a;
}

// Everything of a mode a patched fixture reads.
QStringList Snapshot(CVXMode* mode)
{
    // One text per channel, in order, so a plain move shows up as a difference too. Presets enter
    // by their count alone: an edit inside a preset would go unnoticed, while an added one is
    // seen.
    QStringList s;
    for (CVXChannel* c : mode->channels)
        s << QStringLiteral("%1|%2|%3|%4|%5|%6|%7")
                 .arg(c->type)
                 .arg(c->name)
                 .arg(QString::fromLatin1(c->beams.toHex()))
                 .arg(c->msb)
                 .arg(c->lsb)
                 .arg(c->colorMax.name())
                 .arg(c->presets.size());
    return s;
}
}

class TestProfileTab : public QObject {
    Q_OBJECT
private slots:
    void createProfileTakesChoices()
    {
        Bench b;
        b.show.profiles.append(new CFixtureProfile());
        // This name is taken in the show, so the new profile has to get number 2.
        b.show.profiles.last()->SetPath(QStringLiteral("Untitled1.kvp"));
        b.tab->m_pShapeList->setCurrentRow(2);
        // There is no profile yet. The first drop creates it from what the tab shows: category 0
        // with its first picture, and the shape picked above.
        b.Drop(vxChannelDimmer, -1);
        QVERIFY(pEditProfile);
        QCOMPARE(pEditProfile->GetPath(), QStringLiteral("Untitled2.kvp"));
        QVERIFY(b.show.profiles.contains(pEditProfile) && b.show.editedProfiles.contains(pEditProfile));
        QCOMPARE(pEditProfile->fixtureType, 0);
        QCOMPARE(pEditProfile->pictureIndex, 0);
        QCOMPARE(pEditProfile->picturePath, QStringLiteral(":/Tavrex/Images/Fixtures/LED/LED1.png"));
        QCOMPARE(pEditProfile->shapeType, 2);
        QCOMPARE(b.Names(), QStringList{"Dimmer"});

        // A category whose list has no current item.
        Bench c;
        // Bench c has a show without profiles, so the numbering starts at 1 again. Category 3 has
        // no picked picture, which is stored as index -1 with an empty path.
        c.tab->m_pCategoryTab->setCurrentIndex(3);
        c.Drop(vxChannelShutter, -1);
        QCOMPARE(pEditProfile->fixtureType, 3);
        QCOMPARE(pEditProfile->picturePath, QString());
        QCOMPARE(pEditProfile->pictureIndex, -1);
        QCOMPARE(pEditProfile->GetPath(), QStringLiteral("Untitled1.kvp"));
    }

    void pictureClickMarksOne()
    {
        Bench b;
        b.Drop(vxChannelDimmer, -1);
        b.ClickPicture(b.tab->m_pictureLists[0], 3);
        b.tab->m_pCategoryTab->setCurrentIndex(2);
        QCOMPARE(pEditProfile->fixtureType, 0); // switching tabs alone changes nothing
        // The categories have separate list widgets with separate selections, so the tab itself
        // has to clear the mark left in list 0. The sum over the lists would be 2 if it didn't.
        b.ClickPicture(b.tab->m_pictureLists[2], 1);
        int marked = 0;
        for (QListWidget* list : b.tab->m_pictureLists)
            marked += list->selectedItems().size();
        QCOMPARE(marked, 1);
        QCOMPARE(pEditProfile->fixtureType, 2);
        // Rows count from 0 and the picture files from 1, so row 1 is SCAN2.
        QCOMPARE(pEditProfile->pictureIndex, 1);
        QCOMPARE(pEditProfile->picturePath, QStringLiteral(":/Tavrex/Images/Fixtures/SCAN/SCAN2.png"));
        // A shape click rebuilds the symbols in the default grid.
        b.tab->m_pBeamCombo->setCurrentIndex(2);
        // A place the default grid would not give to the first symbol, so the last check shows
        // that the symbols were laid out anew.
        b.tab->m_beamItems[0]->m_rect.moveTopLeft(QPoint(200, 200));
        b.ClickPicture(b.tab->m_pShapeList, 1);
        QCOMPARE(pEditProfile->shapeType, 1);
        QCOMPARE(b.tab->m_beamItems.size(), 3);
        QCOMPARE(b.tab->m_beamItems[0]->m_rect.topLeft(), QPoint(10, 10));
    }

    // Every change of a patched profile's channels continues on a copy, once.
    void copyOnWrite_data()
    {
        QTest::addColumn<BenchChange>("change");
        // The rows run on the columns that copyOnWrite sets up: 0 Dimmer, 1 colour dimmer, 2 Pan,
        // 3 Tilt.
        auto row = [](const char* name, BenchChange f) { QTest::newRow(name) << f; };
        row("drop", [](Bench& b) { b.Drop(vxChannelIris, -1); });
        row("Add", [](Bench& b) {
            b.tab->m_pChannelsList->setCurrentRow(0);
            b.tab->Add();
        });
        row("delete button", [](Bench& b) { QTest::mouseClick(b.strip()->m_columns[0]->m_pDeleteButton, Qt::LeftButton); });
        row("Paste", [](Bench& b) {
            b.Press(0);
            b.tab->Copy();
            b.tab->Paste();
        });
        // Column 2 is Pan; ticking the box inserts its fine channel.
        row("16 bits", [](Bench& b) { b.strip()->m_columns[2]->m_pCheck->setChecked(true); });
        row("move", [](Bench& b) {
            b.Drag(0, Qt::NoModifier, [&b](QDrag& drag) {
                b.DropMime(*drag.mimeData(), -1, Qt::NoModifier);
                return Qt::MoveAction;
            });
        });
        row("control copy", [](Bench& b) {
            b.Drag(0, Qt::ControlModifier, [&b](QDrag& drag) {
                b.DropMime(*drag.mimeData(), -1, Qt::ControlModifier);
                return Qt::MoveAction;
            });
        });
        row("retype", [](Bench& b) { b.Drop(vxChannelZoom, 0, Qt::ControlModifier); });
        row("rename", [](Bench& b) {
            b.strip()->m_columns[0]->m_pNameEdit->setText(QStringLiteral("Master"));
            // setText does not emit editingFinished, and it is on that signal that the column
            // stores the name.
            emit b.strip()->m_columns[0]->m_pNameEdit->editingFinished();
        });
        row("assignment", [](Bench& b) {
            b.tab->m_pBeamCombo->setCurrentIndex(3);
            CAssignBeamDlg::execDialog = [](CAssignBeamDlg& dlg) {
                // Row 0 is the Dimmer. The All cell is at x 330 and the beams follow 20 pixels
                // apart, so 370 ticks beam 2, stored as 1.
                QTest::mouseClick(dlg.m_pWnd, Qt::LeftButton, Qt::NoModifier, QPoint(370, 30));
                return int(QDialog::Accepted);
            };
            b.tab->OnAssignBeams();
        });
        row("colour dimmer Ok", [](Bench& b) {
            CColorDimmerDlg::execDialog = [](CColorDimmerDlg& dlg) {
                // The second gradient colour has to arrive in the channel's colorMax, the one
                // colour that Snapshot records.
                dlg.m_pGradientCtrl->m_colors[1] = QColor(10, 20, 30);
                return int(QDialog::Accepted);
            };
            QTest::mouseClick(b.strip()->m_columns[1]->m_pEditButton, Qt::LeftButton);
        });
        row("channel editor Ok", [](Bench& b) {
            CEditChannelDlg::execDialog = [](CEditChannelDlg& dlg) {
                // A preset is added rather than altered, because Snapshot sees the number of
                // presets and not their content.
                dlg.m_pPresetsWnd->InsertDropPreset(-1, 0, QStringLiteral("Open"), QString(), 0, 0, 0, 0, 0, QPixmap());
                return int(QDialog::Accepted);
            };
            QTest::mouseClick(b.strip()->m_columns[0]->m_pEditButton, Qt::LeftButton);
        });
    }
    void copyOnWrite()
    {
        QFETCH(BenchChange, change);
        Bench b;
        b.Drop(vxChannelDimmer, -1);
        b.Drop(vxChannelColorDimmer, -1);
        b.Drop(vxChannelPan, -1);
        // Gets past the guard time of the delete button, which the row that clicks it needs.
        b.now += 1000;
        CFixtureProfile* used = pEditProfile;
        const QStringList before = Snapshot(used->GetCurMode());
        // Set after the three drops; with the flag up earlier, the setup itself would already have
        // gone over to a copy.
        b.patched = true;
        change(b);
        QVERIFY(pEditProfile != used);
        // The old profile is still in the show and has to read exactly as before the edit, channel
        // for channel.
        QCOMPARE(Snapshot(used->GetCurMode()), before);
        QCOMPARE(pEditProfile->GetPath(), QStringLiteral("Untitled2.kvp"));
        QVERIFY(b.show.profiles.contains(pEditProfile) && b.show.editedProfiles.contains(pEditProfile));
        QVERIFY(Snapshot(pEditProfile->GetCurMode()) != before);
        // The columns show the copy.
        for (int i = 0; i < b.strip()->m_columns.size(); i++)
            QCOMPARE(b.strip()->m_columns[i]->m_pChannel, b.mode()->channels[i]);
        CFixtureProfile* copy = pEditProfile;
        // The renewal has cleared the flag, so a further edit stays on the same copy. The show
        // then holds two profiles, the used one and its copy.
        b.Drop(vxChannelFocus, -1);
        QCOMPARE(pEditProfile, copy);
        QCOMPARE(b.show.profiles.size(), 2);
    }

    void addAndPaste()
    {
        Bench b;
        b.PickPalette(1); // Shutter
        QVERIFY(b.tab->m_pAddAction->isEnabled());
        b.tab->m_pCountBox->setValue(3);
        b.tab->Add();
        QCOMPARE(b.Names(), QStringList({"Shutter", "Shutter", "Shutter"}));
        QCOMPARE(b.tab->m_pNbChannelsEdit->text(), QStringLiteral("3"));
        QVERIFY(b.tab->m_pAssignButton->isEnabled());
        b.PickPalette(2); // RGB
        b.tab->Add();
        b.tab->Add();
        // Three shutters and two groups of three. The count of 3 set for the shutters must no
        // longer hold, or two Adds of three groups would bring the total to 21.
        QCOMPARE(b.mode()->channels.size(), 9);
        b.PickPalette(0); // Dimmer
        b.Press(4);
        QCOMPARE(b.tab->m_selectedChannel, 4);
        b.tab->m_pCountBox->setValue(3);
        b.tab->Add();
        // New channels go in after the selected one: Green stays at 4, the dimmers take 5 to 7,
        // and Blue moves from 5 to 8.
        QCOMPARE(Types(b.mode()).mid(4, 5), QList<int>({vxChannelGreen, vxChannelDimmer, vxChannelDimmer,
                                                        vxChannelDimmer, vxChannelBlue}));

        // Two pastes are two independent copies, appended without a selection.
        b.Press(5);
        b.tab->Copy();
        b.tab->m_selectedChannel = -1;
        b.tab->Paste();
        b.tab->Paste();
        const int n = b.mode()->channels.size();
        CVXChannel* p1 = b.mode()->channels[n - 2];
        CVXChannel* p2 = b.mode()->channels[n - 1];
        // The presets are compared as pointers too: copies that shared them would let an edit of
        // one channel change the other.
        QVERIFY(p1 != p2 && p1->presets[0] != p2->presets[0]);
        p1->name = QStringLiteral("changed");
        QCOMPARE(p2->name, QStringLiteral("Dimmer"));

        // New keeps the clipboard.
        pEditProfile = nullptr;
        b.tab->ResetProfile();
        QVERIFY(b.strip()->m_columns.isEmpty());
        // A tab without a profile still shows one beam symbol.
        QCOMPARE(b.tab->m_beamItems.size(), 1);
        QCOMPARE(b.tab->m_pNbChannelsEdit->text(), QStringLiteral("0"));
        QVERIFY(b.tab->m_pPasteAction->isEnabled());
        QVERIFY(!b.tab->m_pRemoveAction->isEnabled());
    }

    void openedProfileShowsBeams()
    {
        Bench b;
        auto* profile = new CFixtureProfile();
        b.show.profiles.append(profile);
        // Positions are stored in steps of 20 pixels, so the second beam at x 2.5 belongs at pixel
        // 50. The values are out of order on purpose for the view: beams keep their index,
        // whatever their place.
        for (float x : {0.f, 2.5f, 1.f, 3.f})
            profile->beamPositions.append({x, 0.f});
        pEditProfile = profile;
        b.tab->UpdateProfile(QStringLiteral("Four"));
        QCOMPARE(b.tab->m_pBeamCombo->currentText(), QStringLiteral("4"));
        QCOMPARE(b.tab->m_beamItems[1]->m_rect.topLeft(), QPoint(50, 0));
        QCOMPARE(b.tab->m_pNbChannelsEdit->text(), QStringLiteral("0"));
        QVERIFY(!b.tab->m_pAssignButton->isEnabled());

        profile->beamPositions.clear();
        b.tab->UpdateProfile(QStringLiteral("One"));
        QCOMPARE(b.tab->m_pBeamCombo->currentText(), QStringLiteral("1"));
        QCOMPARE(b.tab->m_beamItems.size(), 1);
        QCOMPARE(b.tab->m_beamItems[0]->m_rect.topLeft(), QPoint(10, 10));
        // A single beam needs no stored position, so the empty list stays empty although a symbol
        // is shown.
        b.tab->UpdateBeamPositions();
        QVERIFY(profile->beamPositions.isEmpty());
    }

    void beamLayout()
    {
        Bench b;
        b.Drop(vxChannelDimmer, -1);
        // Combo index n stands for n + 1 beams. The twelve symbols lie 20 pixels apart in rows of
        // ten, starting at (10, 10).
        b.tab->m_pBeamCombo->setCurrentIndex(11);
        QList<QPoint> corners;
        for (CBeamItem* item : b.tab->m_beamItems)
            corners << item->m_rect.topLeft();
        QCOMPARE(corners.mid(0, 2), QList<QPoint>({QPoint(10, 10), QPoint(30, 10)}));
        QCOMPARE(corners[9], QPoint(190, 10));
        QCOMPARE(corners.mid(10), QList<QPoint>({QPoint(10, 30), QPoint(30, 30)}));
        b.tab->UpdateBeamPositions();
        QCOMPARE(pEditProfile->beamPositions.size(), 12);
        // Storing takes off the grid's margin of 10 and divides by 20: (190 - 10) / 20 = 9. The
        // twelfth symbol at (30, 30) becomes (1, 1) in the same way.
        QCOMPARE(pEditProfile->beamPositions[9].x, 9.f);
        QCOMPARE(pEditProfile->beamPositions[11].x, 1.f);
        QCOMPARE(pEditProfile->beamPositions[11].y, 1.f);
        QCOMPARE(pEditProfile->beamPositions[0].y, 0.f);

        // Dragging snaps by the remainder, then clamps into the view.
        CBeamsView* view = b.tab->m_pBeamsView;
        QTest::mousePress(view, Qt::LeftButton, Qt::NoModifier, QPoint(15, 15));
        // Moved by (27, 32), the corner would go from (10, 10) to (37, 42); taking off the
        // remainders of 10 gives (30, 40).
        MoveHeld(view, QPoint(15 + 27, 15 + 32));
        QCOMPARE(b.tab->m_beamItems[0]->m_rect.topLeft(), QPoint(30, 40));
        // The pointer leaves the view on the left, and the symbol has to stop at 0.
        MoveHeld(view, QPoint(-40, 15));
        QCOMPARE(b.tab->m_beamItems[0]->m_rect.left(), 0);
        QTest::mouseRelease(view, Qt::LeftButton, Qt::NoModifier, QPoint(-40, 15));
    }

    void beamSelection()
    {
        Bench b;
        // No profile exists in this test; symbols can be laid out, selected and moved without one.
        b.tab->m_pBeamCombo->setCurrentIndex(3); // beams at x 10, 30, 50, 70
        CBeamsView* view = b.tab->m_pBeamsView;
        auto selected = [&] {
            QList<int> s;
            for (int i = 0; i < b.tab->m_beamItems.size(); i++)
                if (b.tab->m_beamItems[i]->m_bSelected)
                    s << i;
            return s;
        };
        auto click = [&](QPoint p, Qt::KeyboardModifiers mods) {
            QTest::mousePress(view, Qt::LeftButton, mods, p);
            QTest::mouseRelease(view, Qt::LeftButton, mods, p);
        };
        auto band = [&](QPoint from, QPoint to, Qt::KeyboardModifiers mods) {
            QTest::mousePress(view, Qt::LeftButton, mods, from);
            MoveHeld(view, to);
            QTest::mouseRelease(view, Qt::LeftButton, mods, to);
        };
        click(QPoint(15, 15), Qt::NoModifier);
        QCOMPARE(selected(), QList<int>{0});
        click(QPoint(35, 15), Qt::ControlModifier);
        QCOMPARE(selected(), QList<int>({0, 1}));
        // A plain press on a selected symbol keeps both and drags them together.
        QTest::mousePress(view, Qt::LeftButton, Qt::NoModifier, QPoint(15, 15));
        // Down by 20, so both symbols go from y 10 to 30. The later clicks count on beams 0 and 1
        // lying there, while 2 and 3 are still at y 10.
        MoveHeld(view, QPoint(15, 35));
        QTest::mouseRelease(view, Qt::LeftButton, Qt::NoModifier, QPoint(15, 35));
        QCOMPARE(selected(), QList<int>({0, 1}));
        QCOMPARE(b.tab->m_beamItems[1]->m_rect.topLeft(), QPoint(30, 30));
        click(QPoint(15, 35), Qt::ControlModifier);
        QCOMPARE(selected(), QList<int>{1});
        click(QPoint(55, 15), Qt::NoModifier);
        QCOMPARE(selected(), QList<int>{2});
        // The press at y 5 is above the symbols and so starts a band. It begins at x 72 and leaves
        // out the edge of beam 3 at 70: touching a symbol is enough to select it.
        band(QPoint(72, 5), QPoint(95, 25), Qt::NoModifier);
        QCOMPARE(selected(), QList<int>{3});
        // With Control the band adds beam 2 to the selected beam 3.
        band(QPoint(45, 5), QPoint(60, 20), Qt::ControlModifier);
        QCOMPARE(selected(), QList<int>({2, 3}));
        // A band that catches nothing clears the selection, even with Control held.
        band(QPoint(150, 150), QPoint(160, 160), Qt::ControlModifier);
        QCOMPARE(selected(), QList<int>());
    }

    void beamSpread_data()
    {
        QTest::addColumn<QList<int>>("types"); // negative: fine channel of the one before
        QTest::addColumn<QString>("combo");
        QTest::addColumn<QList<QByteArray>>("beams");
        const int R = vxChannelRed, G = vxChannelGreen, Bl = vxChannelBlue, D = vxChannelDimmer, P = vxChannelPan,
                  I = vxChannelIris;
        // Two of each colour make two beams; the first of a colour gets beam 0 and the second beam
        // 1.
        QTest::newRow("RGB twice") << QList<int>{R, G, Bl, R, G, Bl} << "2"
                                   << QList<QByteArray>{B({0}), B({0}), B({0}), B({1}), B({1}), B({1})};
        // Numbering starts again for each type. Two irises among three beams get 0 and 1, and the
        // third beam has none.
        QTest::newRow("dimmers, pans, irises")
            << QList<int>{D, D, D, P, P, P, I, I} << "3"
            << QList<QByteArray>{B({0}), B({1}), B({2}), B({0}), B({1}), B({2}), B({0}), B({1})};
        // A fine channel is not counted and takes the beam of its coarse partner; counted as pans,
        // the four would make four beams.
        QTest::newRow("16-bit pans") << QList<int>{P, -1, P, -1} << "2"
                                     << QList<QByteArray>{B({0}), B({0}), B({1}), B({1})};
        // One beam and no type twice: the lists are emptied, which reads as All.
        QTest::newRow("one of each") << QList<int>{D, I} << "1" << QList<QByteArray>{B({}), B({})};
        // Irises do not raise the number of beams, so it stays at one. The second iris would get
        // beam 1 and is held at the last one there is, 0.
        QTest::newRow("uncounted pairs") << QList<int>{I, I} << "1" << QList<QByteArray>{B({0}), B({0})};
    }
    void beamSpread()
    {
        QFETCH(QList<int>, types);
        QFETCH(QString, combo);
        QFETCH(QList<QByteArray>, beams);
        Bench b;
        b.tab->CreateProfile();
        CVXChannel* previous = nullptr;
        for (int type : types) {
            auto* c = new CVXChannel();
            // An old number that no row expects, so a list left untouched can't pass for a result.
            c->beams = B({5});
            // Needs a channel before it, so a row can't start with a negative type. The two are
            // linked both ways, with msb set on the coarse one and lsb on the fine one.
            if (type < 0) {
                c->type = previous->type;
                c->lsb = true;
                previous->msb = true;
                c->channel16Bits = previous;
                previous->channel16Bits = c;
            } else {
                c->type = type;
            }
            b.mode()->channels.append(c);
            previous = c;
        }
        b.tab->UpdateNbBeams();
        QCOMPARE(b.tab->m_pBeamCombo->currentText(), combo);
        QCOMPARE(Beams(b.mode()), beams);
    }

    void beamCountClamped()
    {
        Bench b;
        b.tab->CreateProfile();
        for (int i = 0; i < 129; i++) {
            auto* c = new CVXChannel();
            c->type = vxChannelRed;
            b.mode()->channels.append(c);
        }
        b.tab->UpdateNbBeams();
        // Index 127 means 128 beams, where the count stops. The 129th red has no beam of its own
        // and shares the last one, 127.
        QCOMPARE(b.tab->m_pBeamCombo->currentIndex(), 127);
        QCOMPARE(b.mode()->channels[126]->beams, B({126}));
        QCOMPARE(b.mode()->channels[127]->beams, B({127}));
        QCOMPARE(b.mode()->channels[128]->beams, B({127}));
        b.tab->UpdateBeamPositions();
        QCOMPARE(pEditProfile->beamPositions.size(), 128);
        // Fewer beams: indexes past the count leave the saved channels.
        b.tab->m_pBeamCombo->setCurrentIndex(1);
        // Storing the positions also trims the beam lists. With two beams the numbers 0 and 1 are
        // valid: {1} stays, while {2} and {127} are emptied.
        b.tab->UpdateBeamPositions();
        QCOMPARE(b.mode()->channels[1]->beams, B({1}));
        QCOMPARE(b.mode()->channels[2]->beams, B({}));
        QCOMPARE(b.mode()->channels[128]->beams, B({}));
    }

    void assignmentGrid()
    {
        Bench b;
        b.tab->CreateProfile();
        for (int i = 0; i < 3; i++) {
            auto* c = new CVXChannel();
            c->name = QStringLiteral("C%1").arg(i);
            b.mode()->channels.append(c);
        }
        // The channels were put into the mode directly, and the strip has to be told before it has
        // the columns used further down.
        b.strip()->UpdateProfile();
        // Beam number 7 does not exist among the four beams chosen next.
        b.mode()->channels[1]->beams = B({0, 7});
        b.tab->m_pBeamCombo->setCurrentIndex(3);
        // Grid column 0 is All and column n is beam n, which the channel stores as n - 1.
        auto cell = [](int row, int beam) { return QPoint(330 + 20 * beam, 30 + 20 * row); };
        QList<QByteArray> inDialog;
        QSize gridSize;
        int cells = 0;
        CAssignBeamDlg::execDialog = [&](CAssignBeamDlg& dlg) {
            CAssignBeamWnd* grid = dlg.m_pWnd;
            gridSize = grid->size();
            cells = grid->m_cells.size();
            QTest::mouseClick(grid, Qt::LeftButton, Qt::NoModifier, cell(0, 3)); // tick beam 3: [2]
            QTest::mouseClick(grid, Qt::LeftButton, Qt::NoModifier, cell(1, 0)); // All
            QTest::mouseClick(grid, Qt::LeftButton, Qt::NoModifier, cell(2, 2));
            QTest::mouseClick(grid, Qt::LeftButton, Qt::NoModifier, cell(2, 2)); // untick the only one
            // Read while the dialog is still open: the clicks write straight into the channels, so
            // Cancel has something to undo.
            inDialog = Beams(b.mode());
            return int(QDialog::Rejected);
        };
        b.tab->OnAssignBeams();
        QCOMPARE(gridSize, QSize(4 * 20 + 341, 3 * 20 + 21));
        // Three channels with five cells each, All and the four beams.
        QCOMPARE(cells, 15);
        QCOMPARE(inDialog, QList<QByteArray>({B({2}), B({}), B({})}));
        // Cancel restores every list, also the index the grid dropped.
        QCOMPARE(Beams(b.mode()), QList<QByteArray>({B({}), B({0, 7}), B({})}));
        // The cell counts beams from 1, so {0, 7} reads as 1 and 8.
        QCOMPARE(b.strip()->m_columns[1]->m_pBeamCell->BeamText(), QStringLiteral(" 1,8"));

        // 40 beams and 30 channels: the grid scrolls inside a 600 x 400 dialog.
        CVXProfile big(QStringLiteral(":/"));
        for (int i = 0; i < 40; i++)
            big.beamPositions.append({float(i), 0.f});
        for (int i = 0; i < 30; i++)
            big.modes[0]->channels.append(new CVXChannel());
        CAssignBeamDlg dlg(&big, nullptr);
        // The same rule as for the small grid: 40 * 20 + 341 wide and 30 * 20 + 21 high.
        QCOMPARE(dlg.m_pWnd->size(), QSize(1141, 621));
        QCOMPARE(dlg.size(), QSize(600, 400));
        // Its picture covers what the dialog shows; scrolled to the end, the
        // last cell and the closing lines are there.
        dlg.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dlg));
        auto* area = dlg.findChild<QScrollArea*>();
        area->horizontalScrollBar()->setValue(area->horizontalScrollBar()->maximum());
        area->verticalScrollBar()->setValue(area->verticalScrollBar()->maximum());
        const QImage shown = area->viewport()->grab().toImage();
        const QPixmap& kept = dlg.m_pWnd->m_background.picture;
        QVERIFY(!kept.isNull());
        // Holds when the kept picture is no larger than the viewport in either direction, so its
        // size follows what is shown and not the grid.
        QVERIFY(area->viewport()->size().boundedTo(kept.size()) == kept.size());
        auto at = [&](int x, int y) { return shown.pixelColor(dlg.m_pWnd->mapTo(area->viewport(), QPoint(x, y))); };
        // The grid is 1141 x 621, so its closing lines run at x 1140 and y 620; (1130, 610) lies
        // inside the last cell.
        QCOMPARE(at(1130, 610), QColor(240, 240, 240));
        QCOMPARE(at(1140, 610), QColor(115, 115, 110));
        QCOMPARE(at(1130, 620), QColor(115, 115, 110));
    }

    // A beam scene far larger than the tab's scroll area keeps a picture of
    // what is shown; scrolled to its end, its last grid lines are there.
    void beamScenePicture()
    {
        Bench b;
        // The sizes compared below need a window that is really laid out and shown.
        QVERIFY(QTest::qWaitForWindowExposed(b.tab.get()));
        CBeamsView* view = b.tab->m_pBeamsView;
        QScrollArea* area = b.tab->m_pBeamsScroll;
        view->SetSceneSize(4000, 3000);
        area->horizontalScrollBar()->setValue(area->horizontalScrollBar()->maximum());
        area->verticalScrollBar()->setValue(area->verticalScrollBar()->maximum());
        const QImage shown = area->viewport()->grab().toImage();
        const QPixmap& kept = view->m_background.picture;
        QVERIFY(!kept.isNull());
        QVERIFY(area->viewport()->size().boundedTo(kept.size()) == kept.size());
        auto at = [&](int x, int y) { return shown.pixelColor(view->mapTo(area->viewport(), QPoint(x, y))); };
        // Grid lines run at multiples of 10: x 3990 hits a vertical one and y 2990 a horizontal
        // one, while (3985, 2985) lies between them.
        QCOMPARE(at(3990, 2985), QColor(200, 200, 200));
        QCOMPARE(at(3985, 2990), QColor(200, 200, 200));
        QCOMPARE(at(3985, 2985), QColor(Qt::white));
    }

    void stripDrops()
    {
        Bench b;
        b.Drop(vxChannelDimmer, -1);
        b.Drop(vxChannelShutter, -1);
        b.Drop(vxChannelWhite, 1); // RGBW onto the second column
        // The four channels land behind the column they were dropped on, not in front of it.
        QCOMPARE(b.Names(), QStringList({"Dimmer", "Shutter", "Red", "Green", "Blue", "White / Amber"}));
        QCOMPARE(b.tab->m_pNbChannelsEdit->text(), QStringLiteral("6"));
        CVXChannel* dimmer = b.mode()->channels[0];
        QCOMPARE(dimmer->presets.size(), 1);
        QCOMPARE(dimmer->presets[0]->name, QStringLiteral("Dimmer"));
        QVERIFY(dimmer->presets[0]->defaultPreset);
        QCOMPARE(int(dimmer->presets[0]->dmxEnd), 255);
        // The preset made for a dimmer defaults to its upper end, not to the middle of the range.
        QCOMPARE(int(dimmer->presets[0]->dmxDefault), 255);
        // Painting is what is tried here: grab runs the cell's paint code with a preset present,
        // and the picture is not compared.
        QImage cell = b.strip()->m_columns[0]->m_pPresetsCell->grab().toImage();
        Q_UNUSED(cell);
        // Control-drops retype: onto a column yes, after the last or with a group no.
        b.Drop(vxChannelIris, 1, Qt::ControlModifier);
        QCOMPARE(b.Names()[1], QStringLiteral("Iris"));
        QVERIFY(b.strip()->m_columns[1]->m_pEditButton->isEnabled());
        b.Drop(vxChannelIris, -1, Qt::ControlModifier);
        b.Drop(vxChannelRed, 0, Qt::ControlModifier);
        QCOMPARE(b.Names(), QStringList({"Dimmer", "Iris", "Red", "Green", "Blue", "White / Amber"}));
        // A foreign drag is refused.
        QMimeData text;
        text.setText(QStringLiteral("x"));
        b.DropMime(text, -1, Qt::NoModifier);
        QCOMPARE(b.mode()->channels.size(), 6);
    }

    void sixteenBits()
    {
        Bench b;
        b.Drop(vxChannelPan, -1); // Pan, Tilt
        // The fine channel goes in right behind its coarse one, which moves Tilt to index 2.
        b.strip()->m_columns[0]->m_pCheck->setChecked(true);
        QCOMPARE(b.Names(), QStringList({"Pan", "u Pan", "Tilt"}));
        // Held across the retypes below, which have to change the columns in place; rebuilding the
        // strip would leave this pointer dangling.
        CProfileChannelCtrl* fine = b.strip()->m_columns[1];
        QCOMPARE(fine->m_pCheck->text(), QStringLiteral("u Channel"));
        QVERIFY(fine->m_pCheck->isChecked() && !fine->m_pCheck->isEnabled() && !fine->m_pEditButton->isEnabled());
        QVERIFY(b.mode()->channels[0]->msb && b.mode()->channels[1]->lsb);
        // A retype of either channel reaches the partner with the same plain
        // name; the fine channel keeps its flag and its check box text.
        b.Drop(vxChannelIris, 1, Qt::ControlModifier);
        QCOMPARE(b.Names(), QStringList({"Iris", "Iris", "Tilt"}));
        b.Drop(vxChannelRollerX, 0, Qt::ControlModifier);
        QCOMPARE(b.Names(), QStringList({"Roller X", "Roller X", "Tilt"}));
        QCOMPARE(b.mode()->channels[1]->type, int(vxChannelRollerX));
        QVERIFY(b.mode()->channels[1]->lsb);
        QCOMPARE(fine->m_pCheck->text(), QStringLiteral("u Channel"));
        b.strip()->m_columns[0]->m_pCheck->setChecked(false);
        QCOMPARE(b.Names(), QStringList({"Roller X", "Tilt"}));
        // The link has to go together with the flag, or the coarse channel would still point to
        // the channel that was taken out.
        QVERIFY(!b.mode()->channels[0]->msb && !b.mode()->channels[0]->channel16Bits);

        // Deleting the coarse channel takes the fine one; deleting the fine one
        // unchecks the coarse one.
        b.strip()->m_columns[1]->m_pCheck->setChecked(true);
        b.now += 1000;
        // The columns are Roller X, Tilt and u Tilt here, so this deletes the fine one.
        QTest::mouseClick(b.strip()->m_columns[2]->m_pDeleteButton, Qt::LeftButton);
        QCOMPARE(b.Names(), QStringList({"Roller X", "Tilt"}));
        QVERIFY(!b.strip()->m_columns[1]->m_pCheck->isChecked() && !b.mode()->channels[1]->msb);
        b.strip()->m_columns[1]->m_pCheck->setChecked(true);
        b.now += 1000;
        b.Press(1);
        // Remove works on the column selected by the press. Afterwards nothing is selected, which
        // is why the action is disabled though a channel remains.
        b.tab->Remove();
        QCOMPARE(b.Names(), QStringList({"Roller X"}));
        QVERIFY(!b.tab->m_pRemoveAction->isEnabled());
    }

    // Ok swaps the dialog's copy in and turns every link to it; Cancel drops it.
    void channelEditor()
    {
        Bench b;
        b.Drop(vxChannelDimmer, -1);
        b.strip()->m_columns[0]->m_pCheck->setChecked(true);
        b.now += 1000;
        CVXChannel* coarse = b.mode()->channels[0];
        const int presets = coarse->presets.size();
        QString title;
        CEditChannelDlg::execDialog = [&title](CEditChannelDlg& dlg) {
            title = dlg.windowTitle();
            dlg.m_pPresetsWnd->InsertDropPreset(-1, 0, QStringLiteral("Strobe"), QString(), 0, 0, 0, 0, 0, QPixmap());
            return int(QDialog::Rejected);
        };
        QTest::mouseClick(b.strip()->m_columns[0]->m_pEditButton, Qt::LeftButton);
        QCOMPARE(title, QStringLiteral("Dimmer"));
        QCOMPARE(b.mode()->channels[0], coarse);
        QCOMPARE(coarse->presets.size(), presets);
        CEditChannelDlg::execDialog = [](CEditChannelDlg& dlg) {
            dlg.m_pPresetsWnd->InsertDropPreset(-1, 0, QStringLiteral("Strobe"), QString(), 0, 0, 0, 0, 0, QPixmap());
            return int(QDialog::Accepted);
        };
        QTest::mouseClick(b.strip()->m_columns[0]->m_pEditButton, Qt::LeftButton);
        CVXChannel* edited = b.mode()->channels[0];
        // After the swap the old channel is compared by address alone and must not be read.
        QVERIFY(edited != coarse);
        QCOMPARE(edited->presets.size(), presets + 1);
        QCOMPARE(edited->presets.last()->name, QStringLiteral("Strobe"));
        // The fine channel pointed to the channel that was replaced. Both directions have to be
        // turned, or the pair would be split between the old and the new one.
        QCOMPARE(b.mode()->channels[1]->channel16Bits, edited);
        QCOMPARE(edited->channel16Bits, b.mode()->channels[1]);
        QCOMPARE(b.strip()->m_columns[0]->m_pChannel, edited);
    }

    void buttonGuardAndStates()
    {
        Bench b;
        b.Drop(vxChannelDimmer, -1);
        b.Drop(vxChannelRollerX, -1);
        b.Drop(vxChannelRed, -1);
        b.Drop(vxChannelPan, -1);
        QList<bool> enabled;
        for (CProfileChannelCtrl* c : b.strip()->m_columns)
            enabled << c->m_pEditButton->isEnabled();
        // In order: Dimmer, Roller X, Red, Green, Blue, Pan, Tilt. Freshly dropped Pan and Tilt
        // have the button enabled, unlike a column retyped to Tilt below.
        QCOMPARE(enabled, QList<bool>({true, false, false, false, false, true, true}));
        // A retype disables the button for Pan and Tilt too.
        b.Drop(vxChannelTilt, 0, Qt::ControlModifier);
        QVERIFY(!b.strip()->m_columns[0]->m_pEditButton->isEnabled());

        // One short of the guard time of 500, so the click has to be ignored; one more and the
        // same click deletes.
        b.now += 499;
        QTest::mouseClick(b.strip()->m_columns[6]->m_pDeleteButton, Qt::LeftButton);
        QCOMPARE(b.mode()->channels.size(), 7);
        b.now += 1;
        QTest::mouseClick(b.strip()->m_columns[6]->m_pDeleteButton, Qt::LeftButton);
        QCOMPARE(b.mode()->channels.size(), 6);
    }

    void beamCellText()
    {
        // Declared ahead of the cell, which holds plain pointers to them and so has to be
        // destroyed first.
        CVXChannel coarse, fine;
        fine.lsb = true;
        CProfileChannelCell cell(CProfileChannelCell::Beam, &coarse, nullptr);
        QCOMPARE(cell.BeamText(), QStringLiteral(" All"));
        coarse.beams = B({0, 2});
        QCOMPARE(cell.BeamText(), QStringLiteral(" 1,3"));
        cell.m_pChannel = &fine;
        // A fine channel without a partner shows nothing, not All, although its own list is empty.
        QCOMPARE(cell.BeamText(), QString());
        fine.channel16Bits = &coarse;
        // The text comes from the coarse partner's list; the fine channel's own list is still
        // empty.
        QCOMPARE(cell.BeamText(), QStringLiteral(" 1,3"));
    }

    // A three-digit position has room beside the name, and a long name shows
    // its start: when the column is built, refreshed, and left after editing.
    void stripCellsReadable()
    {
        Bench b;
        b.Drop(vxChannelDimmer, -1);
        b.Drop(vxChannelDimmer, -1);
        CVXChannel* channel = b.mode()->channels[1];
        channel->name = "Cold White / Amber";
        // The index counts from 0 and is shown from 1, so this gives the three digits of #385.
        channel->index = 384;
        CProfileChannelCtrl built(channel, QPixmap(), b.strip());
        // A line edit scrolls to keep its cursor in view, so with a name too long for it position
        // 0 is what keeps the start visible.
        QCOMPARE(built.m_pNameEdit->cursorPosition(), 0);
        CProfileChannelCtrl* column = b.strip()->m_columns[1];
        // The name was changed in the channel itself, and the column shows it only after a
        // refresh.
        column->UpdateChannel(column->m_picture);
        b.Settle();
        QLineEdit* edit = column->m_pNameEdit;
        QCOMPARE(edit->text(), channel->name);
        QCOMPARE(edit->cursorPosition(), 0);
        edit->setText(channel->name + " 2");
        emit edit->editingFinished();
        QCOMPARE(channel->name, QString("Cold White / Amber 2"));
        QCOMPARE(edit->cursorPosition(), 0);

        CProfileChannelCell* index = column->m_pIndexCell;
        // Measured in the cell's own font, so the check holds whatever font the platform picks.
        QVERIFY(index->width() >= index->fontMetrics().horizontalAdvance("#385") + 2);
        QVERIFY(index->geometry().right() < edit->geometry().left());
    }

    void controlDrags()
    {
        Bench b;
        b.Drop(vxChannelDimmer, -1);
        b.Drop(vxChannelPan, -1);
        b.strip()->m_columns[1]->m_pCheck->setChecked(true); // Dimmer, Pan, u Pan, Tilt
        auto dropAtEnd = [&b](QDrag& drag) {
            b.DropMime(*drag.mimeData(), -1, Qt::ControlModifier);
            return Qt::MoveAction;
        };
        // Any other column: a copy appended.
        b.Drag(0, Qt::ControlModifier, dropAtEnd);
        QCOMPARE(b.Names(), QStringList({"Dimmer", "Pan", "u Pan", "Tilt", "Dimmer"}));
        QVERIFY(b.mode()->channels[0] != b.mode()->channels[4]);
        // A column of a 16-bit pair moves instead.
        b.Drag(1, Qt::ControlModifier, dropAtEnd);
        QCOMPARE(b.Names(), QStringList({"Dimmer", "u Pan", "Tilt", "Dimmer", "Pan"}));
        // A copy released outside leaves the strip as it was; a move comes back.
        b.Drag(0, Qt::ControlModifier, [](QDrag&) { return Qt::IgnoreAction; });
        b.Drag(2, Qt::NoModifier, [](QDrag&) { return Qt::IgnoreAction; });
        QCOMPARE(b.Names(), QStringList({"Dimmer", "u Pan", "Tilt", "Dimmer", "Pan"}));
        QCOMPARE(b.strip()->m_columns.size(), 5);
        // Compared by pointer, because two of the channels are called Dimmer and the names would
        // not tell them apart.
        for (int i = 0; i < 5; i++)
            QCOMPARE(b.strip()->m_columns[i]->m_pChannel, b.mode()->channels[i]);
        // The strip's payload carries the column's picture and type.
        b.Drag(2, Qt::NoModifier, [](QDrag& drag) {
            // QVERIFY can't be used in a lambda that returns a value, so the verdict leaves as the
            // drop action. Ignore, for the expected payload, puts Tilt back at index 2 like the
            // released drags above.
            CChannelPayload payload;
            payload.Read(drag.mimeData()->data(CChannelPayload::mimeType));
            return payload.type == vxChannelTilt && !payload.picture.isNull() ? Qt::IgnoreAction : Qt::CopyAction;
        });
        QCOMPARE(b.Names()[2], QStringLiteral("Tilt"));
    }

    void contextMenuKinds()
    {
        Bench b;
        b.Drop(vxChannelUndef, -1);
        QStringList offered;
        CProfileChannelsWnd::execMenu = [&](QMenu& menu, QPoint const&) {
            for (QAction* a : menu.actions())
                offered << a->text();
            // Stands for a click on the third kind, which has to rename the channel to Control.
            return b.tab->m_kindActions[2];
        };
        b.Press(0, Qt::RightButton);
        // Cleared here because the bench's destructor leaves this hook alone, and the lambda
        // refers to offered and b.
        CProfileChannelsWnd::execMenu = nullptr;
        QCOMPARE(offered.size(), 9);
        QCOMPARE(b.Names(), QStringList{"Control"});
    }

    // New, a picture and a shape, Dimmer, RGB and Pan/Tilt, 16 bits on Pan,
    // beams laid out and assigned, saved and read back.
    void saveAndOpen()
    {
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("Profiles")));
        const QString file = dir.path() + QStringLiteral("/Profiles/Mine.kvp");
        Bench b;
        b.tab->m_pCategoryTab->setCurrentIndex(3);
        b.ClickPicture(b.tab->m_pictureLists[3], 2);
        // Picture and shape are picked before there is a profile; the first drop below creates it
        // and takes them over.
        b.ClickPicture(b.tab->m_pShapeList, 1);
        b.Drop(vxChannelDimmer, -1);
        b.Drop(vxChannelRed, -1);
        b.Drop(vxChannelPan, -1);
        // The columns are Dimmer, Red, Green, Blue, Pan, Tilt. Index 4 is Pan, and its fine
        // channel becomes 5.
        b.strip()->m_columns[4]->m_pCheck->setChecked(true);
        b.tab->m_pBeamCombo->setCurrentIndex(1);
        // Straight below the first symbol by 30 pixels, so the stored position is x 0 and y 30 /
        // 20 = 1.5, a value that a whole number could not hold.
        b.tab->m_beamItems[1]->m_rect.moveTopLeft(QPoint(10, 40));
        CAssignBeamDlg::execDialog = [](CAssignBeamDlg& dlg) {
            QTest::mouseClick(dlg.m_pWnd, Qt::LeftButton, Qt::NoModifier, QPoint(370, 30)); // Dimmer: beam 2
            return int(QDialog::Accepted);
        };
        b.tab->OnAssignBeams();
        // The state of the tab goes into the profile first, since SaveAs is called on the profile
        // and not on the tab.
        b.tab->UpdateProfileParams();
        QVERIFY(pEditProfile->SaveAs(file));

        QString path = file;
        CFixtureProfile back(path);
        QCOMPARE(back.fixtureType, 3);
        QCOMPARE(back.pictureIndex, 2);
        QCOMPARE(back.shapeType, 1);
        CVXMode* mode = back.GetCurMode();
        QCOMPARE(Types(mode), QList<int>({vxChannelDimmer, vxChannelRed, vxChannelGreen, vxChannelBlue, vxChannelPan,
                                          vxChannelPan, vxChannelTilt}));
        QCOMPARE(mode->channels[5]->name, QStringLiteral("u Pan"));
        // Pointers can't be kept in a file, so loading has to rebuild the link of the pair, and in
        // both directions.
        QCOMPARE(mode->channels[4]->channel16Bits, mode->channels[5]);
        QCOMPARE(mode->channels[5]->channel16Bits, mode->channels[4]);
        QCOMPARE(mode->channels[0]->beams, B({1}));
        QCOMPARE(back.beamPositions.size(), 2);
        QCOMPARE(back.beamPositions[1].x, 0.f);
        QCOMPARE(back.beamPositions[1].y, 1.5f);
        QCOMPARE(mode->channels[0]->presets.size(), 1);

        // Opened again in the tab, it shows as saved.
        auto* opened = new CFixtureProfile(path);
        b.show.profiles.append(opened);
        pEditProfile = opened;
        b.tab->UpdateProfile(opened->GetName());
        QCOMPARE(b.tab->m_pNameEdit->text(), QStringLiteral("Mine"));
        QCOMPARE(b.strip()->m_columns.size(), 7);
        QCOMPARE(b.tab->m_pBeamCombo->currentText(), QStringLiteral("2"));
        // Opened beams are placed at position times 20 without the margin of 10 that the default
        // grid has, so the symbol saved at (10, 40) comes back at (0, 30).
        QCOMPARE(b.tab->m_beamItems[1]->m_rect.topLeft(), QPoint(0, 30));
        QCOMPARE(b.tab->m_pictureLists[3]->currentRow(), 2);
    }
};

// The class with Q_OBJECT is declared in a .cpp file, so its moc output has to be included below;
// without it the meta-object code would be missing when linking.
TAVREX_TEST(TestProfileTab)
#include "tst_profiletab.moc"
