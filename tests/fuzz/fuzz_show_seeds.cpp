// Writes the seed corpus of fuzz_show into the folder given as first
// argument: the shipped profiles given as second argument (first byte 1) and
// shows built here from them (first byte 0), as the XML text the fuzzer reads.
#include "base/IniFile.h"
#include "files/TavrexFile.h"
#include "show/Fixture.h"
#include "show/FixtureProfile.h"
#include "show/Group.h"
#include "show/Page.h"
#include "show/Scene.h"
#include "show/Show.h"
#include "show/Step.h"
#include "show/Trigger.h"
#include <QDir>
#include <QFile>
#include <QGuiApplication>

namespace {
void WriteSeed(QString const& path, char kind, QByteArray const& xml)
{
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(QByteArray(1, kind) + xml);
}

// A step with a level record of every fixture, the levels rising with k.
void AddStep(CScene* scene, QList<CFixture*> const& fixtures, int fade, int base)
{
    auto* step = new CStep(scene, false, false);
    step->fade = fade;
    step->wait = 500;
    for (CFixture* f : fixtures) {
        auto* rec = new CFixtureLevels(f, scene, false, false);
        rec->levels.clear();
        const int n = f->profile ? f->profile->nbChannels : 1;
        for (int k = 0; k < n; k++) {
            rec->levels.append(char(base + 17 * k));
            scene->activChannels[f->universe][f->address + k] = 1;
        }
        step->fixtureLevels.append(rec);
    }
    scene->steps.append(step);
    scene->UpdateLen();
}
}

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc < 3)
        return 2;
    const QDir out(argv[1]);
    pIniFile = new CIniFile;
    InitKeyMap();
    CShow show;
    pShow = &show;
    show.Init(4);
    show.New();

    QList<CFixtureProfile*> profiles;
    for (QString const& name : QDir(argv[2]).entryList({"*.kvp"}, QDir::Files, QDir::Name)) {
        QString path = QDir(argv[2]).filePath(name);
        CVXFile file;
        QString error;
        if (!file.Read(path, error))
            continue;
        WriteSeed(out.filePath("profile-" + name), 1, file.doc.toByteArray());
        auto* profile = new CFixtureProfile(path);
        if (!file.ReadProfile(profile)) {
            delete profile;
            continue;
        }
        profile->Update();
        profiles.append(profile);
    }

    // One show per profile count: fixtures in two universes, a page of
    // scenes with steps.
    QList<CFixture*> fixtures;
    int address = 0;
    int id = 1;
    for (int n = 0; n < profiles.size(); n++) {
        CFixtureProfile* profile = profiles[n];
        show.profiles.append(profile);
        for (int copy = 0; copy < 2; copy++) {
            fixtures << show.AddFixture(address, copy, id, -1, QString("F%1").arg(id), profile, copy == 1, false,
                                        nullptr);
            id++;
        }
        address += profile->nbChannels;
        CScene* scene = show.AddScene(false);
        scene->name = QString("S%1").arg(n);
        AddStep(scene, fixtures, 0, 10 * n);
        AddStep(scene, fixtures, 200, 100);
        show.UpdateShow(true, false);
        CTavrexFile file;
        file.Init();
        show.WriteShow(file);
        WriteSeed(out.filePath(QString("show-%1.xml").arg(n)), 0, file.doc.toByteArray());
    }
    show.AddPage("Second");
    CTavrexFile file;
    file.Init();
    show.WriteShow(file);
    WriteSeed(out.filePath("show-pages.xml"), 0, file.doc.toByteArray());
    return 0;
}
