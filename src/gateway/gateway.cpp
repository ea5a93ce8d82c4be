/*
 * Answers the HTTP requests of a search gateway that imitates two search APIs and serves demo
 * pages. The constructor fills in default app ids and password and normalises the path prefix;
 * prepare() then picks one back end from the options and stores it under the mutex. answer()
 * checks and strips the prefix and routes each path to the app-id answer, the primary or fallback
 * search, or a demo page. Both searches go through results(), which records the last failure for
 * lastFailure() and trims the addresses to the count asked.
 */
#include "gateway/gateway.h"

#include "gateway/brave_backend.h"
#include "gateway/demo_backend.h"
#include "gateway/gateway_query.h"
#include "gateway/gateway_server.h"
#include "gateway/searxng_backend.h"
#include "gateway/wikipedia_backend.h"
#include "shell/logging.h"
#include "velmora_config.h"

#include <QRandomGenerator>

namespace velmora::gateway {

namespace {

constexpr int kDefaultCount = 10;
constexpr int kMaxCount = 100;
constexpr auto kXmlType = "text/xml; charset=utf-8";

int countFrom(const QByteArray &raw)
{
    bool ok = false;
    // A missing or non-numeric count gives 10; others are clamped to 0..100, e.g. 500 gives 100
    // and -3 gives 0.
    const int n = raw.toInt(&ok);
    if (!ok)
        return kDefaultCount;
    return qBound(0, n, kMaxCount);
}

GatewayReply reply(int status, const QString &body, const char *type = "text/plain; charset=utf-8")
{
    GatewayReply r;
    r.status = status;
    r.body = body.toUtf8();
    r.contentType = type;
    return r;
}

GatewayReply notFound()
{
    return reply(404, QStringLiteral("Not found\n"));
}

// The Host header as the client sent it, when it is a plain host[:port]; anything else gives
// the gateway's own loopback address.
QString pageBaseFor(QByteArrayView host, int port, const QByteArray &prefix)
{
    bool plain = !host.isEmpty() && host.size() <= 255;
    for (const char c : host) {
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '-' || c == ':' || c == '[' ||
              c == ']')) {
            plain = false;
            break;
        }
    }
    const QString authority = plain ? QString::fromLatin1(host) : QStringLiteral("127.0.0.1:%1").arg(port);
    // The prefix is kept so page addresses pass the same prefix check in answer().
    return QStringLiteral("http://") + authority + QString::fromLatin1(prefix);
}

} // namespace

QString randomPathPrefix()
{
    quint32 words[4];
    // 128 bits from the system generator, written as 32 hex digits, 8 per word zero-padded, after
    // one slash.
    QRandomGenerator::system()->fillRange(words);
    QString prefix = QStringLiteral("/");
    for (const quint32 w : words)
        prefix += QStringLiteral("%1").arg(w, 8, 16, QLatin1Char('0'));
    return prefix;
}

Gateway::Gateway(GatewayOptions options) : m_options(std::move(options))
{
    // Empty options take the built-in defaults, so the comparisons in answerAppId, answerPrimary
    // and answerFallback always have a value to compare with.
    if (m_options.appIdPassword.isEmpty())
        m_options.appIdPassword = QStringLiteral(VELMORA_DEFAULT_APPID_PASSWORD);
    if (m_options.appId.isEmpty())
        m_options.appId = QString::fromLatin1(kGatewayAppId);
    if (m_options.fallbackAppId.isEmpty())
        m_options.fallbackAppId = QStringLiteral(VELMORA_DEFAULT_FALLBACK_APPID);
    QString prefix = m_options.pathPrefix;
    // The prefix becomes empty or "/x" without a trailing slash, e.g. "abc/" becomes "/abc" and
    // "/" becomes empty, so answer() can look for '/' right after it.
    while (prefix.endsWith(u'/'))
        prefix.chop(1);
    if (!prefix.isEmpty() && !prefix.startsWith(u'/'))
        prefix.prepend(u'/');
    m_prefix = prefix.toUtf8();
    // The server is given *this, so it is created only once the options are final.
    m_server = std::make_unique<GatewayServer>(*this);
}

Gateway::~Gateway()
{
    stop();
}

bool Gateway::prepare(QString *error)
{
    const auto fail = [error](const QString &why) {
        if (error)
            *error = why;
        return false;
    };
    const auto isWebAddress = [](const QUrl &url) {
        const QString scheme = url.scheme().toLower();
        return url.isValid() && !url.host().isEmpty() && (scheme == u"http" || scheme == u"https");
    };
    // The first option set wins: a SearXNG address comes before the Wikipedia and Brave flags, and
    // the demo pages are used when none is set.
    if (!m_options.searxngUrl.isEmpty()) {
        if (!isWebAddress(m_options.searxngUrl))
            return fail(
                QStringLiteral("not an http or https address: %1").arg(m_options.searxngUrl.toString()));
        setBackend(std::make_shared<SearxngBackend>(m_options.searxngUrl));
        return true;
    }
    if (m_options.wikipedia) {
        const QUrl api =
            m_options.wikiApiUrl.isEmpty() ? wikipediaApiFor(QStringLiteral("en")) : m_options.wikiApiUrl;
        if (!isWebAddress(api))
            return fail(QStringLiteral("not an http or https address: %1").arg(api.toString()));
        setBackend(std::make_shared<WikipediaBackend>(api));
        return true;
    }
    if (m_options.brave) {
        const QUrl api = m_options.braveApiUrl.isEmpty() ? braveApiDefault() : m_options.braveApiUrl;
        if (!isWebAddress(api))
            return fail(QStringLiteral("not an http or https address: %1").arg(api.toString()));
        // A bad Brave key fails here at start-up, before any search is made.
        if (const QString problem = apiKeyProblem(m_options.braveKey); !problem.isEmpty())
            return fail(QStringLiteral("Brave Search cannot be used: %1").arg(problem));
        setBackend(std::make_shared<BraveBackend>(api, m_options.braveKey));
        return true;
    }
    auto demo = std::make_shared<DemoBackend>();
    // load() writes the reason into error itself when the folder holds no pages.
    if (!demo->load(m_options.corpusDir.isEmpty() ? defaultCorpusDir() : m_options.corpusDir, error))
        return false;
    setBackend(std::move(demo));
    return true;
}

void Gateway::setBackend(std::shared_ptr<SearchBackend> backend)
{
    QMutexLocker lock(&m_mutex);
    m_backend = std::move(backend);
}

std::shared_ptr<SearchBackend> Gateway::backend() const
{
    QMutexLocker lock(&m_mutex);
    return m_backend;
}

int Gateway::bind(int port)
{
    // Both bind() and start() record the port, which baseUrl() and pageBaseFor use.
    m_port = m_server->bind(port);
    return m_port;
}

bool Gateway::listen()
{
    return m_server->serve();
}

int Gateway::start()
{
    m_port = m_server->start();
    return m_port;
}

void Gateway::stop()
{
    m_server->stop();
}

bool Gateway::isRunning() const
{
    return m_server->isRunning();
}

QString Gateway::baseUrl() const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(m_port) + QString::fromLatin1(m_prefix);
}

QString Gateway::lastFailure() const
{
    QMutexLocker lock(&m_mutex);
    return m_lastFailure;
}

void Gateway::clearLastFailure()
{
    QMutexLocker lock(&m_mutex);
    m_lastFailure.clear();
}

GatewayReply Gateway::answer(QByteArrayView method, QByteArrayView target, QByteArrayView host) const
{
    // Only GET and POST are answered; POST reaches the app id and the searches but not the pages
    // or the root text.
    const bool get = method == "GET";
    if (!get && method != "POST")
        return reply(405, QStringLiteral("Method not allowed\n"));
    const qsizetype q = target.indexOf('?');
    // The path is what comes before the first '?', the query everything after it.
    QByteArrayView path = q < 0 ? target : target.first(q);
    const QByteArrayView query = q < 0 ? QByteArrayView() : target.sliced(q + 1);
    // The path must be the prefix itself or continue with '/' after it, so prefix "/abc" does not
    // match "/abcd/xml.aspx".
    if (!path.startsWith(m_prefix) || (path.size() > m_prefix.size() && path[m_prefix.size()] != '/'))
        return notFound();
    path = path.sliced(m_prefix.size());

    if (path == "/GetAppID.asp")
        return answerAppId(query);
    if (path.startsWith("/ysearch/web/v1/"))
        return answerPrimary(path, query, pageBaseFor(host, m_port, m_prefix));
    if (path == "/xml.aspx")
        return answerFallback(query, pageBaseFor(host, m_port, m_prefix));
    if (get && path.startsWith("/pages/"))
        return answerPage(path);
    // The root, with or without its slash, answers GET with a fixed line that names the service.
    if (get && (path == "/" || path.isEmpty()))
        return reply(200, QStringLiteral("velmora-searchd: search gateway\n"));
    return notFound();
}

bool Gateway::results(const QString &query, int count, const QString &pageBase, QStringList *urls,
                      QString *failure) const
{
    const std::shared_ptr<SearchBackend> backend = this->backend();
    // With no back end set, the search fails with a message instead of calling through null.
    SearchAnswer a = backend ? backend->search(query, count, pageBase, nullptr)
                             : SearchAnswer::failed(QStringLiteral("no search back end is set up"));
    {
        QMutexLocker lock(&m_mutex);
        // A success clears the earlier failure, so lastFailure() describes only the latest search.
        m_lastFailure = a.ok ? QString() : a.failure;
    }
    if (!a.ok) {
        qCDebug(lcGateway).noquote() << "search" << query << "failed:" << a.failure;
        *failure = a.failure;
        return false;
    }
    qCDebug(lcGateway).noquote() << "search" << query << "for" << count << "results:" << a.urls.size()
                                 << "addresses";
    if (a.urls.size() > count)
        a.urls.resize(count);
    *urls = std::move(a.urls);
    return true;
}

GatewayReply Gateway::answerAppId(QByteArrayView query) const
{
    const QString password = decodeGatewayQuery(rawQueryValue(query, "password"));
    // The password is compared after percent-decoding; a wrong one gets 403 with plain text, not
    // XML.
    if (password != m_options.appIdPassword)
        return reply(403, QStringLiteral("Error: invalid password"));
    return reply(200, m_options.appId);
}

// The back ends search for words; the client joins them with "+", which arrives as "%2B".
static QString searchWords(const QString &decoded)
{
    QString words = decoded;
    words.replace(u'+', u' ');
    return words.simplified();
}

GatewayReply Gateway::answerPrimary(QByteArrayView path, QByteArrayView query, const QString &pageBase) const
{
    const QString appId = decodeGatewayQuery(rawQueryValue(query, "appid"));
    if (appId != m_options.appId)
        return reply(401, errorXml(QStringLiteral("Please provide a valid application id")), kXmlType);
    // The search text is the rest of the path after "/ysearch/web/v1/", decoded; sizeof counts the
    // terminating zero, hence the minus one.
    const QString text = decodeGatewayQuery(path.sliced(qsizetype(sizeof("/ysearch/web/v1/") - 1)));
    QStringList urls;
    QString failure;
    // The back ends get the words with '+' turned into spaces, while the XML echoes the decoded
    // text as it came.
    if (!results(searchWords(text), countFrom(rawQueryValue(query, "count")), pageBase, &urls, &failure))
        return reply(502, errorXml(failure), kXmlType);
    return reply(200, primaryXml(text, urls), kXmlType);
}

GatewayReply Gateway::answerFallback(QByteArrayView query, const QString &pageBase) const
{
    const QString appId = decodeGatewayQuery(rawQueryValue(query, "Appid"));
    if (appId != m_options.fallbackAppId)
        return reply(401, errorXml(QStringLiteral("Invalid Appid")), kXmlType);
    const QString text = decodeGatewayQuery(rawQueryValue(query, "query"));
    QStringList urls;
    QString failure;
    // The fallback always asks for kDefaultCount addresses.
    if (!results(searchWords(text), kDefaultCount, pageBase, &urls, &failure))
        return reply(502, errorXml(failure), kXmlType);
    return reply(200, fallbackXml(text, urls), kXmlType);
}

GatewayReply Gateway::answerPage(QByteArrayView path) const
{
    // The name is percent-decoded, so "a%20b.html" finds "a b.html"; a name the back end does not
    // know, or no back end, gives 404.
    const QString name =
        QUrl::fromPercentEncoding(path.sliced(qsizetype(sizeof("/pages/") - 1)).toByteArray());
    const std::shared_ptr<SearchBackend> backend = this->backend();
    const CorpusPage *page = backend ? backend->page(name) : nullptr;
    if (!page)
        return notFound();
    GatewayReply r;
    r.status = 200;
    // The file's bytes go out as read, with the charset its meta tag declared.
    r.body = page->bytes;
    r.contentType = contentTypeFor(*page);
    return r;
}

} // namespace velmora::gateway
