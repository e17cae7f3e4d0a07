#!/usr/bin/env python3
"""Which display the program takes, started as a person or a script would:
with FERROWYN_DISPLAY naming one or not, with a desktop that answers, one
that does not and none, and without a terminal (standard input and output
are files here).  The desktop that answers is an Xvfb of the test's own;
there the program opens its window named by the dialog's caption, at
twice the size on a screen of twice the density (at the size of the
dialog when FERROWYN_WINDOW_SCALE=1 asks for it), a
second copy raises it and ends without one, and the window's close button
ends the first with code 0.  Then Wayland: a Weston of the test's own,
nested in that Xvfb (its seat is the X server's keyboard and pointer),
with no DISPLAY set: the program takes the window there too, and a second
copy finds it and raises it.  Last, an X server that ends under the
window ends the program with exit code 3.

Usage: display_choice.py FERROWYN LEAK_SUPPRESSIONS
"""
import ctypes
import os
import signal
import subprocess
import sys
import tempfile
import time

PROGRAM = sys.argv[1]
SUPPRESSIONS = sys.argv[2]
failures = []


def expect(condition, what):
    if not condition:
        failures.append(what)
        print("FAILED:", what)


LIBC = ctypes.CDLL(None, use_errno=True)
PR_SET_PDEATHSIG = 1


def ends_with_the_test():
    """In a child about to run: it gets SIGTERM when the test ends, even
    when the test is killed (a time-out), so no server outlives it."""
    LIBC.prctl(PR_SET_PDEATHSIG, signal.SIGTERM)


def run(device, env, wait=True, ends_inside_dialog=True):
    base = {k: v for k, v in os.environ.items()
            if k not in ("DISPLAY", "WAYLAND_DISPLAY", "FERROWYN_DISPLAY", "FERROWYN_SCENARIO")}
    if ends_inside_dialog:
        # It still holds what the dialog uses; a leak checker would count that.
        base["ASAN_OPTIONS"] = ":".join(filter(None, [base.get("ASAN_OPTIONS"), "detect_leaks=0"]))
    else:
        base["LSAN_OPTIONS"] = ":".join(filter(None, [base.get("LSAN_OPTIONS"),
                                                      f"suppressions={SUPPRESSIONS}"]))
    base["FERROWYN_DEVICE"] = device
    base.update(env)
    process = subprocess.Popen([PROGRAM], env=base, stdin=subprocess.DEVNULL,
                               stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True,
                               preexec_fn=ends_with_the_test)
    if not wait:
        return process
    _, err = process.communicate()
    return process.returncode, err


class XClientMessage(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", ctypes.c_ulong),
                ("message_type", ctypes.c_ulong), ("format", ctypes.c_int),
                ("data", ctypes.c_long * 5)]


class XEvent(ctypes.Union):
    _fields_ = [("xclient", XClientMessage), ("pad", ctypes.c_long * 24)]


class XImage(ctypes.Structure):
    _fields_ = [("width", ctypes.c_int), ("height", ctypes.c_int), ("xoffset", ctypes.c_int),
                ("format", ctypes.c_int), ("data", ctypes.c_void_p), ("byte_order", ctypes.c_int),
                ("bitmap_unit", ctypes.c_int), ("bitmap_bit_order", ctypes.c_int),
                ("bitmap_pad", ctypes.c_int), ("depth", ctypes.c_int),
                ("bytes_per_line", ctypes.c_int), ("bits_per_pixel", ctypes.c_int)]


# The device's active caption colour, which nothing but the dialog shows.
ACTIVE_CAPTION = 0x000080


class Desktop:
    """An X client of the test's own: finds windows by title and closes
    them as a window manager's close button does (WM_DELETE_WINDOW)."""

    def __init__(self, name):
        x = ctypes.CDLL("libX11.so.6")
        x.XOpenDisplay.restype = ctypes.c_void_p
        x.XOpenDisplay.argtypes = [ctypes.c_char_p]
        x.XDefaultRootWindow.restype = ctypes.c_ulong
        x.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
        x.XQueryTree.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.POINTER(ctypes.c_ulong),
                                 ctypes.POINTER(ctypes.c_ulong),
                                 ctypes.POINTER(ctypes.POINTER(ctypes.c_ulong)),
                                 ctypes.POINTER(ctypes.c_uint)]
        x.XGetWindowProperty.argtypes = [
            ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong, ctypes.c_long, ctypes.c_long,
            ctypes.c_int, ctypes.c_ulong, ctypes.POINTER(ctypes.c_ulong),
            ctypes.POINTER(ctypes.c_int), ctypes.POINTER(ctypes.c_ulong),
            ctypes.POINTER(ctypes.c_ulong), ctypes.POINTER(ctypes.c_char_p)]
        x.XFree.argtypes = [ctypes.c_void_p]
        x.XInternAtom.restype = ctypes.c_ulong
        x.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
        x.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long,
                                 ctypes.c_void_p]
        x.XFlush.argtypes = [ctypes.c_void_p]
        x.XGetImage.restype = ctypes.POINTER(XImage)
        x.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int,
                                ctypes.c_uint, ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
        x.XDisplayWidth.argtypes = x.XDisplayHeight.argtypes = [ctypes.c_void_p, ctypes.c_int]
        uint = ctypes.POINTER(ctypes.c_uint)
        x.XGetGeometry.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.POINTER(ctypes.c_ulong),
                                   ctypes.POINTER(ctypes.c_int), ctypes.POINTER(ctypes.c_int),
                                   uint, uint, uint, uint]
        self.x = x
        self.display = x.XOpenDisplay(name.encode())
        if not self.display:
            raise RuntimeError(f"cannot open {name}")
        self.net_wm_name = x.XInternAtom(self.display, b"_NET_WM_NAME", 0)

    def title(self, window):
        """The window's title as desktops show it (_NET_WM_NAME, UTF-8)."""
        kind, size = ctypes.c_ulong(), ctypes.c_int()
        count, after = ctypes.c_ulong(), ctypes.c_ulong()
        data = ctypes.c_char_p()
        if self.x.XGetWindowProperty(self.display, window, self.net_wm_name, 0, 1024, 0, 0,
                                     ctypes.byref(kind), ctypes.byref(size), ctypes.byref(count),
                                     ctypes.byref(after), ctypes.byref(data)) != 0:
            return None
        title = data.value.decode() if data.value else None
        if data.value:
            self.x.XFree(data)
        return title

    def windows_named(self, title):
        x = self.x
        root, parent = ctypes.c_ulong(), ctypes.c_ulong()
        children, count = ctypes.POINTER(ctypes.c_ulong)(), ctypes.c_uint()
        x.XQueryTree(self.display, x.XDefaultRootWindow(self.display), ctypes.byref(root),
                     ctypes.byref(parent), ctypes.byref(children), ctypes.byref(count))
        found = [children[i] for i in range(count.value) if self.title(children[i]) == title]
        if children:
            x.XFree(children)
        return found

    def pixels_of(self, colour):
        """How many pixels of the screen show `colour` (0xRRGGBB)."""
        x = self.x
        width, height = x.XDisplayWidth(self.display, 0), x.XDisplayHeight(self.display, 0)
        image = x.XGetImage(self.display, x.XDefaultRootWindow(self.display), 0, 0, width,
                            height, 0xFFFFFFFF, 2)  # AllPlanes, ZPixmap
        if not image or image.contents.bits_per_pixel != 32:
            raise RuntimeError("the screen is not 32 bits a pixel")
        shot = image.contents
        data = ctypes.string_at(shot.data, shot.bytes_per_line * shot.height)
        x.XFree(shot.data)
        x.XFree(image)
        rows = (memoryview(data)[y * shot.bytes_per_line:y * shot.bytes_per_line + 4 * width]
                .cast("I") for y in range(height))
        return sum(1 for row in rows for pixel in row if pixel & 0xFFFFFF == colour)

    def size(self, window):
        root, x, y = ctypes.c_ulong(), ctypes.c_int(), ctypes.c_int()
        width, height, border, depth = (ctypes.c_uint() for _ in range(4))
        self.x.XGetGeometry(self.display, window, ctypes.byref(root), ctypes.byref(x),
                            ctypes.byref(y), ctypes.byref(width), ctypes.byref(height),
                            ctypes.byref(border), ctypes.byref(depth))
        return width.value, height.value

    def close(self, window):
        x = self.x
        event = XEvent()
        event.xclient.type = 33  # ClientMessage
        event.xclient.window = window
        event.xclient.message_type = x.XInternAtom(self.display, b"WM_PROTOCOLS", 0)
        event.xclient.format = 32
        event.xclient.data[0] = x.XInternAtom(self.display, b"WM_DELETE_WINDOW", 0)
        x.XSendEvent(self.display, window, 0, 0, ctypes.byref(event))
        x.XFlush(self.display)


def start_xvfb():
    read, write = os.pipe()
    # A screen of twice the usual density, so the window takes a scale of 2.
    server = subprocess.Popen(["Xvfb", "-displayfd", str(write), "-nolisten", "tcp",
                               "-screen", "0", "1600x1200x24", "-dpi", "192"], pass_fds=(write,),
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                              preexec_fn=ends_with_the_test)
    os.close(write)
    with os.fdopen(read) as f:
        number = f.readline().strip()
    if not number:
        raise RuntimeError("Xvfb gave no display number")
    return server, ":" + number


NO_TERMINAL_NOR_INPUT = "no display can give any"

# name, environment, exit code, what stderr says
WITHOUT_DESKTOP = [
    ("an unknown display is refused", {"FERROWYN_DISPLAY": "bogus"}, 3,
     "FERROWYN_DISPLAY=bogus names no display (window, terminal or headless)"),
    ("the window without a desktop is refused", {"FERROWYN_DISPLAY": "window"}, 3,
     "FERROWYN_DISPLAY=window, but neither DISPLAY nor WAYLAND_DISPLAY is set"),
    ("the window on a desktop that does not answer is refused",
     {"FERROWYN_DISPLAY": "window", "DISPLAY": ":31999"}, 3,
     "FERROWYN_DISPLAY=window, but DISPLAY=:31999 does not answer"),
    ("no desktop and no terminal: headless", {}, 3, NO_TERMINAL_NOR_INPUT),
    ("an empty setting counts as none", {"FERROWYN_DISPLAY": ""}, 3, NO_TERMINAL_NOR_INPUT),
    ("an X display that does not answer: headless", {"DISPLAY": ":31999"}, 3,
     NO_TERMINAL_NOR_INPUT),
    ("an X display that does not answer is named as set", {"DISPLAY": ":31999"}, 3,
     "DISPLAY=:31999 does not answer; standard input and output are no terminal either"),
    ("a Wayland display without its folder is named as set",
     {"WAYLAND_DISPLAY": "wayland-31999", "XDG_RUNTIME_DIR": ""}, 3,
     "WAYLAND_DISPLAY=wayland-31999 does not answer (XDG_RUNTIME_DIR"),
    ("a Wayland display that does not answer: headless",
     {"WAYLAND_DISPLAY": "ferrowyn-no-such-compositor"}, 3, NO_TERMINAL_NOR_INPUT),
]


def check_without_desktop(work):
    for i, (name, env, code, said) in enumerate(WITHOUT_DESKTOP):
        device = os.path.join(work, f"device-{i}")
        got, err = run(device, env)
        expect(got == code, f"{name}: exit code {got}, not {code}; stderr: {err!r}")
        expect(said in err, f"{name}: stderr does not say {said!r}: {err!r}")
        # The toolkit's own words are for the trace only.
        expect("SDL" not in err and "XDG_RUNTIME_DIR is invalid" not in err,
               f"{name}: stderr has the toolkit's words: {err!r}")


def listed_windows(device, pid):
    """Whether the copy `pid` listed a window in the device's directory."""
    folder = os.path.join(device, "windows")
    if not os.path.isdir(folder):
        return False
    return any(name.startswith(f"{pid}-") and name.endswith(".list")
               and os.path.getsize(os.path.join(folder, name)) > 0
               for name in os.listdir(folder))


def start_weston(x_display, runtime):
    socket = "ferrowyn-test"
    env = {**os.environ, "DISPLAY": x_display, "XDG_RUNTIME_DIR": runtime}
    env.pop("WAYLAND_DISPLAY", None)
    server = subprocess.Popen(["weston", "--backend=x11-backend.so", f"--socket={socket}",
                               "--width=800", "--height=600", "--idle-time=0"], env=env,
                              stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                              stderr=subprocess.DEVNULL, preexec_fn=ends_with_the_test)
    # Clients may connect as soon as the socket is there.
    while server.poll() is None and not os.path.exists(os.path.join(runtime, socket)):
        time.sleep(0.02)
    if server.poll() is not None:
        raise RuntimeError(f"weston ended with {server.returncode}")
    return server, socket


def window_of(desktop, copy):
    """The windows named Ferrowyn, once there is one, while `copy` runs."""
    windows = []
    while copy.poll() is None and not windows:
        windows = desktop.windows_named("Ferrowyn")
        time.sleep(0.02)
    return windows


def shows_dialog(desktop, copy):
    """Waits while `copy` runs until the screen shows the dialog's caption
    bar, at least as wide as a caption of one line."""
    while copy.poll() is None and desktop.pixels_of(ACTIVE_CAPTION) < 18 * 100:
        time.sleep(0.05)
    expect(copy.poll() is None, f"ended before its dialog showed: {copy.returncode}")


def check_wayland(work, x_display, desktop):
    runtime = tempfile.mkdtemp(dir=work)
    os.chmod(runtime, 0o700)
    server, socket = start_weston(x_display, runtime)
    try:
        device = os.path.join(work, "device-wayland")
        wayland = {"WAYLAND_DISPLAY": socket, "XDG_RUNTIME_DIR": runtime}
        expect(desktop.pixels_of(ACTIVE_CAPTION) == 0, "the caption shows before the program")
        first = run(device, wayland, wait=False)
        shows_dialog(desktop, first)
        # Once the first copy listed its window on the device, a second
        # finds it.
        while first.poll() is None and not listed_windows(device, first.pid):
            time.sleep(0.02)
        got, err = run(device, wayland, ends_inside_dialog=False)
        expect(first.poll() is None, f"on Wayland the first copy ended: {first.returncode}")
        expect(got == 0 and "already running on this device; brought it to the front" in err,
               f"second copy on Wayland: exit code {got}, stderr {err!r}")
        first.terminate()
        first.wait()
    finally:
        server.terminate()
        server.wait()


def check_with_desktop(work):
    server, name = start_xvfb()
    try:
        device = os.path.join(work, "device-desktop")
        got, err = run(device, {"DISPLAY": name, "FERROWYN_DISPLAY": "headless"})
        expect(got == 3 and NO_TERMINAL_NOR_INPUT in err,
               f"headless asked for on a desktop: exit code {got}, stderr {err!r}")

        desktop = Desktop(name)
        # At the scale asked for: one desktop pixel a device pixel.
        plain = run(device, {"DISPLAY": name, "FERROWYN_WINDOW_SCALE": "1"}, wait=False,
                    ends_inside_dialog=False)
        windows = window_of(desktop, plain)
        unscaled = desktop.size(windows[0]) if windows else (0, 0)
        if windows:
            desktop.close(windows[0])
        plain.communicate()
        expect(plain.returncode == 0, f"at scale 1, closed: exit code {plain.returncode}")

        first = run(device, {"DISPLAY": name}, wait=False, ends_inside_dialog=False)
        windows = window_of(desktop, first)
        expect(len(windows) == 1, f"the first copy shows {len(windows)} windows named Ferrowyn")
        shows_dialog(desktop, first)
        scaled = desktop.size(windows[0]) if windows else (0, 0)
        expect(unscaled[0] > 0 and scaled == (2 * unscaled[0], 2 * unscaled[1]),
               f"at 192 pixels per inch the window is {scaled}, at scale 1 {unscaled}")
        # A second copy finds the first's window, raises it and ends
        # without a window of its own.
        got, err = run(device, {"DISPLAY": name}, ends_inside_dialog=False)
        expect(got == 0 and "already running on this device; brought it to the front" in err,
               f"second copy: exit code {got}, stderr {err!r}")
        expect(desktop.windows_named("Ferrowyn") == windows, "the second copy showed a window")
        if windows:
            desktop.close(windows[0])
        _, err = first.communicate()
        expect(first.returncode == 0,
               f"closed by its window's close button: exit code {first.returncode}, "
               f"stderr {err!r}")
        expect(not desktop.windows_named("Ferrowyn"), "the window is still there after the end")
        check_wayland(work, name, desktop)
    finally:
        server.terminate()
        server.wait()


def check_desktop_ending(work):
    """The X server ends under the window: the program ends as one that no
    input can reach any more, with exit code 3 and why."""
    server, name = start_xvfb()
    try:
        desktop = Desktop(name)
        copy = run(os.path.join(work, "device-ending"), {"DISPLAY": name}, wait=False)
        shown = window_of(desktop, copy)
    finally:
        server.terminate()
        server.wait()
    _, err = copy.communicate()
    expect(shown and copy.returncode == 3 and "the connection to the desktop is gone" in err,
           f"the X server ended: exit code {copy.returncode}, stderr {err!r}")


with tempfile.TemporaryDirectory() as work:
    check_without_desktop(work)
    check_with_desktop(work)
    check_desktop_ending(work)

cases = len(WITHOUT_DESKTOP) + 14
print(f"display choice: {cases - len(failures)} passed, {len(failures)} failed")
sys.exit(1 if failures else 0)
