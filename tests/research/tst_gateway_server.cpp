// The gateway's HTTP front: the checks of a request head as its bytes arrive, and how the
// server shares its connection slots between clients that stall and clients that search.
// The attacks on the whole program are in tests/cli/tst_searchd_abuse.

#include "gateway/gateway.h"
#include "gateway/gateway_server.h"
#include "gateway/request_head.h"

#include <QTest>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <condition_variable>
#include <mutex>

using namespace velmora::gateway;

namespace {

// Port that every RequestHead in the table tests is built with; it matches the 8765 in the table's
// Host lines, so those count as the reader's own host.
constexpr int kPort = 8765;

// Feeds `head` to `reader` in slices of `piece` bytes and adds the count that each feed call
// reports as taken into `*taken`. It returns whatever head the reader holds at the end. For
// example, a 30-byte head with a piece of 7 goes as 7, 7, 7, 7 and 2 bytes; qMin cuts the last
// slice so sliced never runs past the end.
QByteArray fed(QByteArray head, qsizetype piece, RequestHead &reader, qsizetype *taken)
{
    *taken = 0;
    // The state check stops feeding once the reader is Complete or Refused. Bytes after the end of
    // the head are then never offered, so `*taken` counts only what the reader accepted.
    for (qsizetype at = 0; at < head.size() && reader.state() == RequestHead::State::Reading; at += piece)
        *taken += reader.feed(QByteArrayView(head).sliced(at, qMin(piece, head.size() - at)));
    return reader.head();
}

// A back end that holds every search until released.
class HeldBackend : public SearchBackend
{
public:
    QString name() const override { return QStringLiteral("held"); }
    // Counts itself as waiting and wakes waitForSearches, then blocks until release() sets the
    // flag. Every call answers ok with one fixed URL and ignores its arguments. After a release,
    // later calls pass straight through because the predicate is already true.
    SearchAnswer search(const QString &, int, const QString &, const velmora::StopFlag *) override
    {
        std::unique_lock lock(m_mutex);
        ++m_waiting;
        m_changed.notify_all();
        // The predicate form of wait returns at once if release() came before this call, and it
        // goes back to waiting after a spurious wakeup.
        m_changed.wait(lock, [this] { return m_released; });
        SearchAnswer answer;
        answer.ok = true;
        answer.urls = {QStringLiteral("https://example.org/")};
        return answer;
    }
    // Blocks until at least `n` searches have entered search(), or until 10 seconds pass. It
    // returns the same way in both cases, so a caller cannot tell a timeout from success.
    void waitForSearches(int n)
    {
        std::unique_lock lock(m_mutex);
        m_changed.wait_for(lock, std::chrono::seconds(10), [&] { return m_waiting >= n; });
    }
    // The flag is set under the mutex before notify_all. A search that is checking its predicate
    // therefore sees either the old value and then the wakeup, or the new value; it cannot miss
    // the release.
    void release()
    {
        std::lock_guard lock(m_mutex);
        m_released = true;
        m_changed.notify_all();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    // Only ever incremented, so it counts every call to search, including calls made after the
    // release.
    int m_waiting = 0;
    bool m_released = false;
};

// Opens a blocking TCP connection to the loopback address on `port`. It returns the descriptor, or
// -1 after closing the socket when connect fails. SOCK_CLOEXEC keeps the descriptor out of any
// child process.
int connectTo(int port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(quint16(port));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr *>(&addr), sizeof(addr)) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Sends `request` and reads until the server closes or `ms` pass.
QByteArray exchange(int fd, const QByteArray &request, int ms)
{
    // An empty request sends nothing, so the call only reads; the tests use this to see whether
    // the server has closed a connection. MSG_NOSIGNAL makes a send to a closed peer return an
    // error instead of raising SIGPIPE.
    if (!request.isEmpty())
        ::send(fd, request.constData(), size_t(request.size()), MSG_NOSIGNAL);
    QByteArray reply;
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < ms) {
        pollfd p{fd, POLLIN, 0};
        // Each poll waits only for the part of `ms` that is left. A timeout (0) or an error ends
        // the read and keeps what has arrived so far.
        if (::poll(&p, 1, int(ms - timer.elapsed())) <= 0)
            break;
        char buffer[4096];
        const ssize_t n = ::recv(fd, buffer, sizeof(buffer), 0);
        // recv returns 0 when the peer has closed and a negative value on error; both end the
        // loop. An empty result can therefore mean either a close or a silent deadline.
        if (n <= 0)
            break;
        reply.append(buffer, n);
    }
    return reply;
}

QByteArray searchRequest(int port)
{
    return "GET /ysearch/web/v1/tea?appid=" + QByteArray(kGatewayAppId) + "&count=5 HTTP/1.1\r\nHost: 127.0.0.1:" +
           QByteArray::number(port) + "\r\n\r\n";
}

} // namespace

class TestGatewayServer : public QObject
{
    Q_OBJECT
private slots:
    void requestHead_data();
    void requestHead();
    void headBoundsHoldWhateverThePieces();
    void ownHost_data();
    void ownHost();
    void stalledClientsMakeRoom();
    void busyServerRefusesAtOnce();
};

// Each row gives the raw bytes, the expected status (0 when the head completes, otherwise the
// refusal status) and the head the reader passes on. The expected heads show the reader's
// normalization: lines end in CRLF, blank lines before the request line are dropped, Range and
// Expect lines are removed, and nothing past the empty line is kept.
void TestGatewayServer::requestHead_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("status"); // 0: complete
    QTest::addColumn<QByteArray>("head"); // the head passed on, when complete

    const QByteArray host = "Host: 127.0.0.1:8765\r\n";
    QTest::newRow("plain GET") << "GET /a?b=c HTTP/1.1\r\n" + host + "\r\n" << 0
                               << "GET /a?b=c HTTP/1.1\r\n" + host + "\r\n";
    // Leading blank lines are skipped and each bare line feed comes out as CRLF; the lowercase,
    // space-less host line is passed on as it was written.
    QTest::newRow("bare line feeds, empty lines first")
        << QByteArray("\r\n\nGET / HTTP/1.0\nhost:localhost:8765\n\n") << 0
        << QByteArray("GET / HTTP/1.0\r\nhost:localhost:8765\r\n\r\n");
    // Only the Range and Expect lines are removed; the Host line keeps its place between the
    // request line and the empty line.
    QTest::newRow("Range and Expect left out")
        << "GET / HTTP/1.1\r\nRange: bytes=0-1,0-1,0-1\r\n" + host + "Expect: 100-continue\r\n\r\n" << 0
        << "GET / HTTP/1.1\r\n" + host + "\r\n";
    // "00" reads as a length of zero, so the POST completes and its Content-Length line is passed
    // on unchanged.
    QTest::newRow("zero Content-Length") << "POST / HTTP/1.1\r\n" + host + "Content-Length: 00\r\n\r\n" << 0
                                         << "POST / HTTP/1.1\r\n" + host + "Content-Length: 00\r\n\r\n";
    QTest::newRow("bytes after the head are not taken")
        << "GET / HTTP/1.1\r\n" + host + "\r\nGET /second HTTP/1.1\r\n" << 0 << "GET / HTTP/1.1\r\n" + host + "\r\n";

    // Any nonzero Content-Length is refused with 413, even though the body bytes look like another
    // request line.
    QTest::newRow("a body") << "POST / HTTP/1.1\r\n" + host + "Content-Length: 12\r\n\r\nGET / HTTP/1.1" << 413
                            << QByteArray();
    QTest::newRow("a chunked body") << "POST / HTTP/1.1\r\n" + host + "Transfer-Encoding: chunked\r\n\r\n5\r\n"
                                    << 413 << QByteArray();
    // A list value such as "5, 5" is refused with 400 rather than read as a length of 5.
    QTest::newRow("a length that is no number") << "POST / HTTP/1.1\r\n" + host + "Content-Length: 5, 5\r\n\r\n"
                                                << 400 << QByteArray();
    QTest::newRow("no Host") << QByteArray("GET / HTTP/1.1\r\n\r\n") << 400 << QByteArray();
    QTest::newRow("two Hosts") << "GET / HTTP/1.1\r\n" + host + host + "\r\n" << 400 << QByteArray();
    // A Host that names another server gets 421, which is distinct from the 400 given for a
    // missing or doubled Host.
    QTest::newRow("a foreign Host") << QByteArray("GET / HTTP/1.1\r\nHost: rebind.example:8765\r\n\r\n") << 421
                                    << QByteArray();
    QTest::newRow("the absolute form") << "GET http://rebind.example/ HTTP/1.1\r\n" + host + "\r\n" << 400
                                       << QByteArray();
    QTest::newRow("no version") << QByteArray("GET /\r\n\r\n") << 400 << QByteArray();
    QTest::newRow("another version") << "GET / HTTP/2.0\r\n" + host + "\r\n" << 400 << QByteArray();
    // A line that starts with a space would continue the Host line; such a folded line is refused.
    QTest::newRow("a folded line") << "GET / HTTP/1.1\r\n" + host + " more\r\n\r\n" << 400 << QByteArray();
    QTest::newRow("a line without a name") << "GET / HTTP/1.1\r\n" + host + ": x\r\n\r\n" << 400 << QByteArray();
    QTest::newRow("a carriage return inside a line") << "GET / HTTP/1.1\r\nX: a\rb\r\n" + host + "\r\n" << 400
                                                     << QByteArray();
    QTest::newRow("a nul byte") << "GET / HTTP/1.1\r\n" + host + QByteArray("X: \0\r\n\r\n", 7) << 400
                                << QByteArray();

    // The bounds, exactly at and one past them.
    const QByteArray line = "GET / HTTP/1.1\r\n";
    QByteArray atLimit = line + host;
    // Worked size: the request line (16 bytes) plus Host (22 bytes) is 38 bytes. The value is
    // 16384 − 38 − 7 = 16339 bytes, and with "X: " (3) and the closing "\r\n\r\n" (4) the head is
    // exactly 16384 bytes.
    atLimit += "X: " + QByteArray(16 * 1024 - atLimit.size() - 7, 'a') + "\r\n\r\n";
    QTest::newRow("a head of 16 KB") << atLimit << 0 << atLimit;
    QByteArray overLimit = line + host;
    // Subtracting 6 instead of 7 makes the value one byte longer. The head is then 16385 bytes,
    // and the reader refuses it with 431.
    overLimit += "X: " + QByteArray(16 * 1024 - overLimit.size() - 6, 'a') + "\r\n\r\n";
    QTest::newRow("a head one byte over") << overLimit << 431 << QByteArray();
    // 20005 bytes with no line end. This is refused with 414, as a request line that is too long,
    // rather than with 431.
    QTest::newRow("an endless request line") << "GET /" + QByteArray(20000, 'a') << 414 << QByteArray();
    QByteArray lines = line + host;
    // The loop adds 99 lines, so together with Host the head has 100 header lines, which is the
    // largest count the reader accepts. One more line gives 431.
    for (int i = 1; i < 100; ++i)
        lines += "X: y\r\n";
    QTest::newRow("100 header lines") << lines + "\r\n" << 0 << lines + "\r\n";
    QTest::newRow("101 header lines") << lines + "X: y\r\n\r\n" << 431 << QByteArray();
}

// Feeds each row in pieces of 1, 7 and 4096 bytes and then all at once, so every split must give
// the same state, status and head. After a refusal the reader holds no head.
void TestGatewayServer::requestHead()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, status);
    QFETCH(QByteArray, head);
    // However the bytes are cut into pieces, the outcome is the same.
    for (const qsizetype piece : {qsizetype(1), qsizetype(7), qsizetype(4096), bytes.size()}) {
        RequestHead reader(kPort);
        qsizetype taken = 0;
        const QByteArray passed = fed(bytes, piece, reader, &taken);
        if (status == 0) {
            QCOMPARE(reader.state(), RequestHead::State::Complete);
            QCOMPARE(passed, head);
            // Nothing after the empty line is taken.
            QCOMPARE(bytes.sliced(taken), QByteArray(QTest::currentDataTag() == QByteArrayView("bytes after the head are not taken")
                                                         ? "GET /second HTTP/1.1\r\n"
                                                         : ""));
        } else {
            QCOMPARE(reader.state(), RequestHead::State::Refused);
            QCOMPARE(reader.status(), status);
            QVERIFY(reader.head().isEmpty());
        }
        // Once the reader is Complete or Refused, feed takes nothing more and returns 0.
        QCOMPARE(reader.feed("more"), qsizetype(0));
    }
}

void TestGatewayServer::headBoundsHoldWhateverThePieces()
{
    // An endless stream of short header lines is refused at the 101st line, and an endless
    // line as soon as it passes 16 KB: the reader never holds more than its bound.
    RequestHead lines(kPort);
    lines.feed("GET / HTTP/1.1\r\n");
    int fed = 0;
    while (lines.state() == RequestHead::State::Reading && fed < 100000)
        fed += int(lines.feed("X: y\r\n") > 0);
    QCOMPARE(lines.status(), 431);
    QCOMPARE(fed, 101);

    RequestHead endless(kPort);
    endless.feed("GET / HTTP/1.1\r\nX: ");
    while (endless.state() == RequestHead::State::Reading)
        endless.feed(QByteArray(1000, 'a'));
    QCOMPARE(endless.status(), 431);
    // received() may pass 16 KB only by the last 1000-byte piece, which shows the reader stops
    // counting as soon as it is over the bound.
    QVERIFY(endless.received() <= 16 * 1024 + 1000);
}

void TestGatewayServer::ownHost_data()
{
    QTest::addColumn<QByteArray>("host");
    QTest::addColumn<int>("port");
    QTest::addColumn<bool>("own");
    QTest::newRow("address and port") << QByteArray("127.0.0.1:8765") << 8765 << true;
    QTest::newRow("localhost, any case") << QByteArray("LocalHost:8765") << 8765 << true;
    QTest::newRow("another port") << QByteArray("127.0.0.1:8766") << 8765 << false;
    QTest::newRow("no port") << QByteArray("localhost") << 8765 << false;
    QTest::newRow("no port, port 80") << QByteArray("localhost") << 80 << true;
    QTest::newRow("a rebound name") << QByteArray("rebind.example:8765") << 8765 << false;
    QTest::newRow("a name ending like localhost") << QByteArray("evil-localhost:8765") << 8765 << false;
    QTest::newRow("another loopback address") << QByteArray("127.0.0.2:8765") << 8765 << false;
    QTest::newRow("a port with a sign") << QByteArray("127.0.0.1:+8765") << 8765 << false;
    QTest::newRow("a port too long") << QByteArray("127.0.0.1:0000008765") << 8765 << false;
    QTest::newRow("empty") << QByteArray() << 8765 << false;
}

void TestGatewayServer::ownHost()
{
    QFETCH(QByteArray, host);
    QFETCH(int, port);
    QFETCH(bool, own);
    QCOMPARE(RequestHead::isOwnHost(host, port), own);
}

// Backend is released before use, so every search answers at once and only the connection slots
// limit the server.
void TestGatewayServer::stalledClientsMakeRoom()
{
    Gateway gateway(GatewayOptions{});
    auto backend = std::make_shared<HeldBackend>();
    backend->release();
    gateway.setBackend(backend);
    ServerLimits limits;
    limits.maxConnections = 4;
    GatewayServer server(gateway, limits);
    const int port = server.start();
    QVERIFY(port > 0);

    // Every slot held by a client that sends nothing, or half a head: a search still gets in,
    // in the place of the one that waited longest.
    QList<int> stalled;
    for (int i = 0; i < 4; ++i) {
        stalled.append(connectTo(port));
        // Odd-numbered clients send just a request line, leaving the head unfinished;
        // even-numbered clients send nothing. The oldest client is one of those that send nothing.
        if (i % 2)
            ::send(stalled.last(), "GET / HTTP/1.1\r\n", 16, MSG_NOSIGNAL);
    }
    // Gives the server time to accept all four stalled connections before the fifth connects.
    QTest::qWait(100);
    const int fd = connectTo(port);
    const QByteArray reply = exchange(fd, searchRequest(port), 3000);
    ::close(fd);
    QVERIFY2(reply.startsWith("HTTP/1.1 200"), reply.constData());
    QVERIFY(reply.contains("<url>https://example.org/</url>"));
    // The oldest stalled client was closed to make room.
    QCOMPARE(exchange(stalled.first(), QByteArray(), 1000), QByteArray());
    for (const int s : stalled)
        ::close(s);
    server.stop();
}

// One worker and three slots, with a backend that holds every search. The three searches fill
// every slot while the single worker is blocked.
void TestGatewayServer::busyServerRefusesAtOnce()
{
    Gateway gateway(GatewayOptions{});
    auto backend = std::make_shared<HeldBackend>();
    gateway.setBackend(backend);
    ServerLimits limits;
    limits.maxConnections = 3;
    limits.workers = 1;
    GatewayServer server(gateway, limits);
    const int port = server.start();
    QVERIFY(port > 0);

    // Three searches: one held by the back end, two waiting for the worker. A fourth client
    // is refused at once instead of waiting in a queue.
    QList<int> searches;
    for (int i = 0; i < 3; ++i) {
        searches.append(connectTo(port));
        ::send(searches.last(), searchRequest(port).constData(), size_t(searchRequest(port).size()), MSG_NOSIGNAL);
    }
    // Waiting until the backend holds the first search makes sure the worker is busy. The extra
    // 100 ms lets the server read the other two requests before the late client arrives.
    backend->waitForSearches(1);
    QTest::qWait(100);
    QElapsedTimer timer;
    timer.start();
    const int late = connectTo(port);
    const QByteArray refused = exchange(late, searchRequest(port), 3000);
    ::close(late);
    QVERIFY2(refused.startsWith("HTTP/1.1 503"), refused.constData());
    // An answer within a second shows that the 503 did not wait on the queue or on the 3-second
    // read deadline.
    QVERIFY(timer.elapsed() < 1000);

    // Once the back end answers, every waiting search gets its answer.
    backend->release();
    // Each of the three connections answers 200 after the release, so the two queued searches were
    // kept and served, not dropped.
    for (const int s : searches) {
        const QByteArray reply = exchange(s, QByteArray(), 3000);
        QVERIFY2(reply.startsWith("HTTP/1.1 200"), reply.constData());
        ::close(s);
    }
    server.stop();
}

QTEST_GUILESS_MAIN(TestGatewayServer)
#include "tst_gateway_server.moc"
