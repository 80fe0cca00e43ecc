#pragma once

// The settings object, read once at start and written once at exit.
class CIniFile {
public:
    int nbUniverses = 4;
    bool sendEditDmx = true;
    bool startScenes = true;
};

extern CIniFile* pIniFile;
