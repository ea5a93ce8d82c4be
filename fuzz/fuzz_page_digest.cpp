// Any bytes as a downloaded page: decoding, then the digest and its cut under both rule sets
// (today's web rules also read the headings of a page without meta keywords).
#include "extract/page_decoder.h"
#include "extract/page_digest.h"
#include "fuzz_common.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString page = velmora::decodePage(velmora::fuzz::bytes(data, size));
    velmora::digestForStore(page, velmora::TextRules::Original);
    velmora::digestForStore(page, velmora::TextRules::TodaysWeb);
    return 0;
}
