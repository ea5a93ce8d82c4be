#pragma once

#include "shell/service_settings.h"

#include <httplib.h>

#include <QString>
#include <QStringList>

#include <string>
#include <thread>

namespace velmora::test {

// A web server on 127.0.0.1 at a free port, for tests. Register handlers on http() (or with
// serve()) before start(); stop() (or the destructor) shuts it down.
class TestServer
{
public:
    TestServer() = default;
    ~TestServer();
    TestServer(const TestServer &) = delete;
    TestServer &operator=(const TestServer &) = delete;

    httplib::Server &http() { return m_server; }

    // Binds to a free port of host (a loopback address: all of 127.0.0.0/8 reaches this
    // machine) and serves in a background thread. False when binding failed.
    bool start(const char *host = "127.0.0.1");
    void stop();

    int port() const { return m_port; }
    // "http://<host>:<port>" followed by path.
    QString url(const QString &path = QString()) const;

    // Answers GET and POST on path (an exact path, or a regular expression as httplib takes
    // it) with a fixed body.
    void serve(const std::string &path, const std::string &body,
               const std::string &contentType = "text/html; charset=utf-8", int status = 200);

    // Answers the three search endpoints: the application id, then the given primary and
    // fallback answers (bodies as they are: empty, without addresses, hostile...).
    void serveSearchServices(const std::string &primaryAnswer, const std::string &fallbackAnswer,
                             const std::string &appId = "TESTAPPID");

    // Service settings that point all three endpoints at this server.
    ServiceSettings services() const { return ServiceSettings::forGateway(QUrl(url())); }

    // Answers in the forms the search client reads, with one element per address.
    static std::string primaryAnswer(const QStringList &urls);
    static std::string fallbackAnswer(const QStringList &urls);

private:
    httplib::Server m_server;
    std::thread m_thread;
    QString m_host;
    int m_port = -1;
};

} // namespace velmora::test
