// Any bytes as what a client sends to the search gateway, with a back end that returns
// addresses made from the query. The first byte picks the way in:
//   bit 0 set: the rest arrives on a connection, in pieces of the size the second byte gives,
//     and goes through the request-head bounds (bit 1: small bounds, so that the line and size
//     limits are reached by short inputs); a head that passes is answered as a worker answers it;
//   bit 0 clear: the rest is a request target and a Host header, answered directly.
#include "fuzz_common.h"
#include "gateway/gateway.h"
#include "gateway/gateway_server.h"
#include "gateway/request_head.h"

namespace {

constexpr int kPort = 8765;

class EchoBackend : public velmora::gateway::SearchBackend
{
public:
    QString name() const override { return QStringLiteral("echo"); }
    velmora::gateway::SearchAnswer search(const QString &query, int count, const QString &pageBase,
                                          const velmora::StopFlag *) override
    {
        velmora::gateway::SearchAnswer answer;
        answer.ok = !query.startsWith(u'!');
        answer.failure = query;
        for (int i = 0; i < qMin(count, 3); ++i)
            answer.urls.append(pageBase + QStringLiteral("/") + query);
        return answer;
    }
};

velmora::gateway::Gateway &gateway()
{
    static velmora::gateway::Gateway *g = [] {
        velmora::gateway::GatewayOptions options;
        options.pathPrefix = QStringLiteral("/p");
        auto *gw = new velmora::gateway::Gateway(options);
        gw->setBackend(std::make_shared<EchoBackend>());
        return gw;
    }();
    return *g;
}

velmora::gateway::GatewayServer &server()
{
    static auto *s = new velmora::gateway::GatewayServer(gateway());
    return *s;
}

// Answers are well-formed text: no control characters but line breaks.
void checkXml(const QByteArray &contentType, QByteArrayView body)
{
    if (!contentType.startsWith("text/xml"))
        return;
    for (const char c : body) {
        if ((static_cast<unsigned char>(c) < 0x20 && c != '\n') || c == 0x7f)
            __builtin_trap();
    }
}

void throughConnection(const QByteArray &bytes, qsizetype piece, bool smallBounds)
{
    using velmora::gateway::RequestHead;
    velmora::gateway::HeadLimits limits;
    if (smallBounds) {
        limits.maxBytes = 256;
        limits.maxHeaderLines = 4;
    }
    RequestHead head(kPort, limits);
    qsizetype offered = 0;
    while (offered < bytes.size() && head.state() == RequestHead::State::Reading) {
        const QByteArrayView next = QByteArrayView(bytes).sliced(offered, qMin(piece, bytes.size() - offered));
        const qsizetype taken = head.feed(next);
        if (taken < 0 || taken > next.size() || (taken < next.size() && head.state() == RequestHead::State::Reading))
            __builtin_trap();
        offered += next.size();
    }
    if (head.state() != RequestHead::State::Reading && head.feed("x") != 0)
        __builtin_trap();
    if (head.state() == RequestHead::State::Refused) {
        if (!head.head().isEmpty() || head.status() < 400)
            __builtin_trap();
        return;
    }
    if (head.state() != RequestHead::State::Complete)
        return;
    // A head that passed is within its bounds and ends with an empty line.
    const QByteArray &h = head.head();
    if (head.received() > limits.maxBytes || h.count('\n') > limits.maxHeaderLines + 2 || !h.endsWith("\r\n\r\n"))
        __builtin_trap();
    const QByteArray answer = server().answerHead(h);
    if (!answer.startsWith("HTTP/1.1 ") || !answer.contains("Connection: close\r\n"))
        __builtin_trap();
    const qsizetype bodyAt = answer.indexOf("\r\n\r\n");
    const qsizetype typeAt = answer.indexOf("Content-Type: ");
    if (bodyAt >= 0 && typeAt >= 0 && typeAt < bodyAt)
        checkXml(answer.mid(typeAt + 14, answer.indexOf('\r', typeAt) - typeAt - 14), answer.sliced(bodyAt + 4));
}

void directly(const QByteArray &rest, bool post)
{
    const qsizetype split = rest.indexOf('\n');
    const QByteArray target = QByteArrayLiteral("/p") + (split < 0 ? rest : rest.first(split));
    const QByteArray host = split < 0 ? QByteArray() : rest.sliced(split + 1);
    const velmora::gateway::GatewayReply reply =
        gateway().answer(post ? QByteArrayView("POST") : QByteArrayView("GET"), target, host);
    checkXml(reply.contentType, reply.body);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray raw = velmora::fuzz::bytes(data, size);
    const char way = raw.isEmpty() ? 0 : raw.at(0);
    if (way & 1) {
        const qsizetype piece = raw.size() > 1 ? qsizetype(static_cast<unsigned char>(raw.at(1))) : 0;
        throughConnection(raw.mid(2), piece == 0 ? raw.size() + 1 : piece, way & 2);
    } else {
        directly(raw.mid(1), way & 2);
    }
    return 0;
}
