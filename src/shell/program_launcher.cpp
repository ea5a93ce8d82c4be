/*
 * Finds executables, starts them detached and works out the default desktop application for a MIME
 * type. defaultApplication asks xdg-mime for a desktop file id, locates that .desktop file, reads
 * its Exec value with readDesktopExec and splits it with splitDesktopExec. desktopExecCommand then
 * puts a file into the field codes, giving a program followed by its arguments.
 */
#include "shell/program_launcher.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>

namespace velmora {

namespace {

// The field codes that stand for files or URLs; the caller's single file fills them.
bool isFileCode(QChar code)
{
    return code == u'f' || code == u'F' || code == u'u' || code == u'U';
}

// The value escapes of desktop entries (\s \n \t \r \\).
QString unescapeDesktopValue(const QString &value)
{
    QString out;
    out.reserve(value.size());
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value.at(i);
        // A lone backslash at the end of the value is copied as it stands.
        if (c != u'\\' || i + 1 >= value.size()) {
            out += c;
            continue;
        }
        const QChar next = value.at(++i);
        switch (next.unicode()) {
        case 's':
            out += u' ';
            break;
        case 'n':
            out += u'\n';
            break;
        case 't':
            out += u'\t';
            break;
        case 'r':
            out += u'\r';
            break;
        case '\\':
            out += u'\\';
            break;
        // Any other escape keeps both the backslash and the character after it, leaving them for
        // the Exec splitting.
        default:
            out += c;
            out += next;
            break;
        }
    }
    return out;
}

} // namespace

QString ProgramLauncher::find(const QString &program)
{
    if (program.isEmpty())
        return QString();
    return QStandardPaths::findExecutable(program);
}

bool ProgramLauncher::start(const QString &program, const QStringList &args)
{
    return QProcess::startDetached(program, args);
}

QStringList ProgramLauncher::defaultApplication(const QString &mimeType)
{
    const QString xdgMime = find(QStringLiteral("xdg-mime"));
    if (xdgMime.isEmpty())
        return {};
    QProcess query;
    query.start(xdgMime, {QStringLiteral("query"), QStringLiteral("default"), mimeType});
    // xdg-mime gets three seconds; after that it is killed and waited for, so no process is left
    // running.
    if (!query.waitForFinished(3000)) {
        query.kill();
        query.waitForFinished(1000);
        return {};
    }
    if (query.exitStatus() != QProcess::NormalExit || query.exitCode() != 0)
        return {};
    // Only the first line of output counts, so output of "org.example.App.desktop" followed by a
    // newline gives the id org.example.App.desktop.
    const QString id = QString::fromUtf8(query.readAllStandardOutput()).section(u'\n', 0, 0).trimmed();
    // An id with a slash is refused, so the id is always a single file name inside an applications
    // folder.
    if (id.isEmpty() || !id.endsWith(QLatin1String(".desktop")) || id.contains(u'/'))
        return {};
    // A desktop file id names a file in an applications folder, "-" standing for a subfolder.
    QString file = QStandardPaths::locate(QStandardPaths::ApplicationsLocation, id);
    // Each pass turns the leftmost remaining dash into a slash: foo-bar-baz.desktop is tried as
    // foo/bar-baz.desktop, then as foo/bar/baz.desktop.
    for (QString nested = id; file.isEmpty() && nested.contains(u'-');) {
        nested.replace(nested.indexOf(u'-'), 1, u'/');
        file = QStandardPaths::locate(QStandardPaths::ApplicationsLocation, nested);
    }
    if (file.isEmpty())
        return {};
    return splitDesktopExec(readDesktopExec(file));
}

QString readDesktopExec(const QString &desktopFile)
{
    QFile file(desktopFile);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    const QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n');
    bool inEntry = false;
    // Group headers switch inEntry, so only keys of [Desktop Entry] are read and an Exec in any
    // other group is skipped.
    for (QString line : lines) {
        line = line.trimmed();
        if (line.startsWith(u'[')) {
            inEntry = line == u"[Desktop Entry]";
            continue;
        }
        if (!inEntry)
            continue;
        const qsizetype eq = line.indexOf(u'=');
        // Only the exact key Exec matches; a localized key with brackets after the name does not.
        if (eq < 0 || line.left(eq).trimmed() != u"Exec")
            continue;
        // The first Exec in the group wins, and its value is unescaped before it is split.
        return unescapeDesktopValue(line.mid(eq + 1).trimmed());
    }
    return QString();
}

QStringList splitDesktopExec(const QString &exec)
{
    QStringList out;
    QString current;
    // inToken records that a token has started, so an empty quoted argument written as two quotes
    // still gives an empty string.
    bool inToken = false;
    bool quoted = false;
    for (qsizetype i = 0; i < exec.size(); ++i) {
        const QChar c = exec.at(i);
        if (quoted) {
            if (c == u'"') {
                quoted = false;
            } else if (c == u'\\' && i + 1 < exec.size()) {
                const QChar next = exec.at(i + 1);
                if (next == u'"' || next == u'`' || next == u'$' || next == u'\\') {
                    current += next;
                    ++i;
                } else {
                    current += c;
                }
            } else {
                current += c;
            }
            continue;
        }
        if (c == u' ' || c == u'\t') {
            if (inToken) {
                out.append(current);
                current.clear();
                inToken = false;
            }
            continue;
        }
        inToken = true;
        // A quote opens a quoted stretch inside the current token, so a"b c"d gives the single
        // token "ab cd".
        if (c == u'"')
            quoted = true;
        else
            current += c;
    }
    // An unclosed quote makes the whole Exec line malformed, and an empty list is returned.
    if (quoted)
        return {};
    if (inToken)
        out.append(current);
    return out;
}

QStringList desktopExecCommand(const QStringList &exec, const QString &file)
{
    QStringList out;
    bool fileUsed = false;
    for (const QString &token : exec) {
        // A token that is only a code is replaced or dropped: %U becomes the file, %% becomes a
        // percent sign and %i is removed.
        if (token.size() == 2 && token.at(0) == u'%') {
            // Only the first file code standing alone inserts the file; later standalone file
            // codes are dropped.
            if (isFileCode(token.at(1)) && !fileUsed) {
                out.append(file);
                fileUsed = true;
            } else if (token.at(1) == u'%') {
                out.append(QStringLiteral("%"));
            }
            continue;
        }
        QString expanded;
        for (qsizetype i = 0; i < token.size(); ++i) {
            const QChar c = token.at(i);
            // A percent sign at the end of a token is kept as it is.
            if (c != u'%' || i + 1 >= token.size()) {
                expanded += c;
                continue;
            }
            const QChar code = token.at(++i);
            if (code == u'%') {
                expanded += u'%';
            } else if (isFileCode(code)) {
                expanded += file;
                fileUsed = true;
            }
        }
        out.append(expanded);
    }
    // An Exec without any file code gets the file appended, while an empty Exec stays empty
    // instead of becoming the file alone.
    if (!out.isEmpty() && !fileUsed)
        out.append(file);
    return out;
}

} // namespace velmora
