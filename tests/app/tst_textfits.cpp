/*
 * Checks on real Qt widgets that the program's texts are shown whole, and that the functions
 * measuring this do report a text that is cut. initTestCase() builds the main window, two tabs and
 * two dialogs once, and the test functions share them until cleanupTestCase(). Each row of
 * fits_data() names a place and a text; PlaceOf() turns them into a rectangle, font and alignment,
 * and Misfit() answers with an empty string when the text fits. The tests on small throwaway
 * widgets instead expect a list from CutTexts() or CutPaintedTexts(), empty when nothing is cut.
 * Changes to shared state, such as the language or the patched fixtures, are undone at the end of
 * the test that made them.
 */
#include "TestRegistry.h"
#include "TextFits.h"
#include "WindowHelpers.h"
#include "app/Tavrex.h"
#include "app/VXSplashScreen.h"
#include "effects/ReadyEffects.h"
#include "../show/PatchHelpers.h"
#include "base/widgets/TavSlider.h"
#include "show/Scene.h"
#include "ui/live/LiveOptWnd.h"
#include "ui/options/OptionsDlg.h"
#include "ui/patch/PatchTab.h"
#include "ui/patch/PatchWnd.h"
#include "ui/profile/ProfileTab.h"
#include "ui/scene/AddEffectsDlg.h"
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QScrollBar>
#include <QSpinBox>
#include <QTabWidget>
#include <QStyleOptionComboBox>
#include <QTableWidget>
#include <QCheckBox>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QToolButton>
#include <QtTest>
#include <memory>

using namespace TextFits;

namespace {
// Finds a label by its exact text, at any depth below the parent. The first match wins, and null
// tells PlaceOf() that the text is not shown.
QLabel* LabelOf(QWidget* parent, QString const& text)
{
    for (QLabel* label : parent->findChildren<QLabel*>())
        if (label->text() == text)
            return label;
    return nullptr;
}

// A control of the program's kind: it paints its text itself, centred.
class PaintsText : public QWidget {
public:
    explicit PaintsText(QString const& text, QWidget* parent) : QWidget(parent), text(text) {}
    // The text's own size plus 10 pixels each way, which leaves 5 on every side once the text is
    // centred. cutTexts() relies on this size being enough for the whole text.
    QSize sizeHint() const override { return fontMetrics().size(0, text) + QSize(10, 10); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.drawText(rect(), Qt::AlignCenter, text);
    }

private:
    QString text;
};
}

// The longest text the program puts in each fixed-width place fits there,
// measured on the real widgets with the program's fonts.
class TestTextFits : public QObject {
    Q_OBJECT
    WindowFixture fixture;
    // Members are destroyed in reverse order, so the tabs and dialogs declared below would go
    // before the window and the fixture even without cleanupTestCase().
    OwnedWindow window;
    std::unique_ptr<CPatchTab> patchTab;
    std::unique_ptr<CProfileTab> profileTab;
    std::unique_ptr<COptionsDlg> options;
    std::unique_ptr<CAddEffectsDlg> effects;

    // Maps a row's place name to the room its text has on the live widget. Each branch first makes
    // sure the widget really holds the text, so a row whose wording no longer matches the program
    // fails instead of measuring a text nobody sees. An unknown place name or an absent text gives
    // an empty Place, which fits() rejects through room.isValid().
    Place PlaceOf(QString const& where, QString const& text)
    {
        if (where == "splash title") {
            // The splash screen has to be shown before pSplash is read. It stays up after the row
            // and is put away by RestoreSplashScreen() in cleanupTestCase().
            window->ShowSplashScreen("Loading...");
            CVXSplashScreen* splash = window->pSplash;
            if (splash->Title() != text)
                return {};
            return {splash->TitleRect(), CVXSplashScreen::TextFont(), Qt::AlignHCenter | Qt::AlignBottom};
        }
        if (where == "universe list") {
            if (patchTab->universeCombo->findText(text) < 0)
                return {};
            return InCombo(patchTab->universeCombo);
        }
        if (where == "count box") {
            QSpinBox* box = profileTab->m_pCountBox;
            // A spin box shows its value in an inner line edit, so the room is that of the edit,
            // without the arrows. The text need not be the current value: it is enough that
            // SpinTexts() lists it.
            auto* edit = box->findChild<QLineEdit*>();
            if (!SpinTexts(box).contains(text) || !edit)
                return {};
            return InLineEdit(edit);
        }
        if (where == "patch labels") {
            QLabel* label = LabelOf(patchTab.get(), text);
            return label ? InLabel(label) : Place();
        }
        if (where == "options pages") {
            // Nothing to scroll sideways, and the label inside the column
            // with the list's spacing on both sides.
            QListWidget* list = options->pIconList;
            if (list->findItems(text, Qt::MatchExactly).isEmpty() || list->horizontalScrollBar()->maximum() > 0)
                return {};
            // The viewport is narrowed by the spacing on both sides: with a spacing of 4, a
            // viewport 100 wide leaves 92 for the label.
            return {list->viewport()->rect().adjusted(list->spacing(), 0, -list->spacing(), 0), list->font(),
                    Qt::AlignHCenter | Qt::AlignTop};
        }
        if (where == "effect types") {
            QTableWidget* table = effects->pTable;
            // findItems() looks through all columns, so the match only supplies the row; the cell
            // measured is the one in column 2 of that row.
            const QList<QTableWidgetItem*> found = table->findItems(text, Qt::MatchExactly);
            if (found.isEmpty())
                return {};
            return InCell(table, found.last()->row(), 2);
        }
        return {};
    }

private slots:
    void initTestCase()
    {
        // The universe count is raised to the maximum before the window is renewed and the tabs
        // are built, because the "last universe" row needs its entry in the patch tab's list.
        fixture.EditSettings([](CIniFile& ini) { ini.nbUniverses = CIniFile::MaxUniverses; });
        window.Renew();
        window->resize(1900, 1040);

        patchTab.reset(new CPatchTab(nullptr));
        // Both tabs are measured at their minimum size, where the texts have the least room.
        patchTab->resize(patchTab->minimumSize());
        patchTab->show();
        profileTab.reset(new CProfileTab(nullptr));
        profileTab->resize(profileTab->minimumSize());
        profileTab->show();

        options.reset(new COptionsDlg(*window.get(), window));
        options->show();

        // Every ready-made effect offered, the dialog at the size it opens with.
        effects.reset(new CAddEffectsDlg(nullptr));
        // Only the first pair spells out its type; the others take it over. The pairs hold
        // addresses, so the flags are appended to the dialog's own lists, one for each effect in
        // the matching table. They must be in place before InitTable() is called.
        for (auto [list, names] : {std::pair{&effects->presets, &PRESET_EFFECTS}, {&effects->trichros, &TRICHRO_EFFECTS},
                                   {&effects->matrices, &MATRIX_EFFECTS}, {&effects->panTilts, &PANTILT_EFFECTS}})
            for (int i = 0; i < names->size(); i++)
                *list << true;
        effects->InitTable();
        effects->show();
    }
    void cleanupTestCase()
    {
        // The dialogs and tabs go while the main window still exists; the options dialog was
        // constructed with a reference to it.
        effects.reset();
        options.reset();
        profileTab.reset();
        patchTab.reset();
        window->RestoreSplashScreen();
    }

    // The first column must be one of the names PlaceOf() compares with, and the second the exact
    // text, line break included.
    void fits_data()
    {
        QTest::addColumn<QString>("where");
        QTest::addColumn<QString>("text");
        QTest::newRow("splash title") << "splash title" << "Marlo DMX 1024\nVersion 1.2.2";
        QTest::newRow("last universe") << "universe list" << "DMX Universe 32";
        QTest::newRow("universe label") << "patch labels" << "DMX Universe :";
        QTest::newRow("first channel label") << "patch labels" << "First DMX channel :";
        QTest::newRow("count label") << "patch labels" << "Number of fixtures :";
        QTest::newRow("most channels added") << "count box" << "99";
        QTest::newRow("commands page") << "options pages" << "Commands";
        QTest::newRow("pan tilt type") << "effect types" << "Pan Tilt";
        QTest::newRow("trichro type") << "effect types" << "Trichro";
    }
    void fits()
    {
        QFETCH(QString, where);
        QFETCH(QString, text);
        const Place place = PlaceOf(where, text);
        // An invalid room is reported first, since measuring a text against it would mean nothing.
        QVERIFY2(place.room.isValid(), "the text is not shown there, or its place runs past the edge");
        const QString misfit = Misfit(place, text);
        QVERIFY2(misfit.isEmpty(), qPrintable(misfit));
    }

    // The live popup's faders: each label whole above its down arrow, in
    // every language (German's speed runs longest).
    void liveFaderLabels_data()
    {
        QTest::addColumn<int>("language");
        for (int language = 0; language < CVXTranslate::NbLanguages; language++)
            QTest::newRow(qPrintable(CVXTranslate::GetTitle(language))) << language;
    }
    void liveFaderLabels()
    {
        QFETCH(int, language);
        CVXTranslate::SetLanguage(language);
        // Runs on every way out, a failed check included, so the next row or test starts again in
        // language 0.
        const auto english = qScopeGuard([] { CVXTranslate::SetLanguage(0); });
        CScene scene("S");
        // Declared after the scene it points to, so the popup is destroyed first.
        CLiveOptWnd popup(&scene, window);
        popup.show();
        QCoreApplication::processEvents();
        const QList<CTavSlider*> faders = popup.findChildren<CTavSlider*>();
        // Without this count, a popup in which no fader is found would pass, as the loop below
        // would have nothing to check.
        QCOMPARE(faders.size(), 2);
        for (CTavSlider* fader : faders)
            QVERIFY2(fader->LabelRoom().contains(fader->LabelRect()),
                     qPrintable(QString("%1 pixels needed, %2 given").arg(fader->LabelRect().height()).arg(fader->LabelRoom().height())));
    }

    // The patch grid's names: whole in one row where a fixture wraps from
    // one row to the next, and a long one cut at a size still read.
    void patchGridNames()
    {
        // Three channels for each fixture: address 30 takes 30 to 32, 64 takes 64 to 66 and 95
        // takes 95 to 97, so no two overlap. The records hold a plain pointer to this profile,
        // which must outlive them.
        std::unique_ptr<CFixtureProfile> profile(MakeProfile({vxChannelRed, vxChannelGreen, vxChannelBlue}));
        QStringList names;
        for (auto [address, name] : {std::pair{30, "Wraps.1"}, {95, "Wraps.2"}, {64, "A fixture of a very long name.12"}}) {
            auto* record = new CDrawFixture(profile.get(), 0, address, -1);
            record->name = name;
            patchTab->lists.fixtures << record;
            names << name;
        }
        // Declared after the profile, so it runs before the profile is freed. Clearing the list as
        // well keeps the shared patch tab from holding pointers to deleted records.
        const auto drop = qScopeGuard([this] {
            qDeleteAll(patchTab->lists.fixtures);
            patchTab->lists.fixtures.clear();
        });
        // value() gives null when there is no first grid, which the next check turns into a
        // failure rather than a crash.
        CPatchWnd* grid = patchTab->grids.value(0);
        QVERIFY(grid && grid->isVisible() && grid->cellWidth > 0);
        const PaintedTexts painted(grid);
        // Makes sure names were painted at all, since a grid without text would have nothing cut.
        // Just the first three letters are compared, "Wra" or "A f", because the long name may be
        // painted shortened.
        for (QString const& name : names)
            QVERIFY2(std::any_of(painted.runs.begin(), painted.runs.end(),
                                 [&](PaintedTexts::Run const& run) { return run.text.startsWith(name.left(3)); }),
                     qPrintable(name));
        const QStringList cut = CutPaintedTexts(painted, grid);
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join('\n')));
    }

    // Every picture of each category is shown whole under the tabs.
    void picturesWhole()
    {
        QTabWidget* tabs = profileTab->m_pCategoryTab;
        for (int tab = 0; tab < tabs->count(); tab++) {
            tabs->setCurrentIndex(tab);
            // Lets the newly chosen page take its real size; doItemsLayout() then places the
            // pictures at once, so visualItemRect() does not answer from an outdated layout.
            QCoreApplication::processEvents();
            // The picture lists are indexed like the tabs, so both must keep the same order.
            QListWidget* list = profileTab->m_pictureLists[tab];
            list->doItemsLayout();
            for (int row = 0; row < list->count(); row++) {
                const QRect rect = list->visualItemRect(list->item(row));
                QVERIFY2(list->viewport()->rect().contains(rect),
                         qPrintable(QString("%1, picture %2: %3,%4 %5 x %6 in %7 x %8")
                                        .arg(tabs->tabText(tab))
                                        .arg(row + 1)
                                        .arg(rect.x())
                                        .arg(rect.y())
                                        .arg(rect.width())
                                        .arg(rect.height())
                                        .arg(list->viewport()->width())
                                        .arg(list->viewport()->height())));
            }
        }
        // Leaves the shared profile tab on its first category.
        tabs->setCurrentIndex(0);
    }

    // The DIP switch picture's marks are drawn on its block: the "ON" left of
    // the slots and the "10" under the last are on opaque red, not over the
    // tool bar where white on grey runs off the block's edge.
    void dipSwitchMarks()
    {
        const QImage block(":/Tavrex/Images/Patch/DipSwitch/DipSwitch.png");
        // An image that failed to load has size 0 x 0 and stops here, before any pixel is read.
        QCOMPARE(block.size(), QSize(88, 32));
        // The rectangles cover x 1 to 13, y 4 to 11 and x 76 to 86, y 19 to 26, both inside 88 x
        // 32. QRect's right() and bottom() are the last pixels inside, hence the <= in the loops.
        for (QRect const& mark : {QRect(1, 4, 13, 8), QRect(76, 19, 11, 8)})
            for (int y = mark.top(); y <= mark.bottom(); y++)
                for (int x = mark.left(); x <= mark.right(); x++)
                    QVERIFY2(qAlpha(block.pixel(x, y)) == 255, qPrintable(QString("see-through at %1,%2").arg(x).arg(y)));
    }

    // Each kind of control the smoke test's walk measures names its text
    // when narrower than the text, and nothing at the width it asks for.
    void cutTexts_data()
    {
        QTest::addColumn<QString>("kind");
        for (char const* kind : {"label", "push button", "tool button", "check box", "radio button", "group box",
                                 "tab", "list item", "table cell", "combo box", "line edit", "table header",
                                 "painted text"})
            QTest::newRow(kind) << QString(kind);
    }
    // Builds one control of the kind, checks that nothing is reported at its full size, then
    // narrows it and expects exactly one report that quotes the text. The host has no layout, so
    // the sizes set here stay.
    void cutTexts()
    {
        QFETCH(QString, kind);
        const QString text = "Geschwindigkeit / Intensität";
        QWidget host;
        host.resize(600, 300);
        QWidget* control = nullptr;
        QWidget* measured = nullptr;
        if (kind == "label")
            control = new QLabel(text, &host);
        else if (kind == "push button")
            control = new QPushButton(text, &host);
        else if (kind == "tool button") {
            auto* button = new QToolButton(&host);
            button->setToolButtonStyle(Qt::ToolButtonTextOnly);
            button->setText(text);
            control = button;
        } else if (kind == "check box")
            control = new QCheckBox(text, &host);
        else if (kind == "radio button")
            control = new QRadioButton(text, &host);
        else if (kind == "group box")
            control = new QGroupBox(text, &host);
        else if (kind == "tab") {
            auto* bar = new QTabBar(&host);
            // With scroll buttons off and eliding on, a bar that is too narrow shortens the tab's
            // text instead of scrolling it.
            bar->setUsesScrollButtons(false);
            bar->setElideMode(Qt::ElideRight);
            bar->addTab(text);
            control = bar;
        } else if (kind == "list item") {
            auto* list = new QListWidget(&host);
            list->addItem(text);
            control = list;
        } else if (kind == "table cell" || kind == "table header") {
            auto* table = new QTableWidget(1, 1, &host);
            if (kind == "table cell")
                table->setItem(0, 0, new QTableWidgetItem(text));
            else
                table->setHorizontalHeaderLabels({text});
            // The column, not the table, decides the room for a cell or a header. It starts at 300
            // inside a table at least 400 wide, and is cut to 30 further down.
            table->setColumnWidth(0, 300);
            table->setMinimumSize(400, 100);
            control = table;
            if (kind == "table header")
                measured = table->horizontalHeader();
        } else if (kind == "line edit") {
            auto* edit = new QLineEdit(text, &host);
            // A line edit's size hint does not follow its text, so the width that holds the whole
            // text is forced here.
            edit->setMinimumWidth(400);
            control = edit;
        } else if (kind == "painted text")
            control = new PaintsText(text, &host);
        else {
            auto* combo = new QComboBox(&host);
            combo->addItem(text);
            control = combo;
        }
        // Only the table header is measured on a widget other than the one that is resized.
        if (!measured)
            measured = control;
        const bool painted = kind == "painted text";
        auto cutNow = [&] { return painted ? CutPaintedTexts(measured) : CutTexts(measured); };
        host.show();
        control->resize(control->sizeHint().expandedTo(control->minimumSizeHint()));
        QCoreApplication::processEvents();
        QVERIFY2(cutNow().isEmpty(), qPrintable(cutNow().join('\n')));
        if (auto* table = qobject_cast<QTableWidget*>(control))
            table->setColumnWidth(0, 30);
        else {
            // Lifts the line edit's minimum of 400, which would otherwise keep resize() from going
            // down to 40.
            control->setMinimumWidth(0);
            control->resize(40, control->height());
        }
        QCoreApplication::processEvents();
        const QStringList cut = cutNow();
        QCOMPARE(cut.size(), 1);
        QVERIFY2(cut.first().contains('"' + text + '"'), qPrintable(cut.first()));
    }

    // A spin box is measured for every value it can show, not only the one
    // it shows now.
    void spinBoxValues()
    {
        QWidget host;
        host.resize(300, 100);
        auto* box = new QSpinBox(&host);
        // The value moves up to the minimum, so the box shows "1 ms" throughout, while the text to
        // be reported is "99999 ms", the longest in the range.
        box->setRange(1, 99999);
        box->setSuffix(" ms");
        host.show();
        box->resize(box->sizeHint());
        QCoreApplication::processEvents();
        QVERIFY2(CutTexts(box).isEmpty(), qPrintable(CutTexts(box).join('\n')));
        // The size hint allows for the longest value, so taking 20 pixels off leaves too little
        // for it.
        box->resize(box->sizeHint().width() - 20, box->height());
        QCoreApplication::processEvents();
        const QStringList cut = CutTexts(box);
        QCOMPARE(cut.size(), 1);
        QVERIFY2(cut.first().contains("\"99999 ms\""), qPrintable(cut.first()));
    }

    // A character that no font on hand has is named, though its box fits;
    // the Chinese, Korean and Japanese texts find their font.
    void missingGlyphs_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("missing");
        for (char const* kind : {"label", "painted text"}) {
            // The last column lists the code points expected in the report, and is empty where
            // every character should find a glyph. "DMX " stands before the Ethiopic letters to
            // show that characters with a glyph are not listed.
            QTest::addRow("%s, Ethiopic", kind) << kind << QString::fromUtf8("DMX \u1200\u1208") << "U+1200 U+1208";
            QTest::addRow("%s, Chinese", kind) << kind << QString::fromUtf8("从列表配接") << "";
            QTest::addRow("%s, Korean", kind) << kind << QString::fromUtf8("목록에서 패치") << "";
            QTest::addRow("%s, Japanese", kind) << kind << QString::fromUtf8("リストからパッチ") << "";
        }
    }
    void missingGlyphs()
    {
        QFETCH(QString, kind);
        QFETCH(QString, text);
        QFETCH(QString, missing);
        QWidget host;
        host.resize(600, 100);
        QWidget* control = kind == "label" ? static_cast<QWidget*>(new QLabel(text, &host)) : new PaintsText(text, &host);
        // Wide and high enough for each of the texts, so that a report can only be about glyphs.
        control->resize(400, 60);
        host.show();
        QCoreApplication::processEvents();
        const QStringList cut = kind == "label" ? CutTexts(control) : CutPaintedTexts(control);
        if (missing.isEmpty()) {
            QVERIFY2(cut.isEmpty(), qPrintable(cut.join('\n')));
            return;
        }
        QCOMPARE(cut.size(), 1);
        QVERIFY2(cut.first().endsWith("no glyph for " + missing), qPrintable(cut.first()));
    }
};

TAVREX_TEST(TestTextFits)
#include "tst_textfits.moc"
