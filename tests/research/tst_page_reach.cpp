// Where result pages may be fetched from: a service sends Velmora no further in than it lies
// itself (this computer, a private network, the internet), whatever form the address takes,
// through redirects too; refused pages are counted with the reason.
#include "research/connectivity.h"
#include "research/page_fetcher.h"
#include "run_fixture.h"

#include <QNetworkInterface>
#include <QTest>

using namespace velmora;
using namespace velmora::test;

namespace {

// An IPv4 address of this machine that is not loopback, for a server that counts as being
// elsewhere; empty when there is none.
QString outsideAddress()
{
    // Takes the first IPv4 address that networkScope() does not call Local and that is not
    // link-local. Its scope, Private or Public, later becomes the reach of the service in the
    // redirect tests.
    for (const QHostAddress &a : QNetworkInterface::allAddresses()) {
        if (a.protocol() == QAbstractSocket::IPv4Protocol && networkScope(a) != NetworkScope::Local &&
            !a.isLinkLocal())
            return a.toString();
    }
    // Callers skip their test when this is empty, because no server could then count as elsewhere.
    return QString();
}

// The reach says how far in the calling service lies. The tests show that Public refuses both
// private and local addresses, Private still refuses local ones, and Local fetches from this
// computer.
FetchOptions reaching(NetworkScope reach)
{
    FetchOptions options;
    options.http.timeoutMs = 5000;
    options.http.reach = reach;
    return options;
}

// A page server counting its hits; it also answers the search endpoints with the addresses
// set by setResults().
class PageServer
{
public:
    // Routes are registered before start(). ok() only reports whether start succeeded, so every
    // test checks it before using the server.
    explicit PageServer(const char *host = "127.0.0.1")
    {
        // Only this route increments hits. Requests that pass through /to/ are not counted, so a
        // followed redirect adds exactly one hit, for the page it ends on.
        m_server.http().Get(R"(/page/(\w+))", [this](const httplib::Request &req, httplib::Response &res) {
            ++hits;
            res.set_content(gardenPage(req.matches[1]), "text/html; charset=utf-8");
        });
        m_server.http().Get(R"(/to/(.*))", [](const httplib::Request &req, httplib::Response &res) {
            res.set_redirect(req.matches[1].str());
        });
        m_server.http().Post("/GetAppID.asp", [](const httplib::Request &, httplib::Response &res) {
            res.set_content("ID", "text/plain");
        });
        // The search answer is read under the mutex because this handler runs on the server's side
        // while setResults() writes from the test.
        m_server.http().Post(R"(/ysearch/web/v1/.*)", [this](const httplib::Request &, httplib::Response &res) {
            std::lock_guard lock(m_mutex);
            res.set_content(m_primary, "text/xml");
        });
        // The fallback search always answers with an empty list, so result addresses come only
        // from the primary answer.
        m_server.http().Get("/xml.aspx", [](const httplib::Request &, httplib::Response &res) {
            res.set_content(TestServer::fallbackAnswer({}), "text/xml");
        });
        m_ok = m_server.start(host);
    }
    // Must be called before a run that should see these addresses; until then the primary answer
    // is empty.
    void setResults(const QStringList &urls)
    {
        std::lock_guard lock(m_mutex);
        m_primary = TestServer::primaryAnswer(urls);
    }
    ServiceSettings services() const { return m_server.services(); }
    bool ok() const { return m_ok; }
    int port() const { return m_server.port(); }
    QString url(const QString &path) const { return m_server.url(path); }
    // Atomic because the page handler increments it while the test reads it.
    std::atomic<int> hits{0};

private:
    TestServer m_server;
    bool m_ok = false;
    std::mutex m_mutex;
    std::string m_primary;
};

} // namespace

class TestPageReach : public QObject
{
    Q_OBJECT
private slots:
    // Each test runs as if the internet were connected.
    void init() { setInternetConnectedOverride(true); }
    // Clears the override and the connection cache so that connections opened in one test function
    // are not reused by the next.
    void cleanup()
    {
        setInternetConnectedOverride(std::nullopt);
        QNetworkAccessManager().clearConnectionCache();
    }

    void scopesOfAddresses_data();
    void scopesOfAddresses();
    void addressesBeyondReachAreRefused_data();
    void addressesBeyondReachAreRefused();
    void redirectsAreCheckedBeforeTheyAreFollowed_data();
    void redirectsAreCheckedBeforeTheyAreFollowed();
    void refusedPagesAreCountedWithTheReason();
};

void TestPageReach::scopesOfAddresses_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<NetworkScope>("scope");
    const auto row = [](const char *address, NetworkScope scope) { QTest::newRow(address) << address << scope; };
    row("127.0.0.1", NetworkScope::Local);
    row("127.255.255.254", NetworkScope::Local);
    row("0.0.0.0", NetworkScope::Local);
    row("0.1.2.3", NetworkScope::Local);
    row("::1", NetworkScope::Local);
    row("::", NetworkScope::Local);
    row("::ffff:127.0.0.1", NetworkScope::Local);
    row("10.0.0.1", NetworkScope::Private);
    row("172.16.0.1", NetworkScope::Private);
    row("172.31.255.255", NetworkScope::Private);
    row("172.15.255.255", NetworkScope::Public);
    row("172.32.0.0", NetworkScope::Public);
    row("192.168.255.1", NetworkScope::Private);
    row("192.169.0.1", NetworkScope::Public);
    row("169.254.169.254", NetworkScope::Private);
    row("::ffff:10.1.2.3", NetworkScope::Private);
    row("fc00::1", NetworkScope::Private);
    row("fdff:ffff::1", NetworkScope::Private);
    row("fe80::1", NetworkScope::Private);
    row("febf::1", NetworkScope::Private);
    row("fec0::1", NetworkScope::Public);
    row("::2", NetworkScope::Public);
    row("8.8.8.8", NetworkScope::Public);
    row("2001:db8::1", NetworkScope::Public);
}

void TestPageReach::scopesOfAddresses()
{
    QFETCH(QString, address);
    QFETCH(NetworkScope, scope);
    // The string is parsed by QHostAddress first, so only the parsed address is classified, not
    // how it was written.
    QCOMPARE(networkScope(QHostAddress(address)), scope);
}

void TestPageReach::addressesBeyondReachAreRefused_data()
{
    QTest::addColumn<QString>("address"); // "P" stands for the loopback page server's port
    QTest::addColumn<NetworkScope>("scope");
    QTest::addColumn<bool>("reachesServer"); // the address does lead to the loopback server
    const auto row = [](const char *name, const char *address, NetworkScope scope, bool reaches) {
        QTest::newRow(name) << address << scope << reaches;
    };
    row("loopback", "http://127.0.0.1:P/page/Amber", NetworkScope::Local, true);
    row("loopback by name", "http://localhost:P/page/Amber", NetworkScope::Local, true);
    row("loopback by name, capitals", "http://LocalHost:P/page/Amber", NetworkScope::Local, true);
    row("decimal", "http://2130706433:P/page/Amber", NetworkScope::Local, true);
    row("short form", "http://127.1:P/page/Amber", NetworkScope::Local, true);
    row("hexadecimal", "http://0x7f000001:P/page/Amber", NetworkScope::Local, true);
    row("octal", "http://0177.0.0.1:P/page/Amber", NetworkScope::Local, true);
    row("elsewhere in 127/8", "http://127.9.8.7:P/page/Amber", NetworkScope::Local, false);
    row("unspecified", "http://0.0.0.0:P/page/Amber", NetworkScope::Local, true);
    row("unspecified, short", "http://0:P/page/Amber", NetworkScope::Local, true);
    row("IPv6 loopback", "http://[::1]:P/page/Amber", NetworkScope::Local, false);
    row("IPv6 unspecified", "http://[::]:P/page/Amber", NetworkScope::Local, false);
    row("IPv4 in IPv6", "http://[::ffff:127.0.0.1]:P/page/Amber", NetworkScope::Local, false);
    // The host is 127.0.0.1. The part before '@' is user info, so the scope must be judged from
    // the real host.
    row("user info before the host", "http://example.org@127.0.0.1:P/page/Amber", NetworkScope::Local, true);
    row("10/8", "http://10.20.30.40/admin", NetworkScope::Private, false);
    row("172.16/12", "http://172.20.1.1/", NetworkScope::Private, false);
    row("192.168/16", "http://192.168.1.1/cgi-bin/luci", NetworkScope::Private, false);
    row("cloud metadata", "http://169.254.169.254/latest/meta-data/", NetworkScope::Private, false);
    row("unique local IPv6", "http://[fd12:3456::1]/", NetworkScope::Private, false);
    row("link-local IPv6", "http://[fe80::1]/", NetworkScope::Private, false);
}

void TestPageReach::addressesBeyondReachAreRefused()
{
    QFETCH(QString, address);
    QFETCH(NetworkScope, scope);
    QFETCH(bool, reachesServer);
    PageServer loopback;
    QVERIFY(loopback.ok());
    // Only the loopback rows contain ":P/"; the private-network rows keep their own hosts and are
    // never fetched.
    const QString url = QString(address).replace(QStringLiteral(":P/"), QStringLiteral(":%1/").arg(loopback.port()));

    // From a service on the internet: refused before any connection, with the reason.
    DownloadFailure failure;
    // With Public reach every row is refused. The reason must contain " refused: " and the text
    // for the address's scope.
    QVERIFY(!downloadPageText(url, nullptr, reaching(NetworkScope::Public), &failure));
    QVERIFY(failure.refused);
    QVERIFY2(failure.why.contains(QStringLiteral(" refused: ")) && failure.why.contains(networkScopeText(scope)),
             qPrintable(failure.why));
    // From a service on a private network: this computer's addresses are still refused.
    if (scope == NetworkScope::Local) {
        QVERIFY(!downloadPageText(url, nullptr, reaching(NetworkScope::Private), &failure));
        QVERIFY(failure.refused);
    }
    // Zero hits shows the refusals came before any connection was made.
    QCOMPARE(loopback.hits.load(), 0);

    // From a service on this computer (a local SearXNG or wiki): fetched.
    if (reachesServer) {
        QString text;
        QVERIFY(downloadPageText(url, &text, reaching(NetworkScope::Local), &failure));
        QVERIFY(text.contains(QStringLiteral("Amber")));
        QCOMPARE(loopback.hits.load(), 1);
    }
}

void TestPageReach::redirectsAreCheckedBeforeTheyAreFollowed_data()
{
    QTest::addColumn<QString>("target"); // "L" is the loopback server, "O" the outside one
    QTest::addColumn<bool>("followed");
    QTest::newRow("to loopback") << "http://L/page/Amber" << false;
    QTest::newRow("to loopback, decimal") << "http://2130706433:LP/page/Amber" << false;
    QTest::newRow("to loopback by name") << "http://localhost:LP/page/Amber" << false;
    QTest::newRow("to a private network") << "http://192.168.0.1/" << false;
    // The outside server redirects to its own /to/ route, which redirects again to loopback. Each
    // hop must be checked, not only the first.
    QTest::newRow("through a second hop") << "http://O/to/http://L/page/Amber" << false;
    QTest::newRow("within the outside server") << "http://O/page/Birch" << true;
    // A relative target resolves against the outside server, so it stays within reach and is
    // followed.
    QTest::newRow("relative, within") << "/page/Birch" << true;
}

void TestPageReach::redirectsAreCheckedBeforeTheyAreFollowed()
{
    QFETCH(QString, target);
    QFETCH(bool, followed);
    const QString outside = outsideAddress();
    if (outside.isEmpty())
        QSKIP("this machine has no address besides loopback to serve from");
    PageServer loopback;
    PageServer away(outside.toLatin1().constData());
    QVERIFY(loopback.ok());
    QVERIFY(away.ok());
    const QString hostL = QStringLiteral("127.0.0.1:%1").arg(loopback.port());
    const QString hostO = QStringLiteral("%1:%2").arg(outside).arg(away.port());
    target.replace(QStringLiteral("http://L/"), QStringLiteral("http://") + hostL + u'/')
        .replace(QStringLiteral(":LP/"), QStringLiteral(":%1/").arg(loopback.port()))
        .replace(QStringLiteral("http://O/"), QStringLiteral("http://") + hostO + u'/');
    const QString start = away.url(QStringLiteral("/to/") + target);
    // The service gets the outside address's own scope as its reach. Pages on the outside server
    // are therefore allowed, and loopback ones are not.
    const NetworkScope reach = networkScope(QHostAddress(outside));

    // On a connection of its own, and through a network session as the page loop downloads.
    NetworkSession session;
    // Runs twice: first with no session (a connection of its own), then through a NetworkSession.
    // Both paths must check redirects.
    for (NetworkSession *through : {static_cast<NetworkSession *>(nullptr), &session}) {
        QString text;
        DownloadFailure failure;
        FetchOptions options = reaching(reach);
        options.http.session = through;
        // hitsBefore is taken per pass because the away server's count grows across both passes.
        const int hitsBefore = away.hits.load();
        QCOMPARE(downloadPageText(start, &text, options, &failure), followed);
        // No target may ever reach the loopback server, even when the redirect is refused after
        // the outside hop.
        QCOMPARE(loopback.hits.load(), 0);
        if (followed) {
            QCOMPARE(away.hits.load(), hitsBefore + 1);
            QVERIFY(text.contains(QStringLiteral("Birch")));
        } else {
            QVERIFY(failure.refused);
            QVERIFY2(failure.why.contains(QStringLiteral(" refused: ")), qPrintable(failure.why));
        }
    }
}

void TestPageReach::refusedPagesAreCountedWithTheReason()
{
    const QString outside = outsideAddress();
    if (outside.isEmpty())
        QSKIP("this machine has no address besides loopback to serve from");
    PageServer loopback;
    PageServer away(outside.toLatin1().constData());
    QVERIFY(loopback.ok());
    QVERIFY(away.ok());
    const QStringList results{away.url(QStringLiteral("/page/Amber")), loopback.url(QStringLiteral("/page/Birch")),
                              QStringLiteral("http://2130706433:%1/page/Cedar").arg(loopback.port()),
                              away.url(QStringLiteral("/page/Daisy"))};
    away.setResults(results);

    // A service elsewhere: the loopback pages are refused and reported, one line.
    {
        // The search service is the outside server, so results on loopback are beyond its reach.
        Bench b(away.services());
        QStringList reported;
        b.run.setReportSink([&reported](const QString &line) { reported << line; });
        b.workspace.keyword = QStringLiteral("green tea");
        const ResearchOutcome outcome = b.run.run();
        QCOMPARE(outcome.resultUrlCount, 4);
        QCOMPARE(outcome.pagesRefused, 2);
        // Both refusals are reported as one line that counts 2 of 4 and quotes the reason of the
        // first refused URL, Birch.
        QCOMPARE(reported,
                 QStringList{QStringLiteral("2 pages of 4 could not be fetched: %1 refused: 127.0.0.1 is on this "
                                            "computer, and the search service is not")
                                 .arg(results.at(1))});
        // refusedWhy holds only the part of the reported line after "fetched: ", that is, the URL
        // and its reason.
        QCOMPARE(outcome.refusedWhy, reported.first().section(QStringLiteral("fetched: "), 1));
        QCOMPARE(loopback.hits.load(), 0);
        QStringList pages;
        // Collects sentence URLs in order without duplicates, so the comparison checks which pages
        // gave sentences, not how many sentences each page gave.
        for (const QString &url : b.workspace.sentences.urls())
            if (!pages.contains(url))
                pages << url;
        QCOMPARE(pages, (QStringList{results.at(0), results.at(3)}));
    }

    // The same answer from a service on this computer: every page is fetched.
    loopback.setResults(results);
    Bench b(loopback.services());
    b.workspace.keyword = QStringLiteral("green tea");
    const ResearchOutcome outcome = b.run.run();
    QCOMPARE(outcome.pagesRefused, 0);
    QCOMPARE(loopback.hits.load(), 2);
}

QTEST_GUILESS_MAIN(TestPageReach)
#include "tst_page_reach.moc"
