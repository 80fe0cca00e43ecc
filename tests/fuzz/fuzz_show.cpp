// A show file opened as Open opens it: the first byte picks how the XML
// text that follows is stored (packed, hex text, or the bytes as the whole
// file), the file goes through the size and limit checks, the document and
// the load. A loaded show is played, saved and loaded again.
#include "FuzzInput.h"
#include "FuzzShow.h"
#include "show/Show.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CFuzzInput in(data, size);
    const int storage = in.Below(StoreCount);
    const QString path = ScratchPath(QStringLiteral("show.kv3"));
    WriteScratch(path, StoreDocument(in.Rest(), storage));
    CShow& show = FuzzShow();
    if (show.Open(path))
        SaveAndLoadShow();
    show.New();
    return 0;
}
