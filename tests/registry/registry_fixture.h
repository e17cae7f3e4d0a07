// A fresh emulated device for each test, and small helpers around the registry API.
#ifndef FERROWYN_TESTS_REGISTRY_FIXTURE_H
#define FERROWYN_TESTS_REGISTRY_FIXTURE_H

#include <windows.h>

#if !defined(_WIN32)
#include "registry/registry_service.h"
#include "scratch_device.h"
#endif
#include "test_registry.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

// Where the tests' keys go: the root of the device's registry on Linux,
// the process's own key on Win32 (test_registry.h).
inline HKEY Root()
{
    return TestRegistryRoot();
}

// On Win32 the tests share one real key that is emptied around each test; elsewhere each test gets
// its own scratch device, and the hive is closed between tests.
class RegistryTest : public ::testing::Test
{
  protected:
#if defined(_WIN32)
    // Every test starts with an empty area and leaves one.
    void SetUp() override
    {
        Empty();
    }
    void TearDown() override
    {
        Empty();
    }
    static void Empty()
    {
        // Index 0 is read on every pass because deleting a subkey moves the rest down: with a and
        // b, the first pass removes a and the second finds b at 0. A failed delete also ends the
        // loop, which would otherwise retry the same key forever.
        for (;;) {
            WCHAR name[256];
            DWORD chars = 256;
            if (RegEnumKeyEx(Root(), 0, name, &chars, nullptr, nullptr, nullptr, nullptr) !=
                    ERROR_SUCCESS ||
                RegDeleteTree(Root(), name) != ERROR_SUCCESS)
                break;
        }
    }
#else
    void SetUp() override
    {
        m_device = m_scratch.emplace("ferrowyn-registry").Base();
        // A failure here returns from SetUp and skips the test body, but TearDown still runs.
        ASSERT_FALSE(m_device.empty());
        setenv("FERROWYN_REGISTRY_WAIT_MS", "200", 1);
    }
    void TearDown() override
    {
        // The hive must close before the scratch device that holds its files is released.
        wce::registry::CloseHive();
        m_scratch.reset();
    }

    std::filesystem::path DatabaseFile() const
    {
        return m_device / "registry.db";
    }
#endif

    static HKEY Create(HKEY base, const WCHAR *path)
    {
        // Stays null if creation fails; the EXPECT lets the test carry on. The caller closes the
        // returned key.
        HKEY key = nullptr;
        EXPECT_EQ(
            RegCreateKeyEx(base, path, 0, nullptr, 0, TEST_KEY_ACCESS, nullptr, &key, nullptr),
            ERROR_SUCCESS)
            << "creating " << testing::PrintToString(std::basic_string<WCHAR>(path));
        return key;
    }
    static void CreateAndClose(const WCHAR *path)
    {
        RegCloseKey(Create(Root(), path));
    }

    // The names of the subkeys of `path`, in enumeration order.
    static std::vector<std::basic_string<WCHAR>> Subkeys(const WCHAR *path)
    {
        std::vector<std::basic_string<WCHAR>> names;
        HKEY key = nullptr;
        // A key that can't be opened gives the same empty list as one without subkeys.
        if (RegOpenKeyEx(Root(), path, 0, TEST_KEY_ACCESS, &key) != ERROR_SUCCESS)
            return names;
        for (DWORD i = 0;; ++i) {
            WCHAR name[256];
            // Reset for each name, since the call overwrites it with the length found: after "abc"
            // it would be 3, and a longer name would end the listing early.
            DWORD chars = 256;
            if (RegEnumKeyEx(key, i, name, &chars, nullptr, nullptr, nullptr, nullptr) !=
                ERROR_SUCCESS)
                break;
            names.emplace_back(name, chars);
        }
        RegCloseKey(key);
        return names;
    }

    static std::string ReadBytes(const std::filesystem::path &file)
    {
        // A file that can't be opened reads as an empty string.
        std::ifstream in(file, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

#if !defined(_WIN32)
    std::optional<test_support::ScratchDevice> m_scratch;
    std::filesystem::path m_device;
#endif
};

#endif
