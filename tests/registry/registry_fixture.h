// A fresh emulated device for each test, and small helpers around the registry API.
#ifndef FERROWYN_TESTS_REGISTRY_FIXTURE_H
#define FERROWYN_TESTS_REGISTRY_FIXTURE_H

#include <windows.h>

#include "registry/registry_service.h"
#include "scratch_device.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

class RegistryTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        device_ = scratch_.emplace("ferrowyn-registry").Base();
        ASSERT_FALSE(device_.empty());
        setenv("FERROWYN_REGISTRY_WAIT_MS", "200", 1);
    }
    void TearDown() override
    {
        wce::registry::CloseHive();
        scratch_.reset();
    }

    std::filesystem::path DatabaseFile() const { return device_ / "registry.db"; }

    static HKEY Create(HKEY base, const wchar_t *path)
    {
        HKEY key = nullptr;
        EXPECT_EQ(RegCreateKeyEx(base, path, 0, nullptr, 0, 0, nullptr, &key, nullptr),
                  ERROR_SUCCESS)
            << "creating " << testing::PrintToString(std::wstring(path));
        return key;
    }
    static void CreateAndClose(const wchar_t *path)
    {
        RegCloseKey(Create(HKEY_LOCAL_MACHINE, path));
    }

    // The names of the subkeys of `path`, in enumeration order.
    static std::vector<std::wstring> Subkeys(const wchar_t *path)
    {
        std::vector<std::wstring> names;
        HKEY key = nullptr;
        if (RegOpenKeyEx(HKEY_LOCAL_MACHINE, path, 0, 0, &key) != ERROR_SUCCESS)
            return names;
        for (DWORD i = 0;; ++i) {
            WCHAR name[256];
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
        std::ifstream in(file, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    std::optional<test_support::ScratchDevice> scratch_;
    std::filesystem::path device_;
};

#endif
