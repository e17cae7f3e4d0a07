/*
 * Turns a user's action into a queue of small tasks and plays them one input event at a time. The
 * Begin methods look up and check their target, then queue tasks; when one returns an error, it
 * has queued nothing. FeedNext runs tasks from the front of m_tasks until one feeds in an event,
 * which the wrapper made by Event records in m_fed. A task may also put further tasks in front of
 * the rest, as BeginType does once its click has been played. New actions are appended, so one
 * begun while Busy is true plays after those already queued.
 */
#include "driver/input_player.h"

#include "controls/listview.h"

#include "driver/observer.h"
#include "driver/program_windows.h"
#include "scenario/text.h"
#include "window/input.h"

#include <commctrl.h>

namespace wce::driver
{

namespace
{

const char *FieldName(Field field)
{
    return field == Field::HostName ? "hostname" : "address";
}

int FieldId(Field field)
{
    return field == Field::HostName ? IdHostName : IdAddress;
}

int ButtonId(Button button)
{
    switch (button) {
    case Button::Add:
        return IdAdd;
    case Button::Remove:
        return IdRemove;
    case Button::Import:
        return IdImport;
    case Button::About:
        return IdAbout;
    case Button::Exit:
        return IdExit;
    case Button::Ok:
        // Ok has no id here: BeginPress finds that button by its label in the active window and
        // never asks for its id.
        break;
    }
    return 0;
}

// The main dialog, which must be the window the user works in, or one a
// click can make it: an inactive main dialog is activated by the click
// on it (as in the Win32 driver), unless a modal box over it keeps it
// disabled.
std::optional<std::string> ActiveMainDialog(HWND *dialog)
{
    *dialog = FindMainDialog();
    if (!*dialog)
        return "the main dialog is not on the screen";
    HWND active = GetActiveWindow();
    if (active != *dialog && !IsWindowEnabled(*dialog))
        return "the main dialog is not the active window (the active window is " +
               CaptionOf(active) + ")";
    return std::nullopt;
}

std::optional<std::string> CheckUsable(HWND control, const std::string &what)
{
    if (!IsWindowVisible(control))
        return what + " is not visible";
    if (!IsWindowEnabled(control))
        return what + " is disabled";
    return std::nullopt;
}

RECT ItemRect(HWND list, int row, int part)
{
    RECT rect{};
    // LVM_GETITEMRECT reads the wanted part (LVIR_LABEL, LVIR_BOUNDS) from rect.left before it
    // overwrites the rectangle with the answer.
    rect.left = part;
    SendMessageW(list, LVM_GETITEMRECT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&rect));
    return rect;
}

LVHITTESTINFO HitTest(HWND list, POINT point)
{
    LVHITTESTINFO hit{};
    hit.pt = point;
    SendMessageW(list, LVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit));
    return hit;
}

bool InClientArea(HWND list, POINT point)
{
    RECT client{};
    GetClientRect(list, &client);
    // The right and bottom edges lie just outside the area, so they are compared with < and not
    // <=.
    return point.x >= client.left && point.x < client.right && point.y >= client.top &&
           point.y < client.bottom;
}

// The middle of the row's text, in the list's client coordinates.
std::optional<POINT> TextPoint(HWND list, int row)
{
    RECT label = ItemRect(list, row, LVIR_LABEL);
    // right and bottom are one past the last pixel, hence the - 1: a label from 10 to 20 covers 10
    // to 19 and gives (10 + 20 - 1) / 2 = 14.
    POINT point{(label.left + label.right - 1) / 2, (label.top + label.bottom - 1) / 2};
    LVHITTESTINFO hit = HitTest(list, point);
    // The list itself must confirm that the point hits this row's text. If it does not, BeginRow
    // scrolls the row into view and asks once more.
    if (hit.iItem != row || !(hit.flags & LVHT_ONITEMLABEL))
        return std::nullopt;
    return point;
}

// The middle of the row's check box: the cells left of its text that the
// list reports as the state icon.
std::optional<POINT> CheckBoxPoint(HWND list, int row)
{
    RECT bounds = ItemRect(list, row, LVIR_BOUNDS);
    RECT label = ItemRect(list, row, LVIR_LABEL);
    int y = (bounds.top + bounds.bottom - 1) / 2;
    int first = -1;
    int last = -1;
    // Each x between the row's left edge and its text is tried. If 4 to 15 answer as the state
    // icon, first is 4, last is 15 and the click goes to (4 + 15) / 2 = 9. If none does, first
    // stays -1 and there is no point to return.
    for (int x = bounds.left; x < label.left; ++x) {
        LVHITTESTINFO hit = HitTest(list, POINT{x, y});
        bool onBox = hit.iItem == row && (hit.flags & LVHT_ONITEMSTATEICON);
        if (onBox && first < 0)
            first = x;
        if (onBox)
            last = x;
    }
    if (first < 0)
        return std::nullopt;
    return POINT{(first + last) / 2, y};
}

// The close box, where the window's own hit test says HTCLOSE: looked
// for in its top rows, from the right, as the box sits in the caption.
std::optional<POINT> CloseBoxPoint(HWND window)
{
    RECT frame{};
    GetWindowRect(window, &frame);
    for (int y = frame.top; y < frame.bottom && y < frame.top + 4; ++y) {
        for (int x = frame.right - 1; x >= frame.left; --x) {
            // WM_NCHITTEST takes screen coordinates, the same that GetWindowRect gives, so a point
            // found here can go to Click without conversion.
            LRESULT hit = SendMessageW(window, WM_NCHITTEST, 0, MAKELPARAM(x, y));
            if (hit == HTCLOSE)
                return POINT{x, y};
        }
    }
    return std::nullopt;
}

} // namespace

// Wraps an input call so that running it also sets m_fed, which is what stops the loop in
// FeedNext. The task holds a pointer to this player, so the player must stay where it is while
// tasks are queued.
InputPlayer::Task InputPlayer::Event(std::function<void()> feed)
{
    return [this, feed = std::move(feed)]() -> std::optional<std::string> {
        feed();
        m_fed = true;
        return std::nullopt;
    };
}

void InputPlayer::First(std::vector<Task> tasks)
{
    // One insert of the whole range keeps its order, so tasks[0] is the next to run; pushing them
    // to the front singly would reverse them.
    m_tasks.insert(m_tasks.begin(), std::make_move_iterator(tasks.begin()),
                   std::make_move_iterator(tasks.end()));
}

// Queues button down and button up as two events, so the program can handle the press before the
// release arrives. The point is in screen coordinates; callers that start from client coordinates
// convert them first.
void InputPlayer::Click(POINT point)
{
    auto x = static_cast<DWORD>(point.x);
    auto y = static_cast<DWORD>(point.y);
    Then(Event([x, y] {
        mouse_event(MOUSEEVENTF_ABSOLUTE | MOUSEEVENTF_MOVE | MOUSEEVENTF_LEFTDOWN, x, y, 0, 0);
    }));
    Then(Event([x, y] { mouse_event(MOUSEEVENTF_ABSOLUTE | MOUSEEVENTF_LEFTUP, x, y, 0, 0); }));
}

void InputPlayer::MoveTo(POINT point, DWORD buttons)
{
    auto x = static_cast<DWORD>(point.x);
    auto y = static_cast<DWORD>(point.y);
    Then(Event([x, y, buttons] {
        mouse_event(MOUSEEVENTF_ABSOLUTE | MOUSEEVENTF_MOVE | buttons, x, y, 0, 0);
    }));
}

void InputPlayer::Press(const KeyChord &chord)
{
    std::vector<BYTE> modifiers;
    if (chord.control)
        modifiers.push_back(VK_CONTROL);
    if (chord.alt)
        modifiers.push_back(VK_MENU);
    if (chord.shift)
        modifiers.push_back(VK_SHIFT);
    for (BYTE key : modifiers)
        Then(Event([key] { keybd_event(key, 0, 0, 0); }));
    BYTE key = chord.virtualKey;
    Then(Event([key] { keybd_event(key, 0, 0, 0); }));
    Then(Event([key] { keybd_event(key, 0, KEYEVENTF_KEYUP, 0); }));
    // Modifiers are released in the reverse order of pressing. Control+Shift+X plays as Control
    // down, Shift down, X down, X up, Shift up, Control up: six events, each fed in at its own
    // turn.
    for (auto it = modifiers.rbegin(); it != modifiers.rend(); ++it) {
        BYTE modifier = *it;
        Then(Event([modifier] { keybd_event(modifier, 0, KEYEVENTF_KEYUP, 0); }));
    }
}

void InputPlayer::TypeText(const std::u16string &text)
{
    for (char16_t c : text)
        Then(Event([c] { input::TypeCharacter(c); }));
}

std::optional<std::string> InputPlayer::BeginKey(const KeyChord &chord)
{
    Press(chord);
    return std::nullopt;
}

std::optional<std::string> InputPlayer::BeginType(Field which, const std::u16string &text)
{
    HWND dialog = nullptr;
    if (auto error = ActiveMainDialog(&dialog))
        return error;
    HWND field = GetDlgItem(dialog, FieldId(which));
    std::string name = std::string("the ") + FieldName(which) + " field";
    if (auto error = CheckUsable(field, name))
        return error;
    Click(ClickPoint(field));
    // What to erase is known only once the click has put the caret there.
    Then([this, field, name, text]() -> std::optional<std::string> {
        // Runs after the release of the click has been fed in. Without the focus the keys below
        // would go to some other control, so the action ends with an error instead.
        if (GetFocus() != field)
            return "clicking " + name + " did not give it the focus";
        std::vector<Task> keys;
        auto key = [&](BYTE vk) {
            keys.push_back(Event([vk] { keybd_event(vk, 0, 0, 0); }));
            keys.push_back(Event([vk] { keybd_event(vk, 0, KEYEVENTF_KEYUP, 0); }));
        };
        key(VK_END);
        // With the caret at the end, one Backspace per character empties the field. Three
        // characters take End and three Backspaces, each down and up, which makes eight events.
        for (int i = GetWindowTextLengthW(field); i > 0; --i)
            key(VK_BACK);
        // The erasing keys go to the front of the queue and TypeText appends to its back, so the
        // old text is gone before the new text comes. This task feeds no event itself, so FeedNext
        // goes straight on to the End key.
        First(std::move(keys));
        TypeText(text);
        return std::nullopt;
    });
    return std::nullopt;
}

std::optional<std::string> InputPlayer::BeginPress(Button which)
{
    HWND button = nullptr;
    std::string name;
    if (which == Button::Ok) {
        // OK is looked for in whichever window is active, since it may belong to a box over the
        // main dialog.
        HWND active = GetActiveWindow();
        button = active ? FindButtonLabelled(active, u"OK") : nullptr;
        if (!button)
            return "the active window " + CaptionOf(active) + " has no OK button";
        name = "the OK button";
    } else {
        HWND dialog = nullptr;
        if (auto error = ActiveMainDialog(&dialog))
            return error;
        button = GetDlgItem(dialog, ButtonId(which));
        if (!button)
            return "the main dialog has no button " + std::to_string(ButtonId(which));
        name = "the button " + Quote(WindowText(button));
    }
    if (auto error = CheckUsable(button, name))
        return error;
    Click(ClickPoint(button));
    return std::nullopt;
}

std::optional<std::string> InputPlayer::BeginRow(long number, RowPart part)
{
    HWND dialog = nullptr;
    if (auto error = ActiveMainDialog(&dialog))
        return error;
    HWND list = GetDlgItem(dialog, IdHostList);
    int row = static_cast<int>(number);
    int rows = static_cast<int>(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0));
    // Rows count from 0: in a list of three, row 2 is the last and row 3 gets this error.
    if (row >= rows)
        return "there is no row " + std::to_string(row) + " (the list has " + std::to_string(rows) +
               (rows == 1 ? " row)" : " rows)");
    auto locate = [&] {
        return part == RowPart::Text ? TextPoint(list, row) : CheckBoxPoint(list, row);
    };
    auto point = locate();
    if (!point || !InClientArea(list, *point)) {
        // Scrolled away: bring it into view first, as UI automation does.
        SendMessageW(list, LVM_ENSUREVISIBLE, static_cast<WPARAM>(row), FALSE);
        // Scrolling moves the rows, so the point found before is stale and has to be worked out
        // again. The tests below then tell a part that is not shown from one that lies outside the
        // client area.
        point = locate();
    }
    const char *partName = part == RowPart::Text ? "text" : "check box";
    if (!point)
        return "the list shows no " + std::string(partName) + " for row " + std::to_string(row);
    if (!InClientArea(list, *point))
        return "row " + std::to_string(row) + " cannot be brought into view";
    POINT screen = *point;
    ClientToScreen(list, &screen);
    Click(screen);
    return std::nullopt;
}

std::optional<std::string> InputPlayer::BeginClose()
{
    HWND active = GetActiveWindow();
    if (!active)
        return "no window is active";
    auto box = CloseBoxPoint(active);
    if (!box)
        return "the active window " + CaptionOf(active) + " has no close box";
    Click(*box);
    return std::nullopt;
}

std::optional<std::string> InputPlayer::BeginWheel(long notches)
{
    if (!GetFocus())
        return "no window has the keyboard focus";
    // A negative count turns the wheel the other way. The cast wraps it to the same bit pattern,
    // so -1 notch travels as -120 in a DWORD.
    auto delta = static_cast<DWORD>(notches * WHEEL_DELTA);
    Then(Event([delta] { mouse_event(MOUSEEVENTF_WHEEL, 0, 0, delta, 0); }));
    return std::nullopt;
}

std::optional<std::string> InputPlayer::BeginScroll(ScrollPart which)
{
    HWND dialog = nullptr;
    if (auto error = ActiveMainDialog(&dialog))
        return error;
    HWND list = GetDlgItem(dialog, IdHostList);
    listview::ScrollBarParts parts;
    if (!listview::GetScrollBarParts(list, &parts) || !parts.shown)
        return std::string("the host list shows no scroll bar (every row fits)");
    // The parts are in the list's client coordinates, while the events need screen coordinates.
    auto middle = [list](const RECT &rc) {
        POINT point{(rc.left + rc.right - 1) / 2, (rc.top + rc.bottom - 1) / 2};
        ClientToScreen(list, &point);
        return point;
    };
    const RECT *part = nullptr;
    switch (which) {
    case ScrollPart::Up:
        part = &parts.up;
        break;
    case ScrollPart::Down:
        part = &parts.down;
        break;
    case ScrollPart::PageUp:
        part = &parts.pageUp;
        break;
    case ScrollPart::PageDown:
        part = &parts.pageDown;
        break;
    case ScrollPart::Top:
    case ScrollPart::Bottom: {
        // Down on the thumb, along the bar past the end of the track, up.
        POINT grab = middle(parts.thumb);
        POINT end = middle(which == ScrollPart::Top ? parts.up : parts.down);
        // The drag ends one thumb height beyond the middle of the arrow, so the pointer is well
        // past the track. With a thumb 20 pixels high and the down arrow's middle at y = 195,
        // Bottom ends at 215; Top goes the same distance the other way.
        end.y += which == ScrollPart::Top ? -(parts.thumb.bottom - parts.thumb.top)
                                          : parts.thumb.bottom - parts.thumb.top;
        MoveTo(grab, MOUSEEVENTF_LEFTDOWN);
        MoveTo(end, 0);
        MoveTo(end, MOUSEEVENTF_LEFTUP);
        return std::nullopt;
    }
    }
    // A part without height has no pixel to click: with top and bottom both 10, the middle would
    // come out as 9, which belongs to a neighbour.
    if (part->bottom <= part->top)
        return std::string("that part of the scroll bar has no room on the screen");
    Click(middle(*part));
    return std::nullopt;
}

std::optional<std::string> InputPlayer::BeginAnswer(std::vector<std::string> &lines)
{
    HWND active = GetActiveWindow();
    if (!IsMessageBox(active))
        return "no message box is active (the active window is " + CaptionOf(active) + ")";
    // The text is read before the OK button is checked, so the caller gets the lines of the box
    // even when it cannot be answered.
    lines = DescribeMessageBox(active);
    HWND ok = GetDlgItem(active, IDOK);
    if (auto error = CheckUsable(ok, "the OK button"))
        return error;
    Click(ClickPoint(ok));
    return std::nullopt;
}

std::optional<std::string> InputPlayer::FeedNext(bool *fed)
{
    m_fed = false;
    while (!m_tasks.empty() && !m_fed) {
        // The task leaves the queue before it runs, because it may itself add tasks at the front;
        // removing it afterwards would drop one of those instead.
        Task task = std::move(m_tasks.front());
        m_tasks.pop_front();
        if (auto error = task()) {
            // The remaining tasks relied on the one that failed, so they are dropped and Busy
            // turns false.
            m_tasks.clear();
            *fed = false;
            return error;
        }
    }
    *fed = m_fed;
    return std::nullopt;
}

} // namespace wce::driver
