// Fuzz harness for the device tool's .reg files: the input is read as a
// .reg file; what it yields is written in both forms the tool writes
// (Unicode "Version 5.00" and ANSI REGEDIT4), and each file written must
// read back as the same keys and values.  The Unicode form carries every
// name and text a file read can hold; REGEDIT4 may refuse, naming why.
#include "reg_file.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

using namespace ferrowyn_device;

namespace
{

bool SameValues(const std::vector<RegValue> &a, const std::vector<RegValue> &b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (a[i].name != b[i].name || a[i].remove != b[i].remove)
            return false;
        if (!a[i].remove && (a[i].type != b[i].type || a[i].data != b[i].data))
            return false;
    }
    return true;
}

bool SameKeys(const std::vector<RegKey> &a, const std::vector<RegKey> &b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (a[i].path != b[i].path || a[i].remove != b[i].remove ||
            !SameValues(a[i].values, b[i].values))
            return false;
    }
    return true;
}

void RoundTrip(const std::vector<RegKey> &keys, RegFormat format)
{
    std::string error;
    auto bytes = WriteRegFile(keys, format, error);
    if (!bytes) {
        // Only REGEDIT4 may refuse, and then it says why.
        if (format == RegFormat::Version5 || error.empty())
            __builtin_trap();
        return;
    }
    auto again = ParseRegFile(*bytes, error);
    if (!again || !SameKeys(keys, *again))
        __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    std::string error;
    auto keys = ParseRegFile(std::string_view(reinterpret_cast<const char *>(data), size), error);
    if (!keys) {
        if (error.empty())
            __builtin_trap(); // a refusal names the line that is wrong
        return 0;
    }
    RoundTrip(*keys, RegFormat::Version5);
    RoundTrip(*keys, RegFormat::Regedit4);
    return 0;
}
