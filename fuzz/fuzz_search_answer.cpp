// Any text as a search service's answer.
#include "fuzz_common.h"
#include "research/search_client.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = QString::fromUtf8(velmora::fuzz::bytes(data, size));
    velmora::ExtractResultUrls(text);
    velmora::ExtractCacheUrls(text);
    return 0;
}
