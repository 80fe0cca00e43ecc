// A show whose scenes name a picture on disk for their buttons: the
// picture's bytes are written to a file in a folder that is the current one
// while the show loads, so that a scene naming it ("b", "./b") reads it as
// Open does, through the button-picture cache. The load is watched as the
// budget target watches it, with the worker that decodes pictures held
// back meanwhile: the load decodes none of them and builds nothing of them.
// The picture is also "b1" to "b3", files of their own (links), so that a
// show names several pictures, each decoded within its own limits (a show
// naming further ones, "b4" on, finds no file); once the worker is let go,
// each file is decoded once, whatever the scenes naming it, and a button
// shows what arrived.
// The first byte picks how the XML text is stored, the next three give the
// picture's length, then come the picture and the XML text.
#include "BudgetLoad.h"
#include "FuzzInput.h"
#include "FuzzShow.h"
#include "show/Page.h"
#include "show/PictureLoader.h"
#include "show/Scene.h"
#include "show/Show.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSemaphore>
#include <cstdio>
#include <unistd.h>

namespace {
// Names beside "b" that are the same picture in other files: "b1" to
// "b3", each its own file to the program, which decodes each.
const int Copies = 4;

// Holds the worker before each decode while a load is watched.
QSemaphore gate(1);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CFuzzInput in(data, size);
    const int storage = in.Below(StoreCount);
    size_t length = in.Byte();
    length = (length << 8) | in.Byte();
    length = (length << 8) | in.Byte();
    const QByteArray picture = in.Bytes(length);
    const QString path = ScratchPath(QStringLiteral("b"));
    WriteScratch(path, picture);
    const QByteArray name = QFile::encodeName(path);
    for (int i = 1; i < Copies; i++) {
        const QByteArray copy = name + QByteArray::number(i);
        ::unlink(copy.constData());
        (void)!::link(name.constData(), copy.constData());
    }
    const QByteArray xml = in.Rest();
    static const bool gated = [] {
        ShowPictures::beforeDecode = [](QString const&) {
            gate.acquire();
            gate.release();
        };
        return true;
    }();
    (void)gated;
    const QString current = QDir::currentPath();
    QDir::setCurrent(QFileInfo(path).path());
    const int before = ShowPictures::Decodes();
    gate.acquire();
    LoadWithinBudget(xml, storage, 0);
    gate.release();
    if (!ShowPictures::WaitForAll()) {
        std::fprintf(stderr, "the pictures of a show never all arrived\n");
        std::abort();
    }
    QDir::setCurrent(current);
    // A file of the show is decoded once at the button's size, however
    // many scenes name it and however they spell it.
    if (ShowPictures::Decodes() - before > Copies) {
        std::fprintf(stderr, "%d decodes for %d picture files\n", ShowPictures::Decodes() - before, Copies);
        std::abort();
    }
    for (CPage* page : FuzzShow().pages)
        for (CScene* scene : page->scenes)
            if (!scene->useDefaultButPic && scene->butPic.isNull())
                std::abort();
    FuzzShow().New();
    return 0;
}
