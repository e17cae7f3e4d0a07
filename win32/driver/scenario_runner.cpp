/*
 * Carries out a parsed scenario against a program in another process. Run clears the registry,
 * then echoes each step and hands it to RunStep with this object as the handler and the program's
 * present state. Handlers share one convention: an empty string means success, any other text is
 * the error that ends the run. Those that act post input to the program's windows and call Settle,
 * so the next step meets a program that is idle or has ended; those that read print to the
 * transcript. The handlers that work on the program use m_program without testing it, so Start has
 * to come before them.
 */
#include "scenario_runner.h"

#include "scenario/geometry.h"

#include "device_setup.h"
#include "scenario/registry_listing.h"
#include "scenario/text.h"
#include "message_box_reader.h"
#include "remote_list_view.h"
#include "res/resource.h"
#include "screen_pixels.h"

#include <commctrl.h>

#include <utility>

namespace wce::driver::win32
{

namespace
{

constexpr int kHostNameId = IDC_HOSTNAME;
constexpr int kAddressId = IDC_ADDRESS;
constexpr DWORD kSecondCopyBoundMs = 60000;
// A ceiling, not a delay: the loop in SecondCopy leaves as soon as the foreground window belongs
// to the program.
constexpr DWORD kForegroundBoundMs = 10000;
constexpr DWORD kEndBoundMs = 30000;
// Time for Wine to pass each pointer event on to the program.
constexpr DWORD kPointerStepMs = 50;

struct NamedControl {
    int id;
    const char *name;
};

// The names FocusName prints for the main dialog's controls. IDOK is the exit button here, so an
// id alone does not tell it from the OK button of a message box; FocusName checks the parent
// window first.
const NamedControl kMainControls[] = {
    {IDC_HOSTNAME, "hostname"}, {IDC_ADDRESS, "address"}, {IDC_HOSTLIST, "list"}, {IDC_ADD, "add"},
    {IDC_REMOVE, "remove"},     {IDC_IMPORT, "import"},   {IDC_ABOUT, "about"},   {IDOK, "exit"},
};

// Gives the control id on the main dialog. Ok yields 0 because it has no place there: Press finds
// that button by its label in the active window and never asks for its id.
int ButtonId(Button button)
{
    switch (button) {
    case Button::Add:
        return IDC_ADD;
    case Button::Remove:
        return IDC_REMOVE;
    case Button::Import:
        return IDC_IMPORT;
    case Button::About:
        return IDC_ABOUT;
    case Button::Exit:
        return IDOK;
    case Button::Ok:
        break;
    }
    return 0;
}

// The point is in the window's client coordinates. The three messages keep their order in the
// program's queue, and the call returns before they are handled, so the caller has to settle
// before it looks at the result. The release carries no MK_LBUTTON, since by then the button is
// up.
void PostClick(HWND window, POINT point)
{
    LPARAM where = MAKELPARAM(point.x, point.y);
    PostMessageW(window, WM_MOUSEMOVE, 0, where);
    PostMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON, where);
    PostMessageW(window, WM_LBUTTONUP, 0, where);
}

void PostClickAtCentre(HWND window)
{
    // A client area starts at 0,0, so one of 80 by 24 is clicked at 40,12.
    RECT client = {};
    GetClientRect(window, &client);
    PostClick(window, {(client.left + client.right) / 2, (client.top + client.bottom) / 2});
}

// Keys of the separate cursor block share their scan codes with the numeric keypad; only the
// extended bit in the key data tells the two apart.
bool IsExtendedKey(UINT virtualKey)
{
    switch (virtualKey) {
    case VK_UP:
    case VK_DOWN:
    case VK_LEFT:
    case VK_RIGHT:
    case VK_HOME:
    case VK_END:
    case VK_PRIOR:
    case VK_NEXT:
    case VK_DELETE:
        return true;
    default:
        return false;
    }
}

enum class KeyTransition { Down, Up };

// Builds the lParam of a key message: repeat count 1 in the low word, the scan code from bit 16,
// the extended flag in bit 24, Alt held in bit 29. A release also sets bits 30 and 31, "was down"
// and "goes up". Backspace with scan code 0x0E gives 0x000E0001 for the press and 0xC00E0001 for
// the release.
LPARAM KeyData(UINT virtualKey, KeyTransition transition, bool alt)
{
    LPARAM data = 1 | static_cast<LPARAM>(MapVirtualKeyW(virtualKey, MAPVK_VK_TO_VSC)) << 16;
    if (IsExtendedKey(virtualKey))
        data |= 1 << 24;
    if (alt)
        data |= 1 << 29;
    if (transition == KeyTransition::Up)
        data |= static_cast<LPARAM>(3u) << 30;
    return data;
}

// Posts one press and release, as the keyboard driver would queue it;
// TranslateMessage in the program's loop makes the characters.
void PostKeyStroke(HWND window, UINT virtualKey, bool alt)
{
    // With Alt held the keyboard sends the WM_SYS variants, which is what makes the program see a
    // mnemonic or a system command instead of plain typing.
    UINT down = alt ? WM_SYSKEYDOWN : WM_KEYDOWN;
    UINT up = alt ? WM_SYSKEYUP : WM_KEYUP;
    PostMessageW(window, down, virtualKey, KeyData(virtualKey, KeyTransition::Down, alt));
    PostMessageW(window, up, virtualKey, KeyData(virtualKey, KeyTransition::Up, alt));
}

// Shift and Ctrl are read by the program with GetKeyState, from the key
// state of its input queue; posted messages do not change that state, so
// the driver joins the program's input queue and holds the keys there
// while the program deals with the stroke.
class HeldModifiers
{
  public:
    HeldModifiers(DWORD targetThread, const KeyChord &key) : m_target(targetThread)
    {
        // Without Shift or Ctrl nothing is attached, and the destructor then has nothing to undo.
        if (!key.shift && !key.control)
            return;
        // Attaching has to come first: the keyboard state calls below work on the calling thread's
        // input state, which is the program's only once the two are joined.
        m_attached = AttachThreadInput(GetCurrentThreadId(), m_target, TRUE);
        if (!m_attached)
            return;
        GetKeyboardState(m_saved);
        BYTE held[256];
        CopyMemory(held, m_saved, sizeof held);
        // The high bit, 0x80, marks a key as down. The left-hand key is set along with the general
        // one, so that a query for either finds it held.
        if (key.shift)
            held[VK_SHIFT] = held[VK_LSHIFT] = 0x80;
        if (key.control)
            held[VK_CONTROL] = held[VK_LCONTROL] = 0x80;
        SetKeyboardState(held);
    }
    ~HeldModifiers()
    {
        if (!m_attached)
            return;
        // Restores the state while still attached; after the detach this call would change the
        // driver's own state and leave the keys held in the program.
        SetKeyboardState(m_saved);
        AttachThreadInput(GetCurrentThreadId(), m_target, FALSE);
    }
    HeldModifiers(const HeldModifiers &) = delete;
    HeldModifiers &operator=(const HeldModifiers &) = delete;

    // No attachment is also the normal case for a stroke without modifiers, so the chord is looked
    // at again to tell that from a refused attachment.
    bool Failed(const KeyChord &key) const { return (key.shift || key.control) && !m_attached; }

  private:
    DWORD m_target;
    bool m_attached = false;
    BYTE m_saved[256] = {};
};

// Keeps a missing owner apart from one with an empty caption: the first prints none, the second an
// empty quoted string.
std::string Describe(const std::optional<std::wstring> &caption)
{
    return caption ? Quote(*caption) : std::string("none");
}

std::string CaptionOf(HWND window)
{
    return window ? Quote(WindowText(window)) : std::string("none");
}

// logpixelsy, failwrite, storage, labelfont, messages and lap are services of the
// Linux layer.
std::string NotOnWin32()
{
    return "not available on win32 (a service of the Linux layer)";
}

// Posted messages reach a hidden or disabled window too, so this check stops a step that a user at
// the screen could not do. A null control counts as not visible, which is how Type reports a
// missing field.
std::string CheckUsable(HWND control, const std::string &what)
{
    if (!IsWindowVisible(control))
        return what + " is not visible";
    if (!IsWindowEnabled(control))
        return what + " is disabled";
    return {};
}

} // namespace

ScenarioRunner::ScenarioRunner(RunOptions options, Transcript &transcript)
    : m_options(std::move(options)), m_transcript(transcript)
{
}

// Returns 0 when every step succeeded and 1 at the first failure; the steps after it are not
// tried.
int ScenarioRunner::Run(const Scenario &scenario)
{
    if (!ClearDeviceRegistry()) {
        m_transcript.Error("cannot clear the device's registry");
        return 1;
    }
    for (const Step &step : scenario.steps) {
        // Echoed before it runs, so that a failing step stands in the transcript right above its
        // error.
        m_transcript.Echo(step.echo);
        std::string error = RunStep(step, *this, State());
        if (!error.empty()) {
            m_transcript.Error(error);
            return 1;
        }
    }
    // A scenario has to bring the program to its end itself. One that never started it passes
    // without an exit line.
    if (m_program && !m_program->HasEnded()) {
        m_transcript.Error("the scenario has ended, but the program still waits for input");
        return 1;
    }
    if (m_program)
        m_transcript.Exit(static_cast<int>(m_program->ExitCode()));
    return 0;
}

Program ScenarioRunner::State() const
{
    if (!m_program)
        return Program::NotStarted;
    return m_program->HasEnded() ? Program::Ended : Program::Running;
}

std::string ScenarioRunner::MakeKey(const std::u16string &key)
{
    return WriteRegistryKey(WideOf(key)) ? std::string() : "cannot write " + EncodeUtf8(key);
}

std::string ScenarioRunner::SetBinary(const std::u16string &key, const std::u16string &name,
                                      const std::vector<uint8_t> &data)
{
    return WriteRegistryValue(WideOf(key), WideOf(name), REG_BINARY, data)
               ? std::string()
               : "cannot write " + EncodeUtf8(key);
}

std::string ScenarioRunner::SetString(const std::u16string &key, const std::u16string &name,
                                      const std::u16string &text)
{
    // REG_SZ data includes the terminating null, hence the extra character: "ab" is stored as 6
    // bytes. The copy is direct because char16_t and the system's wide characters are both 16
    // bits.
    std::vector<uint8_t> data((text.size() + 1) * sizeof(char16_t));
    CopyMemory(data.data(), text.c_str(), data.size());
    return WriteRegistryValue(WideOf(key), WideOf(name), REG_SZ, data)
               ? std::string()
               : "cannot write " + EncodeUtf8(key);
}

std::string ScenarioRunner::SetDword(const std::u16string &key, const std::u16string &name,
                                     uint32_t value)
{
    // REG_DWORD is stored low byte first: 0x12345678 becomes 78 56 34 12.
    std::vector<uint8_t> data = {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8),
                                 static_cast<uint8_t>(value >> 16),
                                 static_cast<uint8_t>(value >> 24)};
    return WriteRegistryValue(WideOf(key), WideOf(name), REG_DWORD, data)
               ? std::string()
               : "cannot write " + EncodeUtf8(key);
}

std::string ScenarioRunner::PutFile(const std::u16string &devicePath,
                                    const std::vector<uint8_t> &bytes)
{
    return WriteDeviceFile(m_options.root, WideOf(devicePath), bytes)
               ? std::string()
               : "cannot write " + EncodeUtf8(devicePath);
}

// This and the following refusals return an error rather than doing nothing, so a scenario that
// depends on such a service cannot seem to pass here.
std::string ScenarioRunner::SetLogPixelsY(long)
{
    return NotOnWin32();
}

std::string ScenarioRunner::FailWriteAt(long)
{
    return NotOnWin32();
}

std::string ScenarioRunner::SetStorage(Storage)
{
    return NotOnWin32();
}

std::string ScenarioRunner::LeaveRoom(long)
{
    return NotOnWin32();
}

std::string ScenarioRunner::RefuseChanges(long, long)
{
    return NotOnWin32();
}

std::string ScenarioRunner::LabelFont(long)
{
    return NotOnWin32();
}

std::string ScenarioRunner::Start()
{
    m_program = std::make_unique<TargetProgram>();
    if (!m_program->Start(m_options.program, m_options.root))
        return "cannot start " + EncodeUtf8(m_options.program);
    // A program that ends during its start is no error here. Later steps see that through State,
    // and Run prints its exit code.
    switch (m_program->WaitForStart()) {
    case Settled::Idle:
    case Settled::Ended:
        return {};
    case Settled::TimedOut:
        break;
    }
    return "the program did not come to wait for input";
}

// Only a timeout is an error. An ended program counts as settled, so a step that closes it
// succeeds.
std::string ScenarioRunner::Settle()
{
    return m_program->Settle() == Settled::TimedOut ? "the program did not come to wait for input"
                                                    : std::string();
}

// A click on the main dialog activates it first, unless a modal box over it
// keeps it disabled.
std::string ScenarioRunner::BringMainDialogForward()
{
    HWND dialog = m_program->MainDialog();
    if (!dialog)
        return "the main dialog is not on the screen";
    // Already active: nothing is sent, so the focus inside the dialog stays where the earlier
    // steps left it.
    HWND active = m_program->ActiveWindow();
    if (active == dialog)
        return {};
    if (!IsWindowEnabled(dialog))
        return "the main dialog is not the active window (the active window is " +
               CaptionOf(active) + ")";
    // The program handles the activation in its own time, so the result is checked only after it
    // has settled.
    SetForegroundWindow(dialog);
    if (auto error = Settle(); !error.empty())
        return error;
    if (m_program->ActiveWindow() != dialog)
        return "the main dialog is not the active window (the active window is " +
               CaptionOf(m_program->ActiveWindow()) + ")";
    return {};
}

// Replaces a field's text the way a user would: click it, go to the end, delete backwards, then
// enter the new characters. An empty text just clears the field.
std::string ScenarioRunner::Type(Field which, const std::u16string &text)
{
    if (auto error = BringMainDialogForward(); !error.empty())
        return error;
    HWND field =
        GetDlgItem(m_program->MainDialog(), which == Field::HostName ? kHostNameId : kAddressId);
    std::string name =
        std::string("the ") + (which == Field::HostName ? "hostname" : "address") + " field";
    if (auto error = CheckUsable(field, name); !error.empty())
        return error;
    PostClickAtCentre(field);
    if (auto error = Settle(); !error.empty())
        return error;
    // Checked before any key goes out; otherwise the strokes would go to a field the program has
    // not made current.
    if (m_program->FocusWindow() != field)
        return "clicking " + name + " did not give it the focus";
    // One Backspace follows for each character now in the field: with "abc" in it, End and then
    // three Backspaces.
    size_t held = WindowText(field).size();
    // One key at a time: the character TranslateMessage makes of a key is
    // queued behind whatever was posted after that key.
    if (auto error = Stroke(field, VK_END); !error.empty())
        return error;
    for (size_t i = 0; i < held; ++i) {
        if (auto error = Stroke(field, VK_BACK); !error.empty())
            return error;
    }
    // The characters are posted as WM_CHAR directly, so they need no key on the current keyboard
    // layout. Nothing has to be translated in between, so they keep their order and one Settle
    // after the last is enough. The 1 is the repeat count.
    for (char16_t c : text)
        PostMessageW(field, WM_CHAR, c, 1);
    return Settle();
}

// Waits after the single stroke, so that the character made from it is handled before the next key
// is posted.
std::string ScenarioRunner::Stroke(HWND window, UINT virtualKey)
{
    PostKeyStroke(window, virtualKey, false);
    return Settle();
}

std::string ScenarioRunner::Press(Button which)
{
    HWND button = nullptr;
    std::string name;
    if (which == Button::Ok) {
        // OK belongs to whatever window is active, often a modal box that disables the main
        // dialog, so the main dialog is not brought forward on this path. The button is found by
        // label because its id differs from box to box.
        HWND active = m_program->ActiveWindow();
        button = active ? FindOkButton(active) : nullptr;
        if (!button)
            return "the active window " + CaptionOf(active) + " has no OK button";
        name = "the OK button";
    } else {
        if (auto error = BringMainDialogForward(); !error.empty())
            return error;
        button = GetDlgItem(m_program->MainDialog(), ButtonId(which));
        if (!button)
            return "the main dialog has no button " + std::to_string(ButtonId(which));
        name = "the button " + Quote(WindowText(button));
    }
    if (auto error = CheckUsable(button, name); !error.empty())
        return error;
    PostClickAtCentre(button);
    return Settle();
}

std::string ScenarioRunner::Key(const KeyChord &key)
{
    HWND target = m_program->FocusWindow();
    // With no focus window the system gives keystrokes to the active window, so the stroke goes
    // there as well.
    if (!target)
        target = m_program->ActiveWindow();
    if (!target)
        return "no window has the keyboard focus";
    // Has to live until Settle has returned: its destructor releases the keys, and the program
    // reads them only while it handles the stroke.
    HeldModifiers modifiers(m_program->ThreadId(), key);
    if (modifiers.Failed(key))
        return "cannot hold Shift or Ctrl in the program's input queue";
    PostKeyStroke(target, key.virtualKey, key.alt);
    return Settle();
}

std::string ScenarioRunner::TapRow(long number, bool checkBox)
{
    if (auto error = BringMainDialogForward(); !error.empty())
        return error;
    HWND list = m_program->HostList();
    RemoteListView view(m_program->Process(), list);
    if (!view.IsUsable())
        return "cannot reach the host list's memory";
    // Rows count from 0, so a list of 3 rows takes 0 to 2.
    int row = static_cast<int>(number);
    int rows = view.RowCount();
    if (row >= rows)
        return "there is no row " + std::to_string(row) + " (the list has " + std::to_string(rows) +
               (rows == 1 ? " row)" : " rows)");
    // Comes before the points are worked out: scrolling moves the rows, and a row out of view has
    // no place that can be clicked.
    view.ScrollIntoView(row);
    POINT point = {};
    if (checkBox) {
        auto box = CheckBoxPoint(view, row);
        if (!box)
            return "the list shows no check box for row " + std::to_string(row);
        point = *box;
    } else {
        auto label = view.RowRect(row, LVIR_LABEL);
        if (!label)
            return "the list shows no text for row " + std::to_string(row);
        // The middle of the text in the list's client coordinates, as PostClick expects: a label
        // from 20,34 to 100,50 is clicked at 60,42.
        point = {(label->left + label->right) / 2, (label->top + label->bottom) / 2};
    }
    PostClick(list, point);
    return Settle();
}

std::string ScenarioRunner::Close()
{
    HWND active = m_program->ActiveWindow();
    if (!active)
        return "no window is active";
    // A window without a system menu has no close box, but would still act on the posted command.
    if (!(GetWindowLongW(active, GWL_STYLE) & WS_SYSMENU))
        return "the active window " + CaptionOf(active) + " has no close box";
    // What a click on the close box sends.
    PostMessageW(active, WM_SYSCOMMAND, SC_CLOSE, 0);
    return Settle();
}

std::string ScenarioRunner::Wheel(long notches)
{
    HWND target = m_program->FocusWindow();
    if (!target)
        return "no window has the keyboard focus";
    // Unlike the click messages, the wheel message carries screen coordinates, so the window
    // rectangle is used and not the client one.
    RECT frame = {};
    GetWindowRect(target, &frame);
    // The wheel message goes to the focus window, at the pointer's place.
    auto delta = static_cast<WORD>(static_cast<short>(notches * WHEEL_DELTA));
    // The delta is a signed 16-bit value in the high word, 120 to a notch: 1 notch is 120, -1 is
    // -120, sent as 0xFF88. Up to 273 notches fit in either direction.
    PostMessageW(target, WM_MOUSEWHEEL, MAKEWPARAM(0, delta),
                 MAKELPARAM((frame.left + frame.right) / 2, (frame.top + frame.bottom) / 2));
    return Settle();
}

// The thumb dragged to an end of its track with the pointer itself: the
// scroll bar's own tracking loop reads the mouse, which posted messages
// would not reach.
std::string ScenarioRunner::DragThumb(HWND list, bool toTop)
{
    // The bar stands right of the client area, as tall as it; its scroll
    // information is not readable from another process, so the thumb is
    // found as the bar draws it: the page's share of the track, placed by
    // the top row's share of all the rows that can be on top.
    RECT client = {};
    GetClientRect(list, &client);
    POINT corner = {client.right, client.top};
    ClientToScreen(list, &corner);
    int rows = static_cast<int>(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0));
    // At least 1, so that a list too low for one whole row still gives a thumb with a size.
    int page = std::max(1, static_cast<int>(SendMessageW(list, LVM_GETCOUNTPERPAGE, 0, 0)));
    int top = static_cast<int>(SendMessageW(list, LVM_GETTOPINDEX, 0, 0));
    int arrow = GetSystemMetrics(SM_CYVSCROLL);
    int track = client.bottom - client.top - 2 * arrow;
    // With a client height of 200, arrows of 17, 40 rows, 10 to a page and row 15 on top, the
    // track is 166, the thumb 166 * 10 / 40 = 41 and its top 17 + 125 * 15 / 30 = 79. The system's
    // smallest thumb is the lower limit, which matters for long lists.
    int thumb = std::max<int>(GetSystemMetrics(SM_CYVTHUMB), track * page / std::max(1, rows));
    int thumbTop = arrow + (track - thumb) * top / std::max(1, rows - page);
    POINT from = {corner.x + GetSystemMetrics(SM_CXVSCROLL) / 2, corner.y + thumbTop + thumb / 2};
    // Aims a whole thumb height past the end of the bar, so that rounding in the estimate cannot
    // leave the list a few rows short.
    POINT to = {from.x, toTop ? corner.y - thumb : corner.y + (client.bottom - client.top) + thumb};
    int width = GetSystemMetrics(SM_CXSCREEN);
    int height = GetSystemMetrics(SM_CYSCREEN);
    // Absolute mouse input runs from 0 to 65535 across the primary screen, whatever its size: on a
    // screen 1920 wide, x 1919 becomes 65535. The product is formed in 64 bits because it would
    // overflow a 32-bit number.
    auto pointer = [&](POINT at, DWORD buttons) {
        INPUT input = {};
        input.type = INPUT_MOUSE;
        input.mi.dx = static_cast<LONG>(at.x * 65535LL / std::max(1, width - 1));
        input.mi.dy = static_cast<LONG>(at.y * 65535LL / std::max(1, height - 1));
        input.mi.dwFlags = MOUSEEVENTF_ABSOLUTE | MOUSEEVENTF_MOVE | buttons;
        SendInput(1, &input, sizeof input);
        Sleep(kPointerStepMs);
    };
    // Moves there with no button down first, so that the press lands on the thumb and not on
    // wherever the pointer was.
    pointer(from, 0);
    pointer(from, MOUSEEVENTF_LEFTDOWN);
    // Goes in quarters, so that the tracking loop sees a drag and not one jump: from y 199 to 341
    // it passes 234, 270 and 305.
    for (int step = 1; step <= 4; ++step)
        pointer({from.x, from.y + (to.y - from.y) * step / 4}, 0);
    pointer(to, MOUSEEVENTF_LEFTUP);
    return Settle();
}

// What the list hears from its scroll bar when that part is clicked.
std::string ScenarioRunner::Scroll(ScrollPart part)
{
    if (auto error = BringMainDialogForward(); !error.empty())
        return error;
    HWND list = m_program->HostList();
    int rows = static_cast<int>(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0));
    int page = static_cast<int>(SendMessageW(list, LVM_GETCOUNTPERPAGE, 0, 0));
    // Without this test the messages below would reach a list that has nothing to scroll, and the
    // step would pass without effect.
    if (rows <= page)
        return "the host list shows no scroll bar (every row fits)";
    auto send = [list](int code, int position) {
        PostMessageW(list, WM_VSCROLL, MAKEWPARAM(code, position), 0);
    };
    switch (part) {
    case ScrollPart::Up:
        send(SB_LINEUP, 0);
        break;
    case ScrollPart::Down:
        send(SB_LINEDOWN, 0);
        break;
    case ScrollPart::PageUp:
        send(SB_PAGEUP, 0);
        break;
    case ScrollPart::PageDown:
        send(SB_PAGEDOWN, 0);
        break;
    // The drag uses the real bar, whose own tracking ends the scroll, so this path returns before
    // the closing message below.
    case ScrollPart::Top:
    case ScrollPart::Bottom:
        return DragThumb(list, part == ScrollPart::Top);
    }
    // A bar reports the end of scrolling once the button is let go, so the line and page cases
    // finish with it too.
    send(SB_ENDSCROLL, 0);
    return Settle();
}

std::string ScenarioRunner::View()
{
    HWND list = m_program->HostList();
    if (!list)
        return "the main dialog is not on the screen";
    // The index of the first row in view, counted from 0.
    m_transcript.Print("top " + std::to_string(SendMessageW(list, LVM_GETTOPINDEX, 0, 0)));
    return {};
}

std::string ScenarioRunner::Messages()
{
    return NotOnWin32();
}

std::string ScenarioRunner::Lap()
{
    return NotOnWin32();
}

std::string ScenarioRunner::Answer()
{
    HWND active = m_program->ActiveWindow();
    auto reading = active ? ReadMessageBox(active) : std::nullopt;
    if (!reading)
        return "no message box is active (the active window is " + CaptionOf(active) + ")";
    // All that was read is printed before the click, because the box and its texts are gone
    // afterwards. It is also printed when the button then proves unusable.
    m_transcript.Print("message owner " + Describe(reading->owner) + " caption " +
                       Quote(reading->caption) + " icon " + reading->icon);
    m_transcript.Print("text " + Quote(reading->text));
    if (auto error = CheckUsable(reading->okButton, "the OK button"); !error.empty())
        return error;
    PostClickAtCentre(reading->okButton);
    return Settle();
}

// The real device's clock runs on its own: the time really passes.
std::string ScenarioRunner::LetTimePass(long milliseconds)
{
    Sleep(static_cast<DWORD>(milliseconds));
    return Settle();
}

std::string ScenarioRunner::SecondCopy()
{
    // A separate object, so m_program goes on standing for the first copy, whose foreground window
    // is looked for below.
    TargetProgram second;
    if (!second.Start(m_options.program, m_options.root))
        return "cannot start a second copy";
    if (!second.WaitForEnd(kSecondCopyBoundMs))
        return "the second copy has not ended";
    m_transcript.Print("second copy exit " + std::to_string(second.ExitCode()));
    // The activation the second copy asked for reaches this copy as a
    // message of its own; until it has been handled, a window this copy
    // made foreground earlier (an open box) would be read instead.
    if (auto error = Settle(); !error.empty())
        return error;
    DWORD begin = GetTickCount();
    HWND foreground = nullptr;
    // The unsigned difference stays right when the tick count wraps around to 0 during the wait.
    while (GetTickCount() - begin < kForegroundBoundMs) {
        foreground = GetForegroundWindow();
        if (m_program->Owns(foreground))
            break;
        // Forgets a window of another process, so that after the time runs out null means that
        // none of the program's windows came forward.
        foreground = nullptr;
        Sleep(5);
    }
    if (!foreground)
        return "the second copy did not make this one the foreground window";
    m_transcript.Print("foreground " + Quote(WindowText(foreground)));
    return Settle();
}

// The program must be on its way out already: with its main dialog still
// there it waits for input and will not end by itself.
std::string ScenarioRunner::Wait()
{
    // A main dialog that is still there fails the step at once, instead of after the full bound of
    // 30 seconds.
    if (m_program->MainDialog() && !m_program->HasEnded())
        return "the program is still running";
    if (!m_program->WaitForEnd(kEndBoundMs))
        return "the program is still running";
    return {};
}

// Prints the row count and selection, one line for each row, then both edit fields. The snapshot
// comes last, so a failure to save it still leaves the whole text in the transcript.
std::string ScenarioRunner::Show()
{
    HWND dialog = m_program->MainDialog();
    if (!dialog)
        return "the main dialog is not on the screen";
    RemoteListView view(m_program->Process(), m_program->HostList());
    if (!view.IsUsable())
        return "cannot reach the host list's memory";
    int rows = view.RowCount();
    int selected = view.FirstSelectedRow();
    m_transcript.Print("rows " + std::to_string(rows) + " selected " +
                       (selected < 0 ? std::string("none") : std::to_string(selected)));
    for (int row = 0; row < rows; ++row) {
        UINT state = view.RowState(row, LVIS_STATEIMAGEMASK | LVIS_SELECTED);
        // The state image index sits in bits 12 to 15; a list view with check boxes uses 1 for
        // clear and 2 for checked. A state of 0x2002 gives image 2 and the selected bit, so the
        // line starts with [x] and ends with a star. Any other image prints [?].
        UINT image = (state & LVIS_STATEIMAGEMASK) >> 12;
        auto name = view.CellText(row, 0);
        auto address = view.CellText(row, 1);
        if (!name || !address)
            return "cannot read row " + std::to_string(row);
        std::string line = image == 2 ? "[x] " : image == 1 ? "[ ] " : "[?] ";
        line += EncodeUtf8(*name) + " " + EncodeUtf8(*address);
        if (state & LVIS_SELECTED)
            line += " *";
        m_transcript.Print(line);
    }
    m_transcript.Print("hostname " + Quote(WindowText(GetDlgItem(dialog, kHostNameId))) +
                       " address " + Quote(WindowText(GetDlgItem(dialog, kAddressId))));
    if (!m_options.snapshot.empty()) {
        // The picture shows the dialog as the device does when it is the
        // active window: with its caption active.  The dialog is active and
        // in the foreground here too, but with no window manager on the
        // virtual display the X input focus never comes to it, and Wine
        // leaves its frame drawn inactive; it is told to draw it active.
        if (GetForegroundWindow() != dialog && IsWindowEnabled(dialog)) {
            // A disabled dialog has a modal box over it and is left behind that box; its caption
            // is then saved as it is drawn.
            SetForegroundWindow(dialog);
            if (auto error = Settle(); !error.empty())
                return error;
        }
        // Sent, not posted, so that the caption has been redrawn before the picture is taken.
        if (GetForegroundWindow() == dialog)
            SendMessageW(dialog, WM_NCACTIVATE, TRUE, 0);
        if (!SaveWindowImage(dialog, m_options.snapshot))
            return "cannot save the snapshot";
    }
    return {};
}

// Does not touch m_program, so it works before the start and after the end as well.
std::string ScenarioRunner::Registry()
{
    for (const std::string &line : DescribeHostSets())
        m_transcript.Print(line);
    return {};
}

// Windows frees every GDI object of a process when it ends, so before the
// start and after the end the program holds none.  While it runs, the
// system's count (GetGuiResources) also holds what the system made for it,
// which is not what this line reports.
std::string ScenarioRunner::GdiObjects()
{
    if (m_program && !m_program->HasEnded())
        return "not available on win32 while the program runs";
    m_transcript.Print("gdiobjects 0");
    return {};
}

// Having no active window is a result to print here, not an error as it is in Geometry.
std::string ScenarioRunner::Active()
{
    HWND active = m_program->ActiveWindow();
    m_transcript.Print("active " + (active ? Quote(WindowText(active)) : std::string("none")));
    return {};
}

std::string ScenarioRunner::Geometry()
{
    HWND active = m_program->ActiveWindow();
    if (!active)
        return "no window is active";
    // Lets DescribeGeometry ask for a reader for a list it comes upon, without knowing that the
    // list lives in another process. Null means that no memory could be had in the program;
    // otherwise the caller owns the reader.
    auto rowsOf = [this](HWND list) -> std::unique_ptr<ListRows> {
        auto rows = std::make_unique<RemoteListView>(m_program->Process(), list);
        if (!rows->IsUsable())
            return nullptr;
        return rows;
    };
    for (const std::string &line : DescribeGeometry(active, rowsOf))
        m_transcript.Print(line);
    return {};
}

std::string ScenarioRunner::Focus()
{
    m_transcript.Print("focus " + FocusName(m_program->FocusWindow(), m_program->ActiveWindow()));
    return {};
}

// The order of the tests decides the name: no focus, the active window itself, a known child of
// the main dialog, an OK button, and last the bare control id. The main dialog goes before the OK
// test, so its IDOK button is called exit.
std::string ScenarioRunner::FocusName(HWND focus, HWND active)
{
    if (!focus)
        return "none";
    if (focus == active)
        return "window";
    HWND dialog = m_program->MainDialog();
    if (dialog && GetParent(focus) == dialog) {
        int id = GetDlgCtrlID(focus);
        for (const NamedControl &control : kMainControls) {
            if (control.id == id)
                return control.name;
        }
    }
    // Found by label among the parent's children, as in Press, so it works for any box whatever id
    // its OK button has.
    if (GetParent(focus) && FindOkButton(GetParent(focus)) == focus)
        return "ok";
    return "id " + std::to_string(GetDlgCtrlID(focus));
}

} // namespace wce::driver::win32
