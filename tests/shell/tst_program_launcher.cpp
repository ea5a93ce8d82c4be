// Turning a desktop entry's Exec line into the command that opens a file, without a shell.

#include "shell/program_launcher.h"

#include <QtTest>

using namespace velmora;

class TestProgramLauncher : public QObject
{
    Q_OBJECT
private slots:
    void desktopExec_data();
    void desktopExec();
    void readsTheEntryGroupsExec_data();
    void readsTheEntryGroupsExec();
};

void TestProgramLauncher::desktopExec_data()
{
    QTest::addColumn<QString>("exec");
    // The file name has a space in it, so every row shows whether it stays a single argument.
    QTest::addColumn<QStringList>("command"); // for the file "/f/a b.txt"

    const QString f = QStringLiteral("/f/a b.txt");
    // %U, %F and %f stand for the file. It is inserted as one argument, however many spaces it
    // holds.
    QTest::newRow("file list code") << "gedit %U" << QStringList{"gedit", f};
    QTest::newRow("options kept") << "kate -b %U" << QStringList{"kate", "-b", f};
    QTest::newRow("quoted program") << "\"/opt/My Editor/edit\" --new-window %f"
                                    << QStringList{"/opt/My Editor/edit", "--new-window", f};
    // With no file code, the file goes on the end. The same happens after %%, which only yields a
    // literal percent sign.
    QTest::newRow("no file code: file appended") << "mousepad" << QStringList{"mousepad", f};
    // Field codes other than the file ones, such as %i, %c and %k, are dropped without leaving an
    // empty argument behind.
    QTest::newRow("other codes dropped") << "editor %i %c %k" << QStringList{"editor", f};
    QTest::newRow("code inside an argument") << "editor --file=%f" << QStringList{"editor", "--file=" + f};
    QTest::newRow("percent sign") << "editor 100%%" << QStringList{"editor", "100%", f};
    // Only the first file code receives the file; a second one, here %U after %F, is dropped.
    QTest::newRow("file only once") << "editor %F %U" << QStringList{"editor", f};
    // Inside double quotes a backslash escapes a quote or a dollar sign, and the semicolon stays
    // literal text within one argument. The words reach the program exactly as split, with no
    // shell expansion.
    QTest::newRow("quotes and escapes are not a shell")
        << "sh -c \"echo \\\"a b\\\" \\$HOME; rm x\""
        << QStringList{"sh", "-c", "echo \"a b\" $HOME; rm x", f};
    // A quote that is never closed gives an empty command, just like an empty line, so nothing
    // would be run.
    QTest::newRow("unclosed quote") << "editor \"abc" << QStringList{};
    QTest::newRow("empty") << "" << QStringList{};
}

void TestProgramLauncher::desktopExec()
{
    QFETCH(QString, exec);
    QFETCH(QStringList, command);
    // Splitting and substitution are separate steps: splitDesktopExec turns the line into words,
    // then desktopExecCommand fills in the file.
    QCOMPARE(desktopExecCommand(splitDesktopExec(exec), QStringLiteral("/f/a b.txt")), command);
}

void TestProgramLauncher::readsTheEntryGroupsExec_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("exec");

    QTest::newRow("plain") << QByteArray("[Desktop Entry]\nName=Edit\nExec=edit %U\n") << "edit %U";
    // Exec is read only from the [Desktop Entry] group, even when an action group with its own
    // Exec comes first. With no Exec in that group the result is empty.
    QTest::newRow("other group first")
        << QByteArray("[Desktop Action New]\nExec=edit --new\n[Desktop Entry]\nExec=edit %f\n") << "edit %f";
    QTest::newRow("only in another group") << QByteArray("[Desktop Action New]\nExec=edit --new\n") << "";
    // Value escapes are undone: \s becomes a space and a doubled backslash becomes one.
    QTest::newRow("value escapes") << QByteArray("[Desktop Entry]\nExec=a\\sb \\\\x\n") << "a b \\x";
    QTest::newRow("no Exec") << QByteArray("[Desktop Entry]\nName=Edit\n") << "";
}

void TestProgramLauncher::readsTheEntryGroupsExec()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, exec);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("edit.desktop"));
    QFile out(path);
    QVERIFY(out.open(QIODevice::WriteOnly));
    out.write(file);
    out.close();
    QCOMPARE(readDesktopExec(path), exec);
    // A desktop file that does not exist reads as an empty string rather than failing.
    QCOMPARE(readDesktopExec(dir.filePath(QStringLiteral("missing.desktop"))), QString());
}

QTEST_GUILESS_MAIN(TestProgramLauncher)
#include "tst_program_launcher.moc"
