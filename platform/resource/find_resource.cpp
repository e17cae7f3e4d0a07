/*
 * find_resource.cpp - GetModuleHandleW, FindResource(Ex)W, LoadResource,
 * LockResource and SizeofResource over the registered modules.
 *
 * As on Windows CE, a loaded resource is the resource's bytes in the
 * module's image: LoadResource and LockResource hand out the same
 * read-only pointer, and there is nothing to free.
 *
 * Language choice: FindResourceW, and FindResourceExW with a neutral
 * language, take US English (the language of this device) first, else
 * the first of that type and name in the file.  FindResourceExW with any
 * other language takes that language only: a resource the module holds
 * in other languages alone is refused with ERROR_RESOURCE_LANG_NOT_FOUND.
 *
 * Failures set the last error: ERROR_RESOURCE_TYPE_NOT_FOUND and
 * ERROR_RESOURCE_NAME_NOT_FOUND for what the module does not hold,
 * ERROR_INVALID_HANDLE for a module or resource handle that is not one,
 * ERROR_INVALID_PARAMETER for a missing type or name.
 *
 * Not done: GetModuleHandleW by name (there is one image; it fails with
 * ERROR_MOD_NOT_FOUND).
 */
#include "resource/loaded_module.h"
#include "resource/module.h"

namespace wce::resource
{

HINSTANCE RegisterModule(const void *res, size_t size)
{
    return LoadedModule::Register(res, size);
}

namespace
{

HRSRC Fail(DWORD error)
{
    SetLastError(error);
    return nullptr;
}

enum class Language { Any, Exact };

HRSRC Find(HMODULE hModule, LPCWSTR lpType, LPCWSTR lpName, WORD language, Language match)
{
    if (!lpType || !lpName)
        return Fail(ERROR_INVALID_PARAMETER);
    LoadedModule *module = LoadedModule::FromHandle(hModule);
    if (!module)
        return Fail(ERROR_INVALID_HANDLE);
    auto type = ResourceId::FromApi(lpType);
    if (!type || !module->HasType(*type))
        return Fail(ERROR_RESOURCE_TYPE_NOT_FOUND);
    auto name = ResourceId::FromApi(lpName);
    const ResourceEntry *entry = name ? module->Find(*type, *name, language) : nullptr;
    if (!entry)
        return Fail(ERROR_RESOURCE_NAME_NOT_FOUND);
    if (match == Language::Exact && entry->language != language)
        return Fail(ERROR_RESOURCE_LANG_NOT_FOUND);
    return reinterpret_cast<HRSRC>(const_cast<ResourceEntry *>(entry));
}

const ResourceEntry *EntryOf(HRSRC hResInfo)
{
    if (!hResInfo || !LoadedModule::OwnerOf(hResInfo)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    return reinterpret_cast<const ResourceEntry *>(hResInfo);
}

} // namespace

} // namespace wce::resource

using namespace wce::resource;

WINAPI_BEGIN

HMODULE WINAPI GetModuleHandleW(LPCWSTR lpModuleName)
{
    LoadedModule *module = lpModuleName ? nullptr : LoadedModule::FromHandle(nullptr);
    if (!module) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return nullptr;
    }
    return module->Handle();
}

HRSRC WINAPI FindResourceW(HMODULE hModule, LPCWSTR lpName, LPCWSTR lpType)
{
    return Find(hModule, lpType, lpName, MAKELANGID(LANG_NEUTRAL, SUBLANG_NEUTRAL), Language::Any);
}

HRSRC WINAPI FindResourceExW(HMODULE hModule, LPCWSTR lpType, LPCWSTR lpName, WORD wLanguage)
{
    return Find(hModule, lpType, lpName, wLanguage,
                PRIMARYLANGID(wLanguage) != LANG_NEUTRAL ? Language::Exact : Language::Any);
}

HGLOBAL WINAPI LoadResource(HMODULE hModule, HRSRC hResInfo)
{
    const ResourceEntry *entry = EntryOf(hResInfo);
    if (!entry)
        return nullptr;
    // Windows ignores hModule here too: the handle already names its module.
    static const uint8_t empty = 0;
    const uint8_t *data = entry->data.empty() ? &empty : entry->data.data();
    return const_cast<uint8_t *>(data);
}

LPVOID WINAPI LockResource(HGLOBAL hResData)
{
    return hResData;
}

DWORD WINAPI SizeofResource(HMODULE hModule, HRSRC hResInfo)
{
    const ResourceEntry *entry = EntryOf(hResInfo);
    return entry ? static_cast<DWORD>(entry->data.size()) : 0;
}

WINAPI_END
