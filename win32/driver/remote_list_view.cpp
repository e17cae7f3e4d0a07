/*
 * Queries a list view by a round trip through one block of memory: a record is written at its
 * start, a message is sent with the block's address, and the answer is read back. Queries that
 * need no record go straight to Send. The block is shared by the queries, so its content lasts
 * only until the next one, and two threads must not use one object at the same time.
 */
#include "remote_list_view.h"

#include <commctrl.h>

namespace wce::driver::win32
{

namespace
{

// Layout of the block placed in the program: one record, then the text.
constexpr size_t kRecordOffset = 0;
// A record starts at offset 0 and must stay below 256 bytes, or it would run into the text buffer.
constexpr size_t kTextOffset = 256;
constexpr DWORD kSendTimeoutMs = 30000;

} // namespace

RemoteListView::RemoteListView(HANDLE process, HWND list) : m_process(process), m_list(list)
{
    // On failure this stays null, which is what IsUsable reports.
    m_memory = VirtualAllocEx(process, nullptr, kTextOffset + kTextCapacity * sizeof(WCHAR),
                              MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
}

RemoteListView::~RemoteListView()
{
    if (m_memory)
        VirtualFreeEx(m_process, m_memory, 0, MEM_RELEASE);
}

bool RemoteListView::Write(size_t offset, const void *data, size_t size) const
{
    SIZE_T written = 0;
    return WriteProcessMemory(m_process, Remote(offset), data, size, &written) && written == size;
}

bool RemoteListView::Read(size_t offset, void *data, size_t size) const
{
    SIZE_T read = 0;
    return ReadProcessMemory(m_process, Remote(offset), data, size, &read) && read == size;
}

LRESULT RemoteListView::Send(UINT message, WPARAM wParam, LPARAM lParam) const
{
    DWORD_PTR result = 0;
    // A list that does not answer within the bound gives -1, so a hung program cannot block the
    // driver for good.
    if (!SendMessageTimeoutW(m_list, message, wParam, lParam, SMTO_NORMAL, kSendTimeoutMs, &result))
        return -1;
    return static_cast<LRESULT>(result);
}

int RemoteListView::RowCount() const
{
    return static_cast<int>(Send(LVM_GETITEMCOUNT, 0, 0));
}

int RemoteListView::FirstSelectedRow() const
{
    // Starting at -1 makes the search include row 0; the result is -1 when no row is selected.
    return static_cast<int>(Send(LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED));
}

UINT RemoteListView::RowState(int row, UINT mask) const
{
    return static_cast<UINT>(Send(LVM_GETITEMSTATE, row, mask));
}

std::optional<std::wstring> RemoteListView::CellText(int row, int column) const
{
    if (!IsUsable())
        return std::nullopt;
    LVITEMW item = {};
    item.iSubItem = column;
    // This address is valid in the program, not here. The record also has the driver's pointer
    // size, so driver and program must have the same bitness.
    item.pszText = reinterpret_cast<LPWSTR>(Remote(kTextOffset));
    item.cchTextMax = kTextCapacity;
    if (!Write(kRecordOffset, &item, sizeof item))
        return std::nullopt;
    LRESULT length = Send(LVM_GETITEMTEXTW, row, reinterpret_cast<LPARAM>(Remote(kRecordOffset)));
    if (length < 0)
        return std::nullopt;
    // The returned length leaves out the terminator, so exactly that many characters are copied: 5
    // for "hosts", 10 bytes.
    std::wstring text(static_cast<size_t>(length), L'\0');
    if (length > 0 && !Read(kTextOffset, text.data(), text.size() * sizeof(WCHAR)))
        return std::nullopt;
    return text;
}

std::optional<RECT> RemoteListView::RowRect(int row, int part) const
{
    if (!IsUsable())
        return std::nullopt;
    RECT rect = {};
    // The message takes the wanted part from rect.left and then overwrites the whole record with
    // the rectangle.
    rect.left = part;
    if (!Write(kRecordOffset, &rect, sizeof rect))
        return std::nullopt;
    // Covers both the list's FALSE for a failed query and the -1 of a timeout.
    if (Send(LVM_GETITEMRECT, row, reinterpret_cast<LPARAM>(Remote(kRecordOffset))) <= 0)
        return std::nullopt;
    if (!Read(kRecordOffset, &rect, sizeof rect))
        return std::nullopt;
    return rect;
}

std::optional<UINT> RemoteListView::HitTest(POINT point) const
{
    LVHITTESTINFO info = {};
    info.pt = point;
    if (!Write(kRecordOffset, &info, sizeof info))
        return std::nullopt;
    Send(LVM_HITTEST, 0, reinterpret_cast<LPARAM>(Remote(kRecordOffset)));
    if (!Read(kRecordOffset, &info, sizeof info))
        return std::nullopt;
    return info.flags;
}

void RemoteListView::ScrollIntoView(int row) const
{
    // FALSE means that a partly visible row is not enough: the list scrolls until the whole row
    // shows.
    Send(LVM_ENSUREVISIBLE, row, FALSE);
}

} // namespace wce::driver::win32
