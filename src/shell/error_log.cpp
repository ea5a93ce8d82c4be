/*
 * Writes the program's error log. ExceptionHandle shows a pending error, then builds an entry and
 * passes it to WriteLog; WriteLogEntry builds an entry of the same shape for failures that are not
 * shown. WriteLog reads the whole existing log, appends the entry in Windows-1252 between CR LF
 * pairs, and replaces the file atomically. Dates in entries come from errorLogDateText, in the
 * system's format.
 */
#include "shell/error_log.h"

#include "shell/app_paths.h"
#include "shell/atomic_file.h"
#include "shell/user_prompts.h"
#include "text/windows1252.h"

#include <QDir>
#include <QFile>
#include <QLocale>

namespace velmora {

namespace {

QString folderOrDefault(const QString &dataFolder)
{
    return dataFolder.isEmpty() ? applicationDataFolder() : dataFolder;
}

} // namespace

QString errorLogPath(const QString &dataFolder)
{
    return QDir(dataFolder).filePath(QString::fromLatin1(kErrorLogName));
}

QString errorLogDateText(const QDateTime &when)
{
    const QLocale locale = QLocale::system();
    // The long time format may name the time zone; the entry keeps the clock time only.
    QString timeFormat = locale.timeFormat(QLocale::LongFormat);
    // Removing every 't' drops the time-zone field, e.g. "HH:mm:ss t" becomes "HH:mm:ss " and
    // then, trimmed, "HH:mm:ss".
    timeFormat.remove(QLatin1Char('t'));
    timeFormat = timeFormat.trimmed();
    return locale.toString(when.date(), QLocale::ShortFormat) + u' ' +
           locale.toString(when.time(), timeFormat);
}

bool ExceptionHandle(ErrorInfo err, const QString &src, UserPrompts &prompts, const QString &dataFolder,
                     const QDateTime &when)
{
    if (err.description.isEmpty())
        return false;
    // Number and description are joined with no separator: 53 and "File not found" show as "53File
    // not found".
    prompts.ask(QString::number(err.number) + err.description, QString(), UserPrompts::Icon::None,
                UserPrompts::Buttons::Ok);
    err.source = QStringLiteral("Source: ") + src;
    err.description = err.description + QStringLiteral("\r\ndate: ") + errorLogDateText(when);
    const QString entry = err.description + QStringLiteral("\r\n") + err.source +
                          QString::number(err.number) + QStringLiteral("\r\n\r\n");
    // WriteLog's result is ignored: the error has been shown, so true is returned either way.
    WriteLog(entry, dataFolder);
    return true;
}

bool WriteLog(const QString &strError, const QString &dataFolder)
{
    const QString path = errorLogPath(folderOrDefault(dataFolder));
    QByteArray content;
    {
        QFile old(path);
        if (old.exists()) {
            // An existing log that cannot be read fails the write instead of being replaced by the
            // new entry alone.
            if (!old.open(QIODevice::ReadOnly))
                return false;
            content = old.readAll();
        }
    }
    content += "\r\n";
    content += toWindows1252(strError);
    content += "\r\n";
    // The whole log is rewritten on each entry, so each write costs as much as the log is long.
    return writeFileAtomically(path, content).ok;
}

bool WriteLogEntry(const QString &line, const QString &source, const QString &dataFolder,
                   const QDateTime &when)
{
    return WriteLog(line + QStringLiteral("\r\ndate: ") + errorLogDateText(when) +
                        QStringLiteral("\r\nSource: ") + source + QStringLiteral("\r\n\r\n"),
                    dataFolder);
}

} // namespace velmora
