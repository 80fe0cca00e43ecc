/*
 * Lets patch tests run against real profile files and a real patch tab without touching the
 * surrounding program state. LibraryBench points the global show at its own, moves into a
 * temporary folder and answers message boxes and file choosers from fields that the test sets. Its
 * destructor undoes this, leaving the hooks empty and pEditProfile null. TabBench adds a patch tab
 * on top and drives it through its own widgets, so a test acts by choosing and patching, then
 * reads the tab's lists.
 */
#pragma once
#include "../show/PatchHelpers.h"
#include "base/widgets/VXFileDialog.h"
#include "base/widgets/VXMessageBox.h"
#include "base/widgets/VXTabs.h"
#include "show/Matrix.h"
#include "ui/patch/PatchTab.h"
#include "ui/patch/ProfilesList.h"
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

// A show of its own, a working folder with a profile library, boxes and
// file choosers answered by the test.
struct LibraryBench {
    CShow show;
    // Taken during member initialisation, before the constructor body points pShow at this bench.
    CShow* oldShow = pShow;
    QTemporaryDir dir;
    QString oldFolder = QDir::currentPath();
    QStringList boxes;      // "title: text"
    QStringList choosers;   // "open|save caption dir"
    QStringList answers;    // the next chooser answers
    int button = QMessageBox::Yes;

    explicit LibraryBench(int universes = 4)
    {
        show.nbUniverses = universes;
        pShow = &show;
        pEditProfile = nullptr;
        QDir::setCurrent(dir.path());
        SetVXMessageBox([this](QMessageBox::Icon, QWidget*, QString const& title, QString const& text,
                               QMessageBox::StandardButtons) {
            boxes << title + ": " + text;
            return button;
        });
        SetVXFileDialog([this](bool save, QWidget*, QString const& caption, QString const& folder, QString const&) {
            choosers << QString("%1 %2 %3").arg(save ? "save" : "open", caption, folder);
            // Answers are used up in order. With none left the chooser returns an empty string,
            // which stands for a cancelled one.
            return answers.isEmpty() ? QString() : answers.takeFirst();
        });
    }
    ~LibraryBench()
    {
        // The hooks hold this bench's address, so they go before its members do. They are emptied,
        // not restored, so benches must not overlap. Leaving the folder here also precedes the
        // removal of the temporary one, which happens when dir is destroyed after this body.
        SetVXMessageBox({});
        SetVXFileDialog({});
        QDir::setCurrent(oldFolder);
        pEditProfile = nullptr;
        pShow = oldShow;
    }
    // A profile file of n Undef channels (and a first red one) at the relative path.
    void WriteProfile(QString const& path, int channels)
    {
        QDir().mkpath(QFileInfo(path).path());
        QList<int> kinds;
        for (int i = 0; i < channels; i++)
            kinds << (i == 0 ? int(vxChannelRed) : int(vxChannelUndef));
        std::unique_ptr<CFixtureProfile> profile(MakeProfile(kinds));
        // A failed QVERIFY marks the test as failed but returns only from this helper; the calling
        // test goes on.
        QVERIFY(profile->SaveAs(path));
    }
    // A profile of n channels that the show owns.
    CFixtureProfile* Owned(int channels)
    {
        QList<int> kinds;
        for (int i = 0; i < channels; i++)
            kinds << int(vxChannelUndef);
        CFixtureProfile* profile = MakeProfile(kinds);
        show.profiles.append(profile);
        return profile;
    }
};

// The patch tab alone (its dialog stands aside) over a bench.
struct TabBench : LibraryBench {
    std::unique_ptr<CPatchTab> tab;
    explicit TabBench(int universes = 4, bool library = false) : LibraryBench(universes)
    {
        // The files must exist before the tab is constructed, so that its constructor can already
        // find them.
        if (library)
            MakeLibrary();
        tab.reset(new CPatchTab(nullptr));
    }
    ~TabBench() { tab.reset(); }
    void MakeLibrary()
    {
        WriteProfile("Profiles/Generic/RGB.kvp", 3);
        WriteProfile("Profiles/Generic/b.kvp", 8);
        QFile text("Profiles/Generic/readme.txt");
        QVERIFY(text.open(QIODevice::WriteOnly));
        text.write("x");
        text.close();
        QDir().mkpath("Profiles/Maker/Sub");
        WriteProfile("Profiles/Maker/Spot.kvp", 16);
    }
    // Patching the edited profile under a name (mode 0).
    void Edit(CFixtureProfile* profile, QString const& name)
    {
        // UpdateProfile is given just the name, so the global has to be set first.
        pEditProfile = profile;
        tab->UpdateProfile(name);
    }
    QStringList Items() const
    {
        QStringList items;
        for (int i = 0; i < tab->firstChanCombo->count(); i++)
            items << tab->firstChanCombo->itemText(i);
        return items;
    }
    void Patch(int universe, int first, int count)
    {
        tab->universeCombo->setCurrentIndex(universe);
        // Looked up after the universe is set, in the list as that choice leaves it. A channel
        // that is not offered gives index -1, which clears the choice, and OnPatch still runs.
        tab->firstChanCombo->setCurrentIndex(tab->firstChanCombo->findText(QString::number(first)));
        tab->countSpin->setValue(count);
        tab->OnPatch();
    }
    CDrawFixture* Record(int universe, int address) const
    {
        for (CDrawFixture* record : tab->lists.fixtures)
            if (record->universe == universe && record->address == address)
                return record;
        return nullptr;
    }
    void ChooseFolder(QString const& name)
    {
        tab->manufacturerCombo->setCurrentIndex(tab->manufacturerCombo->findText(name));
    }
    QStringList Entries() const
    {
        QStringList names;
        for (int i = 0; i < tab->profilesList->count(); i++)
            names << tab->profilesList->item(i)->text();
        return names;
    }
    void Select(QString const& name)
    {
        // An unknown name gives row -1, which leaves no current entry.
        tab->profilesList->setCurrentRow(Entries().indexOf(name));
    }
    // Entries whose file the list has read so far.
    int EntriesRead() const
    {
        int n = 0;
        // An entry with no data under readRole yields an invalid variant, which counts as unread.
        for (int i = 0; i < tab->profilesList->count(); i++)
            n += tab->profilesList->item(i)->data(CProfilesList::readRole).toBool() ? 1 : 0;
        return n;
    }
};
