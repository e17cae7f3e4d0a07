#!/usr/bin/env python3
"""The steps a person takes, each timed on its own, at the size of a real
blocklist and beyond.

Every run is the Release program driven by the scenario driver
(FERROWYN_SCENARIO) on a fresh copy of an emulated device that holds the
hosts of a blocklist-shaped hosts file (bench/blocklist.sh).  Each step is
bracketed by the driver's `lap` lines: a lap runs when the program waits for
input again, so it covers the input, everything the program and the layer do
for it (the reload, the painting, the registry's commit at the wait) and the
display's Present; it prints the wall, user and system time since the last
lap and the peak resident memory.  The steps:

  start          the program started on the device, the list filled
  add-enter      a new host typed (name, address), Enter in the address field
  add-button     a new host typed, Add clicked
  change         an existing host's name with a new address, Add clicked
  remove-button  a row tapped, Remove clicked
  remove-enter   a row tapped, Tab to Remove, Enter
  tick-space     a row tapped, Space
  tick-click     the same row's check box clicked
  arrow          Down in the list
  find           "ad9" typed in the list (type-to-find, three keys)
  thumb-end      the scroll bar's thumb dragged past the end of its track
  about-open     About clicked
  about-close    its OK clicked
  import         on an empty device, Import clicked, each of its message
                 boxes answered (one for each IPv6 line and the success
                 box), the list reloaded

The displays: headless (the driver alone), terminal (the run in a tmux pane
of the benchmark's own, drawn there by the terminal display) and window (on
an Xvfb of the benchmark's own, drawn by the window display): with
FERROWYN_SCENARIO_SHOWN the driver's input goes to the program while that
display shows the screen, so the difference to headless is that display's
own drawing.

File-system calls: one more run of each display under `strace -f -y`
(classes %file and %desc, every fd named by its path), split at the
transcript's own "> lap" lines (the echo of each lap is written before the
lap runs, so the calls between two echoes are those of the step between the
laps).  A call on the registry's files (registry.db, its -wal and -shm,
registry.reserve, registry.lock) is the registry's: its commit's writes
(write, pwrite64, writev) and syncs (fsync, fdatasync) are counted apart
from its other calls (locks, stats, opens).  Every other call on a file or
directory, or with a path, is outside the registry (the device's settings,
fonts, the windows directory of the device); calls on the terminal or the X
server's socket are the display's; the transcript's own writes and mmap
without a file are not counted.

Messages: the same strace run carries `messages` lines (the driver
subclasses the main dialog and its fields): the LVN_ITEMCHANGED the dialog
received and the WM_SETTEXT each field received during each step.  A fill
of the list notifies once for each active row (its state image set to
ticked; an inactive row keeps the image it was inserted with) and once for
the remembered row's selection when a row was selected before the reload,
and each notification copies the row into both fields: for each reload the
benchmark checks these counts against the rows it knows the device holds.

As a cross-check of the driver's figures, the terminal and the window also
take Add by Enter as a person's keys, without a scenario: the terminal from
tmux's send-keys, the window from the X server's keyboard
(bench/window_person.py); each timed from sending Enter to the status line
saying one row more.

The long session: at LONG hosts, 20,000 clicks on the first row's check box
and then 10,000 Down keys, the first, a middle and the last thousand of
each timed, with the peak memory after the first and the last thousand.

Each round runs every display in turn.  Prints, for each size and display,
the median over RUNS rounds of each step in milliseconds (fastest and
slowest in brackets): wall, cpu (user and system), user, system, the peak
memory, then the calls and the messages of the counted run; then what each
display adds to the headless step, in wall and in cpu time.  The wall time
of a step that changes the registry holds its commit's syncs, which a
shared disk makes slow and uneven: the cpu time is the steadier figure.

  bench/steps.py [--program P] [--runs N] [--lines 150000,1000000]
                 [--displays headless,terminal,window] [--long LINES|0]
                 [--no-calls] [--no-person]
"""
import argparse
import os
import re
import shlex
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
IPV6_LINES = 8  # bench/blocklist.sh: each is answered during the import

LAP = re.compile(r"^  lap wall ([0-9.]+) user ([0-9.]+) sys ([0-9.]+) peak ([0-9]+)$")
MESSAGES = re.compile(r"^  itemchanged (\d+) settext hostname (\d+) address (\d+)$")


def fail(message):
    sys.stderr.write("steps.py: " + message + "\n")
    sys.exit(1)


def make_hosts(lines, path):
    """The blocklist of bench/blocklist.sh; returns the hosts it imports."""
    out = subprocess.run(
        ["bash", "-c", 'source bench/blocklist.sh && make_blocklist "$1" "$2"', "-", str(lines), path],
        cwd=ROOT, check=True, capture_output=True, text=True).stdout
    return int(out.split()[-1]) + 5  # the localhost block's IPv4 names


class Scenario:
    """Scenario lines with a label for every lap; `expect` notes how many
    notifications the step's reload must bring (None: no reload)."""

    def __init__(self, counting):
        self.counting = counting
        self.lines = []
        self.labels = []   # one per lap, in order
        self.expected = {}  # label -> itemchanged of its reload

    def add(self, *lines):
        self.lines.extend(lines)

    def lap(self, label):
        self.lines.append("lap")
        self.labels.append(label)

    def step(self, label, *lines, reload_rows=None):
        """Set-up lines go before; then lap, the step's lines, lap."""
        if self.counting:
            self.add("messages")
        self.lap("-")
        self.add(*lines)
        self.lap(label)
        if self.counting:
            self.add("messages")
        if reload_rows is not None:
            self.expected[label] = reload_rows

    def write(self, path):
        with open(path, "w") as f:
            f.write("\n".join(self.lines) + "\n")


def steps_scenario(hosts, counting):
    """The steps on a device of `hosts` active hosts, sorted by name."""
    s = Scenario(counting)
    s.add("start")
    s.lap("start")
    active = hosts
    # A reload notifies for each active row and for the remembered
    # selection (a row is selected before each of these reloads).
    s.add("type hostname bench-enter.example.net", "type address 10.9.0.1")
    active += 1
    s.step("add-enter", "key Enter", reload_rows=active + 1)
    s.add("type hostname bench-button.example.net", "type address 10.9.0.2")
    active += 1
    s.step("add-button", "press add", reload_rows=active + 1)
    s.add("type hostname bench-button.example.net", "type address 10.9.0.3")
    s.step("change", "press add", reload_rows=active + 1)
    s.add("tap 5")
    active -= 1
    s.step("remove-button", "press remove", reload_rows=active + 1)
    s.add("tap 5", "key Tab", "key Tab")
    active -= 1
    s.step("remove-enter", "key Enter", reload_rows=active + 1)
    s.add("tap 3")
    s.step("tick-space", "key Space")
    s.step("tick-click", "tick 3")
    s.step("arrow", "key Down")
    s.step("find", "key A", "key D", "key 9")
    s.step("thumb-end", "scroll bottom")
    s.step("about-open", "press about")
    s.step("about-close", "press ok")
    s.add("press exit", "wait")
    return s


def import_scenario(hosts, counting):
    s = Scenario(counting)
    s.add("start")
    s.lap("start-empty")
    # No row is selected on an empty device, so the reload notifies only
    # for the imported (active) rows.
    s.step("import", "press import", *(["answer"] * (IPV6_LINES + 1)), reload_rows=hosts)
    s.add("press exit", "wait")
    return s


def long_scenario(ticks, keys, thousand):
    s = Scenario(False)
    s.add("start")
    s.lap("start")
    for name, line, count in (("tick", "tick 0", ticks), ("arrow", "key Down", keys)):
        if name == "arrow":
            s.add("tap 0")
            s.lap("-")
        s.add(*([line] * thousand))
        s.lap(name + "-first")
        s.add(*([line] * (count // 2 - thousand)))
        s.lap("-")
        s.add(*([line] * thousand))
        s.lap(name + "-middle")
        s.add(*([line] * (count - count // 2 - 2 * thousand)))
        s.lap("-")
        s.add(*([line] * thousand))
        s.lap(name + "-last")
    s.add("press exit", "wait")
    return s


def with_sdl_suppressions(env):
    """Under the sanitizers, what SDL and its session bus do wrong is left
    out, as tests/desktop/desktop_session.py does."""
    env = dict(env)
    for name, path in (("ASAN_OPTIONS", "tests/desktop/sdl_asan.supp"),
                       ("LSAN_OPTIONS", "tests/support/desktop_leaks.supp")):
        env[name] = ":".join(filter(None, [env.get(name),
                                           "suppressions=" + os.path.join(ROOT, path)]))
    return env


class Displays:
    """Runs the program with a scenario on one of the displays."""

    def __init__(self, program, work, wanted):
        self.program = program
        self.work = work
        self.xvfb = None
        # The terminal's tmux server listens in the work folder, removed with it.
        self.tmux = os.path.join(work, "tmux.socket")
        self.env = {k: v for k, v in os.environ.items()
                    if k not in ("DISPLAY", "WAYLAND_DISPLAY", "FERROWYN_DISPLAY")}
        if "window" in wanted:
            self.start_xvfb()

    def start_xvfb(self):
        if not shutil.which("Xvfb"):
            fail("the window display needs Xvfb (scripts/setup test)")
        read, write = os.pipe()
        self.xvfb = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write), "-screen", "0", "1024x768x24", "-nolisten", "tcp"],
            pass_fds=(write,), stderr=subprocess.DEVNULL)
        os.close(write)
        number = b""
        while not number.endswith(b"\n"):
            chunk = os.read(read, 16)
            if not chunk:
                fail("Xvfb did not start")
            number += chunk
        os.close(read)
        self.x_display = ":" + number.decode().strip()

    def close(self):
        if self.xvfb:
            self.xvfb.terminate()
            self.xvfb.wait()
        subprocess.run(["tmux", "-S", self.tmux, "kill-server"],
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

    def run(self, display, device, scenario, transcript, strace=None):
        env = dict(self.env, FERROWYN_DEVICE=device, FERROWYN_SCENARIO=scenario,
                   FERROWYN_SCENARIO_TRANSCRIPT=transcript)
        command = [self.program]
        if strace:
            # LeakSanitizer cannot run under ptrace (a sanitizer build).
            env["ASAN_OPTIONS"] = ":".join(filter(None, [env.get("ASAN_OPTIONS"), "detect_leaks=0"]))
            command = ["strace", "-f", "-y", "-qq", "-s", "24", "-e", "trace=%file,%desc",
                       "-o", strace] + command
        if display == "window":
            env.update(FERROWYN_SCENARIO_SHOWN="window", DISPLAY=self.x_display)
            env = with_sdl_suppressions(env)
        if display == "terminal":
            env["FERROWYN_SCENARIO_SHOWN"] = "terminal"
            status = transcript + ".status"
            if os.path.exists(status):
                os.unlink(status)
            passed = ["%s=%s" % kv for kv in env.items()
                      if kv[0].startswith(("FERROWYN", "ASAN", "UBSAN", "LSAN"))]
            inner = "%s 2>%s; echo $? > %s" % (
                " ".join(shlex.quote(a) for a in ["env"] + passed + command),
                shlex.quote(transcript + ".stderr"), shlex.quote(status))
            subprocess.run(["tmux", "-S", self.tmux, "-f", "/dev/null", "new-session", "-d",
                            "-x", "132", "-y", "50", "sh", "-c", inner], check=True,
                           env=dict(self.env, TERM="xterm-256color"))
            while not os.path.exists(status) or not open(status).read().strip():
                time.sleep(0.02)
            code = int(open(status).read())
            errors = open(transcript + ".stderr", errors="replace").read()
        else:
            done = subprocess.run(command, env=env, stdin=subprocess.DEVNULL,
                                  stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
            code, errors = done.returncode, done.stderr.decode(errors="replace")
        text = open(transcript, encoding="utf-8", errors="replace").read()
        if code != 0 or "\n  error: " in text:
            fail("%s run of %s failed (exit %d):\n%s%s" % (display, scenario, code, text[-2000:],
                                                          errors[-2000:]))
        return text


def laps(text, labels):
    """label -> (wall, user, sys, peak KB) of each lap."""
    found = [LAP.match(line) for line in text.splitlines()]
    found = [m for m in found if m]
    if len(found) != len(labels):
        fail("%d laps printed for %d in the scenario" % (len(found), len(labels)))
    return {label: tuple(float(x) for x in m.groups())
            for label, m in zip(labels, found) if label != "-"}


def message_counts(text, labels):
    """label -> (itemchanged, hostname settext, address settext) of each step."""
    result = {}
    lines = text.splitlines()
    lap = 0
    for i, line in enumerate(lines):
        if LAP.match(line):
            lap += 1
        m = MESSAGES.match(line)
        # A step's counts are the first `messages` after its closing lap.
        if m and lap and labels[lap - 1] != "-" and labels[lap - 1] not in result:
            result[labels[lap - 1]] = tuple(int(x) for x in m.groups())
    return result


REGISTRY_FILE = re.compile(r"/registry\.(db|db-wal|db-shm|db-journal|reserve|lock)\b")
CALL = re.compile(r"^\d+ +([a-z0-9_]+)\((.*)$")
WRITES = {"write", "pwrite64", "writev", "pwritev", "pwritev2"}
SYNCS = {"fsync", "fdatasync", "sync_file_range", "syncfs"}


def classify(name, args, transcript):
    """'marker', 'ignore', 'display', 'other', 'reg-write', 'reg-sync', 'reg-other'."""
    first = args.split(",", 1)[0]
    if name in WRITES and transcript in first:
        return "marker" if '"> lap\\n"' in args else "ignore"
    if name == "mmap" and ", -1, " in args:
        return "ignore"
    if REGISTRY_FILE.search(args.split('"', 1)[0] if name in WRITES else args):
        return "reg-write" if name in WRITES else "reg-sync" if name in SYNCS else "reg-other"
    fd = re.match(r"-?\d+<([^>]*)>", first)
    if fd and (fd.group(1).startswith("/dev/pts") or fd.group(1).startswith("socket:")
               or fd.group(1).startswith("pipe:") or fd.group(1).startswith("/dev/tty")):
        return "display"
    if name in ("poll", "ppoll", "select", "pselect6", "epoll_wait", "epoll_pwait"):
        return "display"
    return "other"


def calls(strace_path, labels, transcript):
    """label -> {kind: count} between the lap echoes."""
    kinds = ("other", "reg-write", "reg-sync", "reg-other", "display")
    intervals = [dict.fromkeys(kinds, 0)]
    with open(strace_path, errors="replace") as f:
        for line in f:
            m = CALL.match(line)
            if not m:
                continue  # a resumed call, counted where it began
            kind = classify(m.group(1), m.group(2), transcript)
            if kind == "marker":
                intervals.append(dict.fromkeys(kinds, 0))
            elif kind != "ignore":
                intervals[-1][kind] += 1
    # Interval k (from the echo of lap k-1 to that of lap k) is lap k's.
    if len(intervals) < len(labels) + 1:
        fail("the strace run shows %d laps for %d" % (len(intervals) - 1, len(labels)))
    return {label: intervals[i] for i, label in enumerate(labels) if label != "-"}


def summary(values, scale=1000.0):
    values = sorted(v * scale for v in values)
    med = statistics.median(values)
    if len(values) == 1:
        return "%9.2f" % med
    return "%9.2f (%.2f-%.2f)" % (med, values[0], values[-1])


def main():
    # Ended from outside, it still removes its X server, tmux and work folder.
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(1))
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--program", default=os.path.join(ROOT, "build/release/ui/ferrowyn"))
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--lines", default="150000,1000000")
    parser.add_argument("--displays", default="headless,terminal,window")
    parser.add_argument("--long", type=int, default=150000,
                        help="hosts file lines of the long session (0: none)")
    parser.add_argument("--long-ticks", type=int, default=20000)
    parser.add_argument("--long-keys", type=int, default=10000)
    parser.add_argument("--long-block", type=int, default=1000,
                        help="steps timed at the start, middle and end of the long session")
    parser.add_argument("--no-calls", action="store_true", help="no strace run")
    parser.add_argument("--no-person", action="store_true",
                        help="no Add by Enter typed into the terminal and the window")
    args = parser.parse_args()
    program = os.path.abspath(args.program)
    if not os.access(program, os.X_OK):
        fail("no program at %s (build the Release tree first)" % program)
    displays = args.displays.split(",")
    if not args.no_calls and not shutil.which("strace"):
        fail("needs strace (or --no-calls)")
    work = tempfile.mkdtemp(prefix="ferrowyn-steps.")
    runner = Displays(program, work, displays)
    try:
        commit = subprocess.run(["git", "-C", ROOT, "log", "-1", "--format=%h %cs"],
                                capture_output=True, text=True).stdout.strip()
        print("program %s (benchmark tree at commit %s); medians of %d rounds, milliseconds (fastest-slowest)"
              % (program, commit or "?", args.runs))
        for lines in [int(n) for n in args.lines.split(",") if n]:
            measure_size(runner, work, lines, displays, args.runs, not args.no_calls,
                         not args.no_person)
        if args.long:
            if min(args.long_ticks, args.long_keys) < 4 * args.long_block:
                fail("the long session needs at least four blocks of steps of each kind")
            long_session(runner, work, args.long, displays, args.long_ticks, args.long_keys,
                         args.long_block)
    finally:
        runner.close()
        shutil.rmtree(work, ignore_errors=True)


def fresh(base, device):
    shutil.rmtree(device, ignore_errors=True)
    shutil.copytree(base, device, symlinks=True)


def make_devices(runner, d, lines):
    """In folder d: the hosts file of `lines` lines, an empty device with it
    as \\HOSTS, and the device the steps start from, which holds its hosts
    as the program imported them.  Returns the hosts, the two devices and
    a transcript's path."""
    os.makedirs(d)
    hosts_file = os.path.join(d, "hosts")
    hosts = make_hosts(lines, hosts_file)
    empty = os.path.join(d, "empty")
    os.makedirs(os.path.join(empty, "files"))
    shutil.copy(hosts_file, os.path.join(empty, "files", "HOSTS"))
    import_scenario(hosts, False).write(os.path.join(d, "import.scn"))
    base = os.path.join(d, "base")
    fresh(empty, base)
    transcript = os.path.join(d, "transcript")
    runner.run("headless", base, os.path.join(d, "import.scn"), transcript)
    return hosts, empty, base, transcript


def measure_size(runner, work, lines, displays, runs, count_calls, person):
    d = os.path.join(work, str(lines))
    hosts, empty, base, transcript = make_devices(runner, d, lines)
    plain = {"steps": steps_scenario(hosts, False), "import": import_scenario(hosts, False)}
    counted = {"steps": steps_scenario(hosts, True), "import": import_scenario(hosts, True)}
    for name in plain:
        plain[name].write(os.path.join(d, name + ".scn"))
        counted[name].write(os.path.join(d, name + ".counted.scn"))
    print()
    print("%d lines, %d hosts" % (lines, hosts))
    results = {display: {} for display in displays}
    device = os.path.join(d, "device")
    # Each round runs every display in turn, so a drift of the machine's
    # speed meets them alike.
    for _ in range(runs):
        for display in displays:
            for name, start in (("import", empty), ("steps", base)):
                fresh(start, device)
                text = runner.run(display, device, os.path.join(d, name + ".scn"), transcript)
                for label, lap in laps(text, plain[name].labels).items():
                    results[display].setdefault(label, []).append(lap)
    for display in displays:
        figures = results[display]
        counts, messages = {}, {}
        if count_calls:
            for name, start in (("import", empty), ("steps", base)):
                fresh(start, device)
                strace = os.path.join(d, "strace")
                text = runner.run(display, device, os.path.join(d, name + ".counted.scn"),
                                  transcript, strace=strace)
                counts.update(calls(strace, counted[name].labels, transcript))
                messages.update(message_counts(text, counted[name].labels))
        expected = dict(counted["import"].expected, **counted["steps"].expected)
        print_table(display, figures, counts, messages, expected)
    if person and "terminal" in displays:
        person_terminal(runner, d, base, hosts, runs)
    if person and "window" in displays:
        person_window(runner, d, base, hosts, runs)
    if "headless" in results and len(results) > 1:
        print("  what each display adds to the headless step: medians' ratio (difference in ms),"
              " wall and cpu")
        others = [d for d in results if d != "headless"]
        print("    %-13s" % "step" + "".join(" %-36s" % d for d in others))
        for label in results["headless"]:
            cells = []
            for display in others:
                cell = []
                for pick in (lambda l: l[0], lambda l: l[1] + l[2]):
                    h = statistics.median(pick(l) for l in results["headless"][label])
                    w = statistics.median(pick(l) for l in results[display][label])
                    cell.append("%.2f (%+.2f)" % (w / h if h else 0, 1000 * (w - h)))
                cells.append(" %-36s" % "  ".join(cell))
            print("    %-13s" % label + "".join(cells))


def person_terminal(runner, d, base, hosts, runs):
    """Add by Enter as a person does it in the terminal: the program started
    in a tmux pane on the terminal display alone (no scenario), the fields
    cleared and filled with send-keys, and the time from sending Enter to
    the status line showing one row more; the program's processor time over
    the same span from /proc (schedstat: user and system together)."""
    device = os.path.join(d, "person")
    walls, cpus = [], []
    for round in range(runs):
        fresh(base, device)
        env = ["env", "FERROWYN_DISPLAY=terminal", "FERROWYN_DEVICE=" + device, "LC_ALL=C.UTF-8",
               runner.program]
        tmux = ["tmux", "-S", runner.tmux, "-f", "/dev/null"]
        subprocess.run(tmux + ["new-session", "-d", "-s", "person", "-x", "100", "-y", "30"] + env,
                       check=True, env=dict(runner.env, TERM="xterm-256color"))

        def screen():
            return subprocess.run(tmux + ["capture-pane", "-p", "-t", "person"],
                                  capture_output=True, text=True).stdout

        def wait_rows(rows, patience=120):
            pattern = re.compile(r"\b%d rows\b|\bof %d\b" % (rows, rows))
            deadline = time.monotonic() + patience
            while time.monotonic() < deadline:
                if pattern.search(screen()):
                    return time.monotonic()
                time.sleep(0.001)
            fail("the terminal never showed %d rows:\n%s" % (rows, screen()))

        def keys(*args):
            subprocess.run(tmux + ["send-keys", "-t", "person"] + list(args), check=True)

        wait_rows(hosts)
        pid = subprocess.run(tmux + ["display-message", "-p", "-t", "person", "#{pane_pid}"],
                             capture_output=True, text=True).stdout.strip()
        # Both fields hold the first row's texts: cleared with Backspace.
        keys("End", *(["BSpace"] * 130))
        keys("-l", "person-%d.example.net" % round)
        keys("Tab", "End", *(["BSpace"] * 20))
        keys("-l", "10.8.0.%d" % (round + 1))
        time.sleep(0.3)  # the typing drawn
        cpu = lambda: int(open("/proc/%s/schedstat" % pid).read().split()[0])
        before, begin = cpu(), time.monotonic()
        keys("Enter")
        end = wait_rows(hosts + 1)
        walls.append(end - begin)
        cpus.append((cpu() - before) / 1e9)
        keys("Escape")
        for _ in range(2000):
            if not os.path.exists("/proc/" + pid):
                break
            time.sleep(0.005)
    print("  terminal, as a person (tmux send-keys, %d rounds): Add by Enter wall %s ms, "
          "cpu %s ms" % (runs, summary(walls).strip(), summary(cpus).strip()))


def person_window(runner, d, base, hosts, runs):
    """Add by Enter as a person does it in the window: the program started
    on the window display alone (no scenario), bench/window_person.py
    typing with the X server's keyboard and reading the window's status
    line (run by /usr/bin/python3, whose python3-xlib the desktop test
    uses too)."""
    device = os.path.join(d, "person")
    helper = os.path.join(ROOT, "bench", "window_person.py")
    walls, cpus = [], []
    for round in range(runs):
        fresh(base, device)
        env = with_sdl_suppressions(dict(runner.env, FERROWYN_DISPLAY="window",
                                         FERROWYN_DEVICE=device, DISPLAY=runner.x_display))
        program = subprocess.Popen([runner.program], env=env, stdin=subprocess.DEVNULL,
                                   stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
        try:
            done = subprocess.run(["/usr/bin/python3", helper, str(program.pid), str(hosts),
                                   "person-%d.example.net" % round, "10.8.0.%d" % (round + 1)],
                                  env=env, capture_output=True, text=True, timeout=600)
            if done.returncode != 0:
                fail("the window as a person: " + done.stderr + done.stdout)
            wall, cpu = (float(x) for x in done.stdout.split())
            walls.append(wall)
            cpus.append(cpu)
            program.wait(timeout=60)
        finally:
            if program.poll() is None:
                program.kill()
                program.wait()
    print("  window, as a person (XTest keys, %d rounds): Add by Enter wall %s ms, cpu %s ms"
          % (runs, summary(walls).strip(), summary(cpus).strip()))


def print_table(display, figures, counts, messages, expected):
    print("  %s display" % display)
    print("    %-13s %-26s %-26s %-26s %-26s %8s | %7s %6s %5s %5s %7s | %s" % (
        "step", "wall ms", "cpu ms", "user ms", "sys ms", "peak MB", "files", "reg-w", "sync",
        "reg", "display", "LVN_ITEMCHANGED, WM_SETTEXT hostname address"))
    bad = []
    for label, runs in figures.items():
        c = counts.get(label)
        calls_text = ("%7d %6d %5d %5d %7d" % (c["other"], c["reg-write"], c["reg-sync"],
                                               c["reg-other"], c["display"])) if c else "%35s" % "-"
        m = messages.get(label)
        m_text = ""
        if m:
            m_text = "%d %d %d" % m
            if label in expected:
                want = expected[label]
                ok = m == (want, want, want)
                m_text += "  reload: %d expected %s" % (want, "ok" if ok else "MISMATCH")
                if not ok:
                    bad.append(label)
        print("    %-13s %-26s %-26s %-26s %-26s %8.1f | %s | %s" % (
            label, summary([r[0] for r in runs]), summary([r[1] + r[2] for r in runs]),
            summary([r[1] for r in runs]), summary([r[2] for r in runs]),
            max(r[3] for r in runs) / 1024, calls_text, m_text))
    if bad:
        fail("the messages of %s do not match the reload's rows" % ", ".join(bad))


def long_session(runner, work, lines, displays, ticks, keys, block):
    d = os.path.join(work, "long")
    hosts, _, base, transcript = make_devices(runner, d, lines)
    s = long_scenario(ticks, keys, block)
    s.write(os.path.join(d, "long.scn"))
    print()
    print("long session at %d hosts: %d check box clicks on row 0, then %d Down keys; "
          "per step over the first, a middle and the last %d; the peak memory after the first and the last" % (hosts, ticks, keys, block))
    device = os.path.join(d, "device")
    for display in displays:
        fresh(base, device)
        figures = laps(runner.run(display, device, os.path.join(d, "long.scn"), transcript),
                       s.labels)
        cells = []
        for name in ("tick", "arrow"):
            first, middle, last = (figures[name + part] for part in ("-first", "-middle", "-last"))
            ms = lambda lap: 1000 * lap[0] / block
            cpu = lambda lap: 1000 * (lap[1] + lap[2]) / block
            cells.append("%-5s wall %.3f, %.3f, %.3f ms (last/first %.2f); cpu %.3f, %.3f, %.3f ms "
                         "(last/first %.2f); peak %.1f MB, then %.1f MB (%+.1f MB)" % (
                             name, ms(first), ms(middle), ms(last), ms(last) / ms(first),
                             cpu(first), cpu(middle), cpu(last),
                             cpu(last) / cpu(first) if cpu(first) else 0, first[3] / 1024,
                             last[3] / 1024, (last[3] - first[3]) / 1024))
        print("  %-8s %s" % (display, "\n           ".join(cells)))


if __name__ == "__main__":
    main()
