// Pages section (VXPages): pages, their scenes and steps.
#include "TavrexFile.h"
#include "show/Page.h"
#include "show/Show.h"

void CShow::WritePages(CTavrexFile&)
{
}

void CShow::ReadPages(CTavrexFile&)
{
    // A show always has a page to put scenes on.
    if (pages.isEmpty())
        pages.append(new CPage("Scenes"));
    firstPage = curPage = pages.first();
}
