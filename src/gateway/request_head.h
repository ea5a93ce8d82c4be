#pragma once

#include <QByteArray>
#include <QByteArrayView>

namespace velmora::gateway {

// What one request head may hold.
struct HeadLimits
{
    qsizetype maxBytes = 16 * 1024; // request line, header lines and their line ends
    int maxHeaderLines = 100;
};

// The head of one HTTP request (request line, header lines, empty line), read as its bytes
// arrive and checked before anything answers it. It never holds more than maxBytes, counts the
// header lines as they come, and refuses at the first byte that breaks a rule:
//   - a head over maxBytes (414 while still in the request line, else 431), or with more than
//     maxHeaderLines header lines (431);
//   - a request line that is not "METHOD /target HTTP/1.x", a header line without a name, a
//     folded line, or control characters (400);
//   - a request that carries a body (Transfer-Encoding, or a Content-Length other than 0): 413,
//     so that no body is ever read, let alone as a request of its own;
//   - no Host, two of them (400), or a Host other than 127.0.0.1 or localhost with the port the
//     server listens on (421), so that a name rebound to 127.0.0.1 gets nothing.
// Bytes after the empty line are not taken.
class RequestHead
{
public:
    enum class State { Reading, Complete, Refused };

    explicit RequestHead(int port, HeadLimits limits = HeadLimits());

    // Takes bytes of the connection; returns how many it took (fewer than given once the head
    // is complete or refused).
    qsizetype feed(QByteArrayView bytes);

    State state() const { return m_state; }
    // Whether any byte has come.
    bool started() const { return m_received > 0; }
    qsizetype received() const { return m_received; }

    // Complete: the head to answer, rebuilt from the lines read: every line ended by CR LF, the
    // Range and Expect lines left out (the answer is always whole and takes no body).
    const QByteArray &head() const { return m_head; }

    // Refused: the status to answer with and why, in a few words.
    int status() const { return m_status; }
    const char *reason() const { return m_reason; }

    // Whether `host` (a Host header's value) names 127.0.0.1 or localhost at `port`.
    static bool isOwnHost(QByteArrayView host, int port);

private:
    bool takeLine(QByteArrayView line);
    bool takeRequestLine(QByteArrayView line);
    bool takeHeaderLine(QByteArrayView line);
    void finish();
    bool refuse(int status, const char *reason);

    int m_port;
    HeadLimits m_limits;
    State m_state = State::Reading;
    qsizetype m_received = 0;
    QByteArray m_line; // the line being read, without its line end
    QByteArray m_head;
    bool m_sawRequestLine = false;
    int m_headerLines = 0;
    int m_hosts = 0;
    bool m_ownHost = false;
    bool m_body = false;
    bool m_badLength = false;
    int m_status = 0;
    const char *m_reason = "";
};

// The text of a status code the gateway answers with ("Request Header Fields Too Large").
const char *statusText(int status);

// A whole answer that closes the connection: status line, Connection: close, a plain-text
// body of one line.
QByteArray closingAnswer(int status, QByteArrayView text);

} // namespace velmora::gateway
