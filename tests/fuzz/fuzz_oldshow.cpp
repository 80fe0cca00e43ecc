// A show of the older player format, opened as Open opens it and imported
// into the open show as Import does, its scenes kept. The first byte picks
// the storage of the XML text that follows, and whether the import puts
// the scenes on a page of their own.
#include "FuzzInput.h"
#include "FuzzShow.h"
#include "show/MainHooks.h"
#include "show/Show.h"

namespace {
// The import dialog's answer: every scene kept.
class CImportHooks : public CMainHooks {
public:
    bool RunImportDialog(QList<bool>& keep, bool& page) override
    {
        keep.clear();
        page = newPage;
        return true;
    }
    bool newPage = false;
};
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CFuzzInput in(data, size);
    const int mode = in.Byte();
    const QString path = ScratchPath(QStringLiteral("show.kv1"));
    WriteScratch(path, StoreDocument(in.Rest(), mode % StoreCount));
    CShow& show = FuzzShow();
    static CImportHooks hooks;
    CMainHooks* const oldHooks = pMainWnd;
    pMainWnd = &hooks;
    hooks.newPage = mode & 0x80;
    if (show.Open(path)) {
        PlayShow();
        // Into a show that holds the file already, as a user imports a
        // show into its own copy.
        show.Import(path);
        PlayShow();
        SaveAndLoadShow();
    }
    show.New();
    pMainWnd = oldHooks;
    return 0;
}
