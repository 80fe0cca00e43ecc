#pragma once
#include <QString>

// The product name of this edition.
extern const char* const kProductName;
// "Version 1.2.2": the splash screen, the About box and the options show it.
QString GetSoftwareVersion();
// Replaces the interfaces' own model names by this edition's names.
void SetProductRef(QString& text);
