/*
 * Reads one HTTP request head as its bytes arrive and decides line by line whether it may be
 * answered, ending with either a rebuilt head or a refusal status with a short reason. feed()
 * splits the bytes into lines and counts each against maxBytes before keeping it. takeLine sends
 * the first non-empty line to takeRequestLine, later ones to takeHeaderLine and the empty line to
 * finish(), where the body, Host and length checks settle the state. A refusal drops the buffered
 * text at once. statusText and closingAnswer build the short plain-text answers.
 */
#include "gateway/request_head.h"

namespace velmora::gateway {

namespace {

// A character of a token (method, header name): RFC 9110's tchar.
bool isTokenChar(char c)
{
    // Cast to unsigned so bytes above 0x7f compare as large values and match none of the ranges.
    const auto u = static_cast<unsigned char>(c);
    if ((u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9'))
        return true;
    for (const char t : QByteArrayView("!#$%&'*+-.^_`|~")) {
        if (c == t)
            return true;
    }
    return false;
}

bool isToken(QByteArrayView text)
{
    if (text.isEmpty())
        return false;
    for (const char c : text) {
        if (!isTokenChar(c))
            return false;
    }
    return true;
}

bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

// Strips only spaces and tabs, the whitespace allowed around a header value; " \tlocalhost:8080 "
// becomes "localhost:8080".
QByteArrayView trimmedBlanks(QByteArrayView text)
{
    while (!text.isEmpty() && isBlank(text.front()))
        text = text.sliced(1);
    while (!text.isEmpty() && isBlank(text.back()))
        text.chop(1);
    return text;
}

bool sameIgnoringAsciiCase(QByteArrayView a, QByteArrayView b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

} // namespace

RequestHead::RequestHead(int port, HeadLimits limits) : m_port(port), m_limits(limits) {}

qsizetype RequestHead::feed(QByteArrayView bytes)
{
    qsizetype taken = 0;
    // The loop ends as soon as the state leaves Reading, so bytes after a complete or refused head
    // are not taken and the returned count falls short of bytes.size().
    while (m_state == State::Reading && taken < bytes.size()) {
        const qsizetype newline = bytes.indexOf('\n', taken);
        const qsizetype pieceEnd = newline < 0 ? bytes.size() : newline;
        // take counts the line end too: for "GET / HTTP/1.1\r\nHost" with taken 0, newline is 15,
        // pieceEnd 15 and take 16, while the kept piece is the 15 bytes up to and including the
        // CR.
        const qsizetype take = (newline < 0 ? bytes.size() : newline + 1) - taken;
        // The bound is checked before appending, so no piece that would carry the head past
        // maxBytes is kept; the piece is still counted as received.
        if (m_received + take > m_limits.maxBytes) {
            // The head would pass its bound: nothing of it is kept.
            m_received += take;
            taken += take;
            // The status depends on whether a request line has been accepted yet.
            if (m_sawRequestLine)
                refuse(431, "the request head is larger than allowed");
            else
                refuse(414, "the request line is longer than allowed");
            break;
        }
        // A line split over several feed calls builds up in m_line until its newline arrives.
        m_line.append(bytes.sliced(taken, pieceEnd - taken));
        m_received += take;
        taken += take;
        if (newline < 0)
            break;
        QByteArrayView line(m_line);
        // Both CR LF and a bare LF end a line; the CR is removed before the checks.
        if (line.endsWith('\r'))
            line.chop(1);
        takeLine(line);
        m_line.clear();
    }
    return taken;
}

bool RequestHead::takeLine(QByteArrayView line)
{
    for (const char c : line) {
        const auto u = static_cast<unsigned char>(c);
        // Tab is the only control character allowed, so a CR left in the middle of a line is
        // refused here.
        if ((u < 0x20 && c != '\t') || u == 0x7f)
            return refuse(400, "the request head holds a control character");
    }
    if (!m_sawRequestLine) {
        // Empty lines before the request line are passed over, as HTTP allows.
        return line.isEmpty() || takeRequestLine(line);
    }
    if (line.isEmpty()) {
        finish();
        return m_state == State::Complete;
    }
    return takeHeaderLine(line);
}

bool RequestHead::takeRequestLine(QByteArrayView line)
{
    const qsizetype first = line.indexOf(' ');
    const qsizetype last = line.lastIndexOf(' ');
    // The method needs at least one character before the first space and the target at least one
    // between the two spaces, so "GET  HTTP/1.1" (first 3, last 4) is refused.
    if (first <= 0 || last <= first + 1)
        return refuse(400, "not an HTTP request line");
    const QByteArrayView method = line.first(first);
    const QByteArrayView target = line.sliced(first + 1, last - first - 1);
    const QByteArrayView version = line.sliced(last + 1);
    // Splitting at the first and last space puts inner spaces into the target, where the contains
    // checks refuse them; a target not starting with "/", such as an absolute URL, is refused too.
    if (!isToken(method) || !target.startsWith('/') || target.contains(' ') || target.contains('\t') ||
        (version != "HTTP/1.1" && version != "HTTP/1.0"))
        return refuse(400, "not an HTTP/1.x request line");
    // Only accepted lines enter m_head; empty lines before the request line never do.
    m_sawRequestLine = true;
    m_head.append(line);
    m_head.append("\r\n");
    return true;
}

bool RequestHead::takeHeaderLine(QByteArrayView line)
{
    // takeLine sends empty lines to finish(), so line is never empty here and front() is valid.
    if (isBlank(line.front()))
        return refuse(400, "a folded header line");
    // Counted before parsing, so a malformed line still uses up one of maxHeaderLines.
    if (++m_headerLines > m_limits.maxHeaderLines)
        return refuse(431, "the request has too many header lines");
    const qsizetype colon = line.indexOf(':');
    if (colon <= 0 || !isToken(line.first(colon)))
        return refuse(400, "a header line without a name");
    const QByteArrayView name = line.first(colon);
    const QByteArrayView value = trimmedBlanks(line.sliced(colon + 1));
    if (sameIgnoringAsciiCase(name, "Host")) {
        ++m_hosts;
        // Only the last Host value sets m_ownHost, but finish() refuses any count other than one,
        // so that value is the only one.
        m_ownHost = isOwnHost(value, m_port);
    } else if (sameIgnoringAsciiCase(name, "Content-Length")) {
        if (value.isEmpty())
            m_badLength = true;
        // Any non-digit marks the length bad, and any digit other than 0 means a body, so "000" is
        // taken as no body and "12" as one.
        for (const char c : value) {
            if (c < '0' || c > '9')
                m_badLength = true;
            else if (c != '0')
                m_body = true;
        }
    } else if (sameIgnoringAsciiCase(name, "Transfer-Encoding")) {
        m_body = true;
    } else if (sameIgnoringAsciiCase(name, "Range") || sameIgnoringAsciiCase(name, "Expect")) {
        return true; // the answer is whole, and no body is awaited
    }
    m_head.append(line);
    m_head.append("\r\n");
    return true;
}

void RequestHead::finish()
{
    // The checks run in this order, so a head with both a bad length and no Host is refused for
    // its length.
    if (m_badLength)
        refuse(400, "a Content-Length that is not a number");
    else if (m_body)
        refuse(413, "the gateway takes no request body");
    else if (m_hosts != 1)
        refuse(400, m_hosts == 0 ? "the request names no Host" : "the request names more than one Host");
    else if (!m_ownHost)
        refuse(421, "the Host is not this gateway's address");
    else {
        // The closing empty line ends the rebuilt head in CR LF CR LF.
        m_head.append("\r\n");
        m_state = State::Complete;
    }
}

bool RequestHead::refuse(int status, const char *reason)
{
    m_state = State::Refused;
    m_status = status;
    m_reason = reason;
    // The buffered text is dropped as soon as the head is refused.
    m_line = QByteArray();
    m_head = QByteArray();
    return false;
}

bool RequestHead::isOwnHost(QByteArrayView host, int port)
{
    // The last colon separates the port: "localhost:8080" gives the name "localhost" and the
    // digits "8080".
    const qsizetype colon = host.lastIndexOf(':');
    const QByteArrayView name = colon < 0 ? host : host.first(colon);
    if (!sameIgnoringAsciiCase(name, "127.0.0.1") && !sameIgnoringAsciiCase(name, "localhost"))
        return false;
    // Without a port the HTTP default applies, so it matches only a server on port 80.
    if (colon < 0)
        return port == 80;
    const QByteArrayView digits = host.sliced(colon + 1);
    // At most five digits keep value within int, up to 99999.
    if (digits.isEmpty() || digits.size() > 5)
        return false;
    int value = 0;
    for (const char c : digits) {
        if (c < '0' || c > '9')
            return false;
        value = value * 10 + (c - '0');
    }
    return value == port;
}

const char *statusText(int status)
{
    // A code not listed gets the generic "Error".
    switch (status) {
    case 400:
        return "Bad Request";
    case 408:
        return "Request Timeout";
    case 413:
        return "Content Too Large";
    case 414:
        return "URI Too Long";
    case 421:
        return "Misdirected Request";
    case 431:
        return "Request Header Fields Too Large";
    case 503:
        return "Service Unavailable";
    default:
        return "Error";
    }
}

QByteArray closingAnswer(int status, QByteArrayView text)
{
    // The body is the text plus a newline and Content-Length is its exact size: "not an HTTP
    // request line" (24 bytes) gives Content-Length 25.
    QByteArray body = text.toByteArray();
    body.append('\n');
    QByteArray answer = "HTTP/1.1 " + QByteArray::number(status) + ' ' + statusText(status) + "\r\n";
    answer += "Content-Type: text/plain; charset=utf-8\r\nContent-Length: " + QByteArray::number(body.size()) +
              "\r\nConnection: close\r\n\r\n";
    answer += body;
    return answer;
}

} // namespace velmora::gateway
