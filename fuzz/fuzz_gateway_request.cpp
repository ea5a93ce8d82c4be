// Any bytes as the target of a request to the search gateway (path and query), answered as the
// gateway answers a socket's request, with a back end that returns addresses made from the query.
#include "fuzz_common.h"
#include "gateway/gateway.h"

namespace {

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

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray raw = velmora::fuzz::bytes(data, size);
    // The first byte picks the method and the Host header's share of the input.
    const char method = raw.isEmpty() ? 0 : raw.at(0);
    const QByteArray rest = raw.mid(1);
    const qsizetype split = rest.indexOf('\n');
    const QByteArray target = QByteArrayLiteral("/p") + (split < 0 ? rest : rest.first(split));
    const QByteArray host = split < 0 ? QByteArray() : rest.sliced(split + 1);
    const velmora::gateway::GatewayReply reply =
        gateway().answer((method & 1) ? QByteArrayView("POST") : QByteArrayView("GET"), target, host);
    // Answers are well-formed text: no control characters but line breaks.
    if (reply.contentType.startsWith("text/xml")) {
        for (const char c : reply.body) {
            if ((static_cast<unsigned char>(c) < 0x20 && c != '\n') || c == 0x7f)
                __builtin_trap();
        }
    }
    return 0;
}
