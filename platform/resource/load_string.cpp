/*
 * load_string.cpp - LoadStringW.
 *
 * String tables are stored in blocks of 16: string id N lives in the
 * RT_STRING resource named N / 16 + 1, as the (N % 16)th of sixteen
 * counted UTF-16 strings.  Resource names are 16 bits, so only the low
 * 16 bits of the id count.  The copy holds at most cchBufferMax - 1
 * characters and a terminator.
 *
 * With cchBufferMax 0, as on Windows, lpBuffer receives a read-only
 * pointer to the string and the result is its length.  The resource
 * holds UTF-16 and this platform's wide characters are 32 bits wide, so
 * the pointer is to a converted copy the module keeps for its whole
 * life; unlike Windows, that copy is terminated.
 *
 * A string whose block is missing gives 0, sets
 * ERROR_RESOURCE_NAME_NOT_FOUND and leaves the buffer (or the pointer) as
 * it was; an empty string of a block there, or one that a damaged block
 * does not reach, gives 0 and an empty buffer.
 * A buffer of one character has no room for any: 0, and nothing is
 * written.  Characters are counted in the platform's wide characters, so
 * a character outside the BMP counts once.
 */
#include "resource/loaded_module.h"
#include "resource/string_table.h"
#include "device/trace.h"

#include <algorithm>

namespace wce::resource
{

namespace
{

std::optional<std::u16string> LookUp(LoadedModule &module, UINT id)
{
    id &= 0xFFFF;
    auto blockName = ResourceId::FromOrdinal(static_cast<uint16_t>(id / kStringsPerBlock + 1));
    const ResourceEntry *block = module.Find(ResourceId::FromOrdinal(RT_STRING_ID), blockName,
                                             MAKELANGID(LANG_NEUTRAL, SUBLANG_NEUTRAL));
    if (!block)
        return std::nullopt;
    // A slot a damaged block does not reach reads as empty.
    return StringFromBlock(block->data, id % kStringsPerBlock).value_or(std::u16string());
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
    WCE_TRACE(Resource, "LoadString %u: %s", uID,
              text ? wce::trace::Quoted(*text).c_str() : "not found");
    if (!text) {
        SetLastError(module ? ERROR_RESOURCE_NAME_NOT_FOUND : ERROR_INVALID_HANDLE);
        return 0;
    }
    if (cchBufferMax == 0) {
        auto *pointer = reinterpret_cast<const char16_t **>(lpBuffer);
        const std::u16string *cached = module->CachedString(uID);
        if (!cached)
            cached = &module->CacheString(uID, std::move(*text));
        *pointer = cached->c_str();
        return static_cast<int>(cached->size());
    }
    if (cchBufferMax == 1)
        return 0;
    size_t count = std::min(text->size(), static_cast<size_t>(cchBufferMax - 1));
    if (count > 0)
        text->copy(lpBuffer, count);
    lpBuffer[count] = 0;
    return static_cast<int>(count);
}

WINAPI_END
