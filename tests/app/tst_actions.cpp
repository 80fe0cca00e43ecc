/*
 * Builds the main window and compares its actions, menus, tool bar, translated texts and palette
 * with expected values written out here. Each test sets up its own fixture and window, so window
 * state does not pass from one to the next; the language is chosen through static calls and has to
 * be put back by the test that changes it. Menus and tool bar are first flattened to one string by
 * a helper, and pointer comparisons then settle what the text alone cannot tell apart.
 */
#include "TestRegistry.h"
#include "WindowHelpers.h"
#include "base/VXTranslate.h"
#include "base/widgets/SmallControls.h"
#include "ui/scene/DMXLevelsDlg.h"
#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QToolBar>
#include <QWidgetAction>

namespace {
// Lists the actions in order as one comma-separated string, so a single comparison covers both
// content and sequence. Without a bar no widgets are looked up, and an action shows as "-", its
// text, or "icon" when the text is empty.
QString Entries(QList<QAction*> const& actions, QToolBar* bar = nullptr)
{
    QStringList entries;
    for (QAction* act : actions) {
        // For a plain action widgetForAction returns its tool button, so the cast limits the
        // lookup to real widget actions. Without it the buttons would be listed as widgets and
        // their texts lost.
        QWidget* widget = bar && qobject_cast<QWidgetAction*>(act) ? bar->widgetForAction(act) : nullptr;
        // The order of the cases matters: a slider that expands horizontally would be listed as
        // "spacer" if the size policy were tested first.
        if (act->isSeparator())
            entries << "-";
        else if (qobject_cast<CVXSlider*>(widget))
            entries << "slider";
        else if (widget && widget->sizePolicy().horizontalPolicy() == QSizePolicy::Expanding)
            entries << "spacer";
        else if (widget)
            entries << QString("end %1x%2").arg(widget->width()).arg(widget->height());
        else
            entries << (act->text().isEmpty() ? "icon" : act->text());
    }
    return entries.join(", ");
}
}

class TestActions : public QObject {
    Q_OBJECT
private slots:
    // Every action after UpdateLanguage: text and tool tip from the text
    // table, its keys, and its state at start.
    void actionsAtStart()
    {
        // Declared before the window, so it is destroyed after it.
        WindowFixture f;
        Tavrex w;
        struct Row {
            QAction* act;
            QString text;
            QString keys;
            bool enabled, checked, visible;
            // indexOf needs this operator; the action pointer alone identifies a row.
            bool operator==(Row const& other) const { return act == other.act; }
        };
        const QList<Row> rows = {
            {w.pNewAct, "New", "Ctrl+N", true, false, true},
            {w.pOpenAct, "Open", "Ctrl+O", true, false, true},
            {w.pImportAct, "Import", "", true, false, true},
            {w.pSaveAct, "Save", "Ctrl+S", true, false, true},
            {w.pSaveAsAct, "Save as", "Ctrl+Shift+S", true, false, true},
            {w.pPrintAct, "Print...", "Ctrl+P", true, false, true},
            {w.pPrintPreviewAct, "Print Preview", "", true, false, true},
            {w.pSavePatchAct, "Save the Patch in a text document", "", true, false, true},
            {w.pCloseAct, "Close", "Ctrl+W", true, false, true},
            {w.pOptionsAct, "Options", "", true, false, true},
            {w.pAboutAct, "About", "", true, false, true},
            {w.pShortCutsAct, "Shortcuts", "", true, false, true},
            {w.pManualActs[0], "How to install software and drivers", "", true, false, true},
            {w.pManualActs[1], "How to create profiles", "", true, false, true},
            {w.pManualActs[2], "How to patch profiles", "", true, false, true},
            {w.pManualActs[3], "How to use the live controls", "", true, false, true},
            {w.pManualActs[4], "How to use scenes", "", true, false, true},
            {w.pManualActs[5], "How to use effects", "", true, false, true},
            {w.pManualActs[6], "How to use fades", "", true, false, true},
            {w.pManualActs[7], "How to use the timeline", "", true, false, true},
            {w.pManualActs[8], "General options", "", true, false, true},
            {w.pManualActs[9], "Troubleshooting", "", true, false, true},
            {w.pAddSceneAct, "Add", "", true, false, true},
            {w.pReleaseScenesAct, "Release all scenes", "", false, false, true},
            {w.pReleaseEffectsAct, "Release all effects", "", false, false, true},
            {w.pReleaseLiveAct, "Release Live actions", "", false, false, true},
            {w.pDmxLevelsAct, "DMX Levels", "", true, false, true},
            {w.pVolumeAct, "", "", true, false, true},
            {w.pTabActs[TabPresets], "Presets", "", true, true, true},
            {w.pTabActs[TabCursors], "Cursors", "", true, false, true},
            {w.pTabActs[TabCommands], "Commands", "", true, false, true},
            {w.pTabActs[TabFading], "Fade", "", true, false, true},
            {w.pTabActs[TabTimeLine], "Timeline", "", true, false, true},
            // Hidden actions count as disabled.
            {w.pDeviceNetworkAct, "", "", false, false, false},
            {w.pArtNetNetworkAct, "", "", false, false, false},
        };
        QCOMPARE(rows.size(), 35);
        for (Row const& row : rows) {
            // Numbered from 1 in table order, so "action 27" is the DMX Levels row. A number is
            // used because some rows have no text to name them by.
            const QString name = QString("action %1").arg(rows.indexOf(row) + 1);
            QVERIFY2(row.act, qPrintable(name));
            QCOMPARE(row.act->text(), row.text);
            // An unset tool tip falls back to the text with its "..." removed, so the "Print..."
            // row passes only if the tool tip was set explicitly.
            QCOMPARE(row.act->toolTip(), row.text);
            // toString gives the portable form by default, so "Ctrl+N" is expected on every
            // platform; an action without keys gives an empty string.
            QCOMPARE(row.act->shortcut().toString(), row.keys);
            QVERIFY2(row.act->isEnabled() == row.enabled, qPrintable(name));
            QVERIFY2(row.act->isChecked() == row.checked, qPrintable(name));
            QVERIFY2(row.act->isVisible() == row.visible, qPrintable(name));
            // Six actions can be checked: the DMX Levels action and the five tabs. This test works
            // in both directions, so any other row that becomes checkable fails too.
            QVERIFY2(row.act->isCheckable() == (row.act == w.pDmxLevelsAct || row.text == "Presets" ||
                                                row.text == "Cursors" || row.text == "Commands" ||
                                                row.text == "Fade" || row.text == "Timeline"),
                     qPrintable(name));
        }
        // On macOS Qt otherwise moves entries with texts such as "About" or "Options" to the
        // application menu; NoRole keeps them where they were added.
        QCOMPARE(w.pOptionsAct->menuRole(), QAction::NoRole);
        QCOMPARE(w.pAboutAct->menuRole(), QAction::NoRole);
        // Copies of one icon share a cache key, while loading the same picture again would give a
        // different one.
        QCOMPARE(w.pManualActs[0]->icon().cacheKey(), w.pManualActs[9]->icon().cacheKey());

        // The action opens the monitor and stays checked while it is open.
        w.pDmxLevelsAct->trigger();
        QVERIFY(w.pDmxLevelsAct->isChecked() && w.pDmxLevelsDlg && w.pDmxLevelsDlg->isVisible());
    }

    // The three menus of the window's own bar and the tool bar, in order.
    void menusAndToolBar()
    {
        WindowFixture f;
        Tavrex w;
        QVERIFY(!w.menuBar()->isNativeMenuBar());
        QCOMPARE(w.menuBar()->actions(),
                 QList<QAction*>({w.pFileMenu->menuAction(), w.pToolsMenu->menuAction(), w.pHelpMenu->menuAction()}));
        QCOMPARE(w.pFileMenu->title() + " " + w.pToolsMenu->title() + " " + w.pHelpMenu->title(),
                 QString("File Tools Help"));
        QCOMPARE(Entries(w.pFileMenu->actions()),
                 QString("New, Open, Import, Save, Save as, -, Print..., Print Preview, "
                         "Save the Patch in a text document, -, Close"));
        QCOMPARE(Entries(w.pToolsMenu->actions()),
                 QString("Options, DMX Levels, -, Presets, Cursors, Commands, Fade, Timeline"));
        // The first 30 characters end inside the first manual's title, which is enough to show
        // what precedes the manuals. The next check skips those three entries, separator included,
        // and compares the rest by pointer.
        QCOMPARE(Entries(w.pHelpMenu->actions()).left(30), QString("About, Shortcuts, -, How to in"));
        QCOMPARE(w.pHelpMenu->actions().mid(3), QList<QAction*>(std::begin(w.pManualActs), std::end(w.pManualActs)));

        // Entries shows this action only as "icon", so its position is pinned by pointer; counting
        // from 0 with separators, the volume action is number 11.
        QCOMPARE(w.pToolBar->actions().at(11), w.pVolumeAct);
        QCOMPARE(Entries(w.pToolBar->actions(), w.pToolBar),
                 QString("New, Open, Save, -, Add, Release all scenes, Release all effects, Release Live actions, -, "
                         "DMX Levels, -, icon, slider, spacer, icon, icon, end 10x16"));
        // Hidden actions stay in the bar's list, so they keep positions 14 and 15 and appear as
        // "icon" above.
        QCOMPARE(w.pToolBar->actions().at(14), w.pDeviceNetworkAct);
        QCOMPARE(w.pToolBar->actions().at(15), w.pArtNetNetworkAct);
        QVERIFY(!w.pToolBar->isMovable());
        QVERIFY(!w.pToolBar->isFloatable());
        QCOMPARE(w.pToolBar->iconSize(), QSize(16, 16));
        QCOMPARE(w.pVolumeSlider->orientation(), Qt::Horizontal);
        QCOMPARE(w.pVolumeSlider->minimum(), 0);
        QCOMPARE(w.pVolumeSlider->maximum(), 100);
        QCOMPARE(w.pVolumeSlider->value(), 100);
        // Equal minimum and maximum widths fix the slider at 200 pixels.
        QCOMPARE(w.pVolumeSlider->minimumWidth(), 200);
        QCOMPARE(w.pVolumeSlider->maximumWidth(), 200);
    }

    // Another language re-translates menus and actions in place.
    void languageChange()
    {
        WindowFixture f;
        Tavrex w;
        // Kept to show below that the same action object is given new text, not replaced by
        // another.
        QAction* const open = w.pOpenAct;
        CVXTranslate::SetLanguage(1);
        w.UpdateLanguage();
        // The expected words must be looked up while language 1 is still selected.
        const QString fileTitle = CVXTranslate::GetVXWord(19), openText = CVXTranslate::GetVXWord(6),
                      manual = CVXTranslate::GetVXWord(483);
        // Restored before the first check, because a failing check returns from the test at once
        // and would skip a reset placed further down. The window is not updated again, so it still
        // shows language 1.
        CVXTranslate::SetLanguage(0);
        // If both languages had the same word, the comparisons below would pass without any
        // translation.
        QVERIFY(openText != "Open");
        QCOMPARE(w.pFileMenu->title(), fileTitle);
        QCOMPARE(w.pOpenAct, open);
        QCOMPARE(open->text(), openText);
        QCOMPARE(open->toolTip(), openText);
        QCOMPARE(w.pManualActs[9]->text(), manual);
        QVERIFY(w.pVolumeAct->text().isEmpty());
    }

    // The palette from the theme colour, with its fixed colours; the
    // window and the member dialogs copy agree. Disabled texts are grey.
    void palette()
    {
        WindowFixture f;
        Tavrex w;
        // The window's own palette member hides QWidget's function of that name, hence the
        // qualified call.
        for (QPalette const& pal : {w.palette, w.QWidget::palette()}) {
            // Without a group argument the colour comes from the palette's current group; the
            // checks below name each group.
            QCOMPARE(pal.color(QPalette::Button), QColor(175, 175, 170));
            for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
                // Only the three text roles depend on the group; the other colours must be the
                // same when disabled.
                const QColor text = group == QPalette::Disabled ? QColor(120, 120, 120) : QColor(Qt::black);
                QCOMPARE(pal.color(group, QPalette::Base), QColor(245, 245, 240));
                QCOMPARE(pal.color(group, QPalette::Text), text);
                QCOMPARE(pal.color(group, QPalette::ButtonText), text);
                QCOMPARE(pal.color(group, QPalette::WindowText), text);
                QCOMPARE(pal.color(group, QPalette::AlternateBase), QColor(210, 218, 238));
                QCOMPARE(pal.color(group, QPalette::Highlight), QColor(175, 175, 170));
                QCOMPARE(pal.color(group, QPalette::HighlightedText), QColor(229, 121, 72));
            }
        }
        // So a disabled button's text is drawn grey, not black.
        const auto blackText = [&w](bool enabled) {
            // As a child of the window the button inherits its palette; it is destroyed at the end
            // of each call.
            QPushButton button("Apply", &w);
            button.setEnabled(enabled);
            // grab renders the button without it being shown. One exactly black pixel is enough,
            // so the greyer pixels of smoothed letter edges do not matter.
            const QImage image = button.grab().toImage();
            for (int y = 0; y < image.height(); y++)
                for (int x = 0; x < image.width(); x++)
                    if (image.pixelColor(x, y) == Qt::black)
                        return true;
            return false;
        };
        // The enabled case proves that the scan can find black text; without it, a button drawn
        // with no text at all would satisfy the disabled case.
        QVERIFY(blackText(true));
        QVERIFY(!blackText(false));
    }
};
TAVREX_TEST(TestActions)
#include "tst_actions.moc"
