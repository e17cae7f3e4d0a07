/*
 * loaded_module.h - one registered module: its own copy of the .res
 * bytes, the parsed entries, and what the API hands out from them (the
 * converted strings behind LoadStringW's read-only pointers, the shared
 * icons of LoadIconW).  Modules live until the process ends, as the
 * program's own image does.  The table of modules is locked; a module's
 * caches are filled from the program's one thread.
 */
#ifndef WCE_RESOURCE_LOADED_MODULE_H
#define WCE_RESOURCE_LOADED_MODULE_H

#include "resource/res_file.h"

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace wce::resource
{

class LoadedModule
{
  public:
    LoadedModule(const void *source, size_t size);
    LoadedModule(const LoadedModule &) = delete; // entries point into m_bytes
    LoadedModule &operator=(const LoadedModule &) = delete;

    // Registry of all modules.
    static HINSTANCE Register(const void *res, size_t size);
    static LoadedModule *FromHandle(HINSTANCE instance); // NULL: the process's module
    static LoadedModule *OwnerOf(HRSRC resource);

    HINSTANCE Handle() { return reinterpret_cast<HINSTANCE>(this); }
    bool Valid() const { return m_valid; }

    // Language preference: `language` itself, else US English, else the first in file order.
    const ResourceEntry *Find(const ResourceId &type, const ResourceId &name, WORD language) const;
    bool HasType(const ResourceId &type) const;
    bool Owns(const ResourceEntry *entry) const;

    // Converted strings stay here for the module's life, so pointers into them stay valid.
    const std::u16string &CacheString(UINT id, std::u16string text);
    const std::u16string *CachedString(UINT id) const;

    HICON CachedIcon(const ResourceId &name) const;
    void CacheIcon(const ResourceId &name, HICON icon);

    static constexpr WORD kFallbackLanguage = MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US);

  private:
    const void *m_source;
    size_t m_sourceSize;
    std::vector<uint8_t> m_bytes;
    std::vector<ResourceEntry> m_entries;
    bool m_valid = false;
    std::map<UINT, std::u16string> m_strings;
    std::vector<std::pair<ResourceId, HICON>> m_icons;
};

} // namespace wce::resource

#endif
