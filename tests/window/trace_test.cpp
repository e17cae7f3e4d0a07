// The trace channels: FERROWYN_TRACE names the services whose calls and
// messages are written to stderr; unnamed channels write nothing.
#include "message_log.h"

#include "device/trace.h"

#include <commctrl.h>

#include <cstdlib>
#include <string>

namespace
{

// Switches trace channels on, makes window, registry and control calls, and searches the captured
// stderr for the lines they should leave. Handles and addresses differ from run to run, so the
// tests look for fragments instead of whole lines. The chosen channels stay in force after the
// call that sets them, so the fixture resets them after each of its tests. The test of the
// environment variable needs a fresh process and runs its calls in a death test.
bool Has(const std::string &text, const char *part)
{
    return text.find(part) != std::string::npos;
}

class Trace : public test::WindowTest
{
  protected:
    void TearDown() override
    {
        // Needed because a test may end with channels still on, as AnUnknownChannelIsSaidOnce
        // does. It comes first so that the base class's teardown does not run with the test's
        // choice.
        wce::trace::Enable("");
        test::WindowTest::TearDown();
    }
    // What the window system writes on stderr while a window is made, a
    // text is sent to it and the window is destroyed, with `names` on.
    std::string TraceOf(const char *names)
    {
        // Enabled before the capture starts, so anything Enable itself writes stays out of the
        // returned text.
        wce::trace::Enable(names);
        testing::internal::CaptureStderr();
        HWND hwnd = Top(TEXT("traced"));
        SendMessageW(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(TEXT("hello")));
        DestroyWindow(hwnd);
        wce::trace::Enable("");
        return testing::internal::GetCapturedStderr();
    }
};

TEST_F(Trace, NamedChannelsWriteWhatTheirServicesDo)
{
    // A list of channel names, and whether the window and message channels should then write. A
    // leading minus takes a channel out again, so "all,-message" leaves window on. The last case
    // names real channels that TraceOf gives no work to.
    struct Case {
        const char *names;
        bool window, message;
    } cases[] = {
        {"", false, false},
        {"window", true, false},
        {"message", false, true},
        {"window,message", true, true},
        {"all", true, true},
        {"all,-message", true, false},
        {"registry,listview", false, false},
    };
    for (const Case &c : cases) {
        std::string trace = TraceOf(c.names);
        if (c.window) {
            EXPECT_TRUE(Has(trace, "window: CreateWindowEx ")) << c.names;
            EXPECT_TRUE(Has(trace, "window: DestroyWindow ")) << c.names;
        } else {
            EXPECT_FALSE(Has(trace, "window: ")) << c.names;
        }
        if (c.message) {
            // The 0 is wParam. After it comes the text's address, which varies, so the fragment
            // stops at 0x.
            EXPECT_TRUE(Has(trace, " WM_SETTEXT 0 0x")) << c.names;
            EXPECT_TRUE(Has(trace, "\"hello\"")) << c.names;
        } else {
            EXPECT_FALSE(Has(trace, "message: ")) << c.names;
        }
    }
}

// The services above the window system write on channels of their own.
TEST_F(Trace, ServicesWriteWhatTheyDoOnTheirChannels)
{
    // The list view class has to be registered before CreateWindowExW can make one below.
    INITCOMMONCONTROLSEX icc = {sizeof(icc), ICC_LISTVIEW_CLASSES};
    InitCommonControlsEx(&icc);
    wce::trace::Enable("registry,listview,edit");
    testing::internal::CaptureStderr();
    HKEY key = nullptr;
    RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"Comm\\Traced", 0, nullptr, 0, 0, nullptr, &key, nullptr);
    DWORD value = 1;
    RegSetValueExW(key, u"ttl", 0, REG_DWORD, reinterpret_cast<const BYTE *>(&value), 4);
    RegCloseKey(key);
    HWND top = Top(TEXT("traced"));
    HWND list = CreateWindowExW(0, WC_LISTVIEWW, TEXT(""), WS_CHILD | LVS_REPORT, 0, 0, 100, 50,
                                top, nullptr, nullptr, nullptr);
    LVITEMW item = {};
    item.mask = LVIF_TEXT;
    item.pszText = const_cast<WCHAR *>(TEXT("host"));
    SendMessageW(list, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
    // For a child window the menu argument is the control's id, which the edit channel shows as
    // #7.
    HWND edit = CreateWindowExW(0, TEXT("edit"), TEXT(""), WS_CHILD, 0, 0, 100, 20, top,
                                reinterpret_cast<HMENU>(7), nullptr, nullptr);
    SetWindowTextW(edit, TEXT("10.0.0.1"));
    wce::trace::Enable("");
    std::string trace = testing::internal::GetCapturedStderr();
    // 0x80000002 is HKEY_LOCAL_MACHINE. Each fragment is searched for on its own, so their order
    // in the trace is not checked.
    const char *lines[] = {
        "registry: RegCreateKeyEx(0x80000002, \"Comm\\\\Traced\") = 0",
        "registry: RegSetValueEx(",
        "listview: ",
        " insert row 0 of 1: \"host\"",
        " LVN_INSERTITEM item 0",
        "edit: ",
        " #7 text \"10.0.0.1\"",
    };
    for (const char *line : lines)
        EXPECT_TRUE(Has(trace, line)) << line << " in:\n" << trace;
    // Windows were created here too, but their channel was not named.
    EXPECT_FALSE(Has(trace, "window: "));
}

TEST_F(Trace, AnUnknownChannelIsSaidOnce)
{
    // The capture starts before Enable this time, because the complaint that Enable writes is what
    // is being tested.
    testing::internal::CaptureStderr();
    wce::trace::Enable("window,windows");
    std::string said = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(Has(said, "\"windows\" is no trace channel"));
    EXPECT_TRUE(Has(said, "registry,"));
    // The unknown name does not stop the valid one beside it from taking effect.
    EXPECT_TRUE(wce::trace::On(wce::trace::Channel::Window));
}

TEST_F(Trace, TextsAreQuotedAndCut)
{
    using wce::trace::Quoted;
    EXPECT_EQ(Quoted(u"host\tname\"\\"), "\"host\\u0009name\\\"\\\\\"");
    EXPECT_EQ(Quoted(static_cast<const char16_t *>(nullptr)), "(null)");
    // The limit keeps 3 characters, and the note gives the full length of 8.
    EXPECT_EQ(Quoted(u"abcdefgh", 3), "\"abc\"... (8 characters)");
    // Escapes are written per UTF-16 unit, so U+1F600 appears as its surrogate pair d83d and de00.
    EXPECT_EQ(Quoted(u"\u00e9\U0001F600"), "\"\\u00e9\\ud83d\\ude00\"");
}

// The variable is read by the process at its first trace point.
TEST(TraceVariable, ChannelsComeFromTheEnvironment)
{
    // The threadsafe style starts the test program anew for the child, so the variable is read
    // there even if this process has already passed a trace point.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    setenv("FERROWYN_TRACE", "message", 1);
    EXPECT_EXIT(
        {
            HWND hwnd = CreateWindowExW(0, TEXT("static"), TEXT(""), WS_POPUP, 0, 0, 10, 10,
                                        nullptr, nullptr, nullptr, nullptr);
            SendMessageW(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(TEXT("from the variable")));
            std::exit(0);
        },
        testing::ExitedWithCode(0), "message: SendMessage .* WM_SETTEXT .*\"from the variable\"");
    // Keeps the setting from reaching later tests and the processes they start.
    unsetenv("FERROWYN_TRACE");
}

} // namespace
