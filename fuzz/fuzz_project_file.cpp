// Any bytes as a project file.
#include "fuzz_common.h"
#include "store/project_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    velmora::ProjectData project;
    QString error;
    velmora::parseProjectFile(velmora::fuzz::bytes(data, size), &project, &error);
    return 0;
}
