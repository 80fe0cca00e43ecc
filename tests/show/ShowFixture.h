#pragma once
#include "show/MainHooks.h"
#include "show/Show.h"
#include "show/Trigger.h"
#include "base/IniFile.h"
#include <memory>

// A fresh show with its buffers, installed as pShow for one test.
struct ShowFixture {
    std::unique_ptr<CShow> show;
    CIniFile ini;
    CIniFile* oldIni;

    explicit ShowFixture(int universes = 4)
        : show(new CShow), oldIni(pIniFile)
    {
        pShow = show.get();
        pIniFile = &ini;
        InitKeyMap();
        show->Init(universes);
    }
    ~ShowFixture()
    {
        show.reset();
        pShow = nullptr;
        pIniFile = oldIni;
        ResetMainHooks();
    }
};
