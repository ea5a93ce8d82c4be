/*
 * Wraps a cpp-httplib server that runs on its own thread for tests. start() binds a free port on
 * the host and listens in the background until stop() ends the server and joins the thread.
 * serve() registers fixed GET and POST answers, and primaryAnswer and fallbackAnswer build the XML
 * that serveSearchServices hands to the search endpoints.
 */
#include "test_server.h"

#include <chrono>

namespace velmora::test {

TestServer::~TestServer()
{
    stop();
}

bool TestServer::start(const char *host)
{
    m_host = QString::fromLatin1(host);
    // Binds a port picked by the system; a value of zero or less means binding failed.
    m_port = m_server.bind_to_any_port(host);
    if (m_port <= 0)
        return false;
    // listen_after_bind blocks on this thread until m_server.stop() is called.
    m_thread = std::thread([this] { m_server.listen_after_bind(); });
    // stop() only reaches a server that is already running: wait until it is.
    for (int i = 0; i < 500 && !m_server.is_running(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    return true;
}

void TestServer::stop()
{
    // The thread is joinable only after a successful start(), so a second stop() does nothing.
    if (m_thread.joinable()) {
        m_server.stop();
        m_thread.join();
    }
}

QString TestServer::url(const QString &path) const
{
    return QStringLiteral("http://%1:%2").arg(m_host).arg(m_port) + path;
}

void TestServer::serve(const std::string &path, const std::string &body, const std::string &contentType,
                       int status)
{
    // Captures by value, so the handler keeps its own copies after the caller's strings are gone.
    const auto handler = [body, contentType, status](const httplib::Request &, httplib::Response &res) {
        res.status = status;
        res.set_content(body, contentType.c_str());
    };
    m_server.Get(path, handler);
    m_server.Post(path, handler);
}

void TestServer::serveSearchServices(const std::string &primaryAnswer, const std::string &fallbackAnswer,
                                     const std::string &appId)
{
    serve("/GetAppID.asp", appId, "text/plain");
    serve("/ysearch/web/v1/.*", primaryAnswer, "text/xml; charset=utf-8");
    serve("/xml.aspx", fallbackAnswer, "text/xml; charset=utf-8");
}

static std::string escaped(const QString &url)
{
    // HTML escaping keeps addresses with query strings valid XML: "?a=1&b=2" becomes
    // "?a=1&amp;b=2".
    return url.toHtmlEscaped().toStdString();
}

std::string TestServer::primaryAnswer(const QStringList &urls)
{
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ysearchresponse><resultset_web>";
    for (const QString &url : urls)
        xml += "<result><url>" + escaped(url) + "</url></result>";
    return xml + "</resultset_web></ysearchresponse>\n";
}

std::string TestServer::fallbackAnswer(const QStringList &urls)
{
    std::string xml = "<?xml version=\"1.0\" encoding=\"utf-8\" ?>\n<SearchResponse><web:Web><web:Results>";
    for (const QString &url : urls)
        xml += "<web:WebResult><web:CacheUrl>" + escaped(url) + "</web:CacheUrl></web:WebResult>";
    return xml + "</web:Results></web:Web></SearchResponse>\n";
}

} // namespace velmora::test
