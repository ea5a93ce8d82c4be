#pragma once

#include "corpus_index.h"

#include <QString>
#include <QUrl>

#include <memory>
#include <thread>

namespace httplib {
class Server;
struct Request;
struct Response;
} // namespace httplib

namespace velmora::searchd {

// The application id that the gateway hands out and expects back.
inline constexpr const char *kGatewayAppId = "VelmoraGatewayAppId";

inline constexpr int kDefaultGatewayPort = 8765;

struct GatewayOptions
{
    QString corpusDir;     // the folder back end (used when searxngUrl is empty)
    QUrl searxngUrl;       // the SearXNG back end: <searxngUrl>/search?q=...&format=json
    QString appIdPassword; // empty: the build default
    QString appId;         // empty: kGatewayAppId
    QString fallbackAppId; // empty: the build default
    int searxngTimeoutMs = 20000;
};

// The search gateway: answers the three search endpoints in the forms the search client reads
// and serves the corpus pages under /pages/<name>.
//   GET|POST /GetAppID.asp?password=P   the application id as the whole body (403 and an error
//                                       text when P is wrong)
//   GET|POST /ysearch/web/v1/<query>?appid=ID&format=xml&start=S&count=N
//                                       XML with one <url> element per result, at most N
//   GET /xml.aspx?Appid=ID&query=Q&sources=web
//                                       XML with one <web:CacheUrl> element per result
// Queries are percent-encoded Windows-1252 with "+" between words.
class Gateway
{
public:
    explicit Gateway(GatewayOptions options);
    ~Gateway();
    Gateway(const Gateway &) = delete;
    Gateway &operator=(const Gateway &) = delete;

    // Loads the corpus (folder back end). False with a reason when it cannot be used.
    bool prepare(QString *error = nullptr);

    // Binds 127.0.0.1:port (0: a free port). Returns the bound port, or -1.
    int bind(int port);
    // Serves until stop(); returns false when serving failed.
    bool listen();
    // bind(0) and serve in a background thread (for tests). Returns the port, or -1.
    int start();
    void stop();

    int port() const { return m_port; }
    QString baseUrl() const;

private:
    void answerAppId(const httplib::Request &req, httplib::Response &res) const;
    void answerPrimary(const httplib::Request &req, httplib::Response &res) const;
    void answerFallback(const httplib::Request &req, httplib::Response &res) const;
    void answerPage(const httplib::Request &req, httplib::Response &res) const;
    // Result addresses for a decoded query; false when the back end failed.
    bool results(const QString &query, int count, const QString &hostBase, QStringList *urls) const;

    GatewayOptions m_options;
    CorpusIndex m_corpus;
    std::unique_ptr<httplib::Server> m_server;
    std::thread m_thread;
    int m_port = -1;
};

// The SearXNG back end: GET <base>/search?q=<query>&format=json, the "url" of each entry of
// "results", at most count. False when the request or the JSON failed.
bool searxngSearch(const QUrl &base, const QString &query, int count, int timeoutMs, QStringList *urls);

// Escapes &, <, > and quotes for XML text.
QString xmlEscape(const QString &text);

} // namespace velmora::searchd
