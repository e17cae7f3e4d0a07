// A control's state is found from its window, and only its window's: a
// control destroyed and another of its class made in the same slot, with
// the same handle, starts with a state of its own (each class remembers
// the window whose state it last looked up).
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

namespace
{

const WCHAR kPlainClass[] = TEXT("InstanceTestPlain");

LRESULT CALLBACK PlainProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

class ControlInstance : public testing::Test
{
  protected:
    void SetUp() override
    {
        WNDCLASSW wc{};
        wc.lpfnWndProc = PlainProc;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.lpszClassName = kPlainClass;
        ASSERT_NE(RegisterClassW(&wc), 0);
        parent = CreateWindowExW(0, kPlainClass, TEXT(""), WS_POPUP, 0, 0, 200, 100, nullptr,
                                 nullptr, nullptr, nullptr);
        ASSERT_NE(parent, nullptr);
    }
    void TearDown() override
    {
        DestroyWindow(parent);
        UnregisterClassW(kPlainClass, GetModuleHandleW(nullptr));
    }
    HWND Make(const WCHAR *className, const WCHAR *text)
    {
        return CreateWindowExW(0, className, text, WS_CHILD, 0, 0, 100, 20, parent, nullptr,
                               nullptr, nullptr);
    }
    std::basic_string<WCHAR> TextOf(HWND hwnd)
    {
        WCHAR buffer[64] = {};
        GetWindowTextW(hwnd, buffer, 64);
        return buffer;
    }
    // Windows of no control class made and destroyed `count` times.
    // Returns after how many of them a window had `handle`, or 0.
    int Cycle(int count, HWND handle)
    {
        for (int i = 1; i <= count; ++i) {
            HWND hwnd = Make(kPlainClass, TEXT(""));
            DestroyWindow(hwnd);
            if (hwnd == handle)
                return i;
        }
        return 0;
    }

    HWND parent = nullptr;
};

TEST_F(ControlInstance, AControlMadeWithTheHandleOfADestroyedOneHasItsOwnState)
{
    for (const WCHAR *className : {TEXT("edit"), TEXT("button"), TEXT("static")}) {
        HWND first = Make(className, TEXT("first"));
        ASSERT_EQ(TextOf(first), TEXT("first"));
        DestroyWindow(first);
        // A slot's handles come round again once its generations have; the
        // windows between them are of another class, so the control's
        // class hears of none of them.
        int period = Cycle(0x10000, first);
        if (period == 0)
            GTEST_SKIP() << "a destroyed window's handle is never given again";
        Cycle(period - 1, nullptr);
        HWND second = Make(className, TEXT("second"));
        ASSERT_EQ(second, first);
        EXPECT_EQ(TextOf(second), TEXT("second"));
        SetWindowTextW(second, TEXT("third"));
        EXPECT_EQ(TextOf(second), TEXT("third"));
        DestroyWindow(second);
    }
}

} // namespace
