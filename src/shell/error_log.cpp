#include "shell/error_log.h"

#include "shell/app_paths.h"
#include "shell/atomic_file.h"
#include "workspace/user_prompts.h"
#include "workspace/workspace.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QStringEncoder>

namespace velmora {

namespace {

// Windows-1252 bytes of the text; a character the code page lacks becomes "?".
QByteArray toWindows1252(const QString &text)
{
    QByteArray out;
    out.reserve(text.size());
    QStringEncoder encoder("windows-1252");
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            out.append('?');
            ++i;
            continue;
        }
        if (c.unicode() < 0x80) {
            out.append(char(c.unicode()));
            continue;
        }
        const QByteArray bytes =
            encoder.isValid() ? QByteArray(encoder.encode(QStringView(&c, 1))) : QByteArray();
        if (bytes.size() == 1 && bytes.at(0) != '\x1a')
            out.append(bytes);
        else
            out.append('?');
    }
    return out;
}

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
    timeFormat.remove(QLatin1Char('t'));
    timeFormat = timeFormat.trimmed();
    return locale.toString(when.date(), QLocale::ShortFormat) + u' ' +
           locale.toString(when.time(), timeFormat);
}

void ExceptionHandle(ErrorInfo err, const QString &src, Workspace &ws, UserPrompts &prompts,
                     const QString &dataFolder, const QDateTime &when)
{
    if (err.description.isEmpty())
        return;
    prompts.ask(QString::number(err.number) + err.description, QString(), UserPrompts::Icon::None,
                UserPrompts::Buttons::Ok);
    ws.errorReported = true;
    err.source = QStringLiteral("Source: ") + src;
    err.description = err.description + QStringLiteral("\r\ndate: ") + errorLogDateText(when);
    const QString entry = err.description + QStringLiteral("\r\n") + err.source +
                          QString::number(err.number) + QStringLiteral("\r\n\r\n");
    WriteLog(entry, dataFolder);
}

bool WriteLog(const QString &strError, const QString &dataFolder)
{
    const QString path = errorLogPath(folderOrDefault(dataFolder));
    QByteArray content;
    {
        QFile old(path);
        if (old.exists()) {
            if (!old.open(QIODevice::ReadOnly))
                return false;
            content = old.readAll();
        }
    }
    content += "\r\n";
    content += toWindows1252(strError);
    content += "\r\n";
    return writeFileAtomically(path, content).ok;
}

} // namespace velmora
