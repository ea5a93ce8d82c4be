/*
 * Tests how the redirect address is built from install.log and a page name, and what openLink
 * tells the user when a link cannot be opened. ReadInstallLog finds the installer's file name on
 * the last suitable source: line, and GetInstallSource cuts the source out of that name.
 * GetWebPageURL then joins the redirect page, the percent-encoded source and the page key.
 * openLink takes its opener as a function, so the tests decide whether a browser starts and then
 * check the prompts.
 */
#include "common/scripted_prompts.h"
#include "shell/web_links.h"

#include "velmora_config.h"

#include <QTemporaryDir>
#include <QUrlQuery>
#include <QtTest>

using namespace velmora;

class TestWebLinks : public QObject
{
    Q_OBJECT
private slots:
    void installSource_data();
    void installSource();
    void pageKeys_data();
    void pageKeys();
    void readInstallLogValues();
    void linkThatCannotBeOpened_data();
    void linkThatCannotBeOpened();
};

void TestWebLinks::installSource_data()
{
    QTest::addColumn<QByteArray>("log"); // null: no install.log
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QString>("source");

    QTest::newRow("no log") << QByteArray() << QString() << "default";
    QTest::newRow("empty log") << QByteArray("") << QString() << "default";
    // A line counts when it contains source: in any case and a backslash. The file name is what
    // follows the last backslash, lowercased, and the source is the text between the name's last
    // underscore and its last .exe.
    QTest::newRow("installer named") << QByteArray(
                                            "Started\r\nSource: C:\\Downloads\\Setup_Abc12.exe\r\nDone\r\n")
                                     << "setup_abc12.exe"
                                     << "abc12";
    // Without an underscore before .exe, the source falls back to default.
    QTest::newRow("no underscore") << QByteArray("Source: C:\\setup.exe\n") << "setup.exe"
                                   << "default";
    // Each matching line replaces the previous result, so the second line wins. The third line has
    // no backslash and is passed over.
    QTest::newRow("last matching line decides")
        << QByteArray(
               "source: c:\\a\\setup_first.exe\nsource: d:\\setup_second.exe\nsource: no installer here\n")
        << "setup_second.exe"
        << "second";
    // The name runs one character past the last .exe, so a closing quote is kept in the name but
    // not in the source.
    QTest::newRow("character after .exe is kept")
        << QByteArray("source: c:\\x\\Setup_ab.exe\" /S\n") << "setup_ab.exe\""
        << "ab";
    // An underscore that comes only after .exe gives no source, so default is used.
    QTest::newRow("underscore after .exe") << QByteArray("source: c:\\setup.exe_\n") << "setup.exe_"
                                           << "default";
    // In my_setup_v2.exe.exe the last underscore starts the source and the last .exe ends it,
    // giving v2.exe.
    QTest::newRow("last underscore and last .exe")
        << QByteArray("source: c:\\my_setup_v2.exe.exe\n") << "my_setup_v2.exe.exe"
        << "v2.exe";
    // An underscore right before .exe yields an empty source rather than default.
    QTest::newRow("empty source") << QByteArray("source: c:\\setup_.exe\n") << "setup_.exe"
                                  << "";
    // A line needs a backslash with .exe after the last one; otherwise it yields no file name and
    // the source stays default.
    QTest::newRow("line without backslash") << QByteArray("source: setup_x.exe\n") << QString() << "default";
    QTest::newRow("line without source:") << QByteArray("from: c:\\setup_x.exe\n") << QString() << "default";
    QTest::newRow(".exe only before the last backslash")
        << QByteArray("source: c:\\setup_x.exe\\folder\n") << QString() << "default";
    QTest::newRow("name of one character is ignored")
        << QByteArray("source: c:\\setup_a.exe\nsource: .exe c:\\\n") << "setup_a.exe"
        << "a";
    // Non-text and zero bytes around the line do not stop it from being found, and the zero bytes
    // next to the name stay part of it.
    static const char binary[] = "\x00\xff\xfe\x80source: c:\\\x00\x9f_\xe9t\xe9.exe\x00\n\xff\xff";
    QTest::newRow("binary bytes") << QByteArray(binary, sizeof binary - 1)
                                  << QChar(0) + QStringLiteral("\u00ff_\u00e9t\u00e9.exe") + QChar(0)
                                  << "\u00e9t\u00e9";
    // Query characters stay literal in the source. The URL checks below show they are
    // percent-encoded and add no query items of their own.
    QTest::newRow("query characters in the source")
        << QByteArray("source: c:\\setup_a&gotopg=x#y z+%.exe\n") << "setup_a&gotopg=x#y z+%.exe"
        << "a&gotopg=x#y z+%";
    // A final line with no line end is still read.
    QTest::newRow("no line end at the end") << QByteArray("source: c:\\setup_z.exe") << "setup_z.exe"
                                            << "z";
}

void TestWebLinks::installSource()
{
    QFETCH(QByteArray, log);
    QFETCH(QString, fileName);
    QFETCH(QString, source);
    QTemporaryDir dir;
    // Rows with a null array write no install.log at all; the empty-log row writes an empty file,
    // which reads the same.
    if (!log.isNull()) {
        QFile f(dir.filePath(QStringLiteral("install.log")));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(log);
    }
    QCOMPARE(ReadInstallLog(QStringLiteral("filename"), dir.path()), fileName);
    QCOMPARE(GetInstallSource(dir.path()), source);
    const QString url = GetWebPageURL(QStringLiteral("help"), dir.path());
    // The source is percent-encoded in the query.
    const QString encoded = QString::fromLatin1(QUrl::toPercentEncoding(source));
    // For the source a&gotopg=x#y z+%, each of &, =, #, space, + and % is encoded, so the gotopg
    // item stays help, as the check below confirms.
    QCOMPARE(url, redirectPageAddress() + QStringLiteral("?utm_source=") + encoded +
                      QStringLiteral("&utm_medium=PPD&utm_campaign=") + encoded +
                      QStringLiteral("&gotopg=help"));
    // Decoding utm_source fully must give back the source exactly.
    QCOMPARE(QUrlQuery(QUrl(url)).queryItemValue(QStringLiteral("utm_source"), QUrl::FullyDecoded), source);
    QCOMPARE(QUrlQuery(QUrl(url)).queryItemValue(QStringLiteral("gotopg")), QStringLiteral("help"));
}

void TestWebLinks::pageKeys_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("key");
    // Known keys are matched without regard to case and sent lowercased: help, support, contactus,
    // faq, feedback and homepage.
    QTest::newRow("help") << "help"
                          << "help";
    QTest::newRow("capitals") << "HELP"
                              << "help";
    QTest::newRow("support") << "Support"
                             << "support";
    QTest::newRow("contactus") << "contactus"
                               << "contactus";
    QTest::newRow("faq") << "faq"
                         << "faq";
    QTest::newRow("feedback") << "FeedBack"
                              << "feedback";
    QTest::newRow("homepage") << "homepage"
                              << "homepage";
    // Unknown, empty or space-led names are not trimmed or guessed at; they fall back to homepage.
    QTest::newRow("unknown") << "about"
                             << "homepage";
    QTest::newRow("empty") << ""
                           << "homepage";
    QTest::newRow("blank counts") << " help"
                                  << "homepage";
}

void TestWebLinks::pageKeys()
{
    QFETCH(QString, name);
    QFETCH(QString, key);
    QTemporaryDir dir;
    // An empty folder has no install.log, so the source and campaign are both default, and the
    // default redirect host from the build configuration is used.
    QCOMPARE(GetWebPageURL(name, dir.path()),
             QStringLiteral(VELMORA_DEFAULT_REDIRECT_HOST "/appdirect.asp?utm_source=default&utm_medium=PPD"
                                                          "&utm_campaign=default&gotopg=") +
                 key);
}

void TestWebLinks::readInstallLogValues()
{
    QTemporaryDir dir;
    QFile f(dir.filePath(QStringLiteral("install.log")));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("source: c:\\setup_q.exe\n");
    f.close();
    QCOMPARE(ReadInstallLog(QStringLiteral("filename"), dir.path()), QStringLiteral("setup_q.exe"));
    // A key other than filename gives an empty string.
    QVERIFY(ReadInstallLog(QStringLiteral("version"), dir.path()).isEmpty());
    // A folder in place of the log reads as no log.
    QTemporaryDir other;
    // A folder named install.log reads as no log, so the source is default.
    QVERIFY(QDir(other.path()).mkdir(QStringLiteral("install.log")));
    QCOMPARE(GetInstallSource(other.path()), QStringLiteral("default"));
}

void TestWebLinks::linkThatCannotBeOpened_data()
{
    QTest::addColumn<QUrl>("target");
    QTest::addColumn<bool>("browser"); // a browser can be started
    QTest::addColumn<QString>("message");
    // The no-browser message is kNoBrowserText, a line break, then the address for the user to
    // copy.
    const QString none = QString::fromLatin1(kNoBrowserText) + QLatin1Char('\n');
    QTest::newRow("opened") << QUrl("https://en.wikipedia.org/wiki/Tea") << true << QString();
    QTest::newRow("no browser: the address to copy")
        << QUrl("https://en.wikipedia.org/wiki/Tea?a=1&b=2") << false
        << none + "https://en.wikipedia.org/wiki/Tea?a=1&b=2";
    // For a local file, the message shows its plain path rather than a file URL.
    QTest::newRow("no browser for the manual: its file")
        << QUrl::fromLocalFile("/usr/share/velmora/help/index.html") << false
        << none + "/usr/share/velmora/help/index.html";
    // An empty target means the manual is missing: kNoManualText is shown and the opener is never
    // called.
    QTest::newRow("no manual") << QUrl() << true << QString::fromLatin1(kNoManualText);
}

void TestWebLinks::linkThatCannotBeOpened()
{
    QFETCH(QUrl, target);
    QFETCH(bool, browser);
    QFETCH(QString, message);
    velmora::test::ScriptedPrompts prompts{UserPrompts::Answer::Ok};
    QList<QUrl> asked;
    // The opener records each address it is given and returns the row's browser flag as its
    // success.
    const bool opened = openLink(
        target,
        [&](const QUrl &url) {
            asked << url;
            return browser;
        },
        prompts);
    // openLink returns true only when no message was needed. The opener is called at most once,
    // with the exact target, and never for an empty one.
    QCOMPARE(opened, message.isEmpty());
    QCOMPARE(prompts.texts(), message.isEmpty() ? QStringList() : QStringList{message});
    QCOMPARE(asked, target.isEmpty() ? QList<QUrl>() : QList<QUrl>{target});
}

QTEST_GUILESS_MAIN(TestWebLinks)
#include "tst_web_links.moc"
