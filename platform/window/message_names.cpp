// Names of the messages the layer knows, for trace lines.
#include "window/message_names.h"

#include "device/trace.h"
#include "window/window.h"

#include <commctrl.h>

#include <cinttypes>
#include <cstdio>

namespace wce::window
{

std::string MessageName(UINT message)
{
    switch (message) {
    case WM_NULL:
        return "WM_NULL";
    case WM_CREATE:
        return "WM_CREATE";
    case WM_DESTROY:
        return "WM_DESTROY";
    case WM_MOVE:
        return "WM_MOVE";
    case WM_SIZE:
        return "WM_SIZE";
    case WM_ACTIVATE:
        return "WM_ACTIVATE";
    case WM_SETFOCUS:
        return "WM_SETFOCUS";
    case WM_KILLFOCUS:
        return "WM_KILLFOCUS";
    case WM_ENABLE:
        return "WM_ENABLE";
    case WM_SETREDRAW:
        return "WM_SETREDRAW";
    case WM_SETTEXT:
        return "WM_SETTEXT";
    case WM_GETTEXT:
        return "WM_GETTEXT";
    case WM_GETTEXTLENGTH:
        return "WM_GETTEXTLENGTH";
    case WM_PAINT:
        return "WM_PAINT";
    case WM_CLOSE:
        return "WM_CLOSE";
    case WM_QUIT:
        return "WM_QUIT";
    case WM_ERASEBKGND:
        return "WM_ERASEBKGND";
    case WM_SHOWWINDOW:
        return "WM_SHOWWINDOW";
    case WM_ACTIVATEAPP:
        return "WM_ACTIVATEAPP";
    case WM_SETCURSOR:
        return "WM_SETCURSOR";
    case WM_MOUSEACTIVATE:
        return "WM_MOUSEACTIVATE";
    case WM_NEXTDLGCTL:
        return "WM_NEXTDLGCTL";
    case WM_SETFONT:
        return "WM_SETFONT";
    case WM_GETFONT:
        return "WM_GETFONT";
    case WM_WINDOWPOSCHANGED:
        return "WM_WINDOWPOSCHANGED";
    case WM_NOTIFY:
        return "WM_NOTIFY";
    case WM_NCCREATE:
        return "WM_NCCREATE";
    case WM_NCDESTROY:
        return "WM_NCDESTROY";
    case WM_NCHITTEST:
        return "WM_NCHITTEST";
    case WM_NCPAINT:
        return "WM_NCPAINT";
    case WM_GETDLGCODE:
        return "WM_GETDLGCODE";
    case WM_KEYDOWN:
        return "WM_KEYDOWN";
    case WM_KEYUP:
        return "WM_KEYUP";
    case WM_CHAR:
        return "WM_CHAR";
    case WM_SYSKEYDOWN:
        return "WM_SYSKEYDOWN";
    case WM_SYSKEYUP:
        return "WM_SYSKEYUP";
    case WM_SYSCHAR:
        return "WM_SYSCHAR";
    case WM_INITDIALOG:
        return "WM_INITDIALOG";
    case WM_COMMAND:
        return "WM_COMMAND";
    case WM_SYSCOMMAND:
        return "WM_SYSCOMMAND";
    case WM_TIMER:
        return "WM_TIMER";
    case WM_HSCROLL:
        return "WM_HSCROLL";
    case WM_VSCROLL:
        return "WM_VSCROLL";
    case WM_CTLCOLORMSGBOX:
        return "WM_CTLCOLORMSGBOX";
    case WM_CTLCOLOREDIT:
        return "WM_CTLCOLOREDIT";
    case WM_CTLCOLORLISTBOX:
        return "WM_CTLCOLORLISTBOX";
    case WM_CTLCOLORBTN:
        return "WM_CTLCOLORBTN";
    case WM_CTLCOLORDLG:
        return "WM_CTLCOLORDLG";
    case WM_CTLCOLORSCROLLBAR:
        return "WM_CTLCOLORSCROLLBAR";
    case WM_CTLCOLORSTATIC:
        return "WM_CTLCOLORSTATIC";
    case WM_MOUSEMOVE:
        return "WM_MOUSEMOVE";
    case WM_LBUTTONDOWN:
        return "WM_LBUTTONDOWN";
    case WM_LBUTTONUP:
        return "WM_LBUTTONUP";
    case WM_LBUTTONDBLCLK:
        return "WM_LBUTTONDBLCLK";
    case WM_MOUSEWHEEL:
        return "WM_MOUSEWHEEL";
    case WM_CAPTURECHANGED:
        return "WM_CAPTURECHANGED";
    case BM_GETCHECK:
        return "BM_GETCHECK";
    case BM_SETCHECK:
        return "BM_SETCHECK";
    case BM_GETSTATE:
        return "BM_GETSTATE";
    case BM_SETSTATE:
        return "BM_SETSTATE";
    case BM_SETSTYLE:
        return "BM_SETSTYLE";
    case BM_CLICK:
        return "BM_CLICK";
    case EM_GETSEL:
        return "EM_GETSEL";
    case EM_SETSEL:
        return "EM_SETSEL";
    case EM_REPLACESEL:
        return "EM_REPLACESEL";
    case EM_LIMITTEXT:
        return "EM_LIMITTEXT";
    case EM_GETLIMITTEXT:
        return "EM_GETLIMITTEXT";
    case STM_SETICON:
        return "STM_SETICON";
    case STM_GETICON:
        return "STM_GETICON";
    case STM_SETIMAGE:
        return "STM_SETIMAGE";
    case STM_GETIMAGE:
        return "STM_GETIMAGE";
    case DM_GETDEFID:
        return "DM_GETDEFID";
    case DM_SETDEFID:
        return "DM_SETDEFID";
    case LVM_GETITEMCOUNT:
        return "LVM_GETITEMCOUNT";
    case LVM_DELETEITEM:
        return "LVM_DELETEITEM";
    case LVM_DELETEALLITEMS:
        return "LVM_DELETEALLITEMS";
    case LVM_GETNEXTITEM:
        return "LVM_GETNEXTITEM";
    case LVM_GETITEMRECT:
        return "LVM_GETITEMRECT";
    case LVM_HITTEST:
        return "LVM_HITTEST";
    case LVM_ENSUREVISIBLE:
        return "LVM_ENSUREVISIBLE";
    case LVM_SCROLL:
        return "LVM_SCROLL";
    case LVM_GETCOLUMNWIDTH:
        return "LVM_GETCOLUMNWIDTH";
    case LVM_SETCOLUMNWIDTH:
        return "LVM_SETCOLUMNWIDTH";
    case LVM_GETTOPINDEX:
        return "LVM_GETTOPINDEX";
    case LVM_GETCOUNTPERPAGE:
        return "LVM_GETCOUNTPERPAGE";
    case LVM_SETITEMSTATE:
        return "LVM_SETITEMSTATE";
    case LVM_GETITEMSTATE:
        return "LVM_GETITEMSTATE";
    case LVM_GETSELECTEDCOUNT:
        return "LVM_GETSELECTEDCOUNT";
    case LVM_SETEXTENDEDLISTVIEWSTYLE:
        return "LVM_SETEXTENDEDLISTVIEWSTYLE";
    case LVM_GETEXTENDEDLISTVIEWSTYLE:
        return "LVM_GETEXTENDEDLISTVIEWSTYLE";
    case LVM_GETITEMW:
        return "LVM_GETITEMW";
    case LVM_SETITEMW:
        return "LVM_SETITEMW";
    case LVM_INSERTITEMW:
        return "LVM_INSERTITEMW";
    case LVM_GETCOLUMNW:
        return "LVM_GETCOLUMNW";
    case LVM_SETCOLUMNW:
        return "LVM_SETCOLUMNW";
    case LVM_INSERTCOLUMNW:
        return "LVM_INSERTCOLUMNW";
    case LVM_GETITEMTEXTW:
        return "LVM_GETITEMTEXTW";
    case LVM_SETITEMTEXTW:
        return "LVM_SETITEMTEXTW";
    default:
        break;
    }
    char number[16];
    std::snprintf(number, sizeof number, message >= WM_USER ? "WM_USER+%u" : "0x%04x",
                  message >= WM_USER ? message - WM_USER : message);
    return number;
}

std::string DescribeWindow(HWND hwnd)
{
    char line[160];
    Window *w = Find(hwnd);
    if (!w) {
        std::snprintf(line, sizeof line, "%p", static_cast<void *>(hwnd));
        return line;
    }
    std::string name = w->windowClass ? trace::Quoted(w->windowClass->name, 32) : "?";
    if (IsChildWindow(*w))
        std::snprintf(line, sizeof line, "%p %s #%" PRIuPTR, static_cast<void *>(hwnd),
                      name.c_str(), static_cast<uintptr_t>(w->id));
    else
        std::snprintf(line, sizeof line, "%p %s", static_cast<void *>(hwnd), name.c_str());
    return line;
}

std::string DescribeMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    char numbers[64];
    std::snprintf(numbers, sizeof numbers, " %#" PRIxPTR " %#" PRIxPTR,
                  static_cast<uintptr_t>(wParam), static_cast<uintptr_t>(lParam));
    std::string line = DescribeWindow(hwnd);
    line.append(" ").append(MessageName(message)).append(numbers);
    if (message == WM_SETTEXT && lParam)
        line.append(" ").append(trace::Quoted(reinterpret_cast<const char16_t *>(lParam)));
    return line;
}

void PrintMessage(const char *how, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    trace::Print(trace::Channel::Message, "%s %s", how,
                 DescribeMessage(hwnd, message, wParam, lParam).c_str());
}

LRESULT CallTraced(const char *how, WNDPROC proc, HWND hwnd, UINT message, WPARAM wParam,
                   LPARAM lParam)
{
    PrintMessage(how, hwnd, message, wParam, lParam);
    return CallWindowProcW(proc, hwnd, message, wParam, lParam);
}

} // namespace wce::window
