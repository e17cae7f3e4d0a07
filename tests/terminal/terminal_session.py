#!/usr/bin/env python3
"""The program in a real terminal, used as a person would use it.

tmux runs the program on a fresh emulated device; the test types keys and
clicks the mouse (xterm mouse reports), reads the screen back with
capture-pane, and in the end reads the registry with host_table.  Every
wait polls the screen a bounded number of times.

Usage: terminal_session.py FERROWYN HOST_TABLE DEVICE_TOOL
"""

import os
import re
import pathlib
import shlex
import shutil
import subprocess
import sys
import tempfile
import time

PROGRAM, HOST_TABLE, DEVICE_TOOL = sys.argv[1], sys.argv[2], sys.argv[3]
POLLS = 1200  # screen reads per wait, POLL_SECONDS apart: generous, for a loaded machine
POLL_SECONDS = 0.05
# Our own tmux server, whether or not the test itself runs inside one.
TMUX_ENV = {k: v for k, v in os.environ.items() if k not in ("TMUX", "TMUX_PANE")}
TMUX_ENV.setdefault("TERM", "xterm")


class Failure(Exception):
    pass


class Terminal:
    """One tmux server of our own, running the program in a 100x30 window."""

    def __init__(self, work):
        self.work = work
        self.socket = f"ferrowyn-terminal-test-{os.getpid()}-{work.name}"
        conf = work / "tmux.conf"
        conf.write_text("set -g default-terminal tmux-256color\n"
                        "set -g remain-on-exit on\n"
                        "set -g bell-action any\n")
        self.conf = conf

    def tmux(self, *args):
        result = subprocess.run(["tmux", "-u", "-L", self.socket, "-f", str(self.conf), *args],
                                capture_output=True, check=False, env=TMUX_ENV)
        if result.returncode != 0:
            raise Failure(f"tmux {' '.join(args)}: {result.stderr.decode(errors='replace')}")
        return result.stdout.decode("utf-8", errors="replace")

    def start(self, device, name="main", after_line=False, term_type=None):
        # The shell around the program records the terminal's modes before and
        # after it, and its exit status, then keeps the pane open.  With
        # after_line it first waits for a line typed into its terminal.
        # Every path is quoted: the tree may live in a folder with spaces.
        q = shlex.quote
        w = self.work
        wait = "read go; " if after_line else ""
        # The process ends from inside its message loop there (exit code 3),
        # where a leak checker would count what the loop's callers still hold.
        term_env = f"TERM={term_type} ASAN_OPTIONS=detect_leaks=0 " if term_type else ""
        script = (f"{wait}stty -g > {q(f'{w}/{name}.stty-before')}; "
                  f"{term_env}FERROWYN_DISPLAY=terminal FERROWYN_DEVICE={q(str(device))} "
                  f"LC_ALL=C.UTF-8 {q(str(PROGRAM))} "
                  f"2> {q(f'{w}/{name}.stderr')}; "
                  f"echo $? > {q(f'{w}/{name}.status')}; "
                  f"stty -g > {q(f'{w}/{name}.stty-after')}; "
                  f"echo PROGRAM ENDED; exec cat")
        if name == "main":
            self.tmux("new-session", "-d", "-x", "100", "-y", "30", "-s", "test", "sh", "-c",
                      script)
        else:
            self.tmux("new-window", "-d", "-t", "test", "-n", name, "sh", "-c", script)

    def screen(self, target="test:0"):
        return self.tmux("capture-pane", "-p", "-t", target)

    def flag(self, name, target="test:0"):
        return self.tmux("display-message", "-p", "-t", target, "#{" + name + "}").strip()

    def keys(self, *keys):
        self.tmux("send-keys", "-t", "test:0", *keys)

    def text(self, text):
        self.tmux("send-keys", "-t", "test:0", "-l", text)

    def mouse(self, button, column, row):
        # An xterm mouse report (button 3: released; 64 and 65: the wheel).
        data = [0x1B, ord("["), ord("M"), 32 + button, 33 + column, 33 + row]
        self.tmux("send-keys", "-t", "test:0", "-H", *[f"{b:02x}" for b in data])

    def click(self, column, row):
        self.mouse(0, column, row)
        self.mouse(3, column, row)

    def wait_for(self, what, found, target="test:0"):
        screen = ""
        for _ in range(POLLS):
            screen = self.screen(target)
            if found(screen):
                return screen
            time.sleep(POLL_SECONDS)
        raise Failure(f"never saw {what}; the screen of {target} was:\n{screen}")

    def wait_text(self, text, target="test:0"):
        return self.wait_for(repr(text), lambda s: text in s, target)

    def wait_gone(self, text):
        return self.wait_for(f"{text!r} go away", lambda s: text not in s)

    def find(self, text, occurrence=0):
        """(column, row) of the first cell of text on the screen.

        It waits until the text is there: tmux may show a screen that the
        program is still drawing, and a click must go where the text is
        drawn, not where a half-drawn screen shows something else."""
        screen = self.wait_for(repr(text), lambda s: s.count(text) > occurrence)
        return self.locate(screen, text, occurrence)

    @staticmethod
    def locate(screen, text, occurrence=0):
        rows = screen.split("\n")
        seen = 0
        for y, row in enumerate(rows):
            x = row.find(text)
            while x >= 0:
                if seen == occurrence:
                    return x, y
                seen += 1
                x = row.find(text, x + 1)
        raise Failure(f"{text!r} is not on the screen:\n" + screen)

    def row_of(self, text):
        """The screen row holding text, once it is there."""
        screen = self.wait_text(text)
        x, y = self.locate(screen, text)
        return screen.split("\n")[y]

    def stop(self):
        # kill-server leaves the socket file behind; it is ours to remove.
        path = subprocess.run(["tmux", "-L", self.socket, "display-message", "-p",
                               "#{socket_path}"], capture_output=True, text=True,
                              env=TMUX_ENV).stdout.strip()
        subprocess.run(["tmux", "-L", self.socket, "kill-server"], capture_output=True,
                       env=TMUX_ENV)
        if path:
            pathlib.Path(path).unlink(missing_ok=True)


def button(screen, label):
    """Whether the screen shows a push button: its label between brackets."""
    return re.search(r"\[ *" + re.escape(label) + r" *\]", screen) is not None


def expect(condition, message):
    if not condition:
        raise Failure(message)


def list_rows_follow(screen):
    """The list's rows (the lines with a check box) stand on lines one after
    another, however high a row is in pixels."""
    lines = [y for y, line in enumerate(screen.split("\n")) if "[x] " in line or "[ ] " in line]
    expect(lines and lines == list(range(lines[0], lines[0] + len(lines))),
           f"a blank line between the list's rows (lines {lines}):\n{screen}")


def box_owns_its_cells(screen, caption):
    """The box captioned `caption` keeps every cell of its frame: its left
    and right edges on every line, its bottom edge whole, nothing of the
    window under it there."""
    rows = screen.split("\n")
    top = next(y for y, line in enumerate(rows) if "\u2502" + caption + " " in line) - 1
    left = rows[top + 1].index("\u2502" + caption + " ")
    right = rows[top].index("\u2510", left)
    expect(rows[top][left] == "\u250c", f"no top left corner of {caption}:\n{screen}")
    bottom = next(y for y in range(top + 1, len(rows))
                  if len(rows[y]) > left and rows[y][left] == "\u2514")
    for y in range(top + 1, bottom):
        expect(rows[y][left] == "\u2502" and rows[y][right] == "\u2502",
               f"line {y} of {caption} lost its edge to the window under it:\n{screen}")
    expect(rows[bottom][left + 1:right] == "\u2500" * (right - left - 1) and
           rows[bottom][right] == "\u2518",
           f"the bottom edge of {caption} is not whole:\n{screen}")


def host_table(device):
    result = subprocess.run([HOST_TABLE], env={**os.environ, "FERROWYN_DEVICE": str(device)},
                            capture_output=True, text=True, check=True)
    return result.stdout.splitlines()


def expect_restored(term, work, name):
    status = (work / f"{name}.status").read_text().strip()
    before = (work / f"{name}.stty-before").read_text()
    after = (work / f"{name}.stty-after").read_text()
    expect(before == after, f"terminal modes changed: {before!r} -> {after!r}")
    expect(term.flag("alternate_on") == "0", "still on the alternate screen")
    expect(term.flag("cursor_flag") == "1", "the cursor stayed hidden")
    expect(term.flag("keypad_flag") == "0", "keypad mode stayed on")
    expect(term.flag("mouse_any_flag") == "0" and term.flag("mouse_standard_flag") == "0",
           "mouse reporting stayed on")
    return status


def wait_ended(term, work, name):
    term.wait_text("PROGRAM ENDED")
    for _ in range(POLLS):
        if (work / f"{name}.stty-after").exists():
            return
        time.sleep(POLL_SECONDS)
    raise Failure("the program's shell never finished")


def session(work):
    """Add, tick and untick, a bad address, import, About, remove, Esc."""
    device = work / "device"
    (device / "files").mkdir(parents=True)
    (device / "files" / "HOSTS").write_text(
        "# hosts of the test\n"
        "10.0.0.7 beta\n"
        "10.0.0.8 gamma   # a trailing comment\n"
        "10.0.0.9 averyveryverylonghostname.example\n"
        "255.255.255.255 host-name-eighteen\n")
    term = Terminal(work)
    try:
        term.start(device)
        # Waited for whole: tmux may show a screen the program is still drawing.
        # The labels, "IP Address:" whole with its colon ("Host Name:" is a
        # pixel wider than its label: SS_LEFT breaks it and "Host" shows),
        # the list's header and every button.
        parts = ("Ferrowyn", "Host ", "IP Address:", "About...", "Host Name", "Address")
        buttons = ("Add", "Remove", "Import", "About...", "Exit")
        term.wait_for("the whole dialog", lambda s: all(text in s for text in parts) and
                      all(button(s, label) for label in buttons))
        # The caret of the Host Name field is the terminal's cursor, right
        # after the field's opening bracket.
        label_x, field_y = term.find("Host ")
        field_x = term.screen().splitlines()[field_y].index("[", label_x)
        term.wait_for("the cursor at the start of the Host Name field",
                      lambda s: term.flag("cursor_flag") == "1" and
                      int(term.flag("cursor_y")) == field_y and
                      int(term.flag("cursor_x")) == field_x + 1)

        # Add a host by typing; Enter presses the default button Add.
        term.text("alpha")
        term.keys("Tab")
        term.text("10.0.0.1")
        term.keys("Enter")
        term.wait_for("the ticked row of alpha",
                      lambda s: "[x] alpha" in s and "10.0.0.1 " in s)

        # Untick with Space on the list's row, tick again with a click on the box.
        term.keys("Tab", "Home", "Space")
        box_x, box_y = term.find("[ ] alpha")
        term.click(box_x + 1, box_y)
        term.wait_text("[x] alpha")

        # A bad address: Alt+I reaches the field by its label, Alt+A adds.
        term.keys("M-i")
        term.text("300.1.1.1")
        term.keys("M-a")
        term.wait_text("Please enter a proper IP address!")
        term.keys("Enter")
        term.wait_gone("Please enter a proper IP address!")

        # Import the hosts file; the message box is answered with a click.
        term.keys("M-m")
        term.wait_for("the whole message box", lambda s: "Successfully imported 4 hosts!" in s and
                      button(s, "OK"))
        ok_x, ok_y = term.find("OK")
        term.click(ok_x, ok_y)
        term.wait_for("the imported rows", lambda s: "Successfully" not in s and "gamma" in s and
                      "[x] beta" in s and "10.0.0.7" in s)
        list_rows_follow(term.screen())
        long_row = term.row_of("[x] averyve")
        expect("averyveryverylonghostname" not in long_row and
               ("..." in long_row or "\u2026" in long_row),
               f"a long host name is not cut with an ellipsis: {long_row!r}")
        # A name of 18 characters and the widest address, whole in their columns.
        row = term.row_of("[x] host-name-eighteen ")
        expect("255.255.255.255" in row, f"the widest address is cut: {row!r}")

        # The About box, closed with Esc, then opened by a click, closed with Enter.
        term.keys("M-b")
        # Every line of the About box whole.
        lines = ("Ferrowyn Project Ferrowyn", "Version 1.5", "Copyright (C) 2026 Ferrowyn Project",
                 "All rights reserved.", "support@ferrowyn.example",
                 "https://www.ferrowyn.example/")
        screen = term.wait_for("the whole About box", lambda s: all(line in s for line in lines))
        box_owns_its_cells(screen, "About")
        term.keys("Escape")
        term.wait_gone("Version 1.5")
        about_x, about_y = term.find("About...")
        term.click(about_x + 2, about_y)
        term.wait_text("Version 1.5")
        term.keys("Enter")
        term.wait_gone("Version 1.5")

        # Remove beta: a click on its row fills the fields, Alt+R removes it.
        beta_x, beta_y = term.find("[x] beta")
        term.click(beta_x + 5, beta_y)
        term.wait_for("beta in the Host Name field", lambda s: "[beta" in s)
        term.keys("M-r")
        term.wait_gone("beta")

        # A second copy, started in another terminal, hands over and ends
        # without ever writing a control sequence to its terminal.
        term.start(device, "second", after_line=True)
        output = work / "second.output"
        term.tmux("pipe-pane", "-o", "-t", "test:second", f"cat > {shlex.quote(str(output))}")
        term.tmux("send-keys", "-t", "test:second", "go", "Enter")
        term.wait_text("PROGRAM ENDED", "test:second")
        expect((work / "second.status").read_text().strip() == "0",
               "the second copy did not exit 0")
        term.tmux("pipe-pane", "-t", "test:second")
        written = output.read_bytes()
        expect(b"PROGRAM ENDED" in written and b"\x1b" not in written,
               f"the second copy wrote to its terminal: {written!r}")
        term.wait_for("the bell of the running copy",
                      lambda s: term.flag("window_bell_flag", "test:0") == "1")
        # The bell comes with the whole dialog drawn again.
        term.wait_for("the dialog drawn again", lambda s: button(s, "Add"))

        # Too small a terminal says so; back at its size the dialog returns.
        term.tmux("resize-window", "-t", "test:0", "-x", "50", "-y", "12")
        term.wait_for("the terminal too small",
                      lambda s: re.search(r"Terminal too small: need \d+x\d+", s))
        term.keys("Escape")  # nobody can see what it would do: ignored
        term.tmux("resize-window", "-t", "test:0", "-x", "100", "-y", "30")
        # tmux shows what it kept of the old screen until the program redraws.
        term.wait_for("the dialog drawn again",
                      lambda s: button(s, "Add") and "Terminal too small" not in s)

        # The second copy made the hidden frame window the active one, as
        # SetForegroundWindow's plain handle does: keys reach no control
        # until a click on the dialog's caption activates it again.
        before = term.screen()
        term.keys("Tab", "Space", "Tab", "Space")
        time.sleep(0.5)
        expect(term.screen() == before, "keys reached the dialog after the second copy:\n" +
               term.screen())
        caption_x, caption_y = term.find("Ferrowyn")
        term.click(caption_x + 2, caption_y)
        # Esc ends the program and gives the terminal back.
        term.keys("Escape")
        wait_ended(term, work, "main")
        status = expect_restored(term, work, "main")
        expect(status == "0", f"the program ended with {status}")
    finally:
        term.stop()

    table = host_table(device)
    expected = ["Hosts alpha 10.0.0.1", "Hosts gamma 10.0.0.8",
                "Hosts host-name-eighteen 255.255.255.255",
                "Hosts averyveryverylonghostname.example 10.0.0.9"]
    expect(sorted(table) == sorted(expected), f"the registry holds {table}")


def signalled(work):
    """Killed by a signal, the program still gives the terminal back."""
    device = work / "device"
    device.mkdir()
    term = Terminal(work)
    try:
        term.start(device)
        term.wait_for("the main dialog", lambda s: button(s, "Add"))
        shell = int(term.flag("pane_pid"))
        children = pathlib.Path(f"/proc/{shell}/task/{shell}/children").read_text().split()
        expect(len(children) == 1, f"the shell runs {children}")
        os.kill(int(children[0]), 15)
        wait_ended(term, work, "main")
        status = expect_restored(term, work, "main")
        expect(status == "143", f"SIGTERM ended the program with {status}")
    finally:
        term.stop()


def unknown_terminal(work):
    """A terminal curses cannot drive: said on stderr, exit code 3, modes kept."""
    device = work / "device"
    device.mkdir()
    term = Terminal(work)
    try:
        term.start(device, term_type="no-such-terminal")
        wait_ended(term, work, "main")
        said = (work / "main.stderr").read_text()
        expect('cannot drive a terminal of type "no-such-terminal"' in said,
               f"no word of the terminal type:\n{said}")
        status = expect_restored(term, work, "main")
        expect(status == "3", f"the program ended with {status}")
    finally:
        term.stop()


def first_row_shown(term):
    """The name in the host list's first row shown."""
    rows = term.screen().split("\n")
    _, header = term.find("Host Name")
    # The first row below the header with a check box; a row of the list is
    # not always one line of cells below the one before.
    first = next(row for row in rows[header + 1:] if "[x]" in row or "[ ]" in row)
    return first.split("]", 1)[1].split()[0].rstrip(".\u2026")


def long_list(work):
    """150,000 hosts: a typed prefix finds a host, the wheel and the scroll
    bar move the view, the status line tells the focused row and the count,
    and a name with an escape sequence in it is drawn harmlessly."""
    device = work / "device"
    names = [f"h{i:06d}" for i in range(150000)]
    names += ["w999.example", "esc\x1b[31mred"]
    lines = ["Windows Registry Editor Version 5.00", ""]
    for i, name in enumerate(names):
        lines += [f"[HKEY_LOCAL_MACHINE\\Comm\\Tcpip\\Hosts\\{name}]",
                  f'"ipaddr"=hex:0a,{i >> 16 & 255:02x},{i >> 8 & 255:02x},{i & 255:02x}', ""]
    reg = work / "hosts.reg"
    reg.write_bytes(b"\xff\xfe" + "\r\n".join(lines).encode("utf-16-le"))
    subprocess.run([DEVICE_TOOL, "import-reg", str(reg)], check=True,
                   env={**os.environ, "FERROWYN_DEVICE": str(device)})
    term = Terminal(work)
    try:
        term.start(device)
        # Rows: esc..., h000000 to h149999, w999.example.
        term.wait_text("No row focused, 150002 rows")
        screen = term.screen()
        status = screen.rstrip("\n").split("\n")[-1]
        for key in ("Tab", "Space", "Alt+letter", "Esc"):
            expect(key in status, f"the status line does not name {key}: {status!r}")
        # Whole in a terminal of 80 columns too.
        term.tmux("resize-window", "-t", "test:0", "-x", "80", "-y", "30")
        screen = term.wait_for("the dialog at 80 columns", lambda s:
                               all(len(line) <= 80 for line in s.split("\n")) and
                               s.rstrip("\n").split("\n")[-1].endswith("Esc close"))
        status = screen.rstrip("\n").split("\n")[-1].strip()
        expect(status.startswith("No row focused, 150002 rows | "),
               f"the status line at 80 columns: {status!r}")
        list_rows_follow(screen)
        term.tmux("resize-window", "-t", "test:0", "-x", "100", "-y", "30")
        term.keys("Tab", "Tab")  # Host Name, IP Address, the list

        # A prefix typed in the list selects the host and fills the fields.
        term.text("w999")
        term.wait_for("w999.example in the Host Name field",
                      lambda s: "[w999.example" in s and "Row 150002 of 150002" in s)
        screen = term.screen()
        expect("[x] w999.ex" in screen, f"the row found is not in view:\n{screen}")

        # After a pause a new prefix: the host whose name holds an escape
        # sequence, drawn with a visible stand-in and no colour of its own.
        time.sleep(1.5)
        term.text("esc")
        screen = term.wait_for("the escape name selected", lambda s: "Row 1 of 150002" in s)
        expect("[esc\u241b[31mred " in screen and "[x] esc\u241b[31" in screen,
               f"the escape is not drawn as a visible stand-in:\n{screen}")
        coloured = term.tmux("capture-pane", "-p", "-e", "-t", "test:0")
        expect("\x1b[31m" not in coloured, "the name's escape sequence reached the terminal")
        expect(first_row_shown(term).startswith("esc"), "the escape row is not the first shown")

        # The wheel: two notches towards the user, three rows each.
        list_x, list_y = term.find("Host Name")
        term.mouse(65, list_x + 5, list_y + 2)
        term.mouse(65, list_x + 5, list_y + 2)
        term.wait_for("the view six rows down", lambda s: first_row_shown(term) == "h000005")
        term.mouse(64, list_x + 5, list_y + 2)
        term.wait_for("the view three rows up", lambda s: first_row_shown(term) == "h000002")

        # The scroll bar: its down arrow, then the track below the thumb.
        down_x, down_y = term.find("\u25bc")
        term.click(down_x, down_y)
        term.wait_for("the view a row down", lambda s: first_row_shown(term) == "h000003")
        thumb_x, thumb_y = term.find("\u2588")
        term.click(thumb_x, down_y - 1)
        term.wait_for("the view a page down",
                      lambda s: first_row_shown(term) == "h000009")
        expect("Row 1 of 150002" in term.screen(), "scrolling moved the focused row")
        # Dragging the thumb to the end of its track shows the last rows.
        thumb_x, thumb_y = term.find("\u2588")
        term.mouse(0, thumb_x, thumb_y)
        term.mouse(32, thumb_x, down_y)  # moved with the button held
        term.mouse(3, thumb_x, down_y)
        term.wait_for("the last rows",
                      lambda s: "[x] w999.ex" in s and first_row_shown(term) == "h149995")

        term.keys("Escape")
        wait_ended(term, work, "main")
        status = expect_restored(term, work, "main")
        expect(status == "0", f"the program ended with {status}")
        expect(term.tmux("capture-pane", "-p", "-e", "-t", "test:0").count("\x1b[31m") == 0,
               "the terminal was left in red")
    finally:
        term.stop()


def second_copy_says_so(work):
    """A second copy gives way and says so on its stderr, in one line."""
    device = work / "device"
    device.mkdir()
    term = Terminal(work)
    try:
        term.start(device)
        term.wait_for("the main dialog", lambda s: button(s, "Add"))
        term.start(device, "second")
        term.wait_text("PROGRAM ENDED", "test:second")
        said = (work / "second.stderr").read_text()
        expect(said == "ferrowyn: already running on this device; brought it to the front\n",
               f"the second copy said {said!r}")
        expect((work / "main.stderr").read_text() == "", "the running copy wrote to stderr")
        caption_x, caption_y = term.find("Ferrowyn")
        term.click(caption_x + 2, caption_y)  # the frame was made active: see session
        term.keys("Escape")
        wait_ended(term, work, "main")
    finally:
        term.stop()


def main():
    failures = 0
    for test in (session, long_list, second_copy_says_so, signalled, unknown_terminal):
        work = pathlib.Path(tempfile.mkdtemp(prefix="ferrowyn-terminal-"))
        try:
            test(work)
            print(f"ok {test.__name__}")
        except Failure as failure:
            failures += 1
            print(f"FAILED {test.__name__}: {failure}")
        finally:
            shutil.rmtree(work, ignore_errors=True)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
