#include "IniFile.h"

static CIniFile defaultIniFile;
// Points at built-in defaults until the main window installs its own.
CIniFile* pIniFile = &defaultIniFile;
