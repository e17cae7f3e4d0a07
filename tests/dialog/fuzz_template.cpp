// libFuzzer target: the dialog template reader on arbitrary bytes.  Build
// with -DFERROWYN_FUZZ=ON and clang; run as
//   tests/dialog/template_fuzz -runs=N CORPUS_DIR
#include "dialog/template_parser.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    auto parsed = wce::dialog::ParseDialogTemplate(std::span<const uint8_t>(data, size));
    if (!parsed) {
        return 0;
    }
    // Whatever was accepted points inside the input.
    for (const auto &item : parsed->items) {
        if (!item.creationData.empty() &&
            (item.creationData.data() < data ||
             item.creationData.data() + item.creationData.size() > data + size)) {
            __builtin_trap();
        }
    }
    return 0;
}
