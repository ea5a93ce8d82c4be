#pragma once

// Loopback stand-ins for the web-search APIs the gateway's back ends speak, answering as their
// public documentation describes: a MediaWiki Action API (generator=search with prop=info and
// inprop=url, formatversion=2) and a SearXNG instance's JSON API.

#include "test_server.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <algorithm>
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

protected:
    // Answers one request: a fault when one is set, else answer(params, results).
    void respond(const httplib::Request &req, httplib::Response &res)
    {
        std::lock_guard lock(m_mutex);
        ++m_requests;
        m_lastParams = req.params;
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

} // namespace velmora::test
