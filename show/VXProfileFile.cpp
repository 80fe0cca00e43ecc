#include "VXProfile.h"
#include "files/VXFile.h"

// Where the profile meets its file format.

// Reads the file into this profile, which holds one empty mode.
bool CVXProfile::ReadFile(QString const& filePath, bool fast)
{
    CVXFile file;
    QString error; // the caller only reports failure
    if (!file.Read(filePath, error))
        return false;
    return fast ? file.ReadFast(this) : file.ReadProfile(this);
}

// Writes every mode.
bool CVXProfile::WriteFile(QString const& filePath)
{
    CVXFile file;
    file.Init();
    file.WriteProfile(this, true);
    return file.Write(filePath);
}
