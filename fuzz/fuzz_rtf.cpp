// Any text as the article of a project file.
#include "fuzz_common.h"
#include "store/rtf.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = QString::fromLatin1(velmora::fuzz::bytes(data, size));
    velmora::rtfToPlainText(text);
    return 0;
}
