// velmora-searchd under a hostile local client. Each row starts a fresh server, runs one attack
// against it while a normal client keeps searching, and then checks that every normal search
// was answered within a second, that the attack got nothing but refusals, and that the
// server's peak memory stayed under 100 MB.

#include "gateway/gateway.h"
#include "velmora_config.h"

#include <QFile>
#include <QProcess>
#include <QTcpServer>
#include <QTest>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

namespace {

const QString kProgram = QStringLiteral(VELMORA_BINARY_DIR "/velmora-searchd");
const QString kCorpus = QStringLiteral(VELMORA_TESTS_DIR "/research/data/searchd_corpus");

int connectTo(int port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(quint16(port));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // A send that cannot go on within a second fails, so an attacker thread sees a full
    // buffer as the end of its connection instead of waiting for ever.
    timeval second{1, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &second, sizeof(second));
    if (::connect(fd, reinterpret_cast<sockaddr *>(&addr), sizeof(addr)) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

bool sendAll(int fd, const QByteArray &bytes)
{
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::send(fd, bytes.constData() + done, size_t(bytes.size() - done), MSG_NOSIGNAL);
        if (n <= 0)
            return false;
        done += n;
    }
    return true;
}

// Whether `reply` holds a whole answer: its head and as many body bytes as it declares.
bool isWhole(const QByteArray &reply)
{
    const qsizetype headEnd = reply.indexOf("\r\n\r\n");
    if (headEnd < 0)
        return false;
    const qsizetype at = reply.indexOf("Content-Length: ");
    if (at < 0 || at > headEnd)
        return false;
    const qsizetype length = reply.mid(at + 16, reply.indexOf('\r', at) - at - 16).toLongLong();
    return reply.size() >= headEnd + 4 + length;
}

// Everything the server sends until it closes the connection (or, with `whole`, until a whole
// answer is in) or the time is up.
QByteArray readUntilClosed(int fd, std::chrono::milliseconds within, bool *closed = nullptr, bool whole = false)
{
    QByteArray reply;
    const Clock::time_point deadline = Clock::now() + within;
    if (closed)
        *closed = false;
    while (!(whole && isWhole(reply))) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0)
            return reply;
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, int(left)) <= 0)
            return reply;
        char buffer[4096];
        const ssize_t n = ::recv(fd, buffer, sizeof(buffer), 0);
        if (n <= 0) {
            if (closed)
                *closed = true;
            return reply;
        }
        reply.append(buffer, n);
    }
    return reply;
}

QByteArray searchRequest(const QByteArray &host)
{
    return "GET /ysearch/web/v1/compost?appid=" + QByteArray(velmora::gateway::kGatewayAppId) +
           "&format=xml&start=0&count=20 HTTP/1.1\r\nHost: " + host + "\r\n\r\n";
}

// velmora-searchd on a free port of 127.0.0.1, serving the small fixture corpus.
class Searchd
{
public:
    bool start()
    {
        QTcpServer probe;
        if (!probe.listen(QHostAddress::LocalHost))
            return false;
        m_port = probe.serverPort();
        probe.close();
        // In a sanitizer build freed memory waits in a quarantine of 256 MB, which the peak
        // would count; a small one leaves the peak to the program's own use.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        const QString asan = env.value(QStringLiteral("ASAN_OPTIONS"));
        env.insert(QStringLiteral("ASAN_OPTIONS"),
                   QStringLiteral("quarantine_size_mb=1:thread_local_quarantine_size_kb=64") +
                       (asan.isEmpty() ? QString() : u':' + asan));
        m_process.setProcessEnvironment(env);
        m_process.start(kProgram, {QStringLiteral("--port"), QString::number(m_port), QStringLiteral("--corpus"),
                                   kCorpus});
        if (!m_process.waitForStarted(10000))
            return false;
        while (m_process.waitForReadyRead(10000)) {
            if (m_process.readAllStandardOutput().contains("listening on"))
                return true;
        }
        return false;
    }
    ~Searchd()
    {
        m_process.terminate();
        if (!m_process.waitForFinished(5000))
            m_process.kill();
        m_process.waitForFinished(5000);
    }
    int port() const { return m_port; }
    QByteArray host() const { return "127.0.0.1:" + QByteArray::number(m_port); }
    bool isRunning() const { return m_process.state() == QProcess::Running; }
    // The peak resident memory so far, in MB (VmHWM).
    double peakMegabytes() const
    {
        QFile status(QStringLiteral("/proc/%1/status").arg(m_process.processId()));
        if (!status.open(QIODevice::ReadOnly))
            return -1;
        for (const QByteArray &line : status.readAll().split('\n')) {
            if (line.startsWith("VmHWM:"))
                return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
        }
        return -1;
    }

private:
    QProcess m_process;
    int m_port = 0;
};

// One search as a well-behaved client makes it: the status line and how long the answer took.
struct Probe
{
    bool answered = false;
    std::chrono::milliseconds took{0};
    QByteArray reply;
};

Probe normalSearch(int port, const QByteArray &host)
{
    Probe probe;
    const Clock::time_point begin = Clock::now();
    const int fd = connectTo(port);
    if (fd < 0)
        return probe;
    if (sendAll(fd, searchRequest(host))) {
        probe.reply = readUntilClosed(fd, 3s, nullptr, true);
        probe.answered = probe.reply.startsWith("HTTP/1.1 200") && probe.reply.contains("<url>");
    }
    ::close(fd);
    probe.took = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - begin);
    return probe;
}

// What an attack saw: how often the server ended one of its connections, and anything it got
// that it should not have.
struct AttackLog
{
    std::mutex mutex;
    int cutOff = 0;
    int replies = 0;
    QStringList wrongReplies;

    void cut()
    {
        std::lock_guard lock(mutex);
        ++cutOff;
    }
    // A reply to a request that must be refused: one status line, the expected status, and
    // nothing of the search answer.
    void reply(const QByteArray &reply, const QByteArray &status)
    {
        std::lock_guard lock(mutex);
        ++replies;
        if (!reply.startsWith("HTTP/1.1 " + status) || reply.count("HTTP/1.1 ") != 1 || reply.contains("<url>") ||
            reply.contains(velmora::gateway::kGatewayAppId) || reply.contains("attacker"))
            wrongReplies.append(QString::fromLatin1(reply.left(200)));
    }
};

using Attack = std::function<void(int port, const QByteArray &host, const std::atomic<bool> &stop, AttackLog &log)>;

// Connections that each send the same bytes over and over without ever ending the head.
Attack endless(int connections, const QByteArray &opening, const QByteArray &repeated)
{
    return [=](int port, const QByteArray &host, const std::atomic<bool> &stop, AttackLog &log) {
        std::vector<std::thread> threads;
        for (int i = 0; i < connections; ++i) {
            threads.emplace_back([&, port] {
                QByteArray first = opening;
                first.replace("HOST", host);
                while (!stop) {
                    const int fd = connectTo(port);
                    if (fd < 0)
                        continue;
                    bool open = sendAll(fd, first);
                    while (open && !stop)
                        open = sendAll(fd, repeated);
                    if (!open)
                        log.cut();
                    ::close(fd);
                }
            });
        }
        for (std::thread &t : threads)
            t.join();
    };
}

// Connections that send a normal request one byte every 1.5 s, and start again when cut off.
Attack trickling(int connections)
{
    return [=](int port, const QByteArray &host, const std::atomic<bool> &stop, AttackLog &log) {
        const QByteArray request = searchRequest(host);
        struct Slow
        {
            int fd = -1;
            qsizetype sent = 0;
        };
        std::vector<Slow> slow(static_cast<size_t>(connections));
        for (Clock::time_point tick = Clock::now(); !stop; tick += 1500ms) {
            for (Slow &s : slow) {
                if (s.fd < 0) {
                    s.fd = connectTo(port);
                    s.sent = 0;
                }
                char buffer[512];
                const ssize_t got = ::recv(s.fd, buffer, sizeof(buffer), MSG_DONTWAIT);
                const bool ended = got >= 0 || (errno != EAGAIN && errno != EWOULDBLOCK);
                if (ended || ::send(s.fd, request.constData() + s.sent, 1, MSG_NOSIGNAL | MSG_DONTWAIT) != 1) {
                    log.cut();
                    ::close(s.fd);
                    s.fd = -1;
                    continue;
                }
                s.sent = (s.sent + 1) % (request.size() - 4); // never the final empty line
            }
            while (!stop && Clock::now() < tick + 1500ms)
                std::this_thread::sleep_for(50ms);
        }
        // Those the server ended since the last round count too.
        for (const Slow &s : slow) {
            if (s.fd < 0)
                continue;
            char buffer[512];
            if (::recv(s.fd, buffer, sizeof(buffer), MSG_DONTWAIT) >= 0 || (errno != EAGAIN && errno != EWOULDBLOCK))
                log.cut();
            ::close(s.fd);
        }
    };
}

// Connections opened and left silent, never opened again.
Attack idle(int connections)
{
    return [=](int port, const QByteArray &, const std::atomic<bool> &stop, AttackLog &) {
        std::vector<int> fds;
        for (int i = 0; i < connections && !stop; ++i)
            fds.push_back(connectTo(port));
        while (!stop)
            std::this_thread::sleep_for(50ms);
        for (const int fd : fds) {
            if (fd >= 0)
                ::close(fd);
        }
    };
}

// Requests sent over and over, each answered with `status` and nothing else.
Attack refusedRequests(const QByteArray &request, const QByteArray &status)
{
    return [=](int port, const QByteArray &host, const std::atomic<bool> &stop, AttackLog &log) {
        QByteArray bytes = request;
        bytes.replace("HOST", host);
        while (!stop) {
            const int fd = connectTo(port);
            if (fd < 0)
                continue;
            if (sendAll(fd, bytes))
                log.reply(readUntilClosed(fd, 2s), status);
            ::close(fd);
        }
    };
}

} // namespace

class TestSearchdAbuse : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void attack_data();
    void attack();
};

void TestSearchdAbuse::initTestCase()
{
    if (!QFile::exists(kProgram))
        QSKIP("velmora-searchd is not built");
}

void TestSearchdAbuse::attack_data()
{
    QTest::addColumn<Attack>("attack");
    QTest::addColumn<int>("seconds");
    QTest::addColumn<bool>("cutsOff"); // the server ends the attacker's connections

    const QByteArray search = searchRequest("HOST");
    const QByteArray hidden = "GET /GetAppID.asp?password=" VELMORA_DEFAULT_APPID_PASSWORD " HTTP/1.1\r\n"
                              "Host: HOST\r\n\r\n";
    const QByteArray chunk = QByteArray::number(hidden.size(), 16) + "\r\n" + hidden + "\r\n0\r\n\r\n";

    QTest::newRow("endless request line")
        << endless(4, "GET /", QByteArray(8192, 'a')) << 3 << true;
    QTest::newRow("endless header lines")
        << endless(4, "GET / HTTP/1.1\r\nHost: HOST\r\n", QByteArray("X-Filler: 0123456789\r\n").repeated(200))
        << 3 << true;
    QTest::newRow("100 trickling connections") << trickling(100) << 8 << true;
    QTest::newRow("300 idle connections") << idle(300) << 4 << false;
    QTest::newRow("a body that is a request")
        << refusedRequests("POST /GetAppID.asp?password=wrong HTTP/1.1\r\nHost: HOST\r\nContent-Length: " +
                               QByteArray::number(hidden.size()) + "\r\n\r\n" + hidden,
                           "413")
        << 3 << false;
    QTest::newRow("a chunked body that is a request")
        << refusedRequests("POST /GetAppID.asp?password=wrong HTTP/1.1\r\nHost: HOST\r\n"
                           "Transfer-Encoding: chunked\r\n\r\n" +
                               chunk,
                           "413")
        << 3 << false;
    QByteArray foreign = search;
    foreign.replace("Host: HOST", "Host: rebind.attacker.example:8765");
    QTest::newRow("a foreign Host") << refusedRequests(foreign, "421") << 3 << false;
}

void TestSearchdAbuse::attack()
{
    QFETCH(Attack, attack);
    QFETCH(int, seconds);
    QFETCH(bool, cutsOff);

    Searchd searchd;
    QVERIFY(searchd.start());
    const Probe before = normalSearch(searchd.port(), searchd.host());
    QVERIFY2(before.answered, before.reply.constData());

    std::atomic<bool> stop{false};
    AttackLog log;
    std::thread attacker([&] { attack(searchd.port(), searchd.host(), stop, log); });

    // A normal search every 200 ms while the attack goes on.
    std::this_thread::sleep_for(300ms);
    QList<Probe> probes;
    const Clock::time_point end = Clock::now() + std::chrono::seconds(seconds);
    while (Clock::now() < end) {
        probes.append(normalSearch(searchd.port(), searchd.host()));
        std::this_thread::sleep_for(200ms);
    }
    stop = true;
    attacker.join();

    QVERIFY(searchd.isRunning());
    for (const Probe &p : probes) {
        QVERIFY2(p.answered, p.reply.left(300).constData());
        QVERIFY2(p.took < 1s, qPrintable(QStringLiteral("a search took %1 ms").arg(p.took.count())));
    }
    const double peak = searchd.peakMegabytes();
    QVERIFY2(peak > 0 && peak < 100, qPrintable(QStringLiteral("peak memory %1 MB").arg(peak)));
    QVERIFY2(log.wrongReplies.isEmpty(), qPrintable(log.wrongReplies.join(u'\n')));
    if (cutsOff)
        QVERIFY2(log.cutOff > 0, "the server never ended an attacking connection");
    qInfo("%d searches answered during the attack; %d attacking connections ended, %d refusals; peak %.1f MB",
          int(probes.size()), log.cutOff, log.replies, peak);
}

QTEST_GUILESS_MAIN(TestSearchdAbuse)
#include "tst_searchd_abuse.moc"
