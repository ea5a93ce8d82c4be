#pragma once

// Loopback stand-ins for the web-search APIs the gateway's back ends speak, answering as their
// public documentation describes: a MediaWiki Action API (generator=search with prop=info and
// inprop=url, formatversion=2), a SearXNG instance's JSON API and the Brave Search Web Search
// API.

#include "test_server.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <mutex>
#include <optional>

namespace velmora::test {

struct StandInResult
{
    QString title;
    QString url;
};

// What both stand-ins can be told to do instead of answering normally.
struct StandInFault
{
    int status = 200;                // answer with this status (and the body below or a short text)
    std::string retryAfter;          // Retry-After header, when not empty
    std::optional<std::string> body; // this body instead of the JSON answer
};

class SearchStandIn
{
public:
    virtual ~SearchStandIn() = default;

    TestServer server;

    void setResults(QList<StandInResult> results)
    {
        std::lock_guard lock(m_mutex);
        m_results = std::move(results);
    }
    // Faults for the next requests, one per request; the last one stays.
    void setFaults(QList<StandInFault> faults)
    {
        std::lock_guard lock(m_mutex);
        m_faults = std::move(faults);
    }
    int requests() const
    {
        std::lock_guard lock(m_mutex);
        return m_requests;
    }
    httplib::Params lastParams() const
    {
        std::lock_guard lock(m_mutex);
        return m_lastParams;
    }
    std::string lastUserAgent() const
    {
        std::lock_guard lock(m_mutex);
        return m_lastUserAgent;
    }
    // Every request's headers, in order.
    QList<httplib::Headers> requestHeaders() const
    {
        std::lock_guard lock(m_mutex);
        return m_headers;
    }
    // Every request's parameters, in order.
    QList<httplib::Params> requestParams() const
    {
        std::lock_guard lock(m_mutex);
        return m_params;
    }

protected:
    // Answers one request: a fault when one is set, else answer(params, results).
    void respond(const httplib::Request &req, httplib::Response &res)
    {
        std::lock_guard lock(m_mutex);
        ++m_requests;
        m_lastParams = req.params;
        m_params.append(req.params);
        m_headers.append(req.headers);
        m_lastUserAgent = req.get_header_value("User-Agent");
        StandInFault fault;
        if (!m_faults.isEmpty())
            fault = m_faults.size() > 1 ? m_faults.takeFirst() : m_faults.first();
        if (!fault.retryAfter.empty())
            res.set_header("Retry-After", fault.retryAfter);
        if (fault.status != 200 || fault.body) {
            res.status = fault.status;
            res.set_content(fault.body.value_or("Error"), fault.body ? "application/json" : "text/plain");
            return;
        }
        res.set_content(answer(req, m_results).toStdString(), "application/json; charset=utf-8");
    }
    virtual QByteArray answer(const httplib::Request &req, const QList<StandInResult> &results) = 0;

private:
    mutable std::mutex m_mutex;
    QList<StandInResult> m_results;
    QList<StandInFault> m_faults;
    int m_requests = 0;
    httplib::Params m_lastParams;
    std::string m_lastUserAgent;
    QList<httplib::Params> m_params;
    QList<httplib::Headers> m_headers;
};

// GET /w/api.php?action=query&generator=search&gsrsearch=Q&gsrwhat=W&gsrlimit=N&prop=info
//     &inprop=url&format=json&formatversion=2
// Pages come in page-id order, which is not the rank order: each carries its rank in "index".
// By default every result set is the answer, whatever the query (a ranking service). Given the
// results' article texts, it searches like a plain MediaWiki's database search: a page is found
// when its title (gsrwhat=title, or no gsrwhat at all) or its text (gsrwhat=text) holds every
// word of the query, without regard to case.
class MediaWikiStandIn : public SearchStandIn
{
public:
    bool start()
    {
        server.http().Get("/w/api.php",
                          [this](const httplib::Request &req, httplib::Response &res) { respond(req, res); });
        return server.start();
    }
    QString apiUrl() const { return server.url(QStringLiteral("/w/api.php")); }
    // The article text of each result, by title; empty: every result set answers every query.
    void setArticleTexts(QHash<QString, QString> textByTitle)
    {
        std::lock_guard lock(m_textsMutex);
        m_textByTitle = std::move(textByTitle);
    }

protected:
    QByteArray answer(const httplib::Request &req, const QList<StandInResult> &all) override
    {
        const auto param = [&req](const char *key) { return req.get_param_value(key); };
        const std::string what = param("gsrwhat");
        if (param("action") != "query" || param("generator") != "search" || param("prop") != "info" ||
            param("inprop") != "url" || param("format") != "json" || param("formatversion") != "2" ||
            param("gsrsearch").empty() || !(what.empty() || what == "title" || what == "text")) {
            QJsonObject error{{"code", "badparams"}, {"info", "Unexpected parameters."}};
            return QJsonDocument(QJsonObject{{"error", error}}).toJson(QJsonDocument::Compact);
        }
        std::lock_guard lock(m_textsMutex);
        QList<StandInResult> results;
        if (m_textByTitle.isEmpty()) {
            results = all;
        } else {
            const QStringList words =
                QString::fromStdString(param("gsrsearch")).split(u' ', Qt::SkipEmptyParts);
            for (const StandInResult &r : all) {
                const QString searched = what == "text" ? m_textByTitle.value(r.title) : r.title;
                if (std::all_of(words.begin(), words.end(), [&searched](const QString &word) {
                        return searched.contains(word, Qt::CaseInsensitive);
                    }))
                    results.append(r);
            }
        }
        const int limit = std::stoi(param("gsrlimit").empty() ? "10" : param("gsrlimit"));
        const qsizetype n = qMin<qsizetype>(limit, results.size());
        if (n == 0)
            return QByteArrayLiteral("{\"batchcomplete\":true}");
        // Page ids fall with the rank, so the array (in page-id order) is the ranking reversed.
        QJsonArray pages;
        for (qsizetype i = n - 1; i >= 0; --i) {
            const StandInResult &r = results.at(i);
            pages.append(QJsonObject{{"pageid", int(1000 - i)},
                                     {"ns", 0},
                                     {"title", r.title},
                                     {"index", int(i + 1)},
                                     {"contentmodel", "wikitext"},
                                     {"pagelanguage", "en"},
                                     {"touched", "2024-01-01T00:00:00Z"},
                                     {"length", 1000},
                                     {"fullurl", r.url},
                                     {"editurl", r.url + QStringLiteral("?action=edit")},
                                     {"canonicalurl", r.url}});
        }
        QJsonObject top{{"batchcomplete", true}, {"query", QJsonObject{{"pages", pages}}}};
        if (n < results.size())
            top.insert("continue", QJsonObject{{"gsroffset", int(n)}, {"continue", "gsroffset||"}});
        return QJsonDocument(top).toJson(QJsonDocument::Compact);
    }

private:
    std::mutex m_textsMutex;
    QHash<QString, QString> m_textByTitle;
};

// GET /search?q=Q&format=json; any other format gets 403, as an instance without JSON output.
class SearxngStandIn : public SearchStandIn
{
public:
    bool start()
    {
        server.http().Get("/search", [this](const httplib::Request &req, httplib::Response &res) {
            if (req.get_param_value("format") != "json") {
                res.status = 403;
                res.set_content("Forbidden", "text/plain");
                return;
            }
            respond(req, res);
        });
        return server.start();
    }
    QString baseUrl() const { return server.url(QStringLiteral("/")); }

protected:
    QByteArray answer(const httplib::Request &req, const QList<StandInResult> &results) override
    {
        QJsonArray entries;
        int position = 1;
        for (const StandInResult &r : results) {
            entries.append(QJsonObject{{"url", r.url},
                                       {"title", r.title},
                                       {"content", "..."},
                                       {"engine", "stand-in"},
                                       {"engines", QJsonArray{"stand-in"}},
                                       {"positions", QJsonArray{position++}},
                                       {"score", 1.0},
                                       {"category", "general"}});
        }
        const QJsonObject top{{"query", QString::fromStdString(req.get_param_value("q"))},
                              {"number_of_results", 0},
                              {"results", entries},
                              {"answers", QJsonArray()},
                              {"corrections", QJsonArray()},
                              {"infoboxes", QJsonArray()},
                              {"suggestions", QJsonArray()},
                              {"unresponsive_engines", QJsonArray()}};
        return QJsonDocument(top).toJson(QJsonDocument::Compact);
    }
};

// GET /res/v1/web/search?q=Q&count=N&offset=P with X-Subscription-Token: KEY. count is 1 to 20
// (20 when absent); offset counts pages of count results, 0 to 9; q holds at most 400 characters
// and 50 words. Anything else is refused with 422 and the API's error object, as is a wrong or
// missing key (422 SUBSCRIPTION_TOKEN_INVALID, as the service answers it). A page holds
// results [offset * count, offset * count + count); "web" is left out when it holds none, and
// query.more_results_available says whether more follow. With overlap set, each page after the
// first starts with the last address of the page before it, as the API allows.
class BraveStandIn : public SearchStandIn
{
public:
    explicit BraveStandIn(std::string key = "BSAtestkey0123456789") : m_key(std::move(key)) {}

    bool start()
    {
        server.http().Get(kPath, [this](const httplib::Request &req, httplib::Response &res) {
            if (req.get_header_value("X-Subscription-Token") != m_key) {
                ++m_refusals;
                refuse(res, "SUBSCRIPTION_TOKEN_INVALID", "The provided subscription token is invalid.");
                return;
            }
            const QString q = QString::fromStdString(req.get_param_value("q"));
            const int count = req.has_param("count") ? std::atoi(req.get_param_value("count").c_str()) : 20;
            const int offset = req.has_param("offset") ? std::atoi(req.get_param_value("offset").c_str()) : 0;
            if (q.trimmed().isEmpty() || q.size() > 400 || q.split(u' ', Qt::SkipEmptyParts).size() > 50 ||
                count < 1 || count > 20 || offset < 0 || offset > 9) {
                refuse(res, "VALIDATION", "Unable to validate request parameter(s)");
                return;
            }
            respond(req, res);
        });
        return server.start();
    }
    QString apiUrl() const { return server.url(QString::fromLatin1(kPath)); }
    QString key() const { return QString::fromStdString(m_key); }
    void setOverlap(bool overlap) { m_overlap = overlap; }
    int refusals() const { return m_refusals; }

    // The API's error object.
    static std::string errorBody(int status, const std::string &code, const std::string &detail)
    {
        const QJsonObject error{{"id", "0c7a1f6e-stand-in"},
                                {"status", status},
                                {"code", QString::fromStdString(code)},
                                {"detail", QString::fromStdString(detail)},
                                {"meta", QJsonObject()}};
        return QJsonDocument(QJsonObject{{"type", "ErrorResponse"}, {"error", error}, {"time", 1754364294}})
            .toJson(QJsonDocument::Compact)
            .toStdString();
    }

    static constexpr const char *kPath = "/res/v1/web/search";

protected:
    QByteArray answer(const httplib::Request &req, const QList<StandInResult> &results) override
    {
        const QString q = QString::fromStdString(req.get_param_value("q"));
        const int count = req.has_param("count") ? std::atoi(req.get_param_value("count").c_str()) : 20;
        const int offset = req.has_param("offset") ? std::atoi(req.get_param_value("offset").c_str()) : 0;
        const qsizetype first = qsizetype(offset) * count;
        QJsonArray entries;
        if (m_overlap && offset > 0 && first - 1 < results.size())
            entries.append(entry(results.at(first - 1)));
        for (qsizetype i = first; i < results.size() && i < first + count; ++i) {
            if (entries.size() == count)
                break;
            entries.append(entry(results.at(i)));
        }
        QJsonObject top{{"type", "search"},
                        {"query", QJsonObject{{"original", q},
                                              {"more_results_available", first + count < results.size()}}}};
        if (!entries.isEmpty())
            top.insert("web", QJsonObject{{"type", "search"}, {"results", entries}, {"family_friendly", true}});
        return QJsonDocument(top).toJson(QJsonDocument::Compact);
    }

private:
    static QJsonObject entry(const StandInResult &r)
    {
        return QJsonObject{{"type", "search_result"},
                           {"title", r.title},
                           {"url", r.url},
                           {"description", "..."},
                           {"is_source_local", false},
                           {"language", "en"}};
    }
    static void refuse(httplib::Response &res, const std::string &code, const std::string &detail)
    {
        res.status = 422;
        res.set_content(errorBody(422, code, detail), "application/json");
    }
    std::string m_key;
    bool m_overlap = false;
    std::atomic<int> m_refusals{0};
};

} // namespace velmora::test
