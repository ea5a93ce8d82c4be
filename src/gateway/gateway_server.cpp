/*
 * Serves the gateway over loopback HTTP with one poll loop and a pool of worker threads. The loop
 * accepts connections, feeds the bytes it reads into each connection's RequestHead under the
 * configured limits, and refuses or times out those that go wrong. A complete head goes to a
 * worker, which runs httplib's request processing on the checked head only and writes the
 * gateway's answer to the socket before a deadline. The worker then reports the descriptor back
 * through a non-blocking wake pipe, and the loop drains and closes it. stop() uses the same pipe
 * to wake the loop, and answerHead() runs the same processing into memory.
 */
#include "gateway/gateway_server.h"

#include "gateway/gateway.h"
#include "shell/logging.h"

#include <httplib.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <utility>
#include <vector>

namespace velmora::gateway {

namespace {

using Clock = std::chrono::steady_clock;

// What a refused or finished connection may still send before it is closed, so that the client
// reads its answer instead of a reset.
constexpr qsizetype kMaxDrainBytes = 64 * 1024;
// A finished or refused connection is still read for up to one second, and is closed sooner once
// more than kMaxDrainBytes have arrived.
constexpr std::chrono::milliseconds kDrainTime{1000};
// After the process ran out of descriptors, new connections wait this long in the backlog.
constexpr std::chrono::milliseconds kAcceptPause{100};

// Non-blocking, and MSG_NOSIGNAL makes a closed peer return an error rather than raise SIGPIPE;
// the result is ignored.
void sendBestEffort(int fd, QByteArrayView bytes)
{
    // A client that does not read gets what fits; it is being closed anyway.
    [[maybe_unused]] const ssize_t sent =
        ::send(fd, bytes.data(), size_t(bytes.size()), MSG_NOSIGNAL | MSG_DONTWAIT);
}

// Rounds up so that poll does not wake just before the deadline and spin: 1.2 ms left gives 2. A
// past deadline gives 0, and the cap of 60000 keeps the value in an int.
int millisecondsUntil(Clock::time_point when, Clock::time_point now)
{
    if (when <= now)
        return 0;
    const auto ms = std::chrono::ceil<std::chrono::milliseconds>(when - now).count();
    return int(std::min<long long>(ms, 60000));
}

void addressOf(int fd, bool peer, std::string &ip, int &port)
{
    sockaddr_in addr{};
    socklen_t length = sizeof(addr);
    const int rc = peer ? ::getpeername(fd, reinterpret_cast<sockaddr *>(&addr), &length)
                        : ::getsockname(fd, reinterpret_cast<sockaddr *>(&addr), &length);
    char text[INET_ADDRSTRLEN] = "127.0.0.1";
    if (rc == 0 && addr.sin_family == AF_INET)
        ::inet_ntop(AF_INET, &addr.sin_addr, text, sizeof(text));
    ip = text;
    port = rc == 0 ? ntohs(addr.sin_port) : 0;
}

// A checked head as httplib reads a request: the head's bytes, then the end of the stream.
class HeadStream : public httplib::Stream
{
public:
    // Keeps a reference to head, so the byte array must outlive the stream: job.head in a worker,
    // the argument in answerHead().
    explicit HeadStream(const QByteArray &head) : m_head(head) {}

    // Once the head is used up, reads return 0, which httplib takes as the end of the stream;
    // nothing is read from the socket itself.
    bool is_readable() const override { return m_read < m_head.size(); }
    bool is_writable() const override { return true; }
    ssize_t read(char *ptr, size_t size) override
    {
        const qsizetype n = std::min<qsizetype>(qsizetype(size), m_head.size() - m_read);
        std::memcpy(ptr, m_head.constData() + m_read, size_t(n));
        m_read += n;
        return ssize_t(n);
    }
    void get_remote_ip_and_port(std::string &ip, int &port) const override
    {
        ip = "127.0.0.1";
        port = 0;
    }
    void get_local_ip_and_port(std::string &ip, int &port) const override
    {
        ip = "127.0.0.1";
        port = 0;
    }
    // No socket stands behind this stream.
    socket_t socket() const override { return INVALID_SOCKET; }

private:
    const QByteArray &m_head;
    qsizetype m_read = 0;
};

// The answer collected in memory.
class BufferStream : public HeadStream
{
public:
    using HeadStream::HeadStream;
    // Never fails; the whole answer accumulates in out.
    ssize_t write(const char *ptr, size_t size) override
    {
        out.append(ptr, qsizetype(size));
        return ssize_t(size);
    }
    QByteArray out;
};

// The answer written to the client's socket, all of it before the deadline or nothing more.
class SocketStream : public HeadStream
{
public:
    SocketStream(int fd, const QByteArray &head, Clock::time_point deadline)
        : HeadStream(head), m_fd(fd), m_deadline(deadline)
    {
    }
    // Sends until every byte is out, retrying on EINTR and waiting for writability on EAGAIN. The
    // deadline is fixed at construction, so all writes of one answer share answerTime. It returns
    // -1 when the deadline has passed, poll times out, or send fails otherwise.
    ssize_t write(const char *ptr, size_t size) override
    {
        size_t done = 0;
        while (done < size) {
            const ssize_t n = ::send(m_fd, ptr + done, size - done, MSG_NOSIGNAL | MSG_DONTWAIT);
            if (n > 0) {
                done += size_t(n);
                continue;
            }
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
                const int left = millisecondsUntil(m_deadline, Clock::now());
                pollfd p{m_fd, POLLOUT, 0};
                if (left > 0 && ::poll(&p, 1, left) > 0)
                    continue;
            }
            return -1;
        }
        return ssize_t(size);
    }
    void get_remote_ip_and_port(std::string &ip, int &port) const override { addressOf(m_fd, true, ip, port); }
    void get_local_ip_and_port(std::string &ip, int &port) const override { addressOf(m_fd, false, ip, port); }
    socket_t socket() const override { return m_fd; }

private:
    int m_fd;
    Clock::time_point m_deadline;
};

// Reading means the loop is collecting the head. Answering means a worker owns the socket and the
// loop does not poll it. Draining means the answer is out and the write side shut. since is the
// accept time, used to choose whom to close; deadline is first the idle time, then the head time,
// then the drain time.
struct Connection
{
    enum class Phase { Reading, Answering, Draining };

    Connection(int fd_, int port, const HeadLimits &limits, Clock::time_point now,
               std::chrono::milliseconds idleTime)
        : fd(fd_), head(port, limits), since(now), deadline(now + idleTime)
    {
    }

    int fd;
    Phase phase = Phase::Reading;
    RequestHead head;
    Clock::time_point since;
    Clock::time_point deadline;
    qsizetype drained = 0;
};

} // namespace

// httplib's own request processing, fed a checked head: it parses the request and writes the
// answer that the gateway gives.
class GatewayServer::Processor : public httplib::Server
{
public:
    // The pre-routing handler answers every request, so httplib's routes never run. The lambda
    // holds the gateway by reference, so the gateway must outlive this Processor.
    explicit Processor(const Gateway &gateway)
    {
        set_pre_routing_handler([&gateway](const httplib::Request &req, httplib::Response &res) {
            const std::string host = req.get_header_value("Host");
            const GatewayReply r = gateway.answer(QByteArrayView(req.method.data(), qsizetype(req.method.size())),
                                                  QByteArrayView(req.target.data(), qsizetype(req.target.size())),
                                                  QByteArrayView(host.data(), qsizetype(host.size())));
            res.status = r.status;
            res.set_content(r.body.constData(), size_t(r.body.size()), r.contentType.constData());
            return httplib::Server::HandlerResponse::Handled;
        });
    }

    // Processes exactly one request per stream, with the connection marked to close; the returned
    // closed flag is ignored.
    void respond(httplib::Stream &stream)
    {
        bool closed = true;
        process_request(stream, true, closed, {});
    }
};

// The loop's helpers: the workers that answer complete heads, and the descriptors they hand back.
struct GatewayServer::Loop
{
    struct Job
    {
        int fd;
        QByteArray head;
    };

    Loop(Processor &processor, const ServerLimits &limits, int wakeFd)
        : m_processor(processor), m_limits(limits), m_wakeFd(wakeFd)
    {
        // At least one worker runs even when limits.workers is zero or negative.
        for (int i = 0; i < std::max(1, limits.workers); ++i)
            m_threads.emplace_back([this] { work(); });
    }

    ~Loop()
    {
        {
            std::lock_guard lock(m_mutex);
            m_stopping = true;
            // Queued jobs are dropped unanswered; their descriptors are closed by serve() after
            // the loop scope ends.
            m_jobs.clear(); // their descriptors belong to the loop's connections
        }
        m_wake.notify_all();
        for (std::thread &t : m_threads)
            t.join();
    }

    void push(int fd, QByteArray head)
    {
        {
            std::lock_guard lock(m_mutex);
            m_jobs.push_back({fd, std::move(head)});
        }
        m_wake.notify_one();
    }

    std::vector<int> takeAnswered()
    {
        std::lock_guard lock(m_mutex);
        return std::exchange(m_answered, {});
    }

private:
    // Each worker answers one head at a time with a deadline of answerTime from now. It shuts the
    // write side so the client sees the end of the answer, records the descriptor as answered, and
    // wakes the poll loop. Stopping returns at once, even with jobs still queued.
    void work()
    {
        while (true) {
            Job job;
            {
                std::unique_lock lock(m_mutex);
                m_wake.wait(lock, [this] { return m_stopping || !m_jobs.empty(); });
                if (m_stopping)
                    return;
                job = std::move(m_jobs.front());
                m_jobs.pop_front();
            }
            SocketStream stream(job.fd, job.head, Clock::now() + m_limits.answerTime);
            m_processor.respond(stream);
            ::shutdown(job.fd, SHUT_WR);
            {
                std::lock_guard lock(m_mutex);
                m_answered.push_back(job.fd);
            }
            // The pipe is non-blocking, so when it is full the byte is lost without blocking; the
            // loop still collects every answered descriptor on its next wake.
            [[maybe_unused]] const ssize_t woke = ::write(m_wakeFd, "a", 1);
        }
    }

    Processor &m_processor;
    const ServerLimits &m_limits;
    int m_wakeFd;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<Job> m_jobs;
    std::vector<int> m_answered;
    bool m_stopping = false;
    std::vector<std::thread> m_threads;
};

GatewayServer::GatewayServer(const Gateway &gateway, ServerLimits limits)
    : m_limits(limits), m_processor(std::make_unique<Processor>(gateway))
{
    // Without the pipe, serve() returns false at once.
    if (::pipe2(m_wakeFds, O_NONBLOCK | O_CLOEXEC) != 0)
        m_wakeFds[0] = m_wakeFds[1] = -1;
}

GatewayServer::~GatewayServer()
{
    stop();
    if (m_listenFd >= 0)
        ::close(m_listenFd);
    for (const int fd : m_wakeFds) {
        if (fd >= 0)
            ::close(fd);
    }
}

// Closes any earlier listening socket first and binds loopback only, with a backlog of 64.
// getsockname reports the real port when port is 0, and m_stopping is reset so that serve() can
// run again after a stop().
int GatewayServer::bind(int port)
{
    if (m_listenFd >= 0) {
        ::close(m_listenFd);
        m_listenFd = -1;
    }
    m_port = -1;
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    // SO_REUSEADDR only: a port another server holds must fail to bind.
    const int yes = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof(yes));
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(quint16(port));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof(addr);
    if (::bind(fd, reinterpret_cast<sockaddr *>(&addr), sizeof(addr)) != 0 || ::listen(fd, 64) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr *>(&addr), &length) != 0) {
        ::close(fd);
        return -1;
    }
    m_listenFd = fd;
    m_port = ntohs(addr.sin_port);
    m_stopping = false;
    return m_port;
}

bool GatewayServer::serve()
{
    if (m_listenFd < 0 || m_wakeFds[0] < 0)
        return false;
    m_running = true;
    std::vector<std::unique_ptr<Connection>> connections;
    // A default time point lies in the past, so accepting starts at once.
    Clock::time_point acceptPausedUntil;
    {
        // Scoped so that the Loop destructor joins the workers before the remaining descriptors
        // are closed below.
        Loop loop(*m_processor, m_limits, m_wakeFds[1]);
        std::vector<pollfd> polled;
        std::vector<Connection *> polledConnections;

        // The descriptor becomes -1; the entry is erased at the end of the iteration.
        const auto closeConnection = [](Connection &c) {
            ::close(c.fd);
            c.fd = -1;
        };
        const auto startDraining = [&](Connection &c, Clock::time_point now) {
            c.phase = Connection::Phase::Draining;
            c.deadline = now + kDrainTime;
            c.drained = 0;
        };
        const auto refuse = [&](Connection &c, int status, const char *reason, Clock::time_point now) {
            qCDebug(lcGateway) << "refused a request:" << status << reason;
            sendBestEffort(c.fd, closingAnswer(status, reason));
            ::shutdown(c.fd, SHUT_WR);
            startDraining(c, now);
        };
        // Makes room for a new connection: one that is done, else the one that has waited
        // longest for its head. False when every connection is being answered.
        const auto makeRoom = [&]() {
            Connection *victim = nullptr;
            for (const auto &c : connections) {
                if (c->fd < 0 || c->phase == Connection::Phase::Answering)
                    continue;
                const bool better = !victim ||
                                    (c->phase == Connection::Phase::Draining) >
                                        (victim->phase == Connection::Phase::Draining) ||
                                    ((c->phase == victim->phase) && c->since < victim->since);
                if (better)
                    victim = c.get();
            }
            if (!victim)
                return false;
            // Only a connection that has sent some bytes gets the 503; an idle one is closed
            // silently.
            if (victim->phase == Connection::Phase::Reading && victim->head.started())
                sendBestEffort(victim->fd, closingAnswer(503, "the gateway is busy"));
            closeConnection(*victim);
            return true;
        };
        const auto liveCount = [&]() {
            return qsizetype(std::count_if(connections.begin(), connections.end(),
                                           [](const auto &c) { return c->fd >= 0; }));
        };

        while (!m_stopping) {
            Clock::time_point now = Clock::now();
            polled.clear();
            polledConnections.clear();
            // polled[0] is the wake pipe and polled[1] the listening socket, where -1 makes poll
            // skip it while accepting is paused; polled[i + 2] belongs to polledConnections[i].
            polled.push_back({m_wakeFds[0], POLLIN, 0});
            const bool accepting = now >= acceptPausedUntil;
            polled.push_back({accepting ? m_listenFd : -1, POLLIN, 0});
            // Ends up as the earliest deadline to wake for; when there is none, the timeout is -1
            // and poll waits without limit.
            Clock::time_point next = accepting ? Clock::time_point::max() : acceptPausedUntil;
            for (const auto &c : connections) {
                // A connection being answered has no timer here and is not read, since its worker
                // owns the socket.
                if (c->phase == Connection::Phase::Answering)
                    continue;
                polled.push_back({c->fd, POLLIN, 0});
                polledConnections.push_back(c.get());
                next = std::min(next, c->deadline);
            }
            const int timeout = next == Clock::time_point::max() ? -1 : millisecondsUntil(next, now);
            if (::poll(polled.data(), nfds_t(polled.size()), timeout) < 0 && errno != EINTR)
                break;
            now = Clock::now();

            // Empties the pipe and moves every answered connection to Draining with a fresh drain
            // time. A byte from stop() also lands here, and the while condition then ends the
            // loop.
            if (polled[0].revents) {
                char sink[256];
                while (::read(m_wakeFds[0], sink, sizeof(sink)) > 0) {
                }
                for (const int fd : loop.takeAnswered()) {
                    for (const auto &c : connections) {
                        if (c->fd == fd)
                            startDraining(*c, now);
                    }
                }
            }

            for (size_t i = 0; i < polledConnections.size(); ++i) {
                Connection &c = *polledConnections[i];
                if (!polled[i + 2].revents || c.fd < 0)
                    continue;
                char buffer[4096];
                const ssize_t got = ::recv(c.fd, buffer, sizeof(buffer), 0);
                // These errors are spurious and change nothing. A return of 0 (the peer closed) or
                // any other error closes the connection.
                if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR))
                    continue;
                if (got <= 0) {
                    closeConnection(c);
                    continue;
                }
                if (c.phase == Connection::Phase::Draining) {
                    c.drained += got;
                    if (c.drained > kMaxDrainBytes)
                        closeConnection(c);
                    continue;
                }
                // The head timer starts with the first bytes: the deadline switches once from the
                // idle time to headTime, and later bytes do not extend it.
                const bool started = c.head.started();
                c.head.feed(QByteArrayView(buffer, got));
                if (!started)
                    c.deadline = now + m_limits.headTime;
                if (c.head.state() == RequestHead::State::Complete) {
                    c.phase = Connection::Phase::Answering;
                    // The worker gets its own copy of the head; the loop ignores this descriptor
                    // until the worker reports it answered.
                    loop.push(c.fd, c.head.head());
                } else if (c.head.state() == RequestHead::State::Refused) {
                    refuse(c, c.head.status(), c.head.reason(), now);
                }
            }

            if (polled[1].revents & POLLIN) {
                while (true) {
                    // Accepts every pending connection in one pass.
                    const int fd = ::accept4(m_listenFd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
                    if (fd < 0) {
                        // When descriptors or memory run out, the listening socket is left
                        // unpolled for kAcceptPause. Other errors, EAGAIN included, just end the
                        // pass.
                        if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM)
                            acceptPausedUntil = now + kAcceptPause;
                        break;
                    }
                    // At the limit, makeRoom() closes one connection. When every connection is
                    // being answered, the newcomer gets a 503 and is closed at once.
                    if (liveCount() >= m_limits.maxConnections && !makeRoom()) {
                        sendBestEffort(fd, closingAnswer(503, "the gateway is busy"));
                        ::close(fd);
                        continue;
                    }
                    connections.push_back(
                        std::make_unique<Connection>(fd, m_port, m_limits.head, now, m_limits.idleTime));
                }
            }

            // Answering connections never time out here; their write deadline bounds them. A
            // Reading connection that has sent bytes gets a 408, and idle or draining ones are
            // closed silently.
            for (const auto &c : connections) {
                if (c->fd < 0 || c->phase == Connection::Phase::Answering || c->deadline > now)
                    continue;
                if (c->phase == Connection::Phase::Reading && c->head.started())
                    sendBestEffort(c->fd, closingAnswer(408, "the request head took too long"));
                closeConnection(*c);
            }
            std::erase_if(connections, [](const auto &c) { return c->fd < 0; });
        }
    } // the workers are done before their descriptors close
    // Only descriptors the loop still owns remain, and the workers have already been joined.
    for (const auto &c : connections) {
        if (c->fd >= 0)
            ::close(c->fd);
    }
    ::close(m_listenFd);
    m_listenFd = -1;
    m_running = false;
    return true;
}

int GatewayServer::start()
{
    // Catches -1; bind(0) never yields port 0 on success.
    if (bind(0) <= 0)
        return -1;
    m_thread = std::thread([this] { serve(); });
    // stop() must find the loop running.
    for (int i = 0; i < 500 && !m_running; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    // Returns the port even if the loop has not started after about one second of waiting (500
    // checks of 2 ms).
    return m_port;
}

// Sets the flag and writes a byte so that a blocked poll wakes at once, then joins the thread of
// start(). When serve() runs on a thread of the caller's own, this only signals it.
void GatewayServer::stop()
{
    m_stopping = true;
    if (m_wakeFds[1] >= 0) {
        [[maybe_unused]] const ssize_t woke = ::write(m_wakeFds[1], "s", 1);
    }
    if (m_thread.joinable())
        m_thread.join();
}

// Runs the same processing with no socket and returns the raw HTTP answer; head must be a
// complete, checked head.
QByteArray GatewayServer::answerHead(const QByteArray &head) const
{
    BufferStream stream(head);
    m_processor->respond(stream);
    return stream.out;
}

} // namespace velmora::gateway
