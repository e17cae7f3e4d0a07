// Fills a list view the way the program's host list is filled, and prints
// the time (median of several runs) and the memory it takes.
//
// Each fill: LVM_DELETEALLITEMS, then the active set appended (insert at
// the enumeration index, address into subitem 1, state image 2), then the
// inactive set inserted at 0, 1, 2, ... in front of the active rows (state
// image 1). The parent answers LVN_ITEMCHANGED as the program does, by
// reading both texts of the row. For comparison the same insertion pattern
// runs once against a flat std::vector of rows.
#include <windows.h>
#include <commctrl.h>

#include "controls/listview_rows.h"
#include "crt/utf8.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

namespace
{

// Measures how long a list view takes to be emptied and refilled through window messages, and how
// far resident memory grows. main registers the classes, creates the parent and its list, then
// runs FillSeconds five times for each mix of set sizes and prints the middle time. FillSeconds
// calls FillPass once per set, and the notifications this raises come back to ParentProc inside
// the same calls, so their cost is part of the time. ParentProc counts them in g_notifications,
// which main resets before each run of the mixes.
const char16_t kParentClass[] = u"ListViewBenchParent";
long g_notifications = 0;

LRESULT CALLBACK ParentProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg != WM_NOTIFY)
        return DefWindowProcW(hwnd, msg, wParam, lParam);
    auto *nm = reinterpret_cast<const NMLISTVIEW *>(lParam);
    // An iItem of -1 means the change concerns all items at once, so there is no single row to
    // read.
    if (nm->hdr.code != LVN_ITEMCHANGED || nm->iItem == -1)
        return 0;
    ++g_notifications;
    char16_t text[128];
    LVITEMW item = {};
    item.pszText = text;
    item.cchTextMax = 128;
    for (int sub = 0; sub < 2; ++sub) {
        item.iSubItem = sub;
        SendMessageW(nm->hdr.hwndFrom, LVM_GETITEMTEXTW, static_cast<WPARAM>(nm->iItem),
                     reinterpret_cast<LPARAM>(&item));
    }
    return 0;
}

// The number is padded to six digits, so set 1 with i = 7 gives on000007.ads.example and names
// within a set keep one length up to a million rows.
std::u16string HostName(int set, int i)
{
    char buffer[64];
    snprintf(buffer, sizeof buffer, "%s%06d.ads.example", set == 1 ? "on" : "off", i);
    return wce::Units(buffer);
}

// Spreads i over the three low bytes: i = 149999 gives 10.2.73.239. Both sets count from 0, so
// addresses repeat between them while names differ.
std::u16string Address(int i)
{
    char buffer[32];
    snprintf(buffer, sizeof buffer, "10.%d.%d.%d", (i >> 16) & 255, (i >> 8) & 255, i & 255);
    return wce::Units(buffer);
}

// Inserting at i appends when the list starts empty, but goes ahead of rows that are already
// there: with A0 A1 present, a second pass gives B0 A0 A1, then B0 B1 A0 A1. The order of the two
// passes therefore decides which insertion pattern is measured.
void FillPass(HWND list, int set, int count)
{
    for (int i = 0; i < count; ++i) {
        std::u16string name = HostName(set, i);
        std::u16string address = Address(i);
        LVITEMW item = {};
        item.mask = LVIF_TEXT;
        item.iItem = i;
        item.pszText = name.data();
        int row = static_cast<int>(
            SendMessageW(list, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item)));
        if (row < 0)
            continue;
        // An insertion sets the text of column 0 only, so the address needs its own message, sent
        // to the row the control reported rather than to i.
        item.iItem = row;
        item.iSubItem = 1;
        item.pszText = address.data();
        SendMessageW(list, LVM_SETITEMW, 0, reinterpret_cast<LPARAM>(&item));
        LVITEMW state = {};
        // The state image index sits in bits 12 to 15, so 2 becomes 0x2000. With check boxes on,
        // image 2 is the ticked box and 1 the empty one; the mask keeps selection and focus bits
        // untouched.
        state.state = INDEXTOSTATEIMAGEMASK(set == 1 ? 2u : 1u);
        state.stateMask = LVIS_STATEIMAGEMASK;
        SendMessageW(list, LVM_SETITEMSTATE, static_cast<WPARAM>(row),
                     reinterpret_cast<LPARAM>(&state));
    }
}

// The clock also covers deleting whatever rows the list still holds, and the formatting of names
// and addresses.
double FillSeconds(HWND list, int active, int inactive)
{
    auto start = std::chrono::steady_clock::now();
    SendMessageW(list, LVM_DELETEALLITEMS, 0, 0);
    FillPass(list, 1, active);
    FillPass(list, 2, inactive);
    std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    return took.count();
}

long ResidentKiB()
{
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    // The second field of statm is the resident size in pages; with 4096-byte pages each counts as
    // 4 KiB.
    statm >> pages >> resident;
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

long PeakKiB()
{
    rusage usage = {};
    getrusage(RUSAGE_SELF, &usage);
    // Linux gives ru_maxrss in KiB. It is a high-water mark that never falls, so it cannot show
    // the growth of a single fill.
    return usage.ru_maxrss;
}

double FlatVectorSeconds(int active, int inactive)
{
    using wce::listview::Row;
    auto start = std::chrono::steady_clock::now();
    std::vector<Row> rows;
    for (int pass = 0; pass < 2; ++pass) {
        int count = pass == 0 ? active : inactive;
        for (int i = 0; i < count; ++i) {
            Row row;
            row.SetCell(0, HostName(pass + 1, i));
            row.SetCell(1, Address(i));
            // In the first pass i equals the row count, so rows are appended; in the second it is
            // the front position, and each insertion moves all the active rows.
            size_t at = std::min(static_cast<size_t>(i), rows.size());
            rows.insert(rows.begin() + static_cast<long>(at), std::move(row));
        }
    }
    std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    return took.count();
}

} // namespace

int main()
{
    INITCOMMONCONTROLSEX icc = {sizeof(icc), ICC_LISTVIEW_CLASSES};
    InitCommonControlsEx(&icc);
    WNDCLASSW wc = {};
    wc.lpfnWndProc = ParentProc;
    wc.lpszClassName = kParentClass;
    RegisterClassW(&wc);
    HWND parent = CreateWindowExW(0, kParentClass, u"bench", WS_POPUP, 0, 0, 60, 20, nullptr,
                                  nullptr, nullptr, nullptr);
    HWND list = CreateWindowExW(
        0, WC_LISTVIEWW, u"List1",
        WS_CHILD | WS_VISIBLE | WS_BORDER | LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS, 1, 3,
        52, 9, parent, reinterpret_cast<HMENU>(1014), nullptr, nullptr);
    if (list == nullptr) {
        std::fprintf(stderr, "cannot create the list view\n");
        return 1;
    }
    SendMessageW(list, LVM_SETEXTENDEDLISTVIEWSTYLE, 0, LVS_EX_CHECKBOXES);
    char16_t host[] = u"Host Name", address[] = u"Address";
    LVCOLUMNW column = {};
    column.mask = LVCF_WIDTH | LVCF_TEXT | LVCF_SUBITEM;
    column.cx = 15;
    column.pszText = host;
    SendMessageW(list, LVM_INSERTCOLUMNW, 0, reinterpret_cast<LPARAM>(&column));
    column.pszText = address;
    column.iSubItem = 1;
    SendMessageW(list, LVM_INSERTCOLUMNW, 1, reinterpret_cast<LPARAM>(&column));

    struct Config {
        int active;
        int inactive;
    } configs[] = {{150000, 0}, {100000, 50000}, {75000, 75000}, {150000, 150000}};
    const int runs = 5;
    std::printf("list view fill, %d runs each (median)\n", runs);
    std::printf("%8s %8s %10s %12s %14s\n", "active", "inactive", "median s", "rows/s",
                "RSS growth KiB");
    for (const Config &config : configs) {
        std::vector<double> times;
        long growth = 0;
        for (int run = 0; run < runs; ++run) {
            // Emptying the list before the first reading keeps the previous fill's rows out of the
            // growth figure, and leaves FillSeconds an empty list to clear.
            SendMessageW(list, LVM_DELETEALLITEMS, 0, 0);
            long before = ResidentKiB();
            g_notifications = 0;
            times.push_back(FillSeconds(list, config.active, config.inactive));
            // Later runs can reuse memory the process kept from the fill before, so only the first
            // run's growth is taken.
            if (run == 0)
                growth = ResidentKiB() - before;
        }
        std::sort(times.begin(), times.end());
        // With five sorted times this is index 2, the third; one slow run does not shift it.
        double median = times[times.size() / 2];
        int rows = config.active + config.inactive;
        std::printf("%8d %8d %10.4f %12.0f %14ld   (%ld LVN_ITEMCHANGED answered)\n", config.active,
                    config.inactive, median, rows / median, growth, g_notifications);
    }
    std::printf("peak resident set of the process: %ld KiB\n", PeakKiB());

    // The flat vector moves every later row on each insertion: quadratic,
    // so it is compared on a smaller list.
    const int half = 20000;
    std::vector<double> times;
    for (int run = 0; run < runs; ++run)
        times.push_back(FillSeconds(list, half, half));
    std::sort(times.begin(), times.end());
    double chunked = times[times.size() / 2];
    double flat = FlatVectorSeconds(half, half);
    std::printf("%d + %d rows: whole list view fill %.4f s (median); the row storage alone as a "
                "flat vector %.4f s (one run): %.1f times slower\n",
                half, half, chunked, flat, flat / chunked);
    // Destroying the parent destroys the list view with it, as its child.
    DestroyWindow(parent);
    return 0;
}
