#pragma once

#include "gateway/search_answers.h"
#include "gateway/search_backend.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QMutex>
#include <QString>
#include <QUrl>

#include <memory>

namespace velmora::gateway {

class GatewayServer;

// The application id that the gateway hands out and expects back.
inline constexpr const char *kGatewayAppId = "VelmoraGatewayAppId";

inline constexpr int kDefaultGatewayPort = 8765;

struct GatewayOptions
{
    // The back end that prepare() sets up: SearXNG when searxngUrl is set, else MediaWiki when
    // wikipedia is true (wikiApiUrl, or English Wikipedia), else Brave Search when brave is true
    // (braveApiUrl, or the API's own address, with braveKey), else the demo pages of corpusDir.
    QString corpusDir;
    QUrl searxngUrl;
    bool wikipedia = false;
    QUrl wikiApiUrl;
    bool brave = false;
    QUrl braveApiUrl;
    QString braveKey;

    QString appIdPassword; // empty: the build default
    QString appId;         // empty: kGatewayAppId
    QString fallbackAppId; // empty: the build default
    // Every address starts with this ("/<hex>"); a request outside it gets 404. Empty: none.
    QString pathPrefix;
};

// One answer of the gateway.
struct GatewayReply
{
    int status = 404;
    QByteArray body;
    QByteArray contentType = "text/plain; charset=utf-8";
};

// The search gateway: answers the three search endpoints in the forms the search client reads
// and serves the demo pages under /pages/<name>, all below the path prefix.
//   GET|POST /GetAppID.asp?password=P   the application id as the whole body (403 and an error
//                                       text when P is wrong)
//   GET|POST /ysearch/web/v1/<query>?appid=ID&format=xml&start=S&count=N
//                                       XML with one <url> element per result, at most N
//   GET|POST /xml.aspx?Appid=ID&query=Q&sources=web
//                                       XML with one <web:CacheUrl> element per result
// Queries are percent-encoded Windows-1252 with "+" between words. When the back end fails, a
// search gets 502 with the reason, and lastFailure() keeps it.
class Gateway
{
public:
    explicit Gateway(GatewayOptions options);
    ~Gateway();
    Gateway(const Gateway &) = delete;
    Gateway &operator=(const Gateway &) = delete;

    // Sets up the back end the options name. False with a reason when it cannot be used.
    bool prepare(QString *error = nullptr);

    // The back end for the following requests; safe while serving.
    void setBackend(std::shared_ptr<SearchBackend> backend);
    std::shared_ptr<SearchBackend> backend() const;

    // Served over HTTP by a GatewayServer, with its bounds on every connection.
    // Binds 127.0.0.1:port (0: a free port). Returns the bound port, or -1.
    int bind(int port);
    // Serves until stop(); returns false when serving failed.
    bool listen();
    // bind(0) and serve in a background thread. Returns the port, or -1.
    int start();
    void stop();
    bool isRunning() const;

    int port() const { return m_port; }
    // "http://127.0.0.1:<port>" followed by the path prefix.
    QString baseUrl() const;

    QString lastFailure() const;
    void clearLastFailure();

    // The answer to one request, sockets aside: method "GET" or "POST", target the request
    // target as sent (path and query, still encoded), host the Host header (may be empty).
    GatewayReply answer(QByteArrayView method, QByteArrayView target, QByteArrayView host) const;

private:
    GatewayReply answerAppId(QByteArrayView query) const;
    GatewayReply answerPrimary(QByteArrayView path, QByteArrayView query, const QString &pageBase) const;
    GatewayReply answerFallback(QByteArrayView query, const QString &pageBase) const;
    GatewayReply answerPage(QByteArrayView path) const;
    // Result addresses for a decoded query; false (with lastFailure set) when the back end failed.
    bool results(const QString &query, int count, const QString &pageBase, QStringList *urls,
                 QString *failure) const;

    GatewayOptions m_options;
    QByteArray m_prefix;
    std::unique_ptr<GatewayServer> m_server;
    int m_port = -1;
    mutable QMutex m_mutex; // guards m_backend and m_lastFailure
    std::shared_ptr<SearchBackend> m_backend;
    mutable QString m_lastFailure;
};

// A fresh random path prefix: "/" and 32 hexadecimal digits (128 bits).
QString randomPathPrefix();

} // namespace velmora::gateway
