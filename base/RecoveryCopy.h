#pragma once
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>

// Where unsaved work goes when the program is closed by a signal: the bytes
// in the first of the folders that takes them, as "<base>-recovered.<suffix>",
// else "<base>-recovered-2.<suffix>" and on. Each name is claimed by creating
// the file new, so neither an older copy nor one another process writes at
// the same moment is ever written over. The path written; empty when every
// folder refused, with each folder's reason in error.
// A folder that has not taken the copy by recoveryFolderWaitMs (a stalled
// disk) is given up for the next, its write left to the system.
QString WriteRecoveryCopy(QStringList const& folders, QString const& base, QString const& suffix,
                          QByteArray const& bytes, QString& error);

// The folders a recovery copy tries in turn: the work's own folder (none when
// empty), the working folder's Projects/, then the user's home folder.
QStringList RecoveryFolders(QString const& own);

extern int recoveryFolderWaitMs;
// Tests: runs on the writing thread before each folder's attempt.
extern std::function<void(QString const& folder)> recoveryBeforeWrite;
