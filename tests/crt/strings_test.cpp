// The runtime's wcslen and wcschr at every start within 16 bytes and at
// lengths on either side of each step of eight units, with the text's
// terminator in the last unit of a page whose next page may not be read.
#include "crt/runtime.h"

#include <gtest/gtest.h>

#include <string>

#include <sys/mman.h>
#include <unistd.h>

namespace
{

// Two pages, the second unreadable: a read past the text's last page
// ends the test.
class GuardedPages
{
  public:
    GuardedPages() : m_page(static_cast<size_t>(sysconf(_SC_PAGESIZE)))
    {
        void *at =
            mmap(nullptr, 2 * m_page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        EXPECT_NE(at, MAP_FAILED);
        m_bytes = static_cast<char *>(at);
        EXPECT_EQ(mprotect(m_bytes + m_page, m_page, PROT_NONE), 0);
    }
    ~GuardedPages() { munmap(m_bytes, 2 * m_page); }
    // Room for `units` units ending at the guard page.
    WCHAR *Ending(size_t units) { return reinterpret_cast<WCHAR *>(m_bytes + m_page) - units; }
    // Room starting `unitOffset` units past the first page's start.
    WCHAR *Starting(size_t unitOffset) { return reinterpret_cast<WCHAR *>(m_bytes) + unitOffset; }

  private:
    size_t m_page;
    char *m_bytes = nullptr;
};

TEST(WcslenTest, CountsEveryLengthAtEveryStart)
{
    GuardedPages pages;
    const size_t lengths[] = {0, 1, 7, 8, 9, 15, 16, 17, 23, 24, 25, 31, 32, 33, 127, 128, 129};
    // Starts 0 to 7 units past a 16-byte boundary: aligned, at an odd
    // unit, and every other way short of the next boundary.
    for (size_t start = 0; start < 8; ++start) {
        for (size_t length : lengths) {
            WCHAR *text = pages.Starting(start);
            for (size_t i = 0; i < length; ++i)
                text[i] = static_cast<WCHAR>(u'a' + i % 26);
            text[length] = 0;
            // What follows the terminator does not count.
            text[length + 1] = u'x';
            text[length + 2] = 0;
            EXPECT_EQ(wce_wcslen(text), length) << "start " << start << ", length " << length;
        }
    }
}

TEST(WcslenTest, ReadsNoFurtherThanTheTextsLastPage)
{
    GuardedPages pages;
    for (size_t length : {0, 1, 6, 7, 8, 9, 14, 15, 16, 17, 31, 32, 33}) {
        // The terminator in the page's last unit, the text before it
        // starting at every alignment that length gives.
        WCHAR *text = pages.Ending(length + 1);
        for (size_t i = 0; i < length; ++i)
            text[i] = u'h';
        text[length] = 0;
        EXPECT_EQ(wce_wcslen(text), length) << "length " << length;
    }
    // A high unit is no terminator, nor a unit whose low byte is zero.
    WCHAR *text = pages.Ending(10);
    for (size_t i = 0; i < 9; ++i)
        text[i] = i % 2 ? u'\xFF00' : u'\x0100';
    text[9] = 0;
    EXPECT_EQ(wce_wcslen(text), 9u);
}

// wcschr finds the first unit that is the one sought wherever it stands,
// stops at the terminator (what follows
// it, the sought unit among it, is not the text's), and finds the
// terminator itself when it is sought.
TEST(WcschrTest, FindsTheFirstUnitSoughtOrTheTerminatorAtEveryPlace)
{
    GuardedPages pages;
    const size_t lengths[] = {0, 1, 7, 8, 9, 15, 16, 17, 24, 33};
    for (size_t start = 0; start < 8; ++start) {
        for (size_t length : lengths) {
            WCHAR *text = pages.Starting(start);
            for (size_t i = 0; i < length; ++i)
                text[i] = static_cast<WCHAR>(u'a' + i % 26);
            text[length] = 0;
            text[length + 1] = u'\\';
            text[length + 2] = 0;
            const std::string where =
                "start " + std::to_string(start) + ", length " + std::to_string(length);
            EXPECT_EQ(wce_wcschr(text, u'\\'), nullptr) << where;
            EXPECT_EQ(wce_wcschr(text, 0), text + length) << where;
            for (size_t at = 0; at < length; ++at) {
                text[at] = u'\\';
                if (at + 3 < length)
                    text[at + 3] = u'\\'; // a later one is not the first
                EXPECT_EQ(wce_wcschr(text, u'\\'), text + at) << where << ", at " << at;
                text[at] = static_cast<WCHAR>(u'a' + at % 26);
                if (at + 3 < length)
                    text[at + 3] = static_cast<WCHAR>(u'a' + (at + 3) % 26);
            }
        }
    }
    // The terminator in the page's last unit; a unit that shares a byte
    // with the one sought is not it.
    for (size_t length : {0, 1, 7, 8, 9, 16, 17}) {
        WCHAR *text = pages.Ending(length + 1);
        for (size_t i = 0; i < length; ++i)
            text[i] = i % 2 ? u'\x5C00' : u'\x015C';
        text[length] = 0;
        EXPECT_EQ(wce_wcschr(text, u'\\'), nullptr) << "length " << length;
        EXPECT_EQ(wce_wcschr(text, 0), text + length) << "length " << length;
    }
}

} // namespace
