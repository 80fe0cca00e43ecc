#pragma once
// Shows saved into and opened from real files in a temporary folder.
#include "files/TavrexFile.h"
#include "show/FixtureProfile.h"
#include "show/Show.h"
#include "tests/show/PatchHelpers.h"
#include <QFile>
#include <QTemporaryDir>
#include <memory>

// Points pShow at a show for a scope: scenes and pages size themselves by it.
struct UseShow {
    CShow* old;
    explicit UseShow(CShow* s) : old(pShow) { pShow = s; }
    ~UseShow() { pShow = old; }
};

// A second show, made and dropped while it is pShow.
struct OtherShow {
    std::unique_ptr<CShow> show{new CShow};
    explicit OtherShow(int universes = 4)
    {
        UseShow use(show.get());
        show->Init(universes);
    }
    ~OtherShow()
    {
        UseShow use(show.get());
        show.reset();
    }
};

inline bool OpenXml(CShow& show, QByteArray const& xml)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("show.kv3");
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(CVXFile::CompressBytes(xml));
    file.close();
    UseShow use(&show);
    return show.Open(path);
}

// Saves a show and opens the file into another one.
inline bool SaveAndOpen(CShow& from, CShow& to, QDomDocument* saved = nullptr)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("show.kv3");
    {
        UseShow use(&from);
        if (!from.Save(path))
            return false;
    }
    if (saved) {
        CTavrexFile file;
        QString error;
        if (!file.Read(path, error))
            return false;
        *saved = file.doc;
    }
    UseShow use(&to);
    return to.Open(path);
}

// A profile of the given channel kinds under its own path: the patch
// section keeps fixtures of one path in one entry.
inline CFixtureProfile* Profile(QList<int> const& kinds, QString const& path)
{
    CFixtureProfile* profile = MakeProfile(kinds);
    profile->path = path;
    return profile;
}

