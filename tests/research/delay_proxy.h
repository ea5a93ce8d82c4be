#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace velmora::test {

// A TCP relay on 127.0.0.1 in front of a server on 127.0.0.1: every burst of bytes it reads is
// passed on `delay` later, in both directions, as over a network of that one-way latency (a zero
// delay passes bytes on at once). It counts the connections it accepts, which is how many
// connections, and so TLS handshakes, a client opened to the server. It relays until stop() or
// its destructor; each connection has a thread of its own.
class DelayProxy
{
public:
    DelayProxy(std::uint16_t targetPort, std::chrono::milliseconds delay);
    ~DelayProxy();
    DelayProxy(const DelayProxy &) = delete;
    DelayProxy &operator=(const DelayProxy &) = delete;

    // Listens on a free port of 127.0.0.1; false when that failed.
    bool start();
    void stop();

    std::uint16_t port() const { return m_port; }
    int connections() const { return m_connections.load(); }

private:
    void acceptLoop();
    void relay(int client);

    std::uint16_t m_targetPort;
    std::chrono::milliseconds m_delay;
    int m_listener = -1;
    int m_wake[2] = {-1, -1}; // written to once by stop() to wake every poll
    std::uint16_t m_port = 0;
    std::atomic<bool> m_stopping{false};
    std::atomic<int> m_connections{0};
    std::thread m_acceptor;
    std::mutex m_mutex;
    std::vector<std::thread> m_relays;
};

} // namespace velmora::test
