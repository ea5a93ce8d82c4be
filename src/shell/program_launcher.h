#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace velmora {

// Finding and starting desktop programs. Nothing goes through a shell: a program is started by
// path with its arguments.
class ProgramLauncher
{
public:
    virtual ~ProgramLauncher() = default;
    // The full path of an executable found by name on the search path (or an absolute path
    // that is executable); empty when there is none.
    virtual QString find(const QString &program);
    // Starts the program detached with the arguments; false when it could not be started.
    virtual bool start(const QString &program, const QStringList &args);
    // The Exec line of the desktop's default application for a MIME type, split into program
    // and arguments with its field codes (%f, %U, ...) left in place; empty when unknown.
    virtual QStringList defaultApplication(const QString &mimeType);
};

// A program and the arguments that go before the document's path.
struct ProgramCommand
{
    QString program;
    QStringList args;
    // The program opens the file as a new untitled document (LibreOffice's -n: the file is a
    // template), so the writer's Save asks where to save and the file itself is never written.
    bool newDocumentFromFile = false;
};

// Splits the Exec value of a desktop entry into program and arguments (quoting and escapes of
// the desktop entry format); empty when it is malformed.
QStringList splitDesktopExec(const QString &exec);
// The command that opens `file` from a split Exec line: the file codes (%f %F %u %U) become the
// file (the file is appended when there is none), the other field codes are dropped.
QStringList desktopExecCommand(const QStringList &exec, const QString &file);
// The Exec value of the [Desktop Entry] group of a .desktop file; empty when there is none.
QString readDesktopExec(const QString &desktopFile);

} // namespace velmora
