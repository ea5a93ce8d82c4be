#include "delay_proxy.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <deque>
#include <string>

namespace velmora::test {

namespace {

using Clock = std::chrono::steady_clock;

sockaddr_in loopback(std::uint16_t port)
{
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
}

// TCP_NODELAY sends each chunk as soon as it falls due. O_NONBLOCK makes send and recv return
// EAGAIN instead of stalling the one thread that serves both directions.
void tune(int fd)
{
    const int one = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
}

// Bytes read from one side, waiting to be written to the other.
struct Direction
{
    int from;
    int to;
    // due is the read time plus the delay. written counts the bytes already sent, so a partial
    // send resumes where it stopped.
    struct Chunk
    {
        Clock::time_point due;
        std::string bytes;
        size_t written = 0;
    };
    std::deque<Chunk> queue;
    bool ended = false;   // `from` has nothing more to send
    bool closed = false;  // and everything was passed on
    bool blocked = false; // `to` took no more bytes
};

} // namespace

DelayProxy::DelayProxy(std::uint16_t targetPort, std::chrono::milliseconds delay)
    : m_targetPort(targetPort), m_delay(delay)
{
}

// Joins every thread before the members go. stop() acts only once, so calling it again after an
// explicit stop() does nothing.
DelayProxy::~DelayProxy()
{
    stop();
}

bool DelayProxy::start()
{
    if (pipe(m_wake) != 0)
        return false;
    m_listener = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address = loopback(0);
    socklen_t length = sizeof address;
    if (m_listener < 0 || bind(m_listener, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0 ||
        listen(m_listener, 64) != 0 ||
        getsockname(m_listener, reinterpret_cast<sockaddr *>(&address), &length) != 0)
        return false;
    // getsockname gives the port the system chose for port 0.
    m_port = ntohs(address.sin_port);
    m_acceptor = std::thread([this] { acceptLoop(); });
    return true;
}

void DelayProxy::stop()
{
    // exchange lets only the first call act; any later call returns at once.
    if (m_stopping.exchange(true))
        return;
    if (m_wake[1] >= 0) {
        const char byte = 0;
        [[maybe_unused]] const ssize_t n = write(m_wake[1], &byte, 1); // never read: wakes every poll
    }
    if (m_acceptor.joinable())
        m_acceptor.join();
    // The acceptor is joined first, so m_relays can no longer grow. The list is swapped out under
    // the lock so that the joins do not hold it.
    std::vector<std::thread> relays;
    {
        std::lock_guard lock(m_mutex);
        relays.swap(m_relays);
    }
    for (std::thread &relay : relays)
        relay.join();
    for (int fd : {m_listener, m_wake[0], m_wake[1]}) {
        if (fd >= 0)
            close(fd);
    }
    m_listener = m_wake[0] = m_wake[1] = -1;
}

void DelayProxy::acceptLoop()
{
    while (!m_stopping) {
        pollfd fds[2] = {{m_listener, POLLIN, 0}, {m_wake[0], POLLIN, 0}};
        if (poll(fds, 2, -1) < 0 && errno != EINTR)
            return;
        // Any event on the wake pipe ends the loop, even with a connection waiting.
        if (fds[1].revents)
            return;
        if (!(fds[0].revents & POLLIN))
            continue;
        const int client = accept(m_listener, nullptr, nullptr);
        if (client < 0)
            continue;
        // The count rises before the relay connects to the target, so a connection that fails
        // there still counts.
        ++m_connections;
        std::lock_guard lock(m_mutex);
        m_relays.emplace_back([this, client] { relay(client); });
    }
}

void DelayProxy::relay(int client)
{
    const int upstream = socket(AF_INET, SOCK_STREAM, 0);
    const sockaddr_in target = loopback(m_targetPort);
    // This connect blocks, because tune() runs only afterwards. If the target cannot be reached,
    // the client is closed at once.
    if (upstream < 0 || connect(upstream, reinterpret_cast<const sockaddr *>(&target), sizeof target) != 0) {
        close(client);
        if (upstream >= 0)
            close(upstream);
        return;
    }
    tune(client);
    tune(upstream);
    // ways[0] carries client to target; ways[1] carries target to client.
    Direction ways[2] = {{client, upstream, {}}, {upstream, client, {}}};
    char buffer[65536];
    bool broken = false;
    while (!m_stopping && !broken && !(ways[0].closed && ways[1].closed)) {
        // Pass on what is due; close a side's sending half once all it sent was passed on.
        Clock::time_point next = Clock::time_point::max();
        for (Direction &way : ways) {
            way.blocked = false;
            while (!way.queue.empty() && way.queue.front().due <= Clock::now()) {
                Direction::Chunk &chunk = way.queue.front();
                const ssize_t n = send(way.to, chunk.bytes.data() + chunk.written,
                                       chunk.bytes.size() - chunk.written, MSG_NOSIGNAL);
                if (n < 0) {
                    // On EAGAIN the way is marked blocked, so the poll below waits for POLLOUT on
                    // its receiving socket instead of a timeout. Any other error ends the
                    // connection.
                    if (errno == EAGAIN || errno == EWOULDBLOCK)
                        way.blocked = true;
                    else
                        broken = true;
                    break;
                }
                chunk.written += size_t(n);
                if (chunk.written == chunk.bytes.size())
                    way.queue.pop_front();
            }
            if (!way.queue.empty() && !way.blocked)
                next = std::min(next, way.queue.front().due);
            // Half-closes the receiver once its sender has ended and everything has been passed
            // on. The receiver then sees end of stream while the other direction keeps flowing.
            if (way.ended && way.queue.empty() && !way.closed) {
                shutdown(way.to, SHUT_WR);
                way.closed = true;
            }
        }
        if (broken || (ways[0].closed && ways[1].closed))
            break;
        pollfd fds[3] = {{client, 0, 0}, {upstream, 0, 0}, {m_wake[0], POLLIN, 0}};
        // fds[k] is the socket that way k reads from and the one that way 1-k writes to. That is
        // why POLLOUT is asked for when the other way is blocked.
        for (int k = 0; k < 2; ++k) {
            if (!ways[k].ended)
                fds[k].events |= POLLIN;
            if (ways[1 - k].blocked)
                fds[k].events |= POLLOUT;
        }
        int timeoutMs = -1;
        if (next != Clock::time_point::max()) {
            // ceil stops poll from waking just before the due time and spinning. For example, 2.3
            // ms left gives 3 ms, and a due time already past gives 0.
            const auto wait = std::chrono::ceil<std::chrono::milliseconds>(next - Clock::now()).count();
            timeoutMs = int(std::max<long long>(0, wait));
        }
        if (poll(fds, 3, timeoutMs) < 0 && errno != EINTR)
            break;
        if (fds[2].revents)
            break;
        for (int k = 0; k < 2; ++k) {
            // POLLHUP and POLLERR also lead to recv, which then returns 0 or an error and ends
            // that direction.
            if (ways[k].ended || !(fds[k].revents & (POLLIN | POLLHUP | POLLERR)))
                continue;
            const ssize_t n = recv(ways[k].from, buffer, sizeof buffer, 0);
            if (n > 0)
                ways[k].queue.push_back({Clock::now() + m_delay, std::string(buffer, size_t(n))});
            else if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK))
                ways[k].ended = true;
        }
    }
    // Reached when both directions are closed, on a broken send, on a poll failure or on stop.
    close(client);
    close(upstream);
}

} // namespace velmora::test
