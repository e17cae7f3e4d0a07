/*
 * Keeps the process-wide table of registered modules and answers lookups of resources inside each
 * one. Register copies and parses a block of resource bytes, and the module's own address then
 * serves as its handle, while the address of a parsed entry serves as its resource handle.
 * FromHandle and OwnerOf map those back by comparing addresses under the table's lock, so a
 * foreign handle is never dereferenced. Strings and icons handed out earlier are cached per
 * module.
 */
#include "resource/loaded_module.h"

#include <cstring>

namespace wce::resource
{

namespace
{

// Modules are only ever added, so handles stay valid for the whole run.
struct ModuleTable {
    std::mutex lock;
    // Held by pointer so that growth of the vector does not move a module, whose address is its
    // handle.
    std::vector<std::unique_ptr<LoadedModule>> modules;
};

ModuleTable &Table()
{
    static ModuleTable table;
    return table;
}

} // namespace

LoadedModule::LoadedModule(const void *source, size_t size) : m_source(source), m_sourceSize(size)
{
    const auto *begin = static_cast<const uint8_t *>(source);
    m_bytes.assign(begin, begin + size);
    // Parses the module's own copy rather than the caller's buffer, because the entries refer to
    // the bytes they were parsed from.
    ParseResult parsed = ResFile::Parse(Bytes(m_bytes.data(), m_bytes.size()));
    m_valid = parsed.error == ParseError::None;
    m_entries = std::move(parsed.entries);
}

HINSTANCE LoadedModule::Register(const void *res, size_t size)
{
    if (!res || size == 0)
        return nullptr;
    ModuleTable &table = Table();
    std::lock_guard guard(table.lock);
    // Registering the same address, size and content again returns the existing handle. The
    // contents are compared too, since a buffer may have been refilled with other resources. The
    // lock is held until the new module is added, so two equal registrations cannot both insert.
    for (auto &module : table.modules) {
        if (module->m_source == res && module->m_sourceSize == size &&
            std::memcmp(module->m_bytes.data(), res, size) == 0)
            return module->Handle();
    }
    auto module = std::make_unique<LoadedModule>(res, size);
    if (!module->Valid())
        return nullptr;
    table.modules.push_back(std::move(module));
    return table.modules.back()->Handle();
}

LoadedModule *LoadedModule::FromHandle(HINSTANCE instance)
{
    ModuleTable &table = Table();
    std::lock_guard guard(table.lock);
    if (table.modules.empty())
        return nullptr;
    // A null instance means the first module registered, so registration order matters.
    if (!instance)
        return table.modules.front().get();
    for (auto &module : table.modules) {
        if (module->Handle() == instance)
            return module.get();
    }
    return nullptr;
}

LoadedModule *LoadedModule::OwnerOf(HRSRC resource)
{
    const auto *entry = reinterpret_cast<const ResourceEntry *>(resource);
    ModuleTable &table = Table();
    std::lock_guard guard(table.lock);
    for (auto &module : table.modules) {
        if (module->Owns(entry))
            return module.get();
    }
    return nullptr;
}

// An exact language match returns at once, while the other two candidates are only remembered
// during the scan. Asked for German with French and then US English stored, it returns the US
// English entry, so a caller that needs the exact language must check the result's.
const ResourceEntry *LoadedModule::Find(const ResourceId &type, const ResourceId &name,
                                        WORD language) const
{
    const ResourceEntry *fallback = nullptr;
    const ResourceEntry *any = nullptr;
    for (const ResourceEntry &entry : m_entries) {
        if (!(entry.type == type) || !(entry.name == name))
            continue;
        if (entry.language == language)
            return &entry;
        if (!fallback && entry.language == kFallbackLanguage)
            fallback = &entry;
        if (!any)
            any = &entry;
    }
    return fallback ? fallback : any;
}

bool LoadedModule::HasType(const ResourceId &type) const
{
    for (const ResourceEntry &entry : m_entries) {
        if (entry.type == type)
            return true;
    }
    return false;
}

bool LoadedModule::Owns(const ResourceEntry *entry) const
{
    if (m_entries.empty())
        return false;
    // Compare addresses as integers: pointers into unrelated arrays are not ordered.
    auto at = reinterpret_cast<uintptr_t>(entry);
    auto first = reinterpret_cast<uintptr_t>(m_entries.data());
    auto last = reinterpret_cast<uintptr_t>(m_entries.data() + m_entries.size());
    // The remainder test rejects an address that falls in the middle of an entry.
    return at >= first && at < last && (at - first) % sizeof(ResourceEntry) == 0;
}

// Map nodes stay put when other ids are added, so earlier references hold. Storing an id again
// replaces its text, so callers ask CachedString first.
const std::u16string &LoadedModule::CacheString(UINT id, std::u16string text)
{
    return m_strings.insert_or_assign(id, std::move(text)).first->second;
}

const std::u16string *LoadedModule::CachedString(UINT id) const
{
    auto found = m_strings.find(id);
    return found == m_strings.end() ? nullptr : &found->second;
}

HICON LoadedModule::CachedIcon(const ResourceId &name) const
{
    for (const auto &[iconName, icon] : m_icons) {
        if (iconName == name)
            return icon;
    }
    return nullptr;
}

// Appends without looking for a duplicate; LoadModuleIcon asks CachedIcon first, and that returns
// the earliest match.
void LoadedModule::CacheIcon(const ResourceId &name, HICON icon)
{
    m_icons.emplace_back(name, icon);
}

} // namespace wce::resource
