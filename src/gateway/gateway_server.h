#pragma once

#include "gateway/request_head.h"

#include <QByteArray>
#include <QByteArrayView>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

namespace velmora::gateway {

class Gateway;

// What the server lets one client hold.
struct ServerLimits
{
    HeadLimits head;
    // Open connections at most. At the bound a new connection takes the place of the one that
    // has waited longest for its head; when every one is being answered, it is refused at once.
    int maxConnections = 128;
    std::chrono::milliseconds headTime{5000}; // from the first byte to the end of the head
    std::chrono::milliseconds idleTime{5000}; // from the connection to its first byte
    std::chrono::milliseconds answerTime{5000}; // to write one answer
    int workers = 16;                           // answers made at once
};

// The gateway served over HTTP on 127.0.0.1. One thread reads every connection's request head
// within the bounds of ServerLimits (RequestHead); only a complete head that passed its checks
// reaches a worker, which answers it through cpp-httplib's request processing and the gateway.
// Every answer closes its connection; what a client sends after its head is never read as a
// request. Clients that trickle, stall or flood therefore cost a bounded slot and a bounded
// buffer each and never hold a worker.
class GatewayServer
{
public:
    explicit GatewayServer(const Gateway &gateway, ServerLimits limits = ServerLimits());
    ~GatewayServer();
    GatewayServer(const GatewayServer &) = delete;
    GatewayServer &operator=(const GatewayServer &) = delete;

    // Binds 127.0.0.1:port (0: a free port). Returns the bound port, or -1.
    int bind(int port);
    // Serves until stop(); false when serving could not begin (nothing bound).
    bool serve();
    // bind(0) and serve in a background thread. Returns the port, or -1.
    int start();
    // Ends serve() (from any thread) and waits for a background thread.
    void stop();
    bool isRunning() const { return m_running.load(); }
    int port() const { return m_port; }

    // The bytes written back for one complete head, as a worker answers it (no socket).
    QByteArray answerHead(const QByteArray &head) const;

private:
    struct Loop;
    class Processor;

    ServerLimits m_limits;
    std::unique_ptr<Processor> m_processor;
    int m_listenFd = -1;
    int m_wakeFds[2] = {-1, -1};
    int m_port = -1;
    std::atomic<bool> m_running{false};
    std::atomic<bool> m_stopping{false};
    std::thread m_thread;
};

} // namespace velmora::gateway
