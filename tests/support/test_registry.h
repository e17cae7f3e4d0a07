// The registry area of a test process and the access its registry tests
// open keys with, in one place (as store/target.h is for the program), so
// that the same test reads the same on Linux and on Win32.
#ifndef FERROWYN_TESTS_SUPPORT_TEST_REGISTRY_H
#define FERROWYN_TESTS_SUPPORT_TEST_REGISTRY_H

#include <windows.h>

#if defined(_WIN32)
// A key of the process's own below HKEY_CURRENT_USER, made by the Win32
// test main and deleted with everything below it when the process ends.
HKEY TestRegistryRoot();
// Desktop Windows refuses calls on keys opened with access 0.
#define TEST_KEY_ACCESS (KEY_READ | KEY_WRITE | DELETE)
#else
// The process's private device (test_main.cpp) has a registry of its own.
inline HKEY TestRegistryRoot()
{
    return HKEY_LOCAL_MACHINE;
}
// Windows CE requires 0.
#define TEST_KEY_ACCESS 0
#endif

#endif
