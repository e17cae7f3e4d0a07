#!/usr/bin/env python3
"""What a person reads when the program cannot start as asked: every
fault of the start, run as a person would meet it, must be said on stderr
exactly once, in the lines given here and no others (so nothing of SDL's,
no line said twice, no second line of the same fault), with its exit
code: 3 for a start that cannot go on, 0 for a second copy that gave way,
the program's own 0 for a setting that cannot be used (the program goes
on with the value named).  The desktop's cases run on an Xvfb of the
test's own.

Usage: startup_messages.py FERROWYN
"""
import fcntl
import os
import re
import signal
import subprocess
import sys
import tempfile
import time

PROGRAM = sys.argv[1]
failures = []
passed = 0

NO_INPUT = re.escape("ferrowyn: the message loop waits for input, but no display can give any: "
                     "start the program in a terminal or on a desktop (exit code 3)")
SECOND_COPY = re.escape("ferrowyn: already running on this device; brought it to the front")


def expect(condition, what):
    global passed
    if condition:
        passed += 1
    else:
        failures.append(what)
        print("FAILED:", what)


def environment(device, env):
    base = {k: v for k, v in os.environ.items()
            if k not in ("DISPLAY", "WAYLAND_DISPLAY", "FERROWYN_DISPLAY", "FERROWYN_SCENARIO",
                         "FERROWYN_WINDOW_SCALE", "FERROWYN_TRACE")}
    # The process ends in the middle of its dialog, holding what it uses.
    base["ASAN_OPTIONS"] = ":".join(filter(None, [base.get("ASAN_OPTIONS"), "detect_leaks=0"]))
    base["FERROWYN_DEVICE"] = device
    base.update(env)
    return base


def scenario(work, name, lines):
    path = os.path.join(work, name + ".scn")
    with open(path, "w") as f:
        f.write("\n".join(lines) + "\n")
    return path


def check_lines(name, err, patterns):
    """stderr is exactly one line for each pattern, in that order."""
    lines = err.splitlines()
    fits = len(lines) == len(patterns) and all(
        re.fullmatch(pattern, line) for pattern, line in zip(patterns, lines))
    expect(fits, f"{name}: stderr is not the {len(patterns)} line(s) expected:\n"
                 + "\n".join(f"  want {p}" for p in patterns) + "\n"
                 + "\n".join(f"  got  {line}" for line in lines))


def device_under_a_missing_folder(work):
    return "/proc/nope/dev"


def device_that_is_a_file(work):
    path = os.path.join(work, "a-file")
    with open(path, "w") as f:
        f.write("not a folder\n")
    return path


def fresh(work, name):
    device = os.path.join(work, name)
    os.makedirs(device)
    return device


def with_linked_lock(work):
    device = fresh(work, "linked-lock")
    target = os.path.join(work, "lock-target")
    open(target, "w").close()
    os.symlink(target, os.path.join(device, "registry.lock"))
    return device


def with_empty_registry_file(work):
    device = fresh(work, "empty-registry")
    open(os.path.join(device, "registry.db"), "w").close()
    return device


def with_setting(value):
    def prepare(work):
        device = fresh(work, "setting-" + re.sub(r"\W", "_", value))
        with open(os.path.join(device, "device.conf"), "w") as f:
            f.write(f"logpixelsy={value}\n")
        return device
    return prepare


def with_unreadable_font(work):
    fonts = os.path.join(work, "fonts")
    os.makedirs(fonts, exist_ok=True)
    with open(os.path.join(fonts, "tahoma.ttf"), "w") as f:
        f.write("not a font\n")
    return fresh(work, "unreadable-font")


held = []  # lock files this test holds while the program starts


def with_registry_held(work):
    """Another program (the device tool, say) holds the device's registry."""
    device = fresh(work, "registry-held")
    lock = open(os.path.join(device, "registry.lock"), "w")
    fcntl.flock(lock, fcntl.LOCK_EX)
    held.append(lock)
    return device


def plain(work):
    return fresh(work, f"device-{len(os.listdir(work))}")


def cases(work, desktop):
    start_and_exit = scenario(work, "start_and_exit", ["start", "press exit", "wait"])
    second_copy = scenario(work, "second_copy", ["start", "secondcopy", "press exit", "wait"])
    table = [
        # name, device, environment, exit code, stderr's lines (patterns)
        ("a device folder under a folder that is not there", device_under_a_missing_folder, {}, 3,
         [re.escape("ferrowyn: the device folder /proc/nope/dev cannot be made (")
          + r"[^)]+" + re.escape("): name a folder you may write with FERROWYN_DEVICE")]),
        ("a device folder that is a file", device_that_is_a_file, {}, 3,
         [r"ferrowyn: the device folder .*/a-file is a file, not a folder: "
          r"name a folder with FERROWYN_DEVICE"]),
        ("a side file that is a symbolic link", with_linked_lock, {}, 3,
         [r"ferrowyn: the device's registry cannot be used: .*/linked-lock/registry\.lock "
          r"is a symbolic link, not a plain file: remove it \(exit code 3\)\."]),
        ("a registry file that is empty", with_empty_registry_file, {}, 3,
         [r"ferrowyn: the device's registry .*/empty-registry/registry\.db cannot be used: "
          r"it is damaged \(it is empty\): move it away to start with an empty registry "
          r"\(it is left as it was; exit code 3\)\."]),
        ("a registry another program holds", with_registry_held,
         {"FERROWYN_REGISTRY_WAIT_MS": "200"}, 3,
         [r"ferrowyn: the device's registry .*/registry-held/registry\.db cannot be used: "
          r"it is in use by another process \(waited 200 ms\): end the program that uses this "
          r"device, then start again \(it is left as it was; exit code 3\)\."]),
        ("a registry wait that is no number", plain, {"FERROWYN_REGISTRY_WAIT_MS": "soon"}, 3,
         [re.escape("ferrowyn: FERROWYN_REGISTRY_WAIT_MS=soon is not a whole number from 0 to "
                    "600000; taking 5000"), NO_INPUT]),
        ("a font that cannot be read", with_unreadable_font,
         {"FERROWYN_FONT_DIR": os.path.join(work, "fonts")}, 3,
         [r"ferrowyn: the device's font .*/fonts/tahoma\.ttf cannot be read: install Debian's "
          r"fonts-wine package again, or name a folder holding a sound one with "
          r"FERROWYN_FONT_DIR \(exit code 3\)"]),
        ("a display that is none", plain, {"FERROWYN_DISPLAY": "bogus"}, 3,
         [re.escape("ferrowyn: FERROWYN_DISPLAY=bogus names no display "
                    "(window, terminal or headless)")]),
        ("the window where DISPLAY does not answer", plain,
         {"FERROWYN_DISPLAY": "window", "DISPLAY": ":31999"}, 3,
         [re.escape("ferrowyn: FERROWYN_DISPLAY=window, but DISPLAY=:31999 does not answer; "
                    "start it on a desktop that runs, or with FERROWYN_DISPLAY=terminal")]),
        ("the window without a desktop", plain, {"FERROWYN_DISPLAY": "window"}, 3,
         [re.escape("ferrowyn: FERROWYN_DISPLAY=window, but neither DISPLAY nor WAYLAND_DISPLAY "
                    "is set; start it on a desktop that runs, or with FERROWYN_DISPLAY=terminal")]),
        ("a DISPLAY that does not answer, and no terminal", plain, {"DISPLAY": ":31999"}, 3,
         [re.escape("ferrowyn: DISPLAY=:31999 does not answer; "
                    "standard input and output are no terminal either"), NO_INPUT]),
        ("the same, traced: SDL's own words on the desktop channel", plain,
         {"DISPLAY": ":31999", "FERROWYN_TRACE": "desktop"}, 3,
         [r"desktop: SDL: .+",
          re.escape("ferrowyn: DISPLAY=:31999 does not answer; "
                    "standard input and output are no terminal either"), NO_INPUT]),
        ("a WAYLAND_DISPLAY whose folder is not named", plain,
         {"WAYLAND_DISPLAY": "wayland-31999", "XDG_RUNTIME_DIR": ""}, 3,
         [re.escape("ferrowyn: WAYLAND_DISPLAY=wayland-31999 does not answer (XDG_RUNTIME_DIR, "
                    "where its socket is, is not set); "
                    "standard input and output are no terminal either"), NO_INPUT]),
        ("a pixel density that is no number", with_setting("abc"),
         {"FERROWYN_SCENARIO": start_and_exit}, 0,
         [r"ferrowyn: .*/device\.conf: logpixelsy=abc is not a whole number from 48 to 480; "
          r"taking 96"]),
        ("a pixel density out of range", with_setting("4800"),
         {"FERROWYN_SCENARIO": start_and_exit}, 0,
         [r"ferrowyn: .*/device\.conf: logpixelsy=4800 is not a whole number from 48 to 480; "
          r"taking 96"]),
        ("a second copy, headless", plain, {"FERROWYN_SCENARIO": second_copy}, 0, [SECOND_COPY]),
        ("a second copy in a terminal's place", plain,
         {"FERROWYN_SCENARIO": second_copy, "FERROWYN_DISPLAY": "terminal"}, 0, [SECOND_COPY]),
    ]
    if desktop:
        table.append(("a second copy on the desktop", plain,
                      {"FERROWYN_SCENARIO": second_copy, "FERROWYN_DISPLAY": "window",
                       "DISPLAY": desktop}, 0, [SECOND_COPY]))
    return table


def run_cases(work, desktop):
    for name, prepare, env, code, lines in cases(work, desktop):
        device = prepare(work)
        process = subprocess.run([PROGRAM], env=environment(device, env),
                                 stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                                 stderr=subprocess.PIPE, text=True, timeout=120)
        expect(process.returncode == code,
               f"{name}: exit code {process.returncode}, not {code}; stderr {process.stderr!r}")
        check_lines(name, process.stderr, lines)
        if "secondcopy" in env.get("FERROWYN_SCENARIO", ""):
            expect("second copy exit 0" in process.stdout,
                   f"{name}: the transcript has no second copy ending with 0:\n{process.stdout}")


def check_terminal_type(work):
    """A terminal curses knows nothing of: said once, with what to do."""
    name = "a terminal of a type curses cannot drive"
    controller, terminal = os.openpty()
    process = subprocess.Popen(
        [PROGRAM], env=environment(plain(work), {"FERROWYN_DISPLAY": "terminal",
                                                 "TERM": "ferrowyn-no-such-terminal"}),
        stdin=terminal, stdout=terminal, stderr=subprocess.PIPE, text=True)
    os.close(terminal)
    try:
        _, err = process.communicate(timeout=60)
    finally:
        os.close(controller)
    expect(process.returncode == 3, f"{name}: exit code {process.returncode}, not 3; {err!r}")
    check_lines(name, err, [re.escape(
        'ferrowyn: curses cannot drive a terminal of type "ferrowyn-no-such-terminal": '
        "set TERM to your terminal's type (xterm-256color, say) (exit code 3)")])


def listed_window(device, pid):
    folder = os.path.join(device, "windows")
    return os.path.isdir(folder) and any(
        name.startswith(f"{pid}-") and os.path.getsize(os.path.join(folder, name)) > 0
        for name in os.listdir(folder))


def check_window_scale(work, desktop):
    """A window scale that is no factor: said once, the window opens all
    the same, at the desktop's scale."""
    name = "a window scale that is no factor"
    device = plain(work)
    err_path = os.path.join(work, "scale.err")
    with open(err_path, "w") as err:
        process = subprocess.Popen(
            [PROGRAM], env=environment(device, {"FERROWYN_DISPLAY": "window", "DISPLAY": desktop,
                                                "FERROWYN_WINDOW_SCALE": "9"}),
            stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=err)
    # The scale is taken when the window opens, with the first screen shown.
    deadline = time.monotonic() + 60
    while time.monotonic() < deadline and process.poll() is None \
            and not (listed_window(device, process.pid) and os.path.getsize(err_path) > 0):
        time.sleep(0.05)
    opened = process.poll() is None
    # A second copy finds the window there, so the program went on.
    second = subprocess.run([PROGRAM], env=environment(device, {}), stdin=subprocess.DEVNULL,
                            stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True,
                            timeout=60)
    process.send_signal(signal.SIGTERM)
    process.wait(timeout=30)
    with open(err_path) as err:
        said = err.read()
    expect(opened, f"{name}: the program ended before its window was listed: {said!r}")
    check_lines(name, said, [re.escape("ferrowyn: FERROWYN_WINDOW_SCALE=9 is not a whole factor "
                                       "from 1 to 8; taking the desktop's scale, ") + r"[1-8]"])
    expect(second.returncode == 0, f"{name}: the second copy ended with {second.returncode}")
    check_lines(name + ", its second copy", second.stderr, [SECOND_COPY])


def start_xvfb():
    read, write = os.pipe()
    server = subprocess.Popen(["Xvfb", "-displayfd", str(write), "-nolisten", "tcp",
                               "-screen", "0", "1024x768x24"], pass_fds=(write,),
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write)
    with os.fdopen(read) as f:
        number = f.readline().strip()
    if not number:
        server.kill()
        raise RuntimeError("Xvfb gave no display number")
    return server, ":" + number


def main():
    with tempfile.TemporaryDirectory(prefix="ferrowyn-startup-") as work:
        server, desktop = start_xvfb()
        try:
            run_cases(work, desktop)
            check_terminal_type(work)
            check_window_scale(work, desktop)
        finally:
            server.terminate()
            server.wait()
    print(f"startup messages: {passed} passed, {len(failures)} failed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
