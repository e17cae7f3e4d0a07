// device_path.cpp - mapping device paths into the file store, and no further.
#include "crt/device_path.h"

#include "crt/utf8.h"
#include "device/device.h"

#include <cerrno>
#include <cwctype>
#include <locale.h>
#include <string>
#include <system_error>
#include <vector>

namespace wce::crt
{

namespace fs = std::filesystem;

namespace
{

// A name on the host keeps every unit, a lone half too.
std::string Utf8(std::u16string_view text)
{
    return Utf8Of(text, LoneHalf::Keep);
}

bool SameIgnoringCase(std::u16string_view a, std::u16string_view b)
{
    static locale_t locale = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(0));
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        wint_t x = static_cast<wint_t>(a[i]), y = static_cast<wint_t>(b[i]);
        if (locale ? towupper_l(x, locale) != towupper_l(y, locale) : towupper(x) != towupper(y))
            return false;
    }
    return true;
}

// The entry of `directory` named `name`: the exact name if it exists,
// else one that differs only in case, else the name as given.
fs::path FindEntry(const fs::path &directory, std::u16string_view name)
{
    fs::path exact = directory / Utf8(name);
    std::error_code ec;
    if (fs::exists(fs::symlink_status(exact, ec)))
        return exact;
    for (const fs::directory_entry &entry : fs::directory_iterator(directory, ec)) {
        std::optional<std::u16string> candidate =
            Utf16Of(entry.path().filename().native(), LoneHalf::Keep);
        if (!candidate)
            continue;
        if (SameIgnoringCase(*candidate, name))
            return entry.path();
    }
    return exact;
}

bool Inside(const fs::path &path, const fs::path &root)
{
    auto [rootEnd, pathIt] = std::mismatch(root.begin(), root.end(), path.begin(), path.end());
    return rootEnd == root.end();
}

} // namespace

fs::path ResolveDevicePath(std::u16string_view devicePath, PathUse use, int &error)
{
    error = EACCES;
    // Host paths and drives are not device paths.
    if (devicePath.empty() || devicePath.front() == u'/' ||
        devicePath.find(u':') != std::u16string_view::npos)
        return {};
    std::vector<std::u16string_view> names;
    while (!devicePath.empty()) {
        size_t end = devicePath.find_first_of(u"\\/");
        std::u16string_view name = devicePath.substr(0, end);
        devicePath = end == devicePath.npos ? std::u16string_view() : devicePath.substr(end + 1);
        if (name.empty() || name == u".")
            continue;
        if (name == u"..")
            return {};
        names.push_back(name);
    }
    if (names.empty())
        return {}; // the root directory itself is no file

    std::error_code ec;
    fs::path root = fs::canonical(device::FileStoreRoot(), ec);
    if (ec)
        return {};
    fs::path path = root;
    for (std::u16string_view name : names)
        path = FindEntry(path, name);

    // Symbolic links are followed only while they stay in the file store;
    // a dangling one could send a write anywhere.
    if (fs::is_symlink(fs::symlink_status(path, ec)) && !fs::exists(path, ec))
        return {};
    fs::path real = fs::weakly_canonical(path, ec);
    if (ec || !Inside(real, root))
        return {};
    bool exists = fs::exists(real, ec);
    if (!exists && (use == PathUse::Existing || !fs::is_directory(real.parent_path(), ec))) {
        error = ENOENT;
        return {};
    }
    if (exists && fs::is_directory(real, ec)) {
        error = EISDIR;
        return {};
    }
    error = 0;
    return real;
}

} // namespace wce::crt
