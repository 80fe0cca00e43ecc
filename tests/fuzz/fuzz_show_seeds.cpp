// Writes seeds of the show, profile and older-show targets into show/,
// profile/ and oldshow/ of the folder given as first argument: the shipped
// profiles of the folder given as second argument, shows built here from
// them, and an older player show, each as the XML text the targets read
// after their first byte (which picks hex storage).
#include "FuzzInput.h"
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
#include <QFileInfo>
#include <QFile>
#include <QGuiApplication>

namespace {
void WriteSeed(QString const& path, QByteArray const& xml)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(QByteArray(1, char(StoreHex)) + xml);
}

QDomElement Add(QDomDocument& doc, QDomElement parent, QString const& tag,
                QList<QPair<QString, QString>> const& attrs = {})
{
    QDomElement e = doc.createElement(tag);
    for (auto const& a : attrs)
        e.setAttribute(a.first, a.second);
    parent.appendChild(e);
    return e;
}

// An older player show: one profile in its patch with two fixtures, a
// scene and a program of two steps.
QByteArray OlderShow(CFixtureProfile* profile)
{
    CVXFile file;
    file.Init();
    QDomDocument& doc = file.doc;
    QDomElement entry = Add(doc, Add(doc, file.root, "VXPatch"), "VXFixtures");
    file.curElement = Add(doc, entry, "VXLibrary", {{"VXMatrixId", "-1"}});
    file.WriteProfile(profile, true);
    for (int id = 1; id <= 2; id++)
        Add(doc, entry, "VXFixture",
            {{"VXName", QString("F%1").arg(id)}, {"VXId", QString::number(id)}, {"VXUniverse", "0"},
             {"VXAddress", QString::number((id - 1) * profile->nbChannels)}, {"VXPosX", "10"}, {"VXPosY", "20"}});
    for (char const* section : {"VXScenes", "VXPrograms"}) {
        QDomElement scene = Add(doc, Add(doc, file.root, section), "VXScene", {{"VXName", "Old"}});
        QDomElement steps = Add(doc, scene, "VXSteps");
        for (int k = 0; k < 2; k++) {
            QDomElement step = Add(doc, steps, "VXStep", {{"VXFade", QString::number(200 * k)}, {"VXWait", "1000"}});
            QDomElement fixts = Add(doc, step, "VXStepFixts");
            for (int id = 1; id <= 2; id++) {
                QString text;
                CVXFile::WriteDmxBuffer(QByteArray(profile->nbChannels, char(40 * k + id)), text);
                Add(doc, fixts, "VXStepFixt", {{"VXId", QString::number(id)}, {"VXDmxBuffer", text}});
            }
        }
    }
    return doc.toByteArray();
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
        WriteSeed(out.filePath("profile/" + name), file.doc.toByteArray());
        auto* profile = new CFixtureProfile(path);
        if (!file.ReadProfile(profile)) {
            delete profile;
            continue;
        }
        profile->Update();
        if (profiles.isEmpty())
            WriteSeed(out.filePath("oldshow/" + name), OlderShow(profile));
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
        QByteArray xml;
        QString error;
        show.ShowBytes(xml, error);
        WriteSeed(out.filePath(QString("show/show-%1").arg(n)), xml);
    }
    show.AddPage("Second");
    QByteArray xml;
    QString error;
    show.ShowBytes(xml, error);
    WriteSeed(out.filePath("show/show-pages"), xml);
    return 0;
}
