#pragma once

class CScene;

// Playing record of one scene of a page: the levels its fades start from.
class CPlayScene {
public:
    CScene* scene = nullptr;
    int nbUniverses = 0;
    // Per universe 512 levels: start of the current step's fade, of the
    // fade-in and of a static fade-out.
    unsigned char** startLevels = nullptr;
    // Per universe 512 levels of a custom dynamic fade, or null.
    unsigned char** dynFadeLevels = nullptr;
    // Set by the page for one tick: every channel this scene would write is
    // written again by later scenes before the show levels are read.
    bool deadWrite = false;
    // Plays this tick in the plain way without ending its step: its turn
    // changes nothing for the scenes after it.
    bool quietTurn = false;

    CPlayScene(CScene* scene, bool custom);
    ~CPlayScene();
    CPlayScene(CPlayScene const&) = delete;
    CPlayScene& operator=(CPlayScene const&) = delete;

    void MemDmxLevels(unsigned char** levels);
    void MemDmxLevels();
    void CreateDynFadingLevels();
    void MemDynFadingLevels();
    void ResetDynFadingLevels();
};
