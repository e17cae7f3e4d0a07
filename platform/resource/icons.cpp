/*
 * icons.cpp - LoadIconW, DestroyIcon and the icon handles.
 *
 * LoadIconW(NULL, IDI_*) gives the stock icons; LoadIconW(module, name)
 * takes the module's icon group of that name and decodes the image that
 * best fits the system's icon size (SM_CXICON by SM_CYICON, 32 by 32 on
 * this device).  Every icon LoadIconW returns is shared, as on Windows:
 * loading it again gives the same handle, it lives as long as its module
 * (for the whole run), and DestroyIcon leaves it alone and reports
 * success.  The layer makes no icons of any other kind.
 *
 * A name the module does not hold sets ERROR_RESOURCE_NAME_NOT_FOUND,
 * an icon whose images cannot be decoded ERROR_RESOURCE_DATA_NOT_FOUND.
 *
 * Not done: cursors, LoadImage sizes other than the system's.
 */
#include "resource/icon.h"
#include "resource/icon_image.h"
#include "resource/loaded_module.h"
#include "resource/stock_icons.h"
#include "resource/version_info.h"

#include <cwctype>

namespace wce::resource
{

namespace
{

constexpr int kSystemIconSide = 32;
constexpr uint16_t kFirstStock = 32512;
constexpr uint16_t kLastStock = 32516;

struct IconTable {
    std::mutex lock;
    std::vector<std::unique_ptr<Icon>> icons;
};

IconTable &Table()
{
    static IconTable table;
    return table;
}

HICON Fail(DWORD error)
{
    SetLastError(error);
    return nullptr;
}

HICON HandleOf(const Icon *icon)
{
    return reinterpret_cast<HICON>(const_cast<Icon *>(icon));
}

HICON LoadStockIcon(LPCWSTR name)
{
    if (!IS_INTRESOURCE(name))
        return Fail(ERROR_RESOURCE_NAME_NOT_FOUND);
    auto ordinal = static_cast<uint16_t>(reinterpret_cast<ULONG_PTR>(name));
    const Icon *icon = StockIcon(ordinal);
    return icon ? HandleOf(icon) : Fail(ERROR_RESOURCE_NAME_NOT_FOUND);
}

// The letter a character-cell display shows for this module's icons.
char16_t ModuleGlyph(const LoadedModule &module)
{
    const ResourceEntry *version =
        module.Find(ResourceId::FromOrdinal(RT_VERSION_ID), ResourceId::FromOrdinal(1),
                    MAKELANGID(LANG_NEUTRAL, SUBLANG_NEUTRAL));
    if (!version)
        return u'A';
    auto product = VersionString(version->data, u"ProductName");
    if (!product || product->empty() || !std::iswalnum(static_cast<wint_t>((*product)[0])))
        return u'A';
    return static_cast<char16_t>(std::towupper(static_cast<wint_t>((*product)[0])));
}

std::optional<Icon> DecodeGroup(const LoadedModule &module, const ResourceEntry &group)
{
    auto entries = ParseIconGroup(group.data);
    if (!entries)
        return std::nullopt;
    for (const IconGroupEntry &entry : RankForSize(*entries, kSystemIconSide, kSystemIconSide)) {
        const ResourceEntry *image =
            module.Find(ResourceId::FromOrdinal(RT_ICON_ID), ResourceId::FromOrdinal(entry.imageId),
                        group.language);
        if (!image)
            continue;
        if (auto icon = DecodeIconImage(image->data))
            return icon;
    }
    return std::nullopt;
}

HICON LoadModuleIcon(LoadedModule &module, LPCWSTR name)
{
    auto id = ResourceId::FromApi(name);
    if (!id)
        return Fail(ERROR_RESOURCE_NAME_NOT_FOUND);
    if (HICON cached = module.CachedIcon(*id))
        return cached;
    const ResourceEntry *group = module.Find(ResourceId::FromOrdinal(RT_GROUP_ICON_ID), *id,
                                             MAKELANGID(LANG_NEUTRAL, SUBLANG_NEUTRAL));
    if (!group)
        return Fail(ERROR_RESOURCE_NAME_NOT_FOUND);
    auto icon = DecodeGroup(module, *group);
    if (!icon)
        return Fail(ERROR_RESOURCE_DATA_NOT_FOUND);
    icon->glyph = ModuleGlyph(module);
    IconTable &table = Table();
    std::lock_guard guard(table.lock);
    table.icons.push_back(std::make_unique<Icon>(std::move(*icon)));
    HICON handle = HandleOf(table.icons.back().get());
    module.CacheIcon(*id, handle);
    return handle;
}

} // namespace

const Icon *IconFromHandle(HICON handle)
{
    if (!handle)
        return nullptr;
    for (uint16_t ordinal = kFirstStock; ordinal <= kLastStock; ++ordinal) {
        if (HandleOf(StockIcon(ordinal)) == handle)
            return StockIcon(ordinal);
    }
    IconTable &table = Table();
    std::lock_guard guard(table.lock);
    for (const auto &icon : table.icons) {
        if (HandleOf(icon.get()) == handle)
            return icon.get();
    }
    return nullptr;
}

} // namespace wce::resource

using namespace wce::resource;

WINAPI_BEGIN

HICON WINAPI LoadIconW(HINSTANCE hInstance, LPCWSTR lpIconName)
{
    if (!lpIconName)
        return Fail(ERROR_INVALID_PARAMETER);
    if (!hInstance)
        return LoadStockIcon(lpIconName);
    LoadedModule *module = LoadedModule::FromHandle(hInstance);
    return module ? LoadModuleIcon(*module, lpIconName) : Fail(ERROR_INVALID_HANDLE);
}

BOOL WINAPI DestroyIcon(HICON hIcon)
{
    // Every icon handed out is shared: nothing to free, but only real icons succeed.
    return IconFromHandle(hIcon) ? TRUE : FALSE;
}

WINAPI_END
