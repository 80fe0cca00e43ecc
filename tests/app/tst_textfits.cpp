#include "TestRegistry.h"
#include "TextFits.h"
#include "WindowHelpers.h"
#include "app/Tavrex.h"
#include "app/VXSplashScreen.h"
#include "effects/ReadyEffects.h"
#include "ui/options/OptionsDlg.h"
#include "ui/patch/PatchTab.h"
#include "ui/scene/AddEffectsDlg.h"
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QScrollBar>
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
QLabel* LabelOf(QWidget* parent, QString const& text)
{
    for (QLabel* label : parent->findChildren<QLabel*>())
        if (label->text() == text)
            return label;
    return nullptr;
}
}

// The longest text the program puts in each fixed-width place fits there,
// measured on the real widgets with the program's fonts.
class TestTextFits : public QObject {
    Q_OBJECT
    WindowFixture fixture;
    OwnedWindow window;
    std::unique_ptr<CPatchTab> patchTab;
    std::unique_ptr<COptionsDlg> options;
    std::unique_ptr<CAddEffectsDlg> effects;

    Place PlaceOf(QString const& where, QString const& text)
    {
        if (where == "splash title") {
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
            return {list->viewport()->rect().adjusted(list->spacing(), 0, -list->spacing(), 0), list->font(),
                    Qt::AlignHCenter | Qt::AlignTop};
        }
        if (where == "effect types") {
            QTableWidget* table = effects->pTable;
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
        fixture.EditSettings([](CIniFile& ini) { ini.nbUniverses = CIniFile::MaxUniverses; });
        window.Renew();
        window->resize(1900, 1040);

        patchTab.reset(new CPatchTab(nullptr));
        patchTab->resize(patchTab->minimumSize());
        patchTab->show();

        options.reset(new COptionsDlg(*window.get(), window));
        options->show();

        // Every ready-made effect offered, the dialog at the size it opens with.
        effects.reset(new CAddEffectsDlg(nullptr));
        for (auto [list, names] : {std::pair{&effects->presets, &PRESET_EFFECTS}, {&effects->trichros, &TRICHRO_EFFECTS},
                                   {&effects->matrices, &MATRIX_EFFECTS}, {&effects->panTilts, &PANTILT_EFFECTS}})
            for (int i = 0; i < names->size(); i++)
                *list << true;
        effects->InitTable();
        effects->show();
    }
    void cleanupTestCase()
    {
        effects.reset();
        options.reset();
        patchTab.reset();
        window->RestoreSplashScreen();
    }

    void fits_data()
    {
        QTest::addColumn<QString>("where");
        QTest::addColumn<QString>("text");
        QTest::newRow("splash title") << "splash title" << "Marlo DMX 1024\nVersion 1.2.2";
        QTest::newRow("last universe") << "universe list" << "DMX Universe 32";
        QTest::newRow("universe label") << "patch labels" << "DMX Universe :";
        QTest::newRow("first channel label") << "patch labels" << "First DMX channel :";
        QTest::newRow("count label") << "patch labels" << "Number of fixtures :";
        QTest::newRow("commands page") << "options pages" << "Commands";
        QTest::newRow("pan tilt type") << "effect types" << "Pan Tilt";
        QTest::newRow("trichro type") << "effect types" << "Trichro";
    }
    void fits()
    {
        QFETCH(QString, where);
        QFETCH(QString, text);
        const Place place = PlaceOf(where, text);
        QVERIFY2(place.room.isValid(), "the text is not shown there, or its place runs past the edge");
        const QString misfit = Misfit(place, text);
        QVERIFY2(misfit.isEmpty(), qPrintable(misfit));
    }

    // Each kind of control the smoke test's walk measures names its text
    // when narrower than the text, and nothing at the width it asks for.
    void cutTexts_data()
    {
        QTest::addColumn<QString>("kind");
        for (char const* kind : {"label", "push button", "tool button", "check box", "radio button", "group box",
                                 "tab", "list item", "table cell", "combo box"})
            QTest::newRow(kind) << QString(kind);
    }
    void cutTexts()
    {
        QFETCH(QString, kind);
        const QString text = "Geschwindigkeit / Intensität";
        QWidget host;
        host.resize(600, 300);
        QWidget* control = nullptr;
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
            bar->setUsesScrollButtons(false);
            bar->setElideMode(Qt::ElideRight);
            bar->addTab(text);
            control = bar;
        } else if (kind == "list item") {
            auto* list = new QListWidget(&host);
            list->addItem(text);
            control = list;
        } else if (kind == "table cell") {
            auto* table = new QTableWidget(1, 1, &host);
            table->setItem(0, 0, new QTableWidgetItem(text));
            table->setColumnWidth(0, 300);
            table->setMinimumSize(400, 100);
            control = table;
        } else {
            auto* combo = new QComboBox(&host);
            combo->addItem(text);
            control = combo;
        }
        host.show();
        control->resize(control->sizeHint().expandedTo(control->minimumSizeHint()));
        QCoreApplication::processEvents();
        QVERIFY2(CutTexts(control).isEmpty(), qPrintable(CutTexts(control).join('\n')));
        if (auto* table = qobject_cast<QTableWidget*>(control))
            table->setColumnWidth(0, 30);
        else
            control->resize(40, control->height());
        QCoreApplication::processEvents();
        const QStringList cut = CutTexts(control);
        QCOMPARE(cut.size(), 1);
        QVERIFY2(cut.first().contains('"' + text + '"'), qPrintable(cut.first()));
    }
};

TAVREX_TEST(TestTextFits)
#include "tst_textfits.moc"
