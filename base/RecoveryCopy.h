#pragma once
#include <QString>

// Where unsaved work goes when the program is closed by a signal: a name in
// the folder that is free now, "<base>-recovered.<suffix>", then
// "<base>-recovered-2.<suffix>" and on, so no file is ever written over.
QString FreeRecoveryPath(QString const& folder, QString const& base, QString const& suffix);
