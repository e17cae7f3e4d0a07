// libFuzzer entry point for the readers of compiled resources.
#include "fuzz_res.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    ReadAllResources(data, size);
    return 0;
}
