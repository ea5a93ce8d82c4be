// Any bytes as install.log.
#include "fuzz_common.h"
#include "shell/web_links.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // Each input replaces install.log in the scratch folder, and both readers are then pointed at
    // that folder.
    velmora::fuzz::writeScratchFile(QStringLiteral("install.log"), velmora::fuzz::bytes(data, size));
    const QString folder = velmora::fuzz::scratchFolder();
    velmora::ReadInstallLog(QStringLiteral("filename"), folder);
    velmora::GetInstallSource(folder);
    return 0;
}
