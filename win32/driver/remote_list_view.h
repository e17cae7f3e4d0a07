/*
 * remote_list_view.h - reading and hit-testing a list view that lives in
 * another process.  The list view's messages carry pointers, which the
 * system does not carry across processes, so their records and text
 * buffers are placed in the program's own memory (VirtualAllocEx) and
 * copied in and out, as UI automation tools do.
 */
#ifndef WIN32_DRIVER_REMOTE_LIST_VIEW_H
#define WIN32_DRIVER_REMOTE_LIST_VIEW_H

#include <windows.h>

#include "scenario/geometry.h"

#include <optional>
#include <string>

namespace wce::driver::win32
{

class RemoteListView final : public ListRows
{
  public:
    RemoteListView(HANDLE process, HWND list);
    ~RemoteListView();
    RemoteListView(const RemoteListView &) = delete;
    RemoteListView &operator=(const RemoteListView &) = delete;

    bool IsUsable() const { return m_memory != nullptr; }

    int RowCount() const override;
    int FirstSelectedRow() const;
    UINT RowState(int row, UINT mask) const;
    std::optional<std::wstring> CellText(int row, int column) const;
    std::optional<RECT> RowRect(int row, int part) const override;
    std::optional<UINT> HitTest(POINT point) const override;
    void ScrollIntoView(int row) const;

  private:
    static constexpr size_t kTextCapacity = 1024; // characters; cells hold at most 127
    bool Write(size_t offset, const void *data, size_t size) const;
    bool Read(size_t offset, void *data, size_t size) const;
    LRESULT Send(UINT message, WPARAM wParam, LPARAM lParam) const;
    char *Remote(size_t offset) const { return static_cast<char *>(m_memory) + offset; }

    HANDLE m_process;
    HWND m_list;
    void *m_memory = nullptr;
};

} // namespace wce::driver::win32

#endif
