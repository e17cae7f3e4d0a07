/*
 * load_string.cpp - LoadStringW.
 *
 * String tables are stored in blocks of 16: string id N lives in the
 * RT_STRING resource named N / 16 + 1, as the (N % 16)th of sixteen
 * counted UTF-16 strings.  The copy holds at most cchBufferMax - 1
 * characters and always a terminator.
 *
 * With cchBufferMax 0, as on Windows, lpBuffer receives a read-only
 * pointer to the string and the result is its length.  The resource
 * holds UTF-16 and this platform's wide characters are 32 bits wide, so
 * the pointer is to a converted copy the module keeps for its whole
 * life; unlike Windows, that copy is terminated.
 *
 * A string that is missing, or an empty one, gives 0 and an empty
 * buffer; a missing one also sets ERROR_RESOURCE_NAME_NOT_FOUND.  Characters are counted in the
 * platform's wide characters, so a character outside the BMP counts once.
 */
#include "resource/loaded_module.h"
#include "resource/string_table.h"

#include <algorithm>

namespace wce::resource
{

namespace
{

std::optional<std::u16string> LookUp(LoadedModule &module, UINT id)
{
    if (id > 0xFFFF)
        return std::nullopt;
    auto blockName = ResourceId::FromOrdinal(static_cast<uint16_t>(id / kStringsPerBlock + 1));
    const ResourceEntry *block = module.Find(ResourceId::FromOrdinal(RT_STRING_ID), blockName,
                                             MAKELANGID(LANG_NEUTRAL, SUBLANG_NEUTRAL));
    if (!block)
        return std::nullopt;
    return StringFromBlock(block->data, id % kStringsPerBlock);
}

} // namespace

} // namespace wce::resource

using namespace wce::resource;

WINAPI_BEGIN

int WINAPI LoadStringW(HINSTANCE hInstance, UINT uID, LPWSTR lpBuffer, int cchBufferMax)
{
    if (!lpBuffer || cchBufferMax < 0)
        return 0;
    LoadedModule *module = LoadedModule::FromHandle(hInstance);
    std::optional<std::u16string> text = module ? LookUp(*module, uID) : std::nullopt;
    if (!text)
        SetLastError(module ? ERROR_RESOURCE_NAME_NOT_FOUND : ERROR_INVALID_HANDLE);
    if (cchBufferMax == 0) {
        auto *pointer = reinterpret_cast<const char16_t **>(lpBuffer);
        if (!text) {
            *pointer = nullptr;
            return 0;
        }
        const std::u16string *cached = module->CachedString(uID);
        if (!cached)
            cached = &module->CacheString(uID, std::move(*text));
        *pointer = cached->c_str();
        return static_cast<int>(cached->size());
    }
    size_t count = text ? std::min(text->size(), static_cast<size_t>(cchBufferMax - 1)) : 0;
    if (count > 0)
        text->copy(lpBuffer, count);
    lpBuffer[count] = 0;
    return static_cast<int>(count);
}

WINAPI_END
