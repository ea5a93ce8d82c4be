#include "gateway.h"

#include "gateway_query.h"
#include "research/http_request.h"
#include "velmora_config.h"

#include <httplib.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrlQuery>

#include <chrono>

namespace velmora::searchd {

namespace {

constexpr int kDefaultCount = 10;
constexpr int kMaxCount = 100;
constexpr auto kXmlType = "text/xml; charset=utf-8";

QByteArray requestQueryPart(const httplib::Request &req)
{
    const qsizetype q = qsizetype(req.target.find('?'));
    if (q < 0 || size_t(q) == std::string::npos)
        return QByteArray();
    return QByteArray::fromStdString(req.target.substr(size_t(q) + 1));
}

QByteArray requestPathPart(const httplib::Request &req)
{
    const size_t q = req.target.find('?');
    return QByteArray::fromStdString(q == std::string::npos ? req.target : req.target.substr(0, q));
}

int countFrom(const QByteArray &raw)
{
    bool ok = false;
    const int n = raw.toInt(&ok);
    if (!ok)
        return kDefaultCount;
    return qBound(0, n, kMaxCount);
}

void setText(httplib::Response &res, int status, const QString &body, const char *type)
{
    res.status = status;
    res.set_content(body.toStdString(), type);
}

QString primaryXml(const QString &query, const QStringList &urls)
{
    QString xml = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                 "<ysearchresponse responsecode=\"200\">\n");
    xml += QStringLiteral("<resultset_web count=\"%1\" start=\"0\" totalhits=\"%1\" deephits=\"%1\">\n")
               .arg(urls.size());
    for (const QString &url : urls) {
        xml += QStringLiteral("<result><abstract>%1</abstract><title>%1</title><url>%2</url></result>\n")
                   .arg(xmlEscape(query), xmlEscape(url));
    }
    xml += QStringLiteral("</resultset_web>\n</ysearchresponse>\n");
    return xml;
}

QString fallbackXml(const QString &query, const QStringList &urls)
{
    QString xml = QStringLiteral(
                      "<?xml version=\"1.0\" encoding=\"utf-8\" ?>\n"
                      "<SearchResponse xmlns=\"http://schemas.microsoft.com/LiveSearch/2008/04/XML/element\" "
                      "Version=\"2.0\">"
                      "<Query><SearchTerms>%1</SearchTerms></Query>"
                      "<web:Web xmlns:web=\"http://schemas.microsoft.com/LiveSearch/2008/04/XML/web\">"
                      "<web:Total>%2</web:Total><web:Offset>0</web:Offset><web:Results>\n")
                      .arg(xmlEscape(query))
                      .arg(urls.size());
    for (const QString &url : urls) {
        const QString u = xmlEscape(url);
        xml += QStringLiteral("<web:WebResult><web:Title>%1</web:Title><web:Url>%2</web:Url>"
                              "<web:CacheUrl>%2</web:CacheUrl></web:WebResult>\n")
                   .arg(xmlEscape(query), u);
    }
    xml += QStringLiteral("</web:Results></web:Web></SearchResponse>\n");
    return xml;
}

QString errorXml(const QString &message)
{
    return QStringLiteral(
               "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Error><Message>%1</Message></Error>\n")
        .arg(xmlEscape(message));
}

} // namespace

QString xmlEscape(const QString &text)
{
    QString out = text.toHtmlEscaped();
    out.replace(u'\'', QStringLiteral("&apos;"));
    return out;
}

Gateway::Gateway(GatewayOptions options)
    : m_options(std::move(options)), m_server(std::make_unique<httplib::Server>())
{
    if (m_options.appIdPassword.isEmpty())
        m_options.appIdPassword = QStringLiteral(VELMORA_DEFAULT_APPID_PASSWORD);
    if (m_options.appId.isEmpty())
        m_options.appId = QString::fromLatin1(kGatewayAppId);
    if (m_options.fallbackAppId.isEmpty())
        m_options.fallbackAppId = QStringLiteral(VELMORA_DEFAULT_FALLBACK_APPID);

    // httplib's default also sets SO_REUSEPORT, which lets a second gateway bind a port that is
    // already served; a taken port must fail instead.
    m_server->set_socket_options([](socket_t sock) {
        int yes = 1;
        setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, reinterpret_cast<const void *>(&yes), sizeof(yes));
    });

    const auto appId = [this](const httplib::Request &req, httplib::Response &res) { answerAppId(req, res); };
    const auto primary = [this](const httplib::Request &req, httplib::Response &res) {
        answerPrimary(req, res);
    };
    const auto fallback = [this](const httplib::Request &req, httplib::Response &res) {
        answerFallback(req, res);
    };
    m_server->Get("/GetAppID.asp", appId);
    m_server->Post("/GetAppID.asp", appId);
    m_server->Get("/ysearch/web/v1/.*", primary);
    m_server->Post("/ysearch/web/v1/.*", primary);
    m_server->Get("/xml.aspx", fallback);
    m_server->Post("/xml.aspx", fallback);
    m_server->Get("/pages/.*",
                  [this](const httplib::Request &req, httplib::Response &res) { answerPage(req, res); });
    m_server->Get("/", [](const httplib::Request &, httplib::Response &res) {
        res.set_content("velmora-searchd: search gateway\n", "text/plain; charset=utf-8");
    });
}

Gateway::~Gateway()
{
    stop();
}

bool Gateway::prepare(QString *error)
{
    if (!m_options.searxngUrl.isEmpty()) {
        const QString scheme = m_options.searxngUrl.scheme();
        if (!m_options.searxngUrl.isValid() || (scheme != u"http" && scheme != u"https")) {
            if (error)
                *error =
                    QStringLiteral("not an http or https address: %1").arg(m_options.searxngUrl.toString());
            return false;
        }
        return true;
    }
    return m_corpus.load(m_options.corpusDir, error);
}

int Gateway::bind(int port)
{
    m_port = port == 0 ? m_server->bind_to_any_port("127.0.0.1")
                       : (m_server->bind_to_port("127.0.0.1", port) ? port : -1);
    return m_port;
}

bool Gateway::listen()
{
    return m_server->listen_after_bind();
}

int Gateway::start()
{
    if (bind(0) <= 0)
        return -1;
    m_thread = std::thread([this] { m_server->listen_after_bind(); });
    // stop() only reaches a server that is already running: wait until it is.
    for (int i = 0; i < 500 && !m_server->is_running(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    return m_port;
}

void Gateway::stop()
{
    m_server->stop();
    if (m_thread.joinable())
        m_thread.join();
}

QString Gateway::baseUrl() const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(m_port);
}

bool Gateway::results(const QString &query, int count, const QString &hostBase, QStringList *urls) const
{
    if (!m_options.searxngUrl.isEmpty()) {
        QString words = query;
        words.replace(u'+', u' ');
        return searxngSearch(m_options.searxngUrl, words.simplified(), count, m_options.searxngTimeoutMs,
                             urls);
    }
    for (const QString &name : m_corpus.search(queryWords(query), count))
        urls->append(hostBase + QStringLiteral("/pages/") +
                     QString::fromLatin1(QUrl::toPercentEncoding(name)));
    return true;
}

void Gateway::answerAppId(const httplib::Request &req, httplib::Response &res) const
{
    const QString password = decodeGatewayQuery(rawQueryValue(requestQueryPart(req), "password"));
    if (password != m_options.appIdPassword) {
        setText(res, 403, QStringLiteral("Error: invalid password"), "text/plain; charset=utf-8");
        return;
    }
    setText(res, 200, m_options.appId, "text/plain; charset=utf-8");
}

static QString hostBaseOf(const httplib::Request &req, int port)
{
    const std::string host = req.get_header_value("Host");
    if (host.empty())
        return QStringLiteral("http://127.0.0.1:%1").arg(port);
    return QStringLiteral("http://") + QString::fromStdString(host);
}

void Gateway::answerPrimary(const httplib::Request &req, httplib::Response &res) const
{
    const QByteArray query = requestQueryPart(req);
    const QString appId = decodeGatewayQuery(rawQueryValue(query, "appid"));
    if (appId != m_options.appId) {
        setText(res, 401, errorXml(QStringLiteral("Please provide a valid application id")), kXmlType);
        return;
    }
    static const QByteArray prefix = QByteArrayLiteral("/ysearch/web/v1/");
    const QByteArray path = requestPathPart(req);
    const QString text = decodeGatewayQuery(QByteArrayView(path).sliced(qMin(path.size(), prefix.size())));
    QStringList urls;
    if (!results(text, countFrom(rawQueryValue(query, "count")), hostBaseOf(req, m_port), &urls)) {
        setText(res, 502, errorXml(QStringLiteral("The search back end did not answer")), kXmlType);
        return;
    }
    setText(res, 200, primaryXml(text, urls), kXmlType);
}

void Gateway::answerFallback(const httplib::Request &req, httplib::Response &res) const
{
    const QByteArray query = requestQueryPart(req);
    const QString appId = decodeGatewayQuery(rawQueryValue(query, "Appid"));
    if (appId != m_options.fallbackAppId) {
        setText(res, 401, errorXml(QStringLiteral("Invalid Appid")), kXmlType);
        return;
    }
    const QString text = decodeGatewayQuery(rawQueryValue(query, "query"));
    QStringList urls;
    if (!results(text, kDefaultCount, hostBaseOf(req, m_port), &urls)) {
        setText(res, 502, errorXml(QStringLiteral("The search back end did not answer")), kXmlType);
        return;
    }
    setText(res, 200, fallbackXml(text, urls), kXmlType);
}

void Gateway::answerPage(const httplib::Request &req, httplib::Response &res) const
{
    static const QByteArray prefix = QByteArrayLiteral("/pages/");
    const QByteArray path = requestPathPart(req);
    const QString name = QUrl::fromPercentEncoding(path.mid(prefix.size()));
    const CorpusPage *page = m_corpus.page(name);
    if (!page) {
        setText(res, 404, QStringLiteral("Not found\n"), "text/plain; charset=utf-8");
        return;
    }
    res.status = 200;
    res.set_content(page->bytes.constData(), size_t(page->bytes.size()), contentTypeFor(*page).constData());
}

bool searxngSearch(const QUrl &base, const QString &query, int count, int timeoutMs, QStringList *urls)
{
    QUrl url(base);
    QString path = url.path();
    while (path.endsWith(u'/'))
        path.chop(1);
    url.setPath(path + QStringLiteral("/search"));
    QUrlQuery params;
    params.addQueryItem(QStringLiteral("q"), QString::fromLatin1(QUrl::toPercentEncoding(query)));
    params.addQueryItem(QStringLiteral("format"), QStringLiteral("json"));
    url.setQuery(params.query(QUrl::FullyEncoded), QUrl::StrictMode);

    HttpOptions options;
    options.timeoutMs = timeoutMs;
    const HttpResult answer = httpRequest("GET", url, options);
    if (!answer.ok || answer.status >= 400)
        return false;
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(answer.body, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return false;
    const QJsonArray results = doc.object().value(QStringLiteral("results")).toArray();
    for (const QJsonValue &entry : results) {
        if (urls->size() >= count)
            break;
        const QString u = entry.toObject().value(QStringLiteral("url")).toString();
        if (!u.isEmpty())
            urls->append(u);
    }
    return true;
}

} // namespace velmora::searchd
