#include "VXProfile.h"

// The two points where the profile meets its file format. Until the profile
// file layer exists a profile cannot be read or written: Open reports failure
// and leaves the profile reset, SaveAs reports failure.

// Reads the file into this profile, whose mode list is empty: CVXFile::Read,
// then CVXFile::ReadFast (fast) or CVXFile::ReadProfile.
bool CVXProfile::ReadFile(QString const& filePath, bool fast)
{
    Q_UNUSED(filePath);
    Q_UNUSED(fast);
    return false;
}

// Writes every mode: CVXFile::Init, CVXFile::WriteProfile(this, true), CVXFile::Write.
bool CVXProfile::WriteFile(QString const& filePath)
{
    Q_UNUSED(filePath);
    return false;
}
