// The host store on a fresh emulated device: the real registry and its
// database, the real file store, and the message boxes the store shows.
#ifndef FERROWYN_TESTS_STORE_FIXTURE_H
#define FERROWYN_TESTS_STORE_FIXTURE_H

#include "store/store.h"

#include "dialog/messagebox_log.h"
#include "registry/registry_service.h"
#include "scratch_device.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <cwchar>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

struct HostRow {
    DWORD index;
    std::wstring name;
    std::wstring address;
    bool operator==(const HostRow &) const = default;
};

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
        device_ = scratch_.emplace("ferrowyn-store").Base();
        ASSERT_FALSE(device_.empty());
        hwndMainDlg = reinterpret_cast<HWND>(0x4242);
        wcscpy(szTitle, L"Ferrowyn");
        wce::ClearMessageBoxHistory();
    }
    void TearDown() override
    {
        wce::registry::CloseHive();
        scratch_.reset();
    }

    static std::vector<HostRow> Rows(LPCWSTR setKeyName)
    {
        std::vector<HostRow> rows;
        EnumerateHostSet(
            setKeyName,
            [](DWORD index, LPCWSTR name, LPCWSTR address, LPARAM lParam) {
                reinterpret_cast<std::vector<HostRow> *>(lParam)->push_back({index, name, address});
            },
            reinterpret_cast<LPARAM>(&rows));
        return rows;
    }
    static std::vector<std::wstring> Messages()
    {
        std::vector<std::wstring> texts;
        for (const wce::MessageBoxRecord &record : wce::MessageBoxHistory())
            texts.push_back(record.text);
        return texts;
    }
    static bool KeyExists(const wchar_t *path)
    {
        HKEY key = nullptr;
        if (RegOpenKeyEx(HKEY_LOCAL_MACHINE, path, 0, 0, &key) != ERROR_SUCCESS)
            return false;
        RegCloseKey(key);
        return true;
    }
    static void SetRawValue(const std::wstring &path, const wchar_t *name, const BYTE *data,
                            DWORD size)
    {
        HKEY key = nullptr;
        ASSERT_EQ(RegCreateKeyEx(HKEY_LOCAL_MACHINE, path.c_str(), 0, nullptr, 0, 0, nullptr, &key,
                                 nullptr),
                  ERROR_SUCCESS);
        RegSetValueEx(key, name, 0, REG_BINARY, data, size);
        RegCloseKey(key);
    }

    std::optional<test_support::ScratchDevice> scratch_;
    std::filesystem::path device_;
};

#endif
