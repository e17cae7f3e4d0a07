/*
 * registry.cpp - the registry API: one hive, HKEY_LOCAL_MACHINE, kept in
 * memory and committed to the device's registry.db in groups.
 *
 * A call that changes the hive succeeds only if the change can be kept:
 * while the database cannot be written it answers ERROR_ACCESS_DENIED or
 * ERROR_WRITE_PROTECT, and when the device has no room for what the
 * changes not yet committed need (the storage's reserve, see the README
 * for the bound) ERROR_DISK_FULL, leaving the hive as it was.  A commit
 * that fails anyway (an I/O error, a disk filled from outside) undoes
 * nothing: the hive stays as the calls left it and is committed again at
 * every later wait for input and at exit.  The device tells the person
 * once (device::PostNotice) when changes cannot be kept or are not saved
 * yet, and stderr says what is lost if the process ends before a commit
 * got through.
 *
 * Names compare as Windows compares them (upper-cased, case preserved);
 * subkeys enumerate in that order.  RegDeleteKey removes the subkey with
 * everything below it, as on Windows CE.  Access masks and options are
 * accepted and not checked (Windows CE passes 0).  Like the rest of the
 * layer it serves the program's one thread, so it takes no lock.
 *
 * Not done: other predefined roots, classes, security, last-write times,
 * change notification, RegSaveKey and friends.
 */
#include <windows.h>

#include "crt/runtime.h"
#include "device/device.h"
#include "device/trace.h"
#include "registry/handle_table.h"
#include "registry/hive.h"
#include "registry/hive_lock.h"
#include "registry/key_name.h"
#include "registry/parent_cache.h"
#include "registry/path_names.h"
#include "registry/registry_service.h"
#include "registry/storage.h"
#include "registry/fault_vfs.h"
#include "registry/storage_faults.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace wce::registry
{

namespace
{

constexpr int kCannotOpenExitCode = 3;
// What any commit may need in the journal besides its rows: the journal's
// header and the pages above the rows (64 of them with their frame
// headers), and one block of the journal's shared index.
constexpr uint64_t kCommitCost = 64 * (4096 + 24) + 32768 + 32;
// Room kept beyond every change that adds, for removals: deleting a
// committed key or a value rewrites a page of the journal, and a move
// between the sets removes up to two entries after its write.  So a
// removal of a host is never refused for want of room.
constexpr uint64_t kRemovalRoom = 4 * (4096 + 24);

// Whether a change adds to the hive or removes from it: only additions
// must leave the room for removals.
enum class Change { Adds, Removes };

class Registry
{
  public:
    static Registry &Get()
    {
        // Never destroyed: exit handlers and late callers may still close the hive.
        static Registry *registry = new Registry;
        return *registry;
    }

    LONG OpenKey(HKEY base, LPCWSTR path, PHKEY result);
    LONG CreateKey(HKEY base, LPCWSTR path, PHKEY result, LPDWORD disposition);
    LONG DeleteKey(HKEY base, LPCWSTR path);
    LONG EnumKey(HKEY base, DWORD index, LPWSTR name, LPDWORD nameChars, LPWSTR className,
                 LPDWORD classChars, PFILETIME lastWrite);
    LONG SetValue(HKEY base, LPCWSTR name, DWORD type, const BYTE *data, DWORD size);
    LONG QueryValue(HKEY base, LPCWSTR name, LPDWORD type, LPBYTE data, LPDWORD size);
    LONG EnumValue(HKEY base, DWORD index, LPWSTR name, LPDWORD nameChars, LPDWORD type,
                   LPBYTE data, LPDWORD size);
    LONG DeleteValue(HKEY base, LPCWSTR name);
    LONG CloseKey(HKEY key);
    LONG Flush();

    CommitOutcome Commit();
    void Close();
    void Fill();
    std::string LostChanges();
    void SetAccess(HiveAccess access)
    {
        Close();
        m_access = access;
    }

  private:
    void EnsureOpen();
    [[noreturn]] void Stop(const OpenFailure &failure);
    LONG Admit(uint64_t journalCost, uint64_t pagesCost, Change change);
    uint64_t PageCost() const { return m_storage.PageSize() + 24; }
    uint64_t RowCost(size_t bytes) const { return 3 * (bytes + 24); }
    LONG Resolve(HKEY handle, Key *&key);
    LONG FindKey(HKEY base, LPCWSTR path, Key *&key);
    LONG FindByNames(HKEY base, LPCWSTR path, size_t skipped, Key *&key);
    Key *StartOfPath(HKEY base, Key *key, LPCWSTR path, size_t pathLength, size_t &skipped) const;
    Key *StartOfPath(HKEY base, Key *key, LPCWSTR path, size_t &skipped) const;
    void RememberParent(HKEY base, LPCWSTR path, size_t skipped, const PathNames &names,
                        Key *parent);

    Hive m_hive;
    Storage m_storage;
    HiveLock m_lock;
    HandleTable m_handles;
    ParentCache m_parents;
    std::filesystem::path m_file;
    std::string m_lastError;
    // Room the changes not yet committed need: in the journal beyond
    // kCommitCost, and in the database past its pages.
    uint64_t m_need = 0;
    uint64_t m_needPages = 0;
    HiveAccess m_access = HiveAccess::ReadWrite;
    bool m_open = false;
    bool m_hooksAdded = false;
    bool m_toldBlocked = false;
    bool m_toldFull = false;
    bool m_toldUnsaved = false;
};

constexpr const char *kNoticeCaption = "Device Storage";

bool IsPredefined(HKEY key)
{
    uintptr_t value = reinterpret_cast<uintptr_t>(key);
    return value >= 0x80000000u && value <= 0x80000006u;
}

LONG ValueName(LPCWSTR wide, std::string &name)
{
    std::u16string_view text = wide ? std::u16string_view(wide) : std::u16string_view();
    name.clear();
    if (text.size() > kMaxValueNameLength || !AppendName(name, text))
        return ERROR_INVALID_PARAMETER;
    return ERROR_SUCCESS;
}

// Copies a name with its terminator if it fits `capacity` characters.
LONG DeliverName(std::string_view name, LPWSTR out, LPDWORD capacity)
{
    if (!out || !capacity)
        return ERROR_INVALID_PARAMETER;
    // A name has no more characters than bytes, so one of fewer bytes than
    // the buffer holds fits; another is measured first: nothing is written
    // into a buffer that is too small.
    if (name.size() >= *capacity) {
        std::optional<size_t> length = CheckedNameLength(name);
        if (!length || *length >= *capacity)
            return ERROR_MORE_DATA;
    }
    std::optional<size_t> length = CopyWideName(name, out, *capacity);
    if (!length)
        return ERROR_MORE_DATA;
    *capacity = static_cast<DWORD>(*length);
    return ERROR_SUCCESS;
}

LONG DeliverData(const ValueView &value, LPDWORD type, LPBYTE data, LPDWORD size)
{
    if (data && !size)
        return ERROR_INVALID_PARAMETER;
    if (type)
        *type = value.type;
    if (!size)
        return ERROR_SUCCESS;
    DWORD capacity = *size;
    *size = static_cast<DWORD>(value.data.size());
    if (!data)
        return ERROR_SUCCESS;
    if (value.data.size() > capacity)
        return ERROR_MORE_DATA;
    std::memcpy(data, value.data.data(), value.data.size());
    return ERROR_SUCCESS;
}

std::chrono::milliseconds LockPatience()
{
    // Up to ten minutes.
    return std::chrono::milliseconds(
        device::NumberFromEnvironment("FERROWYN_REGISTRY_WAIT_MS", 0, 600000, 5000));
}

// What the person can do about a hive that cannot be used.
const char *RemedyFor(Refusal cause)
{
    switch (cause) {
    case Refusal::Damaged:
        return "move it away to start with an empty registry";
    case Refusal::NotOurs:
        return "name another device with FERROWYN_DEVICE";
    case Refusal::NewerVersion:
        return "use the newer program that made it";
    case Refusal::InUse:
        return "end the program that uses this device, then start again";
    case Refusal::Unreadable:
        return "check that you may read and write it and its folder, and the disk it is on";
    case Refusal::NotAFile:
    case Refusal::SideFile:
        return "remove it";
    }
    return "";
}

void Registry::Stop(const OpenFailure &failure)
{
    if (failure.cause == Refusal::SideFile) {
        // The hive is sound for all that is known; the file beside it is in the way.
        std::fprintf(stderr, "ferrowyn: the device's registry cannot be used: %s (exit code %d).\n",
                     failure.detail.c_str(), kCannotOpenExitCode);
    } else {
        std::fprintf(stderr,
                     "ferrowyn: the device's registry %s cannot be used: %s: %s (it is left as it "
                     "was; exit code %d).\n",
                     m_file.c_str(), failure.detail.c_str(), RemedyFor(failure.cause),
                     kCannotOpenExitCode);
    }
    std::fflush(stderr);
    std::_Exit(kCannotOpenExitCode);
}

void Registry::EnsureOpen()
{
    if (m_open)
        return;
    std::filesystem::path directory = device::DataDirectory();
    m_file = directory / "registry.db";
    // A reader of the committed state takes no lock: it writes nothing,
    // and SQLite's journal keeps what it reads whole.
    if (m_access == HiveAccess::ReadWrite) {
        if (auto error = m_lock.Acquire(directory / "registry.lock", LockPatience())) {
            using Cause = LockFailure::Cause;
            Stop(OpenFailure{error->cause == Cause::Busy            ? Refusal::InUse
                             : error->cause == Cause::NotAPlainFile ? Refusal::SideFile
                                                                    : Refusal::Unreadable,
                             error->detail});
        }
    }
    ArmFaultsFromEnvironment(false);
    m_parents.Forget();
    if (auto failure = m_storage.Open(m_file, m_hive, m_access))
        Stop(*failure);
    ArmFaultsFromEnvironment(true);
    m_open = true;
    m_need = m_needPages = 0;
    m_toldBlocked = m_toldFull = m_toldUnsaved = false;
    // Said at once: the person may never try a change, and should know.
    if (m_storage.WriteBlocked() && m_access == HiveAccess::ReadWrite)
        Admit(0, 0, Change::Adds);
    else if (!m_storage.WriteBlocked())
        m_storage.Reserve(kCommitCost + kRemovalRoom, 0); // the first change's room, taken now
    if (m_hooksAdded)
        return;
    m_hooksAdded = true;
    device::AddIdleHook([] { CommitNow(); });
    device::AddExitHook([] { CloseHive(); });
}

LONG Registry::Resolve(HKEY handle, Key *&key)
{
    if (handle == HKEY_LOCAL_MACHINE) {
        EnsureOpen();
        key = &m_hive.Root();
        return ERROR_SUCCESS;
    }
    Key **slot = m_handles.Find(handle);
    if (!slot)
        return ERROR_INVALID_HANDLE;
    key = *slot;
    return key->deleted ? ERROR_KEY_DELETED : ERROR_SUCCESS;
}

// Makes sure the change about to be made can be kept; `journalCost` and
// `pagesCost` are the room its commit may need in the journal and in the
// database.  The common case finds the room held already.
LONG Registry::Admit(uint64_t journalCost, uint64_t pagesCost, Change change)
{
    if (m_access == HiveAccess::ReadCommitted)
        return ERROR_ACCESS_DENIED; // the reader asked for no changes
    if (ChangeRefused())
        return ERROR_WRITE_FAULT;
    std::optional<WriteBlock> blocked = m_storage.WriteBlocked();
    if (long code = InjectedProtection(); code && !blocked)
        blocked = WriteBlock{static_cast<LONG>(code),
                             code == ERROR_WRITE_PROTECT ? "the device's storage is write-protected"
                                                         : "registry.db may not be written"};
    if (blocked && blocked->code != ERROR_DISK_FULL) {
        if (!m_toldBlocked) {
            m_toldBlocked = true;
            device::PostNotice(kNoticeCaption,
                               "Changes to the registry cannot be kept: " + blocked->why + ".");
        }
        return blocked->code;
    }
    uint64_t journal =
        kCommitCost + m_need + journalCost + (change == Change::Adds ? kRemovalRoom : 0);
    uint64_t pages = m_needPages + pagesCost;
    if (!blocked && m_storage.Reserve(journal, pages) == ERROR_SUCCESS) {
        m_need += journalCost;
        m_needPages += pagesCost;
        return ERROR_SUCCESS;
    }
    if (!m_toldFull) {
        m_toldFull = true;
        device::PostNotice(kNoticeCaption, "Storage memory is full. Changes to the registry "
                                           "cannot be kept until there is room on the device.");
    }
    return ERROR_DISK_FULL;
}

// Where resolving `path` (`pathLength` units) from `base` (the key `key`)
// starts: at the parent remembered last when a path from
// HKEY_LOCAL_MACHINE begins with its text, `skipped` characters into the
// path; else at `key` itself.
Key *Registry::StartOfPath(HKEY base, Key *key, LPCWSTR path, size_t pathLength,
                           size_t &skipped) const
{
    skipped = 0;
    if (base != HKEY_LOCAL_MACHINE)
        return key;
    Key *parent = m_parents.Match(path, pathLength, skipped);
    return parent ? parent : key;
}

Key *Registry::StartOfPath(HKEY base, Key *key, LPCWSTR path, size_t &skipped) const
{
    skipped = 0;
    if (base != HKEY_LOCAL_MACHINE)
        return key;
    Key *parent = m_parents.Match(path, skipped);
    return parent ? parent : key;
}

// Remembers the parent of the key a path from HKEY_LOCAL_MACHINE named,
// after the path's last two names were looked up: with one name, the
// parent is the root or the key remembered already.
void Registry::RememberParent(HKEY base, LPCWSTR path, size_t skipped, const PathNames &names,
                              Key *parent)
{
    if (base != HKEY_LOCAL_MACHINE || names.Count() < 2)
        return;
    m_parents.Remember(path, skipped + names.LastNameStart() - 1, parent);
}

// The key that `path` names below `base`, and the names of the path that
// were looked up.  A walk by index opens each subkey by the name it was
// just given: that name, spelt as it was given, is the subkey enumerated
// last, found without splitting the path.  The path is measured first, so
// the remembered parent's text and the name are compared with it at once,
// and a path of another length is no such name.
LONG Registry::FindKey(HKEY base, LPCWSTR path, Key *&key)
{
    if (LONG rc = Resolve(base, key); rc != ERROR_SUCCESS)
        return rc;
    size_t skipped = 0, length = path ? wce_wcslen(path) : 0;
    key = StartOfPath(base, key, path, length, skipped);
    if (Key *recent = key->children.Recent(); recent && path &&
                                              length - skipped == recent->nameBytes &&
                                              IsAsciiSpelling(recent->Name(), path + skipped)) {
        key = recent;
        return ERROR_SUCCESS;
    }
    return FindByNames(base, path, skipped, key);
}

// The key that `path` names from `skipped` characters in, below `key`,
// looked up name by name (the names are parsed here, off the walk's way).
LONG Registry::FindByNames(HKEY base, LPCWSTR path, size_t skipped, Key *&key)
{
    PathNames names;
    if (LONG rc = names.Parse(path + skipped); rc != ERROR_SUCCESS)
        return rc;
    Key *parent = key;
    for (size_t i = 0; i < names.Count(); ++i) {
        parent = key;
        key = key->children.Find(names[i]);
        if (!key)
            return ERROR_FILE_NOT_FOUND;
    }
    RememberParent(base, path, skipped, names, parent);
    return ERROR_SUCCESS;
}

LONG Registry::OpenKey(HKEY base, LPCWSTR path, PHKEY result)
{
    if (!result)
        return ERROR_INVALID_PARAMETER;
    *result = nullptr;
    Key *key = nullptr;
    if (LONG rc = FindKey(base, path, key); rc != ERROR_SUCCESS)
        return rc;
    *result = m_handles.Open(key);
    return ERROR_SUCCESS;
}

LONG Registry::CreateKey(HKEY base, LPCWSTR path, PHKEY result, LPDWORD disposition)
{
    if (!result)
        return ERROR_INVALID_PARAMETER;
    *result = nullptr;
    Key *key = nullptr;
    if (LONG rc = Resolve(base, key); rc != ERROR_SUCCESS)
        return rc;
    size_t skipped = 0;
    key = StartOfPath(base, key, path, skipped);
    PathNames names;
    if (LONG rc = names.Parse(path + skipped); rc != ERROR_SUCCESS)
        return rc;
    size_t found = 0;
    uint32_t hash = 0;
    Key *parent = key;
    for (; found < names.Count(); ++found) {
        hash = HashName(names[found]);
        Key *child = key->children.Find(names[found], hash);
        if (!child)
            break;
        parent = key;
        key = child;
    }
    if (found < names.Count()) {
        uint64_t cost = 0;
        for (size_t i = found; i < names.Count(); ++i)
            cost += RowCost(names[i].size());
        if (LONG rc = Admit(cost, cost, Change::Adds); rc != ERROR_SUCCESS)
            return rc;
        for (size_t i = found; i < names.Count(); ++i) {
            if (i > found)
                hash = HashName(names[i]);
            parent = key;
            key = m_hive.CreateChild(*key, names[i], hash);
        }
    }
    RememberParent(base, path, skipped, names, parent);
    if (disposition)
        *disposition = found < names.Count() ? REG_CREATED_NEW_KEY : REG_OPENED_EXISTING_KEY;
    *result = m_handles.Open(key);
    return ERROR_SUCCESS;
}

LONG Registry::DeleteKey(HKEY base, LPCWSTR path)
{
    Key *key = nullptr;
    if (LONG rc = FindKey(base, path, key); rc != ERROR_SUCCESS)
        return rc;
    // An empty path would name the base key itself.
    if (!path || path[0] == u'\0')
        return ERROR_INVALID_PARAMETER;
    if (LONG rc = Admit(Hive::StoredKeysIn(*key) * PageCost(), 0, Change::Removes);
        rc != ERROR_SUCCESS)
        return rc;
    m_hive.Delete(*key);
    m_parents.ForgetIfDeleted();
    return ERROR_SUCCESS;
}

LONG Registry::EnumKey(HKEY base, DWORD index, LPWSTR name, LPDWORD nameChars, LPWSTR className,
                       LPDWORD classChars, PFILETIME lastWrite)
{
    Key *key = nullptr;
    if (LONG rc = Resolve(base, key); rc != ERROR_SUCCESS)
        return rc;
    if (!name || !nameChars)
        return ERROR_INVALID_PARAMETER;
    Key *child = key->children.At(index);
    if (!child)
        return ERROR_NO_MORE_ITEMS;
    if (LONG rc = DeliverName(child->Name(), name, nameChars); rc != ERROR_SUCCESS)
        return rc;
    if (className && classChars && *classChars > 0)
        className[0] = u'\0';
    if (classChars)
        *classChars = 0;
    if (lastWrite)
        *lastWrite = FILETIME{0, 0};
    return ERROR_SUCCESS;
}

// A value name of plain ASCII of fewer than kShortValueName units, as callers
// mostly give one ("ipaddr"), narrowed unit for byte into `out`; nothing
// when the name is longer or has any other unit (ValueName then decides).
constexpr size_t kShortValueName = 32;

std::optional<std::string_view> ShortAsciiValueName(LPCWSTR wide, char (&out)[kShortValueName])
{
    if (!wide)
        return std::nullopt;
    for (size_t i = 0; i < kShortValueName; ++i) {
        char16_t w = wide[i];
        if (w == u'\0')
            return std::string_view(out, i);
        if (w >= 0x80)
            return std::nullopt;
        out[i] = static_cast<char>(w);
    }
    return std::nullopt;
}

LONG Registry::SetValue(HKEY base, LPCWSTR name, DWORD type, const BYTE *data, DWORD size)
{
    Key *key = nullptr;
    if (LONG rc = Resolve(base, key); rc != ERROR_SUCCESS)
        return rc;
    char shortName[kShortValueName];
    std::string longName;
    std::string_view valueName;
    if (auto ascii = ShortAsciiValueName(name, shortName)) {
        valueName = *ascii;
    } else {
        if (LONG rc = ValueName(name, longName); rc != ERROR_SUCCESS)
            return rc;
        valueName = longName;
    }
    if (!data && size > 0)
        return ERROR_INVALID_PARAMETER;
    std::string_view bytes(data ? reinterpret_cast<const char *>(data) : "", data ? size : 0);
    uint64_t row = RowCost(valueName.size() + bytes.size());
    uint64_t cost = row + (key->stored && !key->pending ? PageCost() : 0);
    if (LONG rc = Admit(cost, row, Change::Adds); rc != ERROR_SUCCESS)
        return rc;
    m_hive.SetValue(*key, valueName, type, bytes);
    return ERROR_SUCCESS;
}

LONG Registry::QueryValue(HKEY base, LPCWSTR name, LPDWORD type, LPBYTE data, LPDWORD size)
{
    Key *key = nullptr;
    std::string valueName;
    if (LONG rc = Resolve(base, key); rc != ERROR_SUCCESS)
        return rc;
    // A name spelt as it was set is found without converting it; such a
    // name is a proper one, so nothing else is left to check.
    if (name) {
        if (auto value = key->values.FindSpelt(name))
            return DeliverData(*value, type, data, size);
    }
    if (LONG rc = ValueName(name, valueName); rc != ERROR_SUCCESS)
        return rc;
    auto value = key->values.Find(valueName);
    if (!value)
        return ERROR_FILE_NOT_FOUND;
    return DeliverData(*value, type, data, size);
}

LONG Registry::EnumValue(HKEY base, DWORD index, LPWSTR name, LPDWORD nameChars, LPDWORD type,
                         LPBYTE data, LPDWORD size)
{
    Key *key = nullptr;
    if (LONG rc = Resolve(base, key); rc != ERROR_SUCCESS)
        return rc;
    if (!name || !nameChars)
        return ERROR_INVALID_PARAMETER;
    auto value = key->values.At(index);
    if (!value)
        return ERROR_NO_MORE_ITEMS;
    if (LONG rc = DeliverName(value->name, name, nameChars); rc != ERROR_SUCCESS)
        return rc;
    return DeliverData(*value, type, data, size);
}

LONG Registry::DeleteValue(HKEY base, LPCWSTR name)
{
    Key *key = nullptr;
    std::string valueName;
    if (LONG rc = Resolve(base, key); rc != ERROR_SUCCESS)
        return rc;
    if (LONG rc = ValueName(name, valueName); rc != ERROR_SUCCESS)
        return rc;
    if (!key->values.Find(valueName))
        return ERROR_FILE_NOT_FOUND;
    if (LONG rc = Admit(key->stored && !key->pending ? PageCost() : 0, 0, Change::Removes);
        rc != ERROR_SUCCESS)
        return rc;
    m_hive.DeleteValue(*key, valueName);
    return ERROR_SUCCESS;
}

LONG Registry::CloseKey(HKEY key)
{
    if (IsPredefined(key))
        return ERROR_SUCCESS;
    return m_handles.Close(key) ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
}

LONG Registry::Flush()
{
    EnsureOpen();
    return Commit() == CommitOutcome::Failed ? ERROR_REGISTRY_IO_FAILED : ERROR_SUCCESS;
}

CommitOutcome Registry::Commit()
{
    if (!m_open || !m_hive.HasChanges())
        return CommitOutcome::NothingToCommit;
    auto error = m_storage.Commit(m_hive, kCommitCost + kRemovalRoom);
    WCE_TRACE(Registry, "commit: %zu keys made or changed, %zu removed: %s",
              m_hive.PendingKeys().size(), m_hive.DeletedRows().size(),
              error ? error->c_str() : "kept");
    if (!error) {
        m_hive.MarkCommitted();
        m_need = m_needPages = 0;
        return CommitOutcome::Committed;
    }
    // The calls were told their changes are done: they stay, and the next
    // wait for input tries again.
    if (!m_toldUnsaved) {
        m_toldUnsaved = true;
        device::PostNotice(kNoticeCaption,
                           "The registry could not be saved (" + *error +
                               "). Its changes are kept and saved as soon as the device allows; "
                               "they are lost if the program ends first.");
    }
    m_lastError = *error;
    return CommitOutcome::Failed;
}

void Registry::Close()
{
    if (!m_open)
        return;
    m_toldUnsaved = true; // what fails now is said below, as lost
    if (Commit() == CommitOutcome::Failed) {
        // Said on stderr and in the device's box, at once: no wait for
        // input comes again to show it.
        device::ShowNoticeNow(kNoticeCaption,
                              "The registry could not be saved (" + m_lastError +
                                  "): its changes since it was last saved are lost " +
                                  LostChanges() + ".");
    }
    m_handles.CloseAll();
    m_parents.Forget();
    // The keys stay allocated, out of reach, until the next open loads the
    // hive anew (Storage::Open clears it first) or the process ends: at
    // exit, freeing every key one by one is work that nobody waits for.
    m_storage.CloseKeepingRoom();
    m_lock.Release();
    m_open = false;
}

// "(2 keys created or changed, 0 removed): Comm, Comm\\Gone", the first
// few keys by their paths.
std::string Registry::LostChanges()
{
    const std::vector<Key *> &pending = m_hive.PendingKeys();
    std::string said = "(";
    said += std::to_string(pending.size());
    said += " keys created or changed, ";
    said += std::to_string(m_hive.DeletedRows().size());
    said += " removed)";
    constexpr size_t kNamed = 3;
    size_t named = 0;
    for (const Key *key : pending) {
        if (key->deleted)
            continue;
        if (named == kNamed) {
            said += ", and more";
            break;
        }
        said += named++ == 0 ? ": " : ", ";
        if (!key->parent) {
            said += "the root key";
            continue;
        }
        std::vector<std::string_view> names;
        for (const Key *each = key; each->parent; each = each->parent)
            names.push_back(each->Name());
        for (size_t i = names.size(); i-- > 0;) {
            said += names[i];
            if (i > 0)
                said += '\\';
        }
    }
    return said;
}

void Registry::Fill()
{
    EnsureOpen();
    // What the pending changes need stays theirs; nothing more is to be had.
    m_storage.Shrink(kCommitCost + m_need + kRemovalRoom, m_needPages);
    LimitStorageSpace(0);
}

} // namespace

CommitOutcome CommitNow()
{
    return Registry::Get().Commit();
}

void CloseHive()
{
    Registry::Get().Close();
}

void SetHiveAccess(HiveAccess access)
{
    Registry::Get().SetAccess(access);
}

void FillStorage()
{
    Registry::Get().Fill();
}

} // namespace wce::registry

using wce::registry::Registry;

namespace
{

// A registry call on the trace: its name, key, name argument and result.
[[gnu::cold, gnu::noinline]] void PrintCall(const char *call, HKEY key, LPCWSTR name, LONG result)
{
    if (!name) {
        wce::trace::Print(wce::trace::Channel::Registry, "%s(%p) = %ld", call,
                          static_cast<void *>(key), static_cast<long>(result));
        return;
    }
    wce::trace::Print(wce::trace::Channel::Registry, "%s(%p, %s) = %ld", call,
                      static_cast<void *>(key), wce::trace::Quoted(name).c_str(),
                      static_cast<long>(result));
}

LONG Traced(const char *call, HKEY key, LPCWSTR name, LONG result)
{
    if (wce::trace::On(wce::trace::Channel::Registry)) [[unlikely]]
        PrintCall(call, key, name, result);
    return result;
}

} // namespace

WINAPI_BEGIN

LONG WINAPI RegOpenKeyExW(HKEY hKey, LPCWSTR lpSubKey, DWORD ulOptions, REGSAM samDesired,
                          PHKEY phkResult)
{
    return Traced("RegOpenKeyEx", hKey, lpSubKey,
                  Registry::Get().OpenKey(hKey, lpSubKey, phkResult));
}

LONG WINAPI RegCreateKeyExW(HKEY hKey, LPCWSTR lpSubKey, DWORD Reserved, LPWSTR lpClass,
                            DWORD dwOptions, REGSAM samDesired,
                            LPSECURITY_ATTRIBUTES lpSecurityAttributes, PHKEY phkResult,
                            LPDWORD lpdwDisposition)
{
    return Traced("RegCreateKeyEx", hKey, lpSubKey,
                  Registry::Get().CreateKey(hKey, lpSubKey, phkResult, lpdwDisposition));
}

LONG WINAPI RegSetValueExW(HKEY hKey, LPCWSTR lpValueName, DWORD Reserved, DWORD dwType,
                           const BYTE *lpData, DWORD cbData)
{
    return Traced("RegSetValueEx", hKey, lpValueName,
                  Registry::Get().SetValue(hKey, lpValueName, dwType, lpData, cbData));
}

LONG WINAPI RegQueryValueExW(HKEY hKey, LPCWSTR lpValueName, LPDWORD lpReserved, LPDWORD lpType,
                             LPBYTE lpData, LPDWORD lpcbData)
{
    return Traced("RegQueryValueEx", hKey, lpValueName,
                  Registry::Get().QueryValue(hKey, lpValueName, lpType, lpData, lpcbData));
}

LONG WINAPI RegEnumKeyExW(HKEY hKey, DWORD dwIndex, LPWSTR lpName, LPDWORD lpcchName,
                          LPDWORD lpReserved, LPWSTR lpClass, LPDWORD lpcchClass,
                          PFILETIME lpftLastWriteTime)
{
    LONG result = Registry::Get().EnumKey(hKey, dwIndex, lpName, lpcchName, lpClass, lpcchClass,
                                          lpftLastWriteTime);
    return Traced("RegEnumKeyEx", hKey, result == ERROR_SUCCESS ? lpName : nullptr, result);
}

LONG WINAPI RegEnumValueW(HKEY hKey, DWORD dwIndex, LPWSTR lpValueName, LPDWORD lpcchValueName,
                          LPDWORD lpReserved, LPDWORD lpType, LPBYTE lpData, LPDWORD lpcbData)
{
    LONG result = Registry::Get().EnumValue(hKey, dwIndex, lpValueName, lpcchValueName, lpType,
                                            lpData, lpcbData);
    return Traced("RegEnumValue", hKey, result == ERROR_SUCCESS ? lpValueName : nullptr, result);
}

LONG WINAPI RegDeleteKeyW(HKEY hKey, LPCWSTR lpSubKey)
{
    return Traced("RegDeleteKey", hKey, lpSubKey, Registry::Get().DeleteKey(hKey, lpSubKey));
}

LONG WINAPI RegDeleteValueW(HKEY hKey, LPCWSTR lpValueName)
{
    return Traced("RegDeleteValue", hKey, lpValueName,
                  Registry::Get().DeleteValue(hKey, lpValueName));
}

LONG WINAPI RegFlushKey(HKEY hKey)
{
    return Traced("RegFlushKey", hKey, nullptr, Registry::Get().Flush());
}

LONG WINAPI RegCloseKey(HKEY hKey)
{
    return Traced("RegCloseKey", hKey, nullptr, Registry::Get().CloseKey(hKey));
}

WINAPI_END
