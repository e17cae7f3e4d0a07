// Under AddressSanitizer, a text handed to a control without its
// terminator is reported where the control reads past it: the classic
// fault of fixed-buffer code must not pass unseen in a sanitizer build.
// (Only there: elsewhere reading past the text is undefined behaviour.)
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <memory>

#if defined(__SANITIZE_ADDRESS__)
// GCC defines its macro under the sanitizer, while Clang answers through __has_feature.
#define WCE_TEST_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
// Asked in a nested #if, because a preprocessor without __has_feature could not parse the call
// within the #elif itself.
#define WCE_TEST_ASAN 1
#endif
#endif

#if defined(WCE_TEST_ASAN)

namespace
{

// Five units on the heap and no terminator after them.
std::unique_ptr<WCHAR[]> Unterminated()
{
    // Exactly five units, so reading text[5] already leaves the allocation. It must be on the
    // heap, as the tests expect a heap-buffer-overflow report.
    std::unique_ptr<WCHAR[]> text(new WCHAR[5]);
    // Writes 'a' to 'e': no unit is zero, so a search for the terminator cannot stop inside the
    // block.
    for (int i = 0; i < 5; ++i)
        text[i] = static_cast<WCHAR>('a' + i);
    // The caller must hold the pointer until its message is sent, or the report would be of a use
    // after free.
    return text;
}

HWND MakeWindow(const WCHAR *className, DWORD style)
{
    INITCOMMONCONTROLSEX icc = {sizeof(icc), ICC_LISTVIEW_CLASSES};
    InitCommonControlsEx(&icc);
    return CreateWindowExW(0, className, TEXT(""), WS_POPUP | WS_VISIBLE | style, 0, 0, 200, 100,
                           nullptr, nullptr, nullptr, nullptr);
}

// googletest runs suites whose names end in DeathTest ahead of the others.
class UnterminatedTextDeathTest : public testing::Test
{
  protected:
    // The child process runs the test binary afresh instead of going on from a bare fork, which is
    // risky once threads exist.
    void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

TEST_F(UnterminatedTextDeathTest, ListViewItemTextIsReported)
{
    // The whole block runs in the child, window included. If nothing overflows, the block finishes
    // and the test fails.
    EXPECT_DEATH(
        {
            HWND list = MakeWindow(WC_LISTVIEWW, LVS_REPORT);
            LVCOLUMNW column = {};
            column.mask = LVCF_WIDTH;
            column.cx = 100;
            SendMessageW(list, LVM_INSERTCOLUMNW, 0, reinterpret_cast<LPARAM>(&column));
            auto text = Unterminated();
            LVITEMW item = {};
            item.mask = LVIF_TEXT;
            item.pszText = text.get();
            SendMessageW(list, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
        },
        "AddressSanitizer: heap-buffer-overflow");
}

TEST_F(UnterminatedTextDeathTest, SubItemTextIsReported)
{
    // The item goes in with a terminated text, so only the later LVM_SETITEMTEXTW, for item 0 and
    // column 1, can cause the report.
    EXPECT_DEATH(
        {
            HWND list = MakeWindow(WC_LISTVIEWW, LVS_REPORT);
            LVCOLUMNW column = {};
            column.mask = LVCF_WIDTH;
            column.cx = 100;
            SendMessageW(list, LVM_INSERTCOLUMNW, 0, reinterpret_cast<LPARAM>(&column));
            SendMessageW(list, LVM_INSERTCOLUMNW, 1, reinterpret_cast<LPARAM>(&column));
            WCHAR name[] = TEXT("host");
            LVITEMW item = {};
            item.mask = LVIF_TEXT;
            item.pszText = name;
            SendMessageW(list, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
            auto text = Unterminated();
            item.iSubItem = 1;
            item.pszText = text.get();
            SendMessageW(list, LVM_SETITEMTEXTW, 0, reinterpret_cast<LPARAM>(&item));
        },
        "AddressSanitizer: heap-buffer-overflow");
}

TEST_F(UnterminatedTextDeathTest, EditTextIsReported)
{
    // The window is created with an empty, terminated text, leaving WM_SETTEXT as the one
    // unterminated read.
    EXPECT_DEATH(
        {
            HWND edit = MakeWindow(TEXT("EDIT"), ES_AUTOHSCROLL);
            auto text = Unterminated();
            SendMessageW(edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.get()));
        },
        "AddressSanitizer: heap-buffer-overflow");
}

} // namespace

#endif
