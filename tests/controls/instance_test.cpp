// A control's state is found from its window, and only its window's: a
// control destroyed and another of its class made in the same slot, with
// the same handle, starts with a state of its own (each class remembers
// the two windows whose states it last looked up).
#include <windows.h>

#include "platform_marks.h"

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

// The destroyed control was the one last looked up, or the one before it
// (another of its class was asked after it), or neither (two others were).
TEST_F(ControlInstance, AControlMadeWithTheHandleOfADestroyedOneHasItsOwnState)
{
    for (const WCHAR *className : {TEXT("edit"), TEXT("button"), TEXT("static")}) {
        for (int askedAfter : {0, 1, 2}) {
            SCOPED_TRACE(askedAfter);
            HWND others[2] = {Make(className, TEXT("other 0")), Make(className, TEXT("other 1"))};
            HWND first = Make(className, TEXT("first"));
            ASSERT_EQ(TextOf(first), TEXT("first"));
            for (int i = 0; i < askedAfter; ++i)
                ASSERT_EQ(TextOf(others[i]), std::basic_string<WCHAR>(TEXT("other ")) +
                                                 static_cast<WCHAR>(TEXT('0') + i));
            DestroyWindow(first);
            // A slot's handles come round again once its generations have;
            // the windows between them are of another class, so the
            // control's class hears of none of them.
            int period = Cycle(0x10000, first);
            if (period == 0)
                GTEST_SKIP() << "a destroyed window's handle is never given again";
            Cycle(period - 1, nullptr);
            HWND second = Make(className, TEXT("second"));
            ASSERT_EQ(second, first);
            EXPECT_EQ(TextOf(second), TEXT("second"));
            SetWindowTextW(second, TEXT("third"));
            EXPECT_EQ(TextOf(second), TEXT("third"));
            EXPECT_EQ(TextOf(others[0]), TEXT("other 0"));
            EXPECT_EQ(TextOf(others[1]), TEXT("other 1"));
            DestroyWindow(second);
            for (HWND other : others)
                DestroyWindow(other);
        }
    }
}

// Two controls of a class set in turn, as a dialog's two fields are on
// every notification of its list, each keep their own text.
TEST_F(ControlInstance, TwoControlsSetInTurnKeepTheirOwnTexts)
{
    for (const WCHAR *className : {TEXT("edit"), TEXT("button"), TEXT("static")}) {
        HWND a = Make(className, TEXT(""));
        HWND b = Make(className, TEXT(""));
        HWND c = Make(className, TEXT("c"));
        const WCHAR *texts[] = {TEXT("a1"), TEXT("b1"), TEXT("a2"), TEXT("b2"), TEXT("a3")};
        for (int i = 0; i < 5; ++i)
            SetWindowTextW(i % 2 ? b : a, texts[i]);
        EXPECT_EQ(TextOf(a), TEXT("a3"));
        EXPECT_EQ(TextOf(b), TEXT("b2"));
        EXPECT_EQ(TextOf(c), TEXT("c"));
        EXPECT_EQ(TextOf(a), TEXT("a3"));
        for (HWND hwnd : {a, b, c})
            DestroyWindow(hwnd);
        EXPECT_EQ(GetWindowTextLengthW(a), 0) << "a destroyed control answers nothing";
    }
}

// A control's window procedure called for a window of another class (a
// subclass's way back to it) finds no state of its own there: the text
// set is DefWindowProc's, kept by the window system.
TEST_F(ControlInstance, AControlsProcedureForAWindowWithoutItsStateIsDefWindowProcs)
{
    LINUX_ONLY("what our layer's controls do for a window they did not make");
    for (const WCHAR *className : {TEXT("edit"), TEXT("button"), TEXT("static")}) {
        SCOPED_TRACE(std::basic_string<WCHAR>(className).size());
        WNDCLASSW info{};
        ASSERT_TRUE(GetClassInfoW(nullptr, className, &info));
        HWND control = Make(className, TEXT("its own"));
        HWND plain = Make(kPlainClass, TEXT(""));
        EXPECT_EQ(CallWindowProcW(info.lpfnWndProc, plain, WM_SETTEXT, 0,
                                  reinterpret_cast<LPARAM>(TEXT("set"))),
                  TRUE);
        EXPECT_EQ(TextOf(plain), TEXT("set"));
        EXPECT_EQ(TextOf(control), TEXT("its own"));
        DestroyWindow(plain);
        DestroyWindow(control);
    }
}

} // namespace
