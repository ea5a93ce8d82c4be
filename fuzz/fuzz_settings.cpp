// Any bytes as Settings.xml.
#include "fuzz_common.h"
#include "store/settings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString folder = velmora::fuzz::scratchFolder();
    // The old file is removed first, so LoadSettings reads only this input; if opening for writing
    // fails, no file is left for it to read.
    QFile::remove(velmora::settingsFilePath(folder));
    QFile f(velmora::settingsFilePath(folder));
    if (f.open(QIODevice::WriteOnly))
        f.write(velmora::fuzz::bytes(data, size));
    f.close();
    velmora::OptionsMenu menu;
    velmora::LoadSettings(menu, folder);
    return 0;
}
