// Any bytes as the query part of a request to the search gateway.
#include "fuzz_common.h"
#include "gateway/gateway_query.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray raw = velmora::fuzz::bytes(data, size);
    const QString decoded = velmora::gateway::decodeGatewayQuery(raw);
    velmora::gateway::queryWords(decoded);
    velmora::gateway::rawQueryValue(raw, "count");
    return 0;
}
