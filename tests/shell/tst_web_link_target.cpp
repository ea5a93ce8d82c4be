/*
 * Tests webLinkTargetFor, which picks where a page link goes from a page name, a redirect host, a
 * manual folder and the folder holding install.log. With a blank host the answer is the manual's
 * index.html as a local file, or an empty address when the manual is missing. With a real host it
 * is the host's appdirect.asp page, carrying the install source and the page key. writeManual
 * makes the manual each test needs.
 */
#include "shell/web_links.h"

#include <QtTest>

using namespace velmora;

namespace {

// A manual folder holding an empty index.html; returns the page's path.
QString writeManual(const QTemporaryDir &folder)
{
    // The page is left empty because only its existence matters. An empty return tells the caller
    // the file could not be made.
    QFile index(folder.filePath(QStringLiteral("index.html")));
    if (!index.open(QIODevice::WriteOnly))
        return QString();
    return index.fileName();
}

} // namespace

// Where the Help, Website and Support buttons lead: the installed manual without a redirect
// host, the redirect page with one.
class TestWebLinkTarget : public QObject
{
    Q_OBJECT
private slots:
    void withoutRedirectHost_data();
    void withoutRedirectHost();
    void missingManualOpensNothing();
    void configuredHost_data();
    void configuredHost();
};

void TestWebLinkTarget::withoutRedirectHost_data()
{
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("host");
    QTest::newRow("help") << "help"
                          << "";
    QTest::newRow("website") << "homepage"
                             << "";
    QTest::newRow("support") << "support"
                             << "";
    // A host of blanks, or of slashes only, counts as no host, the same as an empty one.
    QTest::newRow("blank host") << "support"
                                << "  ";
    QTest::newRow("host of slashes only") << "homepage"
                                          << "/";
}

void TestWebLinkTarget::withoutRedirectHost()
{
    QFETCH(QString, page);
    QFETCH(QString, host);
    QTemporaryDir manual;
    const QString index = writeManual(manual);
    QVERIFY(!index.isEmpty());
    QTemporaryDir logFolder;

    const QUrl target = webLinkTargetFor(page, host, manual.path(), logFolder.path());
    QVERIFY2(target.isLocalFile(), qPrintable(target.toString()));
    // Comparing QFileInfo objects compares the files they refer to rather than the exact path
    // text.
    QCOMPARE(QFileInfo(target.toLocalFile()), QFileInfo(index));
}

void TestWebLinkTarget::missingManualOpensNothing()
{
    QTemporaryDir empty;
    // Both an existing folder without index.html and a folder that does not exist give an empty
    // URL, meaning there is nothing to open.
    QVERIFY(webLinkTargetFor(QStringLiteral("help"), QString(), empty.path(), empty.path()).isEmpty());
    QVERIFY(webLinkTargetFor(QStringLiteral("help"), QString(), empty.filePath(QStringLiteral("absent")),
                             empty.path())
                .isEmpty());
}

void TestWebLinkTarget::configuredHost_data()
{
    QTest::addColumn<QString>("host");
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("logLine"); // empty: no install.log
    QTest::addColumn<QString>("expected");

    // Without install.log the source is default. The query holds utm_source, utm_medium=PPD,
    // utm_campaign and gotopg in that order, with the campaign equal to the source.
    QTest::newRow("support, no install log")
        << "https://www.example.test"
        << "support"
        << ""
        << "https://www.example.test/appdirect.asp?utm_source=default&utm_medium=PPD&utm_campaign=default"
           "&gotopg=support";
    // A trailing slash on the host is dropped, so only one slash comes before appdirect.asp.
    QTest::newRow("website, trailing slash on the host")
        << "http://links.example.test/"
        << "homepage"
        << ""
        << "http://links.example.test/appdirect.asp?utm_source=default&utm_medium=PPD"
           "&utm_campaign=default&gotopg=homepage";
    // The page name is lowercased, so HELP gives help. The installer Setup_Abc12.exe in the log
    // gives the source abc12, the lowercased text between the last underscore and .exe.
    QTest::newRow("help with the install source")
        << "https://www.example.test"
        << "HELP"
        << "Source: C:\\Downloads\\Setup_Abc12.exe"
        << "https://www.example.test/appdirect.asp?utm_source=abc12&utm_medium=PPD&utm_campaign=abc12"
           "&gotopg=help";
}

void TestWebLinkTarget::configuredHost()
{
    QFETCH(QString, host);
    QFETCH(QString, page);
    QFETCH(QString, logLine);
    QFETCH(QString, expected);

    // The manual is there, yet a configured host keeps the redirect page.
    QTemporaryDir manual;
    QVERIFY(!writeManual(manual).isEmpty());
    QTemporaryDir logFolder;
    if (!logLine.isEmpty()) {
        QFile log(logFolder.filePath(QStringLiteral("install.log")));
        QVERIFY(log.open(QIODevice::WriteOnly));
        // The log line is written with a CRLF end.
        log.write(logLine.toLatin1() + "\r\n");
    }

    QCOMPARE(webLinkTargetFor(page, host, manual.path(), logFolder.path()).toString(), expected);
}

QTEST_GUILESS_MAIN(TestWebLinkTarget)
#include "tst_web_link_target.moc"
