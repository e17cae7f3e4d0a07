// The main() of the layer's tests in the Win32 build, run under Wine.  It
// gives the process what tests/support/test_main.cpp gives it on Linux: a
// registry area of its own (test_registry.h), a key below
// HKEY_CURRENT_USER that is deleted with everything below it at the end,
// so that runs never see each other's keys.
//
// It also keeps the count of the marks (platform_marks.h) and prints it
// last, as one line scripts/win32-test adds up:
//   win32-tests NAME: P passed, D differ as marked, L linux only, F failed
// A test failing unmarked, or a marked one that passes, fails the run.
#include "platform_marks.h"
#include "test_registry.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace
{

HKEY g_root = nullptr;
wchar_t g_rootPath[96];

class RegistryArea
{
  public:
    RegistryArea()
    {
        swprintf(g_rootPath, sizeof g_rootPath / sizeof g_rootPath[0],
                 L"Software\\Ferrowyn tests\\%lu", GetCurrentProcessId());
        // A key left by an earlier process of the same id would not be clean.
        RegDeleteTreeW(HKEY_CURRENT_USER, g_rootPath);
        if (RegCreateKeyExW(HKEY_CURRENT_USER, g_rootPath, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                            &g_root, nullptr) != ERROR_SUCCESS) {
            std::fprintf(stderr, "win32-tests: cannot make the registry area\n");
            std::exit(2);
        }
    }
    ~RegistryArea()
    {
        RegCloseKey(g_root);
        RegDeleteTreeW(HKEY_CURRENT_USER, g_rootPath);
        HKEY parent = nullptr;
        if (RegOpenKeyExW(HKEY_CURRENT_USER, L"Software", 0, KEY_ALL_ACCESS, &parent) ==
            ERROR_SUCCESS) {
            RegDeleteKeyW(parent, L"Ferrowyn tests"); // only once no process uses it
            RegCloseKey(parent);
        }
    }
};

const char *MarkOf(const testing::TestResult &result)
{
    for (int i = 0; i < result.test_property_count(); ++i) {
        const testing::TestProperty &property = result.GetTestProperty(i);
        if (std::strcmp(property.key(), "differs_on_win32") == 0)
            return property.value();
    }
    return nullptr;
}

bool SkippedAsLinuxOnly(const testing::TestResult &result)
{
    for (int i = 0; i < result.total_part_count(); ++i) {
        const testing::TestPartResult &part = result.GetTestPartResult(i);
        if (part.skipped() && std::strstr(part.message(), "linux only: "))
            return true;
    }
    return false;
}

class MarkCounter : public testing::EmptyTestEventListener
{
  public:
    void OnTestEnd(const testing::TestInfo &info) override
    {
        const testing::TestResult &result = *info.result();
        std::string name = std::string(info.test_suite_name()) + "." + info.name();
        const char *mark = MarkOf(result);
        if (result.Skipped() && SkippedAsLinuxOnly(result)) {
            ++linuxOnly;
        } else if (result.Skipped()) {
            ++failed; // nothing else may keep a test from running here
            failures.push_back(name);
        } else if (mark && result.Failed()) {
            ++differ;
            std::printf("[ DIFFERS  ] %s: %s\n", name.c_str(), mark);
        } else if (mark) {
            ++failed;
            std::printf("[ MARK OFF ] %s passes: its difference is not seen (%s)\n", name.c_str(),
                        mark);
            failures.push_back(name);
        } else if (result.Failed()) {
            ++failed;
            failures.push_back(name);
        } else {
            ++passed;
        }
    }

    int passed = 0, differ = 0, linuxOnly = 0, failed = 0;
    std::vector<std::string> failures;
};

} // namespace

HKEY TestRegistryRoot()
{
    return g_root;
}

int main(int argc, char **argv)
{
    static RegistryArea area;
    testing::InitGoogleTest(&argc, argv);
    auto *counter = new MarkCounter; // the listener list owns it
    testing::UnitTest::GetInstance()->listeners().Append(counter);
    // GoogleTest's own verdict counts every failure, the marked ones too;
    // one that no test accounts for (a suite's set-up) fails the run.
    bool anyFailure = RUN_ALL_TESTS() != 0;
    if (anyFailure && counter->differ == 0 && counter->failed == 0) {
        counter->failed = 1;
        counter->failures.push_back("outside any test");
    }

    std::string program = argv[0];
    size_t slash = program.find_last_of("\\/");
    if (slash != std::string::npos)
        program.erase(0, slash + 1);
    for (const std::string &name : counter->failures)
        std::printf("win32-tests %s: failed: %s\n", program.c_str(), name.c_str());
    std::printf("win32-tests %s: %d passed, %d differ as marked, %d linux only, %d failed\n",
                program.c_str(), counter->passed, counter->differ, counter->linuxOnly,
                counter->failed);
    std::fflush(stdout);
    return counter->failed == 0 ? 0 : 1;
}
