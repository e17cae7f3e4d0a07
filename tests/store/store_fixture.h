// The host store on a fresh emulated device: the real registry and its
// database, the real file store, and the message boxes the store shows.
//
// These tests are built as the program is, with a 16-bit wchar_t, and hold
// their texts as char16_t (u"", std::u16string): the C++ library and gtest
// know wchar_t only as the host's 32-bit one.  The overloads below hand
// such texts to the program's functions and the registry as the WCHAR
// they are.
#ifndef FERROWYN_TESTS_STORE_FIXTURE_H
#define FERROWYN_TESTS_STORE_FIXTURE_H

#include "store/store.h"

#include "crt/runtime.h"

#include "dialog/messagebox_log.h"
#include "registry/registry_service.h"
#include "registry/storage_faults.h"
#include "scratch_device.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <cwchar>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

// Gives each store test a fresh scratch device and lets it use char16_t texts throughout. Texts
// pass through W on their way into the program and through Text on their way out, which works only
// while both character types have the same size, as asserted here. StoreTest prepares the globals
// the store reads, and its helpers turn registry entries and message boxes into values that gtest
// can compare and print.
static_assert(sizeof(WCHAR) == sizeof(char16_t), "built with the program's 16-bit wchar_t");

// Only the pointer type changes and nothing is copied, so the result lives no longer than the text
// passed in.
inline LPCWSTR W(const char16_t *text)
{
    return reinterpret_cast<LPCWSTR>(text);
}

// Copies up to the terminating zero, so the result may be kept after the caller's buffer is
// reused. The pointer must not be null.
inline std::u16string Text(LPCWSTR text)
{
    return reinterpret_cast<const char16_t *>(text);
}

// The two overloads differ only in pointer type. W makes the inner call choose the program's
// function; without it this one would call itself.
inline BOOL ParseAddressText(const char16_t *addressText, BYTE bytes[4])
{
    return ParseAddressText(W(addressText), bytes);
}
inline BOOL IsProperHostName(const char16_t *hostName)
{
    return IsProperHostName(W(hostName));
}
inline int WriteHostEntry(const char16_t *setKeyName, const char16_t *hostName,
                          const char16_t *addressText)
{
    return WriteHostEntry(W(setKeyName), W(hostName), W(addressText));
}
inline int DeleteHostEntry(const char16_t *setKeyName, const char16_t *hostName)
{
    return DeleteHostEntry(W(setKeyName), W(hostName));
}
inline int ImportHostsFile(const char16_t *path)
{
    return ImportHostsFile(W(path));
}
// Carries the W suffix because the tests write RegOpenKeyEx, a macro that expands to this name.
// The registry overloads below work alike.
inline LONG RegOpenKeyExW(HKEY key, const char16_t *path, DWORD options, REGSAM access,
                          PHKEY result)
{
    return RegOpenKeyExW(key, W(path), options, access, result);
}
inline LONG RegQueryValueExW(HKEY key, const char16_t *name, LPDWORD reserved, LPDWORD type,
                             LPBYTE data, LPDWORD size)
{
    return RegQueryValueExW(key, W(name), reserved, type, data, size);
}
inline LONG RegDeleteKeyW(HKEY key, const char16_t *name)
{
    return RegDeleteKeyW(key, W(name));
}
inline LONG RegSetValueExW(HKEY key, const char16_t *name, DWORD reserved, DWORD type,
                           const BYTE *data, DWORD size)
{
    return RegSetValueExW(key, W(name), reserved, type, data, size);
}
inline LONG RegCreateKeyExW(HKEY key, const char16_t *path, DWORD reserved, LPWSTR className,
                            DWORD options, REGSAM access, LPSECURITY_ATTRIBUTES security,
                            PHKEY result, LPDWORD disposition)
{
    return RegCreateKeyExW(key, W(path), reserved, className, options, access, security, result,
                           disposition);
}

// The index is the one the enumeration reports, so it has gaps where entries were skipped.
struct HostRow {
    DWORD index;
    std::u16string name;
    std::u16string address;
    bool operator==(const HostRow &) const = default;
};

// Found by gtest through its name and argument type; without it a failed comparison would print a
// row as raw bytes.
inline void PrintTo(const HostRow &row, std::ostream *os)
{
    *os << row.index << ":" << testing::PrintToString(row.name) << "="
        << testing::PrintToString(row.address);
}

class StoreTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        std::setlocale(LC_ALL, "C.UTF-8");
        m_device = m_scratch.emplace("ferrowyn-store").Base();
        ASSERT_FALSE(m_device.empty());
        // An arbitrary value, not a real window. The tests only check that message boxes name it
        // as their owner.
        hwndMainDlg = reinterpret_cast<HWND>(0x4242);
        wce_wcscpy(szTitle, W(u"Ferrowyn"));
        // The history outlasts a single test, so messages from the one before must be dropped.
        wce::ClearMessageBoxHistory();
    }
    void TearDown() override
    {
        // The registry's database lies in the scratch device, so it has to be closed before the
        // device is released.
        wce::registry::CloseHive();
        m_scratch.reset();
    }

    static std::vector<HostRow> Rows(const char16_t *setKeyName)
    {
        std::vector<HostRow> rows;
        // The callback captures nothing, so the vector's address travels through the LPARAM and is
        // cast back for each entry. Name and address are copied there, as they may not outlast the
        // call.
        EnumerateHostSet(
            W(setKeyName),
            [](DWORD index, LPCWSTR name, LPCWSTR address, LPARAM lParam) {
                reinterpret_cast<std::vector<HostRow> *>(lParam)->push_back(
                    {index, Text(name), Text(address)});
            },
            reinterpret_cast<LPARAM>(&rows));
        return rows;
    }
    static std::vector<std::u16string> Messages()
    {
        std::vector<std::u16string> texts;
        for (const wce::MessageBoxRecord &record : wce::MessageBoxHistory())
            texts.push_back(record.text);
        return texts;
    }
    // Any failure to open counts as absent, whatever the error code.
    static bool KeyExists(const char16_t *path)
    {
        HKEY key = nullptr;
        if (RegOpenKeyEx(HKEY_LOCAL_MACHINE, path, 0, 0, &key) != ERROR_SUCCESS)
            return false;
        RegCloseKey(key);
        return true;
    }
    // Goes round WriteHostEntry to plant entries it would not produce, such as an address of six
    // bytes. Missing parent keys are created on the way.
    static void SetRawValue(const std::u16string &path, const char16_t *name, const BYTE *data,
                            DWORD size)
    {
        HKEY key = nullptr;
        ASSERT_EQ(RegCreateKeyEx(HKEY_LOCAL_MACHINE, path.c_str(), 0, nullptr, 0, 0, nullptr, &key,
                                 nullptr),
                  ERROR_SUCCESS);
        RegSetValueEx(key, name, 0, REG_BINARY, data, size);
        RegCloseKey(key);
    }

    // Optional so that SetUp can create the device and TearDown can release it at a chosen moment,
    // after the registry is closed.
    std::optional<test_support::ScratchDevice> m_scratch;
    std::filesystem::path m_device;
};

#endif
