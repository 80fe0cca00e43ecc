/*
 * Builds a show document from the root down and stores it as a file. Each adding method attaches
 * its element at once, and most hand it back for further calls: a fixture needs the entry from
 * Library, a step the scene from Scene, step levels the step from Step. Containers are made on
 * first use, so the sections stand in the document in the order of their first call. Save comes
 * last and writes what has been added so far.
 */
#pragma once
// An older player show written element by element, for the tests of its
// reading and the import benchmark.
#include "files/VXFile.h"
#include "tests/show/PatchHelpers.h"
#include <QDebug>
#include <QDomElement>
#include <QTemporaryDir>
#include <memory>

using Attrs = QList<QPair<QString, QString>>;

// An older player show, element by element as that player laid it out,
// stored by the document layer according to the suffix.
struct OldShow {
    CVXFile file;
    // Null until first used. A QDomElement is a handle to a node of the file's document, so copies
    // of it add to the same tree.
    QDomElement patch;
    QDomElement sections[2];

    OldShow() { file.Init(); }

    QDomElement Add(QDomElement parent, QString const& tag, Attrs const& attrs = {})
    {
        QDomElement e = file.doc.createElement(tag);
        for (auto const& a : attrs)
            e.setAttribute(a.first, a.second);
        parent.appendChild(e);
        return e;
    }
    // A VXFixtures entry with its embedded profile; returns the entry.
    QDomElement Library(QList<int> const& kinds, int matrixId = -1, int columns = 0, int rows = 0)
    {
        if (patch.isNull())
            patch = Add(file.root, "VXPatch");
        QDomElement entry = Add(patch, "VXFixtures");
        QDomElement lib = Add(entry, "VXLibrary", {{"VXMatrixId", QString::number(matrixId)}});
        if (columns)
            Add(lib, "VXMatrix",
                {{"VXMatrixSizeX", QString::number(columns)}, {"VXMatrixSizeY", QString::number(rows)},
                 {"VXMatrixPosX", "300"}, {"VXMatrixPosY", "400"}});
        std::unique_ptr<CFixtureProfile> profile(MakeProfile(kinds));
        profile->path = "Old/Rgb.kvp";
        // The profile is written at the file's cursor, which has to stand on lib first for the
        // profile to land inside this entry.
        file.curElement = lib;
        file.WriteProfile(profile.get(), true);
        return entry;
    }
    void Fixture(QDomElement entry, int id, int universe, int address, int x = 0, int y = 0)
    {
        Add(entry, "VXFixture",
            {{"VXName", QString("F%1").arg(id)}, {"VXId", QString::number(id)},
             {"VXUniverse", QString::number(universe)}, {"VXAddress", QString::number(address)},
             {"VXPosX", QString::number(x)}, {"VXPosY", QString::number(y)}});
    }
    QDomElement Scene(bool program, QString const& name, Attrs attrs = {})
    {
        // False picks slot 0 for scenes, true slot 1 for programs. The reference keeps a section
        // made here for the next call.
        QDomElement& section = sections[program];
        if (section.isNull())
            section = Add(file.root, program ? "VXPrograms" : "VXScenes");
        // attrs is a copy, so the caller's list stays as it was. A VXName among the caller's
        // attributes would replace name, as setAttribute overwrites.
        attrs.prepend({"VXName", name});
        return Add(section, "VXScene", attrs);
    }
    QDomElement Step(QDomElement scene, int fade = 0, int wait = 1000)
    {
        // Looked up in the scene instead of kept in a field, since each scene has a step list of
        // its own.
        QDomElement steps = scene.firstChildElement("VXSteps");
        if (steps.isNull())
            steps = Add(scene, "VXSteps");
        return Add(steps, "VXStep", {{"VXFade", QString::number(fade)}, {"VXWait", QString::number(wait)}});
    }
    void StepFixt(QDomElement step, int id, QByteArray const& levels, int universe = 0, int address = 0)
    {
        QDomElement list = step.firstChildElement("VXStepFixts");
        if (list.isNull())
            list = Add(step, "VXStepFixts");
        QString text;
        CVXFile::WriteDmxBuffer(levels, text);
        Attrs attrs{{"VXId", QString::number(id)}, {"VXDmxBuffer", text}};
        // Only an id of -1 gets a universe and address; for other ids both arguments are ignored.
        if (id == -1)
            attrs << qMakePair(QString("VXUniverse"), QString::number(universe))
                  << qMakePair(QString("VXAddress"), QString::number(address));
        Add(list, "VXStepFixt", attrs);
    }
    // Step data as the current show file stores it; no ids: the layout carries.
    void StepData(QDomElement step, QVector<int> const& ids, QByteArray const& levels)
    {
        QString lvl;
        CVXFile::WriteCompressedDmxBuffer(levels, lvl);
        Attrs attrs{{"SLvl", lvl}};
        if (!ids.isEmpty()) {
            QString text;
            CVXFile::WriteIntBuffer(ids, text);
            attrs << qMakePair(QString("SIds"), text);
        }
        Add(step, "SData", attrs);
    }
    QString Save(QTemporaryDir const& dir, QString const& name)
    {
        const QString path = dir.filePath(name);
        QString error;
        if (!file.Write(path, error))
            qWarning() << error;
        return path;
    }
};
