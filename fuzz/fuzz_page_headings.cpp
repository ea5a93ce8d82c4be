// Any bytes as a downloaded page: its citation marks removed, then its headings, as a page without
// meta keywords gives them.
#include "extract/citation_marks.h"
#include "extract/page_decoder.h"
#include "extract/page_headings.h"
#include "fuzz_common.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString page = velmora::decodePage(velmora::fuzz::bytes(data, size));
    const QStringList headings = velmora::PageHeadings(velmora::RemoveCitationMarks(page));
    if (headings.size() > velmora::kMaxPageHeadings)
        __builtin_trap();
    for (const QString &heading : headings) {
        if (heading.isEmpty() || heading.size() >= 50)
            __builtin_trap();
    }
    return 0;
}
