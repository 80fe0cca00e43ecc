#pragma once

class CScene;

// Playing record of one scene of a page.
class CPlayScene {
public:
    CScene* scene = nullptr;

    CPlayScene(CScene* s, bool /*custom*/) : scene(s) {}
};
