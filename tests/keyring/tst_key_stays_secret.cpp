// The Brave Search key on the command line's way: velmora-cli research finds it in the keyring
// (or in VELMORA_BRAVE_KEY, or the key file where there is no keyring), the stand-in API sees it
// in its header, and after whole runs, a refused one included, its text is in no file of the
// home folder and in nothing the program printed. velmora-searchd --brave takes it the same way.

#include "keyring_session.h"

#include "cli/cli_process.h"
#include "research/search_standins.h"

#include "keyring/keychain_store.h"
#include "research/search_client.h"
#include "shell/api_key_store.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpServer>
#include <QTest>

using namespace velmora;
using namespace velmora::test;

namespace {

// Starts from this process's environment, so the private session's bus and home folder carry over
// to the child. VELMORA_BRAVE_KEY is always removed first, so a value set outside the test never
// reaches a run, and it is set again only when braveKey is non-empty. With keyring false, the bus
// address is replaced, so the program has to look elsewhere for the key.
QProcessEnvironment environment(const QString &braveKey = QString(), bool keyring = true)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("VELMORA_BRAVE_KEY"));
    if (!braveKey.isEmpty())
        env.insert(QStringLiteral("VELMORA_BRAVE_KEY"), braveKey);
    // A bus that is not there: no keyring can answer.
    if (!keyring)
        env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QStringLiteral("unix:path=/nonexistent/bus"));
    return env;
}

int freePort()
{
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHost, 0))
        return -1;
    return probe.serverPort();
}

} // namespace

// m_api is built with testKey("Run") as the key it accepts. environmentVariableForScripts shows
// that a run with another key is refused.
class TestKeyStaysSecret : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup();
    void runsWithTheKeyFromTheKeyring();
    void environmentVariableForScripts();
    void withoutKeyringTheChosenFileOrNothing();
    void searchdTakesTheKeyTheSameWay();
    void cleanupTestCase();

private:
    // Runs velmora-cli research with the brave backend pointed at m_api, JSON output and two jobs.
    // Any extra arguments go before the query "green tea", which always stays last.
    CliResult research(const QProcessEnvironment &env, const QStringList &extra = {}) const
    {
        return runCli(QStringList{QStringLiteral("research"), QStringLiteral("--backend"), QStringLiteral("brave"),
                                  QStringLiteral("--brave-api"), m_api.apiUrl(), QStringLiteral("--json"),
                                  QStringLiteral("--jobs"), QStringLiteral("2")} +
                          extra + QStringList{QStringLiteral("green tea")},
                      env);
    }
    // Looks for the key's Latin-1 bytes in the captured standard output, the captured standard
    // error and every file under the home folder.
    void verifyNoTraceOf(const QString &key, const CliResult &r) const
    {
        QVERIFY(!r.out.contains(key.toLatin1()));
        QVERIFY(!r.err.contains(key.toLatin1()));
        const QStringList holding = filesHolding(QDir::homePath(), key.toLatin1());
        // When the check fails, its message lists the paths of the files that hold the key,
        // separated by spaces.
        QVERIFY2(holding.isEmpty(), qPrintable(holding.join(u' ')));
    }

    // Serves the two tea pages that m_api's results link to.
    TestServer m_pages;
    BraveStandIn m_api{testKey("Run").toStdString()};
};

// Skips the whole test case outside the keyring session or when velmora-cli is not built.
// Otherwise it starts both servers and gives m_api two results, Amber and Birch, each linking to a
// page of m_pages.
void TestKeyStaysSecret::initTestCase()
{
    if (!inKeyringSession())
        QSKIP(kNoKeyringSession);
    if (!QFileInfo(cliPath()).isExecutable())
        QSKIP("velmora-cli is not built");
    m_pages.serve("/page/amber", teaPage("Amber"));
    m_pages.serve("/page/birch", teaPage("Birch"));
    QVERIFY(m_pages.start());
    QVERIFY(m_api.start());
    m_api.setResults({{QStringLiteral("Amber"), m_pages.url(QStringLiteral("/page/amber"))},
                      {QStringLiteral("Birch"), m_pages.url(QStringLiteral("/page/birch"))}});
}

// Runs after each test function. It clears m_api's faults and removes the "brave" key from both
// the keyring and the default key file, so the next test starts with no stored key and a service
// that answers.
void TestKeyStaysSecret::cleanup()
{
    m_api.setFaults({});
    KeychainStore().forget(QStringLiteral("brave"));
    KeyFileStore(ApiKeyStore::defaultKeyFolder()).forget(QStringLiteral("brave"));
}

void TestKeyStaysSecret::runsWithTheKeyFromTheKeyring()
{
    QVERIFY(KeychainStore().write(QStringLiteral("brave"), m_api.key()).ok());
    // Reads the refusal count before the run, so the comparison below checks this run alone,
    // whatever earlier runs did.
    const int refusals = m_api.refusals();
    CliResult r = research(environment(), {QStringLiteral("--save"), QDir::home().filePath(QStringLiteral("tea.vlm"))});
    QVERIFY2(r.exitCode == 0, r.err.constData());
    QCOMPARE(m_api.refusals(), refusals);
    // Each teaPage holds two sentences and two pages are served, so at least four sentences means
    // the run read both pages.
    const QJsonArray sentences = QJsonDocument::fromJson(r.out).object().value(QStringLiteral("sentences")).toArray();
    QVERIFY(sentences.size() >= 4);
    // The first sentence came from a fetched page of m_pages, not from m_api's answer.
    QVERIFY(sentences.first().toObject().value(QStringLiteral("url")).toString().startsWith(m_pages.url()));
    // The project and everything else the run left: no key.
    QVERIFY(QFileInfo::exists(QDir::home().filePath(QStringLiteral("tea.vlm"))));
    verifyNoTraceOf(m_api.key(), r);

    // The service refuses the key: one line on stderr says so, status 1, and still no trace.
    StandInFault unauthorized;
    unauthorized.status = 401;
    unauthorized.body = BraveStandIn::errorBody(401, "SUBSCRIPTION_TOKEN_INVALID", "The provided subscription token is invalid.");
    m_api.setFaults({unauthorized});
    // This run passes no --save. With the fault set, m_api answers with the 401 body built above.
    r = research(environment());
    QCOMPARE(r.exitCode, 1);
    QVERIFY2(r.err.contains("\nvelmora-cli: the search service did not answer: Brave Search (127.0.0.1) refused "
                            "the API key (HTTP 401): the key is wrong or not allowed to use the Web Search API\n"),
             r.err.constData());
    verifyNoTraceOf(m_api.key(), r);
}

void TestKeyStaysSecret::environmentVariableForScripts()
{
    // The variable wins over the keyring.
    QVERIFY(KeychainStore().write(QStringLiteral("brave"), testKey("Stale")).ok());
    // The keyring holds testKey("Stale"), which m_api would refuse. Success here shows that the
    // variable's key was used instead.
    CliResult r = research(environment(m_api.key()));
    QVERIFY2(r.exitCode == 0, r.err.constData());
    verifyNoTraceOf(m_api.key(), r);

    // A key m_api does not accept: status 1, and the refused key appears nowhere either.
    r = research(environment(testKey("Wrong")));
    QCOMPARE(r.exitCode, 1);
    QVERIFY2(r.err.contains("refused the API key"), r.err.constData());
    verifyNoTraceOf(testKey("Wrong"), r);
}

void TestKeyStaysSecret::withoutKeyringTheChosenFileOrNothing()
{
    // No key anywhere and no keyring to ask: one line says where to put one, and why the
    // keyring could not help.
    const int requests = m_api.requests() + m_api.refusals();
    // cleanup removed both stored keys and no variable is set, so there is no key to find. The
    // unchanged request count below shows that the program gives up before it contacts the API.
    CliResult r = research(environment(QString(), false));
    QCOMPARE(r.exitCode, 1);
    QCOMPARE(m_api.requests() + m_api.refusals(), requests);
    QVERIFY2(r.err.startsWith("velmora-cli: the search service cannot be used: no Brave Search API key"),
             r.err.constData());
    QVERIFY2(r.err.contains("VELMORA_BRAVE_KEY") && r.err.contains("(no keyring: "), r.err.constData());

    // The key file the window writes where there is no keyring.
    QVERIFY(KeyFileStore(ApiKeyStore::defaultKeyFolder()).write(QStringLiteral("brave"), m_api.key()).ok());
    // Still without a keyring, the key file in ApiKeyStore::defaultKeyFolder() now supplies the
    // key, and the run succeeds.
    r = research(environment(QString(), false));
    QVERIFY2(r.exitCode == 0, r.err.constData());
}

void TestKeyStaysSecret::searchdTakesTheKeyTheSameWay()
{
    // The path is joined at compile time from VELMORA_BINARY_DIR.
    const QString program = QStringLiteral(VELMORA_BINARY_DIR "/velmora-searchd");
    if (!QFileInfo(program).isExecutable())
        QSKIP("velmora-searchd is not built");
    QVERIFY(KeychainStore().write(QStringLiteral("brave"), m_api.key()).ok());
    const int port = freePort();
    QProcess searchd;
    searchd.setProcessEnvironment(environment());
    searchd.start(program, {QStringLiteral("--port"), QString::number(port), QStringLiteral("--brave"),
                            QStringLiteral("--brave-api"), m_api.apiUrl()});
    // Waits up to 20 s for the first output. That output must be the banner naming the port and
    // the API URL, and it must not contain the key.
    QVERIFY(searchd.waitForReadyRead(20000));
    const QByteArray banner = searchd.readAllStandardOutput();
    QVERIFY2(banner.contains("listening on http://127.0.0.1:" + QByteArray::number(port)), banner.constData());
    QVERIFY(banner.contains("the Brave Search API at " + m_api.apiUrl().toLatin1()));
    QVERIFY(!banner.contains(m_api.key().toLatin1()));

    // Queries the running velmora-searchd as a gateway on that port. The Amber URL in the XML
    // shows that it reached m_api with the keyring's key.
    SearchClient client(ServiceSettings::forGateway(QUrl(QStringLiteral("http://127.0.0.1:%1").arg(port))));
    bool answered = false;
    const QString xml = client.GetPrimaryResults(QStringLiteral("green tea"), QStringLiteral("10"), nullptr, &answered);
    QVERIFY(answered);
    QVERIFY2(xml.contains(m_pages.url(QStringLiteral("/page/amber"))), qPrintable(xml));
    // Ends the first velmora-searchd and waits for it, so that the keyless start below can use the
    // same port.
    searchd.terminate();
    QVERIFY(searchd.waitForFinished(10000));

    // No key: it does not start, and says why.
    KeychainStore().forget(QStringLiteral("brave"));
    QProcess keyless;
    keyless.setProcessEnvironment(environment());
    keyless.start(program, {QStringLiteral("--port"), QString::number(port), QStringLiteral("--brave")});
    // With no key in the keyring or the environment, velmora-searchd must exit on its own within
    // 20 s, with status 1 and a reason on stderr.
    QVERIFY(keyless.waitForFinished(20000));
    QCOMPARE(keyless.exitCode(), 1);
    QVERIFY(keyless.readAllStandardError().startsWith("velmora-searchd: no Brave Search API key"));
}

// Runs once after all test functions. It scans the home folder again for every key this file used.
// Outside the session it returns at once, because initTestCase skipped and nothing ran.
void TestKeyStaysSecret::cleanupTestCase()
{
    if (!inKeyringSession())
        return;
    for (const char *which : {"Run", "Stale", "Wrong"}) {
        const QStringList holding = filesHolding(QDir::homePath(), testKey(which).toLatin1());
        QVERIFY2(holding.isEmpty(), qPrintable(holding.join(u' ')));
    }
}

QTEST_GUILESS_MAIN(TestKeyStaysSecret)
#include "tst_key_stays_secret.moc"
