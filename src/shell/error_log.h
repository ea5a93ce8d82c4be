#pragma once

#include <QDateTime>
#include <QString>

namespace velmora {

class UserPrompts;

// An error as a guarded command reports it: a number, a description (empty when no error is
// pending) and a source.
struct ErrorInfo
{
    int number = 0;
    QString description;
    QString source;
};

// Error numbers used by the program, after those of the original platform.
inline constexpr int kErrorInvalidCall = 5;   // "Invalid procedure call or argument"
inline constexpr int kErrorFileNotFound = 53; // "File not found"
inline constexpr int kErrorPathAccess = 75;   // "Path/File access error"

inline constexpr const char *kErrorLogName = "errorLog.txt";

// Reports an error: shows "<number><description>" (OK only, no icon, the application title)
// and appends an entry to errorLog.txt in dataFolder (the application data folder when empty).
// Does nothing when the description is empty. Returns whether the error was shown: the caller
// records that in the workspace (Workspace::errorReported). A log that cannot be written is
// passed over: the message has been shown and the program goes on.
bool ExceptionHandle(ErrorInfo err, const QString &src, UserPrompts &prompts,
                     const QString &dataFolder = QString(),
                     const QDateTime &when = QDateTime::currentDateTime());

// Appends CR LF, strError and CR LF to errorLog.txt in dataFolder (the application data folder
// when empty), in Windows-1252 (characters it lacks become "?"). The file is replaced whole and
// atomically. Returns false when it could not be read or written.
bool WriteLog(const QString &strError, const QString &dataFolder = QString());

// Appends the entry of a failure that is recorded without being shown: the line, then
// "date: <date>" and "Source: <source>" as in the entries of shown errors. Returns what
// WriteLog returns.
bool WriteLogEntry(const QString &line, const QString &source, const QString &dataFolder = QString(),
                   const QDateTime &when = QDateTime::currentDateTime());

// The date and time as an entry gives it: the short date and the time with seconds, in the
// system's format.
QString errorLogDateText(const QDateTime &when);

// The path of errorLog.txt in dataFolder.
QString errorLogPath(const QString &dataFolder);

} // namespace velmora
