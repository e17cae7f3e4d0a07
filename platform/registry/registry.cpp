/*
 * registry.cpp - the registry API: one hive, HKEY_LOCAL_MACHINE, kept in
 * memory and committed to the device's registry.db in groups.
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

#include "device/device.h"
#include "registry/handle_table.h"
#include "registry/hive.h"
#include "registry/hive_lock.h"
#include "registry/key_name.h"
#include "registry/path_names.h"
#include "registry/registry_service.h"
#include "registry/storage.h"
#include "registry/storage_faults.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace wce::registry
{

namespace
{

constexpr int kCannotOpenExitCode = 3;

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

  private:
    void EnsureOpen();
    [[noreturn]] void Stop(const std::string &why);
    void Reload();
    LONG Resolve(HKEY handle, Key *&key);
    LONG FindKey(HKEY base, LPCWSTR path, Key *&key);

    Hive hive_;
    Storage storage_;
    HiveLock lock_;
    HandleTable handles_;
    PathNames path_;        // reused by every call
    std::string valueName_; // likewise
    std::filesystem::path file_;
    bool open_ = false;
    bool hooksAdded_ = false;
};

bool IsPredefined(HKEY key)
{
    uintptr_t value = reinterpret_cast<uintptr_t>(key);
    return value >= 0x80000000u && value <= 0x80000006u;
}

LONG ValueName(LPCWSTR wide, std::string &name)
{
    std::wstring_view text = wide ? std::wstring_view(wide) : std::wstring_view();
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
    // Measured first: nothing is written into a buffer that is too small.
    std::optional<size_t> length = CheckedNameLength(name);
    if (!length || *length >= *capacity)
        return ERROR_MORE_DATA;
    CopyWideName(name, out, *capacity);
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
    const char *text = std::getenv("FERROWYN_REGISTRY_WAIT_MS");
    long ms = text ? std::strtol(text, nullptr, 10) : 5000;
    return std::chrono::milliseconds(ms >= 0 ? ms : 0);
}

void Registry::Stop(const std::string &why)
{
    std::fprintf(stderr,
                 "ferrowyn: the device's registry %s cannot be used: %s.\n"
                 "ferrowyn: the file has been left as it was; stopping (exit code %d).\n",
                 file_.c_str(), why.c_str(), kCannotOpenExitCode);
    std::fflush(stderr);
    std::_Exit(kCannotOpenExitCode);
}

void Registry::EnsureOpen()
{
    if (open_)
        return;
    std::filesystem::path directory = device::DataDirectory();
    file_ = directory / "registry.db";
    if (auto error = lock_.Acquire(directory / "registry.lock", LockPatience()))
        Stop(*error);
    if (auto error = storage_.Open(file_, hive_))
        Stop(*error);
    if (const char *failAt = std::getenv("FERROWYN_REGISTRY_FAIL_AT"))
        FailStorageAtWrite(std::atoi(failAt));
    open_ = true;
    if (hooksAdded_)
        return;
    hooksAdded_ = true;
    device::AddIdleHook([] { CommitNow(); });
    device::AddExitHook([] { CloseHive(); });
}

LONG Registry::Resolve(HKEY handle, Key *&key)
{
    if (handle == HKEY_LOCAL_MACHINE) {
        EnsureOpen();
        key = &hive_.Root();
        return ERROR_SUCCESS;
    }
    Key **slot = handles_.Find(handle);
    if (!slot)
        return ERROR_INVALID_HANDLE;
    key = *slot;
    return key->deleted ? ERROR_KEY_DELETED : ERROR_SUCCESS;
}

// The key that `path` names below `base`; path_ holds the path's names after it.
LONG Registry::FindKey(HKEY base, LPCWSTR path, Key *&key)
{
    if (LONG rc = Resolve(base, key); rc != ERROR_SUCCESS)
        return rc;
    if (LONG rc = path_.Parse(path); rc != ERROR_SUCCESS)
        return rc;
    for (size_t i = 0; i < path_.Count(); ++i) {
        key = key->children.Find(path_[i]);
        if (!key)
            return ERROR_FILE_NOT_FOUND;
    }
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
    *result = handles_.Open(key);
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
    if (LONG rc = path_.Parse(path); rc != ERROR_SUCCESS)
        return rc;
    DWORD outcome = REG_OPENED_EXISTING_KEY;
    for (size_t i = 0; i < path_.Count(); ++i) {
        uint32_t hash = HashName(path_[i]);
        Key *child = key->children.Find(path_[i], hash);
        if (!child) {
            child = hive_.CreateChild(*key, std::string(path_[i]), hash);
            outcome = REG_CREATED_NEW_KEY;
        }
        key = child;
    }
    if (disposition)
        *disposition = outcome;
    *result = handles_.Open(key);
    return ERROR_SUCCESS;
}

LONG Registry::DeleteKey(HKEY base, LPCWSTR path)
{
    Key *key = nullptr;
    if (LONG rc = FindKey(base, path, key); rc != ERROR_SUCCESS)
        return rc;
    // An empty path would name the base key itself.
    if (path_.Count() == 0)
        return ERROR_INVALID_PARAMETER;
    hive_.Delete(*key);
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
    if (LONG rc = DeliverName(child->name, name, nameChars); rc != ERROR_SUCCESS)
        return rc;
    if (className && classChars && *classChars > 0)
        className[0] = L'\0';
    if (classChars)
        *classChars = 0;
    if (lastWrite)
        *lastWrite = FILETIME{0, 0};
    return ERROR_SUCCESS;
}

LONG Registry::SetValue(HKEY base, LPCWSTR name, DWORD type, const BYTE *data, DWORD size)
{
    Key *key = nullptr;
    std::string &valueName = valueName_;
    if (LONG rc = Resolve(base, key); rc != ERROR_SUCCESS)
        return rc;
    if (LONG rc = ValueName(name, valueName); rc != ERROR_SUCCESS)
        return rc;
    if (!data && size > 0)
        return ERROR_INVALID_PARAMETER;
    std::string_view bytes(data ? reinterpret_cast<const char *>(data) : "", data ? size : 0);
    hive_.SetValue(*key, valueName, type, bytes);
    return ERROR_SUCCESS;
}

LONG Registry::QueryValue(HKEY base, LPCWSTR name, LPDWORD type, LPBYTE data, LPDWORD size)
{
    Key *key = nullptr;
    std::string &valueName = valueName_;
    if (LONG rc = Resolve(base, key); rc != ERROR_SUCCESS)
        return rc;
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
    std::string &valueName = valueName_;
    if (LONG rc = Resolve(base, key); rc != ERROR_SUCCESS)
        return rc;
    if (LONG rc = ValueName(name, valueName); rc != ERROR_SUCCESS)
        return rc;
    return hive_.DeleteValue(*key, valueName) ? ERROR_SUCCESS : ERROR_FILE_NOT_FOUND;
}

LONG Registry::CloseKey(HKEY key)
{
    if (IsPredefined(key))
        return ERROR_SUCCESS;
    return handles_.Close(key) ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
}

LONG Registry::Flush()
{
    EnsureOpen();
    return Commit() == CommitOutcome::Failed ? ERROR_REGISTRY_IO_FAILED : ERROR_SUCCESS;
}

CommitOutcome Registry::Commit()
{
    if (!open_ || !hive_.HasChanges())
        return CommitOutcome::NothingToCommit;
    auto error = storage_.Commit(hive_);
    if (!error) {
        hive_.MarkCommitted();
        return CommitOutcome::Committed;
    }
    std::fprintf(stderr,
                 "ferrowyn: the registry could not be saved to %s (%s);\n"
                 "ferrowyn: its changes since it was last saved have been undone.\n",
                 file_.c_str(), error->c_str());
    Reload();
    return CommitOutcome::Failed;
}

// Back to the committed state; open handles follow their keys by path,
// or answer ERROR_KEY_DELETED when their key is gone.
void Registry::Reload()
{
    // Every handle follows its key by path into the reloaded hive, deleted
    // keys included: their deletion is undone as well.  Keys that were
    // alive are freed by the reload; deleted ones survive it while handles
    // name them, and are let go of here.
    struct OpenHandle {
        Key **slot;
        Key *deleted;
        std::optional<std::vector<std::string>> path;
    };
    std::vector<OpenHandle> open;
    handles_.ForEachOpen([&](Key *&key) {
        if (key->deleted)
            open.push_back({&key, key, hive_.PathBeforeDeletion(*key)});
        else
            open.push_back({&key, nullptr, Hive::PathOf(*key)});
    });
    if (auto error = storage_.Load(hive_))
        Stop(*error);
    for (OpenHandle &handle : open) {
        if (handle.deleted)
            --handle.deleted->openHandles;
        Key *key = handle.path ? hive_.Resolve(*handle.path) : nullptr;
        *handle.slot = key ? key : hive_.DeletedPlaceholder();
        ++(*handle.slot)->openHandles;
    }
    hive_.ReleaseUnusedDeletedKeys();
}

void Registry::Close()
{
    if (!open_)
        return;
    Commit();
    handles_.CloseAll();
    hive_.Clear();
    hive_.ReleaseUnusedDeletedKeys();
    storage_.Close();
    lock_.Release();
    open_ = false;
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

} // namespace wce::registry

using wce::registry::Registry;

WINAPI_BEGIN

LONG WINAPI RegOpenKeyExW(HKEY hKey, LPCWSTR lpSubKey, DWORD ulOptions, REGSAM samDesired,
                          PHKEY phkResult)
{
    return Registry::Get().OpenKey(hKey, lpSubKey, phkResult);
}

LONG WINAPI RegCreateKeyExW(HKEY hKey, LPCWSTR lpSubKey, DWORD Reserved, LPWSTR lpClass,
                            DWORD dwOptions, REGSAM samDesired,
                            LPSECURITY_ATTRIBUTES lpSecurityAttributes, PHKEY phkResult,
                            LPDWORD lpdwDisposition)
{
    return Registry::Get().CreateKey(hKey, lpSubKey, phkResult, lpdwDisposition);
}

LONG WINAPI RegSetValueExW(HKEY hKey, LPCWSTR lpValueName, DWORD Reserved, DWORD dwType,
                           const BYTE *lpData, DWORD cbData)
{
    return Registry::Get().SetValue(hKey, lpValueName, dwType, lpData, cbData);
}

LONG WINAPI RegQueryValueExW(HKEY hKey, LPCWSTR lpValueName, LPDWORD lpReserved, LPDWORD lpType,
                             LPBYTE lpData, LPDWORD lpcbData)
{
    return Registry::Get().QueryValue(hKey, lpValueName, lpType, lpData, lpcbData);
}

LONG WINAPI RegEnumKeyExW(HKEY hKey, DWORD dwIndex, LPWSTR lpName, LPDWORD lpcchName,
                          LPDWORD lpReserved, LPWSTR lpClass, LPDWORD lpcchClass,
                          PFILETIME lpftLastWriteTime)
{
    return Registry::Get().EnumKey(hKey, dwIndex, lpName, lpcchName, lpClass, lpcchClass,
                                   lpftLastWriteTime);
}

LONG WINAPI RegEnumValueW(HKEY hKey, DWORD dwIndex, LPWSTR lpValueName, LPDWORD lpcchValueName,
                          LPDWORD lpReserved, LPDWORD lpType, LPBYTE lpData, LPDWORD lpcbData)
{
    return Registry::Get().EnumValue(hKey, dwIndex, lpValueName, lpcchValueName, lpType, lpData,
                                     lpcbData);
}

LONG WINAPI RegDeleteKeyW(HKEY hKey, LPCWSTR lpSubKey)
{
    return Registry::Get().DeleteKey(hKey, lpSubKey);
}

LONG WINAPI RegDeleteValueW(HKEY hKey, LPCWSTR lpValueName)
{
    return Registry::Get().DeleteValue(hKey, lpValueName);
}

LONG WINAPI RegFlushKey(HKEY hKey)
{
    return Registry::Get().Flush();
}

LONG WINAPI RegCloseKey(HKEY hKey)
{
    return Registry::Get().CloseKey(hKey);
}

WINAPI_END
