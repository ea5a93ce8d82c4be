#include "test_server.h"

#include <chrono>

namespace velmora::test {

TestServer::~TestServer()
{
    stop();
}

bool TestServer::start()
{
    m_port = m_server.bind_to_any_port("127.0.0.1");
    if (m_port <= 0)
        return false;
    m_thread = std::thread([this] { m_server.listen_after_bind(); });
    // stop() only reaches a server that is already running: wait until it is.
    for (int i = 0; i < 500 && !m_server.is_running(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    return true;
}

void TestServer::stop()
{
    if (m_thread.joinable()) {
        m_server.stop();
        m_thread.join();
    }
}

QString TestServer::url(const QString &path) const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(m_port) + path;
}

void TestServer::serve(const std::string &path, const std::string &body, const std::string &contentType,
                       int status)
{
    const auto handler = [body, contentType, status](const httplib::Request &, httplib::Response &res) {
        res.status = status;
        res.set_content(body, contentType.c_str());
    };
    m_server.Get(path, handler);
    m_server.Post(path, handler);
}

} // namespace velmora::test
