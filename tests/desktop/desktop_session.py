#!/usr/bin/env python3
"""The program in its own window on an X display, used as a person would.

The test starts an X server of its own (Xvfb, on a display number the
server picks itself), runs the program there on a fresh emulated device
with FERROWYN_DISPLAY=window, and acts on it with real input events
(XTest): key presses and clicks at the middles of the controls.  Where the
controls are it learns from the program itself: the scenario
tests/scenarios/geometry_session.scn, run first through the scenario
driver, prints the dialog's frame, every control, the host list's rows and
where each box lies from the dialog, at the same steps this session takes.

At each step it grabs the screen and checks the pixels on their own,
without the renderer's bookkeeping: inside a control there are pixels
other than its background where it shows text and none where it shows
none, the focused button's frame differs from those of its neighbours,
which are alike, and the selected row's background differs from the
other rows'.  Under the dialog, outside its frame, the window shows the
status line, the terminal's text: at each step the text the window says it
shows (its property _FERROWYN_STATUS_LINE) must be the one expected ("No
row focused, N rows" after a reload, "Row N of M" after a tick and after an
arrow key), and its pixels must agree: both of its lines hold text, a
first line of another text shows other pixels, and a longer one reaches
further right.  At the end the registry must hold what was done and the
program must have ended with code 0.

Usage: desktop_session.py FERROWYN DEVICE_TOOL GEOMETRY_SCENARIO [--portrait SCENARIO PNG]
       desktop_session.py --shown GEOMETRY_TRANSCRIPT [--first-row]

With --portrait it only takes the picture of the dialog that README shows
(docs/window-dialog.png): the hosts of SCENARIO's reg lines on the device,
its tapped row selected.  With --shown it is the benchmark's eye
(bench/window_bench.sh): connected to the X server of DISPLAY it prints
"ready", waits for the program's window to be drawn (with --first-row: and
show the list's first row), prints the time of day it saw it (as
time.time() gives it) and presses Esc.
"""

import collections
import os
import pathlib
import re
import shutil
import struct
import subprocess
import sys
import tempfile
import time
import zlib

from Xlib import X, XK, display as xdisplay
from Xlib.ext import xtest

POLLS = 1200  # screen grabs per wait, POLL_SECONDS apart: generous, for a loaded machine
POLL_SECONDS = 0.05
SCREEN = (1024, 768)
# Typed into Host Name: beyond ASCII, Latin-1, the BMP and a pair of
# surrogates, all of which reach the program as the desktop's text input.
HOST_NAME = "router-é€日😀.lan"
# The second part of the status line, the same on every display.
STATUS_KEYS = "Tab next  Space tick  Alt+letter jump  Esc close"


HERE = pathlib.Path(__file__).resolve().parent


class Failure(Exception):
    pass


def with_sanitizer_suppressions(env):
    """Under the sanitizers, what SDL and its session bus do wrong is left
    out (sdl_asan.supp, tests/support/desktop_leaks.supp); the program's
    own faults are reported as ever."""
    env = dict(env)
    for name, path in (("ASAN_OPTIONS", HERE / "sdl_asan.supp"),
                       ("LSAN_OPTIONS", HERE.parent / "support" / "desktop_leaks.supp")):
        env[name] = ":".join(filter(None, [env.get(name), f"suppressions={path}"]))
    return env


# --- What the program says of its own layout -------------------------------

class Box:
    """One top-level window as the geometry observation describes it."""

    def __init__(self, lines):
        self.controls = []  # (class, id, (l, t, r, b)) in child order
        self.rows = []  # (bounds, label, check point)
        self.owner = (0, 0)
        for line in lines:
            words = line.split()
            if words[0] == "frame":
                self.frame = (int(words[1]), int(words[2]))
                self.client = (int(words[4]), int(words[5]))
            elif words[0] == "owner":
                self.owner = (int(words[1]), int(words[2]))
            elif words[0] == "row":
                numbers = [int(w) for w in words[3:7] + words[8:12] + words[13:15]]
                self.rows.append((tuple(numbers[0:4]), tuple(numbers[4:8]), tuple(numbers[8:10])))
            elif words[1:2] and words[2:3] == ["window"]:
                self.controls.append((words[0], int(words[1]), tuple(int(w) for w in words[3:7])))

    def control(self, kind, ident, nth=0):
        found = [c[2] for c in self.controls if c[0] == kind and c[1] == ident]
        if len(found) <= nth:
            raise Failure(f"the geometry shows no {kind} {ident}")
        return found[nth]

    def statics(self):
        return [c[2] for c in self.controls if c[0] == "static"]


def run_geometry(program, scenario, work):
    """Runs the geometry scenario headless; one Box per `geometry` line."""
    device = work / "geometry-device"
    env = dict(os.environ, FERROWYN_DEVICE=str(device), FERROWYN_SCENARIO=str(scenario))
    env.pop("FERROWYN_DISPLAY", None)
    result = subprocess.run([program], env=env, capture_output=True, stdin=subprocess.DEVNULL,
                            check=False)
    transcript = result.stdout.decode()
    if result.returncode != 0 or not transcript.rstrip().endswith("exit 0"):
        raise Failure(f"the geometry scenario failed ({result.returncode}):\n{transcript}"
                      f"{result.stderr.decode(errors='replace')}")
    return parse_geometry(transcript)


def parse_geometry(transcript):
    boxes, current = [], None
    for line in transcript.splitlines():
        if line.startswith("> "):
            current = [] if line == "> geometry" else None
            if current is not None:
                boxes.append(current)
        elif current is not None and line.startswith("  "):
            current.append(line.strip())
    return [Box(lines) for lines in boxes]


def scenario_file(scenario, path):
    """The lines of the scenario's `file PATH` block."""
    lines = scenario.read_text().splitlines()
    start = lines.index(f"file {path}") + 1
    return "".join(line + "\n" for line in lines[start:lines.index("end", start)])


# --- The X server, the screen and XTest -------------------------------------

class Xserver:
    """Xvfb of our own; it picks a free display number and tells it.  With
    `name`, the X server already there (DISPLAY)."""

    def __init__(self, work, name=None):
        if name:
            self.process = None
            self.keys_of = {}
            self.name = name
            self.x = xdisplay.Display(name)
            self.root = self.x.screen().root
            return
        read, write = os.pipe()
        self.log = open(work / "xvfb.log", "wb")
        self.process = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write), "-screen", "0", f"{SCREEN[0]}x{SCREEN[1]}x24",
             "-nolisten", "tcp", "-noreset"],
            pass_fds=(write,), stdout=self.log, stderr=self.log, stdin=subprocess.DEVNULL)
        os.close(write)
        number = b""
        with os.fdopen(read, "rb") as pipe:
            number = pipe.readline().strip()
        if not number:
            self.process.kill()
            raise Failure("Xvfb did not start: " + (work / "xvfb.log").read_text())
        self.name = ":" + number.decode()
        self.x = xdisplay.Display(self.name)
        self.root = self.x.screen().root
        self.keys_of = {}

    def close(self):
        try:
            self.x.close()
        finally:
            if not self.process:
                return
            self.process.terminate()
            self.process.wait()
            self.log.close()

    # The program's window: a mapped top-level window with this title.
    def find_window(self, title):
        for child in self.root.query_tree().children:
            try:
                if child.get_attributes().map_state != X.IsViewable:
                    continue
                if self.title(child) == title:
                    return child
            except Exception:  # a window that went away meanwhile
                continue
        return None

    # The title as the window gives it: _NET_WM_NAME in UTF-8, else WM_NAME.
    def title(self, window):
        utf8 = window.get_full_property(self.x.intern_atom("_NET_WM_NAME"), 0)
        if utf8 and utf8.value:
            return utf8.value.decode("utf-8", errors="replace")
        name = window.get_wm_name()
        return name.decode("latin-1") if isinstance(name, bytes) else name

    def place(self, window):
        geometry = window.get_geometry()
        origin = window.translate_coords(self.root, 0, 0)
        return (-origin.x, -origin.y, geometry.width, geometry.height)

    def grab(self):
        width, height = SCREEN
        image = self.root.get_image(0, 0, width, height, X.ZPixmap, 0xFFFFFFFF)
        return Shot(width, height, image.data)

    def click(self, point):
        x, y = point
        xtest.fake_input(self.x, X.MotionNotify, x=x, y=y)
        xtest.fake_input(self.x, X.ButtonPress, 1)
        xtest.fake_input(self.x, X.ButtonRelease, 1)
        self.x.sync()

    def key(self, name, modifiers=(), code=None):
        codes = [self.keycode(m) for m in modifiers] + [code or self.keycode(name)]
        for code in codes:
            xtest.fake_input(self.x, X.KeyPress, code)
        for code in reversed(codes):
            xtest.fake_input(self.x, X.KeyRelease, code)
        self.x.sync()

    def type(self, text):
        for ch in text:
            if ch in self.keys_of:
                self.key(None, code=self.keys_of[ch])
                continue
            name = {".": "period", "-": "minus", " ": "space"}.get(ch, ch)
            if ch.isupper():
                self.key(name, ("Shift_L",))
            else:
                self.key(name)

    def keycode(self, name):
        code = self.x.keysym_to_keycode(XK.string_to_keysym(name))
        if not code:
            raise Failure(f"the X server's keyboard has no key {name}")
        return code

    # Characters beyond the keyboard's own get keys of their own, on key
    # codes that carry nothing, before the program starts (so it never
    # sees the mapping change): the keysym of a character above U+00FF is
    # 0x01000000 plus its code point.
    def add_keys(self, text):
        info = self.x.display.info
        first, count = info.min_keycode, info.max_keycode - info.min_keycode + 1
        mapping = self.x.get_keyboard_mapping(first, count)
        free = [first + i for i, syms in enumerate(mapping) if not any(syms)]
        for ch in dict.fromkeys(c for c in text if ord(c) > 0x7E):
            if not free:
                raise Failure("the X server's keyboard has no key code left")
            keysym = ord(ch) if ord(ch) <= 0xFF else 0x01000000 + ord(ch)
            code = free.pop(0)
            self.x.change_keyboard_mapping(code, [(keysym,) * 4])
            self.keys_of[ch] = code
        self.x.sync()


class Shot:
    """One grab of the whole screen, 32 bits a pixel (blue, green, red, pad)."""

    def __init__(self, width, height, data):
        self.width, self.height, self.data = width, height, data

    def pixel(self, x, y):
        i = (y * self.width + x) * 4
        return (self.data[i + 2], self.data[i + 1], self.data[i])

    def region(self, rect):
        left, top, right, bottom = rect
        return [[self.pixel(x, y) for x in range(left, right)] for y in range(top, bottom)]

    def save_png(self, path, rect=None):
        left, top, right, bottom = rect or (0, 0, self.width, self.height)
        rows = b"".join(b"\0" + bytes(c for p in row for c in p)
                        for row in self.region((left, top, right, bottom)))

        def chunk(kind, body):
            return (struct.pack(">I", len(body)) + kind + body +
                    struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF))
        header = struct.pack(">IIBBBBB", right - left, bottom - top, 8, 2, 0, 0, 0)
        pathlib.Path(path).write_bytes(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) +
                                       chunk(b"IDAT", zlib.compress(rows, 9)) +
                                       chunk(b"IEND", b""))


def background(pixels):
    return collections.Counter(p for row in pixels for p in row).most_common(1)[0][0]


def ink(pixels, paper=None):
    """The columns (x offsets) holding pixels other than the background."""
    paper = paper or background(pixels)
    return sorted({x for row in pixels for x, p in enumerate(row) if p != paper})


def inset(rect, by):
    left, top, right, bottom = rect
    return (left + by, top + by, right - by, bottom - by)


# --- The session -----------------------------------------------------------

class Window:
    """The program's window on the X screen, placed by the geometry."""

    def __init__(self, server, main, poll=POLL_SECONDS):
        self.server = server
        self.main = main
        window = wait_for(lambda: server.find_window("Ferrowyn"), "the program's window", poll)
        self.x_window = window
        x, y, width, height = server.place(window)
        # The dialog, scaled, and under it the status line, in device
        # pixels scaled alike.
        scale = width // main.frame[0]
        if scale < 1 or width % main.frame[0] or height % scale or \
                height // scale <= main.frame[1]:
            raise Failure(f"the window is {width}x{height}, the dialog {main.frame}: "
                          "not a whole scale of it with a status line under it")
        self.scale = scale
        self.status_height = height // scale - main.frame[1]
        self.origin = (x, y)

    # A rectangle of `box`'s client area on the X screen.
    def rect(self, box, rect):
        s = self.scale
        dx = self.origin[0] + (box.owner[0] + box.client[0]) * s
        dy = self.origin[1] + (box.owner[1] + box.client[1]) * s
        left, top, right, bottom = rect
        return (dx + left * s, dy + top * s, dx + right * s, dy + bottom * s)

    def middle(self, box, rect):
        left, top, right, bottom = self.rect(box, rect)
        return ((left + right) // 2, (top + bottom) // 2)

    def point(self, box, point):
        left, top, _, _ = self.rect(box, (point[0], point[1], point[0], point[1]))
        return (left + self.scale // 2, top + self.scale // 2)

    def frame(self):
        return (self.origin[0], self.origin[1], self.origin[0] + self.main.frame[0] * self.scale,
                self.origin[1] + self.main.frame[1] * self.scale)

    # The status line under the dialog's frame, on the X screen.
    def status(self):
        left, _, right, bottom = self.frame()
        return (left, bottom, right, bottom + self.status_height * self.scale)

    # The dialog and the status line: all that the window shows.
    def whole(self):
        return self.frame()[:3] + (self.status()[3],)

    # The text the window says its status line shows.
    def status_text(self):
        value = self.x_window.get_full_property(
            self.server.x.intern_atom("_FERROWYN_STATUS_LINE"), 0)
        return value.value.decode("utf-8", errors="replace") if value else None


def wait_for(condition, what, seconds=POLL_SECONDS):
    for _ in range(int(POLLS * POLL_SECONDS / seconds)):
        result = condition()
        if result:
            return result
        time.sleep(seconds)
    raise Failure(f"waited in vain for {what}")


class Checker:
    def __init__(self, server, window, work):
        self.server, self.window, self.work = server, window, work
        self.failures = []
        self.status_seen = {}  # first line of the status line: its pixels, its rightmost ink

    def shot(self, name):
        shot = self.server.grab()
        shot.save_png(self.work / f"{name}.png", self.window.whole())
        return shot

    def fail(self, step, message):
        self.failures.append(f"{step}: {message}")

    # Text shows inside a control: pixels of another colour than its
    # background, over several columns.
    def has_text(self, shot, step, what, box, rect, by=2):
        columns = ink(shot.region(inset(self.window.rect(box, rect), by * self.window.scale)))
        if len(columns) < 3:
            self.fail(step, f"{what} shows no text (columns {columns})")

    # Nothing shows inside a control but, at most, the caret: a line of up
    # to two columns.
    def no_text(self, shot, step, what, box, rect, by=2, caret=False):
        columns = ink(shot.region(inset(self.window.rect(box, rect), by * self.window.scale)))
        allowed = 2 * self.window.scale if caret else 0
        if columns and (not caret or columns[-1] - columns[0] >= allowed):
            self.fail(step, f"{what} shows something where it has no text (columns {columns})")

    # How a button looks apart from its text: the pixels of its outer three
    # (its edges, where the text never is) and the colours that cover a
    # tenth of what they enclose or more (its face, and whatever marks the
    # focus there).
    def look(self, shot, box, rect):
        outer = self.window.rect(box, rect)
        inner = inset(outer, 3 * self.window.scale)
        ring = [p for y, row in enumerate(shot.region(outer)) for x, p in enumerate(row)
                if not (inner[0] - outer[0] <= x < inner[2] - outer[0] and
                        inner[1] - outer[1] <= y < inner[3] - outer[1])]
        counts = collections.Counter(p for row in shot.region(inner) for p in row)
        total = sum(counts.values())
        return ring, sorted(p for p, n in counts.items() if n * 10 >= total)

    def focused_button(self, shot, step, box, focused, neighbours):
        rings = [self.look(shot, box, box.control("button", n)) for n in neighbours]
        mine = self.look(shot, box, box.control("button", focused))
        if any(r != rings[0] for r in rings[1:]):
            self.fail(step, f"the buttons {neighbours}, none of them focused, look unlike")
        if any(r == mine for r in rings):
            self.fail(step, f"the focused button {focused} looks like its neighbours {neighbours}")

    def row_paper(self, shot, box, row):
        # The selection is drawn on the label's text, from the label's left
        # edge: its first two pixels are the highlight's gap before the text.
        left, top, _, bottom = box.rows[row][1]
        return background(shot.region(self.window.rect(box, (left, top, left + 2, bottom))))

    # The status line shows `expected` (a pattern of its first part, before
    # " | " and the keys), in both of its lines; what its first line shows
    # is remembered by text, so that another text must show otherwise and
    # a longer one reach further right.
    def status_line(self, shot, step, expected):
        text = wait_for(lambda: (lambda t: t if t and re.fullmatch(expected, t.split(" | ")[0])
                                 else None)(self.window.status_text()),
                        f"{step}: the status line to say {expected!r} "
                        f"(it says {self.window.status_text()!r})")
        if not text.endswith(" | " + STATUS_KEYS):
            self.fail(step, f"the status line {text!r} does not end with the keys")
        shot = settled(self, step.replace(" ", "-"))
        left, top, right, bottom = self.window.status()
        # Below its shadow line, its two lines of text: the upper and lower half.
        top += self.window.scale
        middle = (top + bottom) // 2
        halves = [shot.region((left, top, right, middle)), shot.region((left, middle, right, bottom))]
        for name, pixels in zip(("first", "second"), halves):
            if len(ink(pixels)) < 3:
                self.fail(step, f"the status line's {name} line shows no text")
        first = text.split(" | ")[0]
        columns = ink(halves[0])
        reach = columns[-1] if columns else -1
        for seen, (pixels, seen_reach) in self.status_seen.items():
            if seen != first and pixels == halves[0]:
                self.fail(step, f"the status line shows {first!r} as it showed {seen!r}")
            if len(seen) < len(first) and seen_reach >= reach:
                self.fail(step, f"the status line's {first!r} reaches no further right than "
                                f"{seen!r} did")
        if first in self.status_seen and self.status_seen[first][0] != halves[0]:
            self.fail(step, f"the status line shows {first!r} otherwise than before")
        self.status_seen[first] = (halves[0], reach)
        return shot

    def selected_row(self, shot, step, box, selected, others):
        mine = self.row_paper(shot, box, selected)
        papers = [self.row_paper(shot, box, r) for r in others]
        if any(p != papers[0] for p in papers):
            self.fail(step, f"the rows {others}, none of them selected, differ in their background")
        if mine in papers:
            self.fail(step, f"the selected row {selected} has the background of rows {others}")


def main_dialog_texts(check, shot, step, box, filled):
    """The main dialog's labels and buttons have text, the fields as `filled` says."""
    for n, rect in enumerate(box.statics()):
        check.has_text(shot, step, f"label {n}", box, rect, by=0)
    for ident in (1011, 1012, 1013, 1010, 1):
        check.has_text(shot, step, f"button {ident}", box, inset(box.control("button", ident), 5))
    for ident, (text, focused) in filled.items():
        rect = box.control("edit", ident)
        if text:
            check.has_text(shot, step, f"field {ident}", box, rect, by=3)
        else:
            check.no_text(shot, step, f"field {ident}", box, rect, by=3, caret=focused)


def list_rows(check, shot, step, box, shown):
    """The first `shown` rows have text; the list below them is empty."""
    list_rect = box.control("syslistview32", 1014)
    for row in range(shown):
        check.has_text(shot, step, f"row {row}", box, box.rows[row][1], by=1)
    bottom = box.rows[shown - 1][0][3] if shown else box.rows[0][0][1]
    # Below the rows, inside the list's sunken edge.
    empty = (list_rect[0] + 3, bottom + 1, list_rect[2] - 3, list_rect[3] - 3)
    check.no_text(shot, step, f"the list below row {shown - 1}", box, empty, by=0)


def session(program, device_tool, scenario, work):
    boxes = run_geometry(program, scenario, work)
    if len(boxes) != 5:
        raise Failure(f"the geometry scenario printed {len(boxes)} geometries, not 5")
    start, added, message, imported, about = boxes
    device = work / "device"
    hosts = work / "HOSTS"
    hosts.write_text(scenario_file(scenario, "\\HOSTS"))
    env = dict(os.environ, FERROWYN_DEVICE=str(device))
    subprocess.run([device_tool, "put", str(hosts), "\\HOSTS"], env=env, check=True,
                   capture_output=True)

    server = Xserver(work)
    try:
        server.add_keys(HOST_NAME)
        env = with_sanitizer_suppressions(dict(env, DISPLAY=server.name,
                                               FERROWYN_DISPLAY="window"))
        env.pop("WAYLAND_DISPLAY", None)
        env.pop("FERROWYN_SCENARIO", None)
        stderr = open(work / "program.stderr", "wb")
        process = subprocess.Popen([program], env=env, stdin=subprocess.DEVNULL,
                                   stdout=stderr, stderr=stderr)
        try:
            try:
                failures = drive(server, start, added, message, imported, about, work)
            except Failure:
                server.grab().save_png(work / "failed.png")
                raise
            status = wait_for(lambda: process.poll() is not None and [process.returncode],
                              "the program's end")[0]
        finally:
            if process.poll() is None:
                process.kill()
                process.wait()
            stderr.close()
    finally:
        server.close()
    if status != 0:
        failures.append(f"the program ended with code {status}: " +
                        (work / "program.stderr").read_text(errors="replace"))
    hosts = subprocess.run([device_tool, "hosts"], env=dict(os.environ, FERROWYN_DEVICE=str(device)),
                           capture_output=True, check=False).stdout.decode()
    expected = ("Hosts 10.1.0.1 gateway.office\n"
                "Hosts 10.1.0.9 nas.office\n"
                "Hosts 10.1.0.7 printer.office\n"
                f"HostsInactive 192.168.7.1 {HOST_NAME}\n")
    if sorted(hosts.splitlines()) != sorted(expected.splitlines()):
        failures.append(f"the registry holds\n{hosts}instead of\n{expected}")
    return failures


def drive(server, start, added, message, imported, about, work):
    window = Window(server, start)
    check = Checker(server, window, work)

    # The dialog as it opens: the caret in Host Name, Add the default button.
    shot = wait_for(lambda: drawn(check, start), "the dialog to be drawn")
    main_dialog_texts(check, shot, "start", start, {109: ("", True), 104: ("", False)})
    list_rows(check, shot, "start", added, 0)
    check.status_line(shot, "start", "No row focused, 0 rows")

    # Add a host with the keyboard: name, Tab, address, Enter.
    server.type(HOST_NAME)
    server.key("Tab")
    server.type("192.168.7.1")
    server.key("Return")
    shot = wait_for(lambda: shows_row(check, added, 0), "the new host's row")
    main_dialog_texts(check, shot, "added", added, {109: (HOST_NAME, False),
                                                    104: ("192.168.7.1", False)})
    list_rows(check, shot, "added", added, 1)
    # The reload selects no row: none has the focus, so Space would do nothing.
    shot = check.status_line(shot, "added", "No row focused, 1 row")
    before = shot.region(check_box(window, added, 0))

    # Switch it off with a click on its check box: the row is selected.
    server.click(window.point(added, added.rows[0][2]))
    shot = wait_for(lambda: changed(check, window, added, 0, before), "the check box to change")
    check.selected_row(shot, "ticked off", imported, 0, (1, 2))
    # A click on a check box switches the host and selects its row, but
    # gives it no focus, as on Windows.
    shot = check.status_line(shot, "ticked off", "No row focused, 1 row")

    # Import: the box over the dialog, answered with a click on its OK.
    before = shot.region(window.rect(message, (0, 0) + message.frame))
    server.click(window.middle(start, start.control("button", 1013)))
    wait_for(lambda: check.server.grab().region(window.rect(message, (0, 0) + message.frame))
             != before, "the import's box")
    shot = settled(check, "import-box")
    check.has_text(shot, "import box", "its text", message, message.statics()[-1], by=0)
    check.has_text(shot, "import box", "its OK", message, inset(message.control("button", 1), 3))
    check.no_text(shot, "import box", "the room between its text and OK", message,
                  (0, max(r[3] for r in message.statics()) + 1,
                   message.frame[0] - 2 * message.client[0],
                   message.control("button", 1)[1] - 1), by=0)
    server.click(window.middle(message, message.control("button", 1)))
    shot = wait_for(lambda: shows_row(check, imported, 3), "the imported hosts' rows")
    shot = settled(check, "imported")
    main_dialog_texts(check, shot, "imported", imported, {109: (HOST_NAME, False),
                                                          104: ("192.168.7.1", False)})
    list_rows(check, shot, "imported", imported, 4)
    # The switched-off host first, selected again after the reload; Import
    # keeps the focus.
    check.selected_row(shot, "imported", imported, 0, (1, 2, 3))
    check.focused_button(shot, "imported", imported, 1013, (1012, 1010))
    check.status_line(shot, "imported", "No row focused, 4 rows")

    # About with Alt+B, then Esc.
    server.key("b", ("Alt_L",))
    wait_for(lambda: server.find_window("About"), "the About box")
    shot = settled(check, "about")
    for n, rect in enumerate(about.statics()[1:]):
        check.has_text(shot, "about", f"line {n}", about, rect, by=0)
    check.has_text(shot, "about", "its OK", about, inset(about.control("button", 2), 5))
    ok = about.control("button", 2)
    right = max(r[2] for r in about.statics())
    check.no_text(shot, "about", "the room below its OK", about,
                  (right + 1, ok[3] + 1, about.frame[0] - 2 * about.client[0], ok[3] + 60), by=0)
    server.key("Escape")
    wait_for(lambda: server.find_window("Ferrowyn"), "the dialog back after the About box")

    # A click on the third row's name, then Down: the status line follows.
    # Space then switches the focused row's host off and on again, and
    # the row keeps the focus.
    server.click(window.middle(imported, inset(imported.rows[2][1], 1)))
    shot = check.status_line(None, "row clicked", "Row 3 of 4")
    server.key("Down")
    shot = check.status_line(shot, "arrow key", "Row 4 of 4")
    for step in ("ticked by Space", "ticked again"):
        before = shot.region(check_box(window, imported, 3))
        server.key("space")
        wait_for(lambda: changed(check, window, imported, 3, before), f"{step}: the check box")
        shot = check.status_line(None, step, "Row 4 of 4")

    # Exit with a click.
    shot = settled(check, "before-exit")
    server.click(window.middle(imported, imported.control("button", 1)))
    return check.failures


def check_box(window, box, row):
    x, y = window.point(box, box.rows[row][2])
    half = 5 * window.scale
    return (x - half, y - half, x + half, y + half)


def drawn(check, box):
    shot = check.server.grab()
    rect = check.window.rect(box, inset(box.control("button", 1), 5))
    return shot if len(ink(shot.region(rect))) >= 3 else None


def shows_text(check, box, rect):
    shot = check.server.grab()
    return shot if len(ink(shot.region(check.window.rect(box, rect)))) >= 3 else None


def shows_row(check, box, row):
    return shows_text(check, box, inset(box.rows[row][1], 1))


def changed(check, window, box, row, before):
    shot = check.server.grab()
    return shot if shot.region(check_box(window, box, row)) != before else None


def settled(check, name):
    """A grab equal to the one before: nothing is still being drawn."""
    last = [None]

    def same():
        shot = check.server.grab()
        if last[0] is not None and shot.data == last[0].data:
            return shot
        last[0] = shot
        time.sleep(0.2)
        return None
    shot = wait_for(same, "the screen to settle")
    shot.save_png(check.work / f"{name}.png", check.window.whole())
    return shot


def reg_file(scenario):
    """The scenario's `reg SET NAME ADDRESS` lines as a REGEDIT4 file."""
    lines = ["REGEDIT4", ""]
    for line in scenario.read_text().splitlines():
        words = line.split(" ")
        if words[0] == "reg" and len(words) == 4:
            address = ",".join(f"{int(n):02x}" for n in words[3].split("."))
            lines += [f"[HKEY_LOCAL_MACHINE\\Comm\\Tcpip\\{words[1]}\\{words[2]}]",
                      f'"ipaddr"=hex:{address}', ""]
    return "\r\n".join(lines) + "\r\n"


def portrait(program, device_tool, geometry_scenario, scenario, png, work):
    """The dialog with the hosts of `scenario`, its tapped row selected."""
    imported = run_geometry(program, geometry_scenario, work)[3]
    tapped = int(re.search(r"^tap (\d+)$", scenario.read_text(), re.M).group(1))
    device = work / "device"
    env = dict(os.environ, FERROWYN_DEVICE=str(device))
    (work / "hosts.reg").write_text(reg_file(scenario), encoding="cp1252", newline="")
    subprocess.run([device_tool, "import-reg", str(work / "hosts.reg")], env=env, check=True,
                   capture_output=True)
    server = Xserver(work)
    try:
        env = with_sanitizer_suppressions(dict(env, DISPLAY=server.name,
                                               FERROWYN_DISPLAY="window"))
        process = subprocess.Popen([program], env=env, stdin=subprocess.DEVNULL,
                                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        try:
            window = Window(server, imported)
            check = Checker(server, window, work)
            wait_for(lambda: drawn(check, imported), "the dialog to be drawn")
            paper = check.row_paper(settled(check, "before-tap"), imported, tapped)
            server.click(window.middle(imported, imported.rows[tapped][1]))
            wait_for(lambda: check.row_paper(server.grab(), imported, tapped) != paper,
                     "the tapped row to be selected")
            settled(check, "portrait").save_png(png, window.whole())
            server.click(window.middle(imported, imported.control("button", 1)))
            wait_for(lambda: process.poll() is not None, "the program's end")
        finally:
            if process.poll() is None:
                process.kill()
                process.wait()
    finally:
        server.close()


def shown(transcript, rows):
    """For the benchmark: connects to DISPLAY and says "ready", then waits
    until the window shows the dialog with Exit drawn, and its first row
    when `rows`, prints the time of day it saw it and presses Esc."""
    imported = parse_geometry(pathlib.Path(transcript).read_text())[3]
    server = Xserver(None, os.environ["DISPLAY"])
    try:
        print("ready", flush=True)
        window = Window(server, imported, poll=0.002)
        check = Checker(server, window, None)
        wait_for(lambda: drawn(check, imported) and (not rows or shows_row(check, imported, 0)),
                 "the dialog drawn", seconds=0.002)
        print(f"{time.time():.6f}", flush=True)
        server.key("Escape")
    finally:
        server.close()


def main():
    if sys.argv[1:2] == ["--shown"]:
        shown(sys.argv[2], sys.argv[3:4] == ["--first-row"])
        return 0
    program, device_tool, scenario = sys.argv[1], sys.argv[2], pathlib.Path(sys.argv[3])
    work = pathlib.Path(tempfile.mkdtemp(prefix="ferrowyn-desktop-"))
    if sys.argv[4:5] == ["--portrait"]:
        portrait(program, device_tool, scenario, pathlib.Path(sys.argv[5]), sys.argv[6], work)
        shutil.rmtree(work, ignore_errors=True)
        return 0
    keep = os.environ.get("FERROWYN_DESKTOP_SHOTS")
    try:
        failures = session(program, device_tool, scenario, work)
    except Failure as error:
        failures = [str(error)]
    finally:
        if keep:
            pathlib.Path(keep).mkdir(parents=True, exist_ok=True)
            for png in work.glob("*.png"):
                shutil.copy(png, keep)
    for failure in failures:
        print("FAILED:", failure)
    if failures:
        print(f"screenshots and logs in {work}")
        print("desktop session: 0 passed, 1 failed")
        return 1
    shutil.rmtree(work, ignore_errors=True)
    print("desktop session: 1 passed, 0 failed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
