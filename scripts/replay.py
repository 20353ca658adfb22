#!/usr/bin/python3
"""Replays a fixed set of runs with one build and keeps what they produced, so that two
builds can be compared after a change that must not change behaviour (a refactoring):

    scripts/replay.py run BUILD_DIR OUT_DIR     # BUILD_DIR holds host/kovapply, kovread/kovread
    scripts/replay.py compare [--steady] OUT_A OUT_B [OUT_A2 ...]

Headless runs (dumps, screenshots, WAVs of the four emulators, the saved record, kovread's
output) must be the same bytes. Real-time runs (the terminal in a pseudo-terminal in several
styles, a telnet call, doors over a socket and over pipes) are compared by their records,
exit codes and log lines, and by the last screen they drew as a terminal emulator shows it;
given more runs of the first build (OUT_A2 ...), rows that differ between them and the first
(the ticker, the meters, a screen caught mid-transition: they move with the wall clock) are
left out of that comparison; --steady leaves out the ticker, the meters and the colours of
every screen of a real-time run instead (they move with the wall clock).
Needs python3-pyte (Debian) for the terminal screens.
"""
import array
import fcntl
import json
import os
import pty
import re
import select
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import termios
import time

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE = os.path.dirname(HERE)
WHOLE_RUN_KEYS = os.path.join(SOURCE, "tests", "packaging", "whole_run.keys")
EMULATORS = ["nuked", "woody", "ken", "satoh"]

# The whole form, as a caller types it: (bytes, seconds to wait after them).
FORM_TYPED = [("\r", 1.5)] + [(text + "\r", 0.4) for text in
              ["Zed", "None", "Pat", "01-02-75", "Main St 1", "12345", "Oslo", "555-0101", "555-0102"]] + \
             [("y", 0.4)] + [(text + "\r", 0.4) for text in ["The Pit", "Zed", "Nobody", "555-0199", "24h", "14400"]] + \
             [("Y", 0.4), ("Void Crew\r", 0.4), ("Coding\r", 0.4), ("Because\r", 0.4), ("y", 1.5), (" ", 1.5)]
# Through the other screens and out: show the application, the roster, the help pages.
TOUR_TYPED = [("\x1b[B", 0.5), ("\r", 1.5), (" ", 1.0), ("\x1b[B", 0.5), ("\r", 3.0), ("\x1b", 3.0),
              ("\x1b[B", 0.5), ("\r", 1.0), ("\x1b[6~", 1.0), ("\r", 1.0)]
QUIT_TYPED = [("\x1b[B", 0.4)] * 4 + [("\r", 4.0)]


def run_headless(build, work, args, name):
    os.makedirs(work, exist_ok=True)
    result = subprocess.run([os.path.join(build, "host", "kovapply"), "--headless"] + args, cwd=work,
                            capture_output=True, timeout=600)
    with open(os.path.join(work, name + ".result"), "w") as out:
        out.write(f"exit {result.returncode}\n--- stdout\n{result.stdout.decode('latin-1')}\n"
                  f"--- stderr\n{result.stderr.decode('latin-1')}\n")


def headless_runs(build, out):
    with open(WHOLE_RUN_KEYS) as keys:
        script = keys.read()
    run_headless(build, os.path.join(out, "whole_run"), ["--keys", script, "--max-frames", "20000",
                 "--dump-text", "end.txt", "--dump-attrs", "end.hex", "--screenshot", "end.png"], "run")
    for emulator in EMULATORS:
        run_headless(build, os.path.join(out, "wav_" + emulator),
                     ["--keys", "wait:700 Right wait:700", "--max-frames", "1400", "--opl", emulator,
                      "--wav", "music.wav"], "run")
    inbox = os.path.join(out, "inbox_run", "inbox")
    os.makedirs(inbox, exist_ok=True)
    run_headless(build, os.path.join(out, "inbox_run"), ["--inbox", "inbox", "--keys", script,
                 "--max-frames", "20000"], "run")
    kovread = os.path.join(build, "kovread", "kovread")
    record = os.path.join(out, "whole_run", "APPLY.KOV")
    for name, args in [("text", []), ("json", ["--json"]), ("csv", ["--csv"]), ("check", ["--check"])]:
        result = subprocess.run([kovread] + args + [record], capture_output=True)
        with open(os.path.join(out, "whole_run", "kovread_" + name), "wb") as dump:
            dump.write(b"exit %d\n" % result.returncode + result.stdout + result.stderr)


def read_available(fd, timeout, sink):
    end = time.monotonic() + timeout
    while True:
        left = end - time.monotonic()
        if left <= 0:
            return True
        ready, _, _ = select.select([fd], [], [], left)
        if not ready:
            return True
        try:
            data = os.read(fd, 65536)
        except OSError:
            return False
        if not data:
            return False
        sink.extend(data)


def feed(write, read_fd, typed, sink, marks):
    """Types each piece and waits; marks gets how much had arrived once each wait was over."""
    for text, pause in typed:
        write(text.encode("latin-1"))
        alive = read_available(read_fd, pause, sink)
        marks.append(len(sink))
        if not alive:
            return


def finish(process, read_fd, sink, seconds=6):
    deadline = time.monotonic() + seconds
    while process.poll() is None and time.monotonic() < deadline:
        if not read_available(read_fd, 0.2, sink):
            break
    if process.poll() is None:
        process.kill()
    process.wait()
    return process.returncode


def terminal_run(build, work, env_extra, args, typed):
    os.makedirs(work, exist_ok=True)
    master, slave = pty.openpty()
    fcntl.ioctl(slave, termios.TIOCSWINSZ, array.array("H", [25, 80, 0, 0]))
    env = {k: v for k, v in os.environ.items() if k not in ("TERM", "COLORTERM", "DISPLAY", "WAYLAND_DISPLAY",
                                                             "TMUX", "SSH_CONNECTION", "SSH_TTY")}
    env.update(env_extra)
    process = subprocess.Popen([os.path.join(build, "host", "kovapply"), "--terminal", "--no-sound"] + args,
                               cwd=work, stdin=slave, stdout=slave, stderr=subprocess.PIPE, env=env,
                               start_new_session=True)
    os.close(slave)
    sink, marks = bytearray(), []
    read_available(master, 3.0, sink)
    feed(lambda b: os.write(master, b), master, typed, sink, marks)
    code = finish(process, master, sink)
    os.close(master)
    return code, bytes(sink), process.stderr.read(), marks


def telnet_reply(data, terminal_type):
    """Answers the program's telnet negotiation as a client with a window of 80 x 25."""
    IAC, DO, WILL, SB, SE, NAWS, TTYPE = 255, 253, 251, 250, 240, 31, 24
    replies = bytearray()
    i = 0
    while i + 2 < len(data):
        if data[i] != IAC:
            i += 1
        elif data[i + 1] == DO and data[i + 2] == NAWS:
            replies += bytes([IAC, WILL, NAWS, IAC, SB, NAWS, 0, 80, 0, 25, IAC, SE])
            i += 3
        elif data[i + 1] == DO and data[i + 2] == TTYPE:
            replies += bytes([IAC, WILL, TTYPE])
            i += 3
        elif data[i + 1] == SB and data[i + 2] == TTYPE:
            replies += bytes([IAC, SB, TTYPE, 0]) + terminal_type.encode() + bytes([IAC, SE])
            i += 3
        else:
            i += 2
    return bytes(replies)


def socket_call(build, work, args, typed, telnet_type=None, pass_socket=False):
    os.makedirs(os.path.join(work, "inbox"), exist_ok=True)
    ours, theirs = socket.socketpair()
    kwargs = dict(cwd=work, stderr=subprocess.PIPE, start_new_session=True)
    if pass_socket:
        kwargs.update(stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, pass_fds=[theirs.fileno()])
        args = [a.replace("{fd}", str(theirs.fileno())) for a in args]
        with open(os.path.join(work, "DOOR32.SYS"), "w") as dropfile:
            dropfile.write(f"2\r\n{theirs.fileno()}\r\n38400\r\nReplay BBS\r\n7\r\nRene Void\r\nZedKool\r\n"
                           "100\r\n546\r\n1\r\n3\r\n")
    else:
        kwargs.update(stdin=theirs, stdout=theirs)
    process = subprocess.Popen([os.path.join(build, "host", "kovapply")] + args, **kwargs)
    theirs.close()
    sink = bytearray()
    if telnet_type:
        end = time.monotonic() + 1.5
        while time.monotonic() < end:
            before = len(sink)
            read_available(ours.fileno(), 0.1, sink)
            if len(sink) > before:
                reply = telnet_reply(bytes(sink[before:]), telnet_type)
                if reply:
                    ours.sendall(reply)
    read_available(ours.fileno(), 2.0, sink)
    marks = []
    feed(ours.sendall, ours.fileno(), typed, sink, marks)
    code = finish(process, ours.fileno(), sink)
    ours.close()
    return code, bytes(sink), process.stderr.read(), marks


def pipe_door(build, work, typed):
    os.makedirs(os.path.join(work, "inbox"), exist_ok=True)
    with open(os.path.join(work, "DOOR.SYS"), "w") as dropfile:
        lines = ["COM0:", "38400", "8", "4", "38400", "Y", "Y", "Y", "Y", "ZedKool", "Oslo", "555-0101",
                 "555-0102", "secret", "100", "12", "01/01/27", "3600", "60", "GR", "25", "N", "", "", "",
                 "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "",
                 "", "", "", ""]
        dropfile.write("\r\n".join(lines) + "\r\n")
    to_door_r, to_door_w = os.pipe()
    from_door_r, from_door_w = os.pipe()
    process = subprocess.Popen([os.path.join(build, "host", "kovapply"), "--door", "DOOR.SYS", "--inbox", "inbox"],
                               cwd=work, stdin=to_door_r, stdout=from_door_w, stderr=subprocess.PIPE,
                               start_new_session=True)
    os.close(to_door_r)
    os.close(from_door_w)
    sink, marks = bytearray(), []
    read_available(from_door_r, 3.0, sink)
    feed(lambda b: os.write(to_door_w, b), from_door_r, typed, sink, marks)
    os.close(to_door_w)  # the caller hangs up
    code = finish(process, from_door_r, sink)
    os.close(from_door_r)
    return code, bytes(sink), process.stderr.read(), marks


def screens_of(data, marks, cp437):
    """The screen a terminal emulator shows at each mark: text, then a colour every 8 cells."""
    import pyte
    screen = pyte.Screen(80, 25)
    stream = pyte.Stream(screen) if cp437 else pyte.ByteStream(screen)
    shots, done = [], 0
    for mark in marks + [len(data)]:
        piece = data[done:mark]
        stream.feed(piece.decode("cp437") if cp437 else piece)
        done = mark
        rows = []
        for y in range(25):
            line = screen.buffer[y]
            rows.append("".join(line[x].data for x in range(80)) + " | " +
                        " ".join(f"{line[x].fg}/{line[x].bg}" for x in range(0, 80, 8)))
        shots.append(rows)
    return shots


def keep(work, name, result, cp437=False):
    code, data, log, marks = result
    with open(os.path.join(work, name + ".bytes"), "wb") as out:
        out.write(data)
    log = re.sub(rb"\d{8}-\d{6}[-0-9a-z.]*", b"<time>", log)
    log = re.sub(rb"/tmp/[^ \n]*", b"<dir>", log)
    with open(os.path.join(work, name + ".result"), "w") as out:
        out.write(f"exit {code}\n--- log\n{log.decode('latin-1')}\n")
        for number, rows in enumerate(screens_of(data, marks, cp437)):
            out.write(f"--- screen after step {number + 1}\n" + "\n".join(rows) + "\n")


def real_time_runs(build, out):
    styles = [("truecolour", {"TERM": "xterm-256color", "COLORTERM": "truecolor"}, []),
              ("256", {"TERM": "xterm-256color"}, []),
              ("16", {"TERM": "xterm"}, []),
              ("linux", {"TERM": "linux"}, []),
              ("cp437", {"TERM": "ansi"}, ["--cp437"]),
              ("baud", {"TERM": "xterm-256color"}, ["--baud", "19200"])]
    for name, env, args in styles:
        work = os.path.join(out, "terminal_" + name)
        keep(work, "run", terminal_run(build, work, env, args, TOUR_TYPED + QUIT_TYPED), cp437=name == "cp437")
    work = os.path.join(out, "terminal_form")
    keep(work, "run", terminal_run(build, work, {"TERM": "xterm-256color"}, [], FORM_TYPED + QUIT_TYPED))
    work = os.path.join(out, "telnet")
    keep(work, "run", socket_call(build, work, ["--telnet", "--inbox", "inbox"], FORM_TYPED + QUIT_TYPED,
                                  telnet_type="XTERM-256COLOR"))
    work = os.path.join(out, "door32_socket")
    keep(work, "run", socket_call(build, work, ["--door", "DOOR32.SYS", "--inbox", "inbox"], FORM_TYPED + QUIT_TYPED,
                                  pass_socket=True), cp437=True)
    work = os.path.join(out, "door_pipes")
    keep(work, "run", pipe_door(build, work, FORM_TYPED), cp437=True)


def files_of(folder):
    found = {}
    for root, _, names in os.walk(folder):
        for name in names:
            path = os.path.join(root, name)
            relative = os.path.relpath(path, folder)
            relative = re.sub(r"\d{8}-\d{6}[-0-9a-z.]*", "<time>", relative)
            found[relative] = path
    return found


def wav_content(data):
    """The format and the samples of a WAV file, whatever chunks surround them."""
    chunks, at = {}, 12
    while at + 8 <= len(data):
        size = int.from_bytes(data[at + 4:at + 8], "little")
        chunks[data[at:at + 4]] = data[at + 8:at + 8 + size] if size != 0xFFFFFFFF else data[at + 8:]
        at += 8 + size + (size & 1)
    return chunks.get(b"fmt "), chunks.get(b"data")


def steady(text):
    """A real-time run's screens without what moves with the wall clock: the ticker (row 22,
    columns 22-59), the level meters (rows 12-21, columns 2-10 and 71-79) and the colours
    (the menu's highlight fades); the text of everything else stays."""
    out, row = [], -1
    for line in text.splitlines():
        if line.startswith("--- screen"):
            row = 0
            out.append(line)
            continue
        if row < 0 or row >= 25:
            out.append(line)
            continue
        cells = list(line.split(" | ")[0].ljust(80))
        if row == 21:
            cells[21:59] = "*" * 38
        if 11 <= row <= 20:
            cells[1:10] = "*" * 9
            cells[70:79] = "*" * 9
        out.append("".join(cells))
        row += 1
    return "\n".join(out)


def compare(a, b, *more_of_a, steady_screens=False):
    noisy = {}
    for a2 in more_of_a:
        for relative, path in files_of(a).items():
            other = files_of(a2).get(relative)
            if relative.endswith(".result") and other:
                first, second = open(path).read().splitlines(), open(other).read().splitlines()
                noisy.setdefault(relative, set()).update(
                    i for i in range(min(len(first), len(second))) if first[i] != second[i])
    left, right = files_of(a), files_of(b)
    differences = 0
    for relative in sorted(set(left) | set(right)):
        if relative not in left or relative not in right:
            print(f"only in {'the first' if relative in left else 'the second'}: {relative}")
            differences += 1
            continue
        if relative.endswith(".bytes"):
            continue  # the wall clock's: compared through the screen in .result
        first, second = open(left[relative], "rb").read(), open(right[relative], "rb").read()
        if relative.endswith(".wav"):
            first, second = wav_content(first), wav_content(second)
        else:  # where each run was kept, and the times and process numbers in names
            first, second = (re.sub(rb"\d{8}-\d{6}[-0-9a-zA-Z.]*", b"<time>", text.replace(folder.encode(), b"<out>"))
                             for text, folder in ((first, a), (second, b)))
        if relative.endswith(".result") and steady_screens:
            first, second = (steady(text.decode("utf-8", "replace")).encode() for text in (first, second))
        if relative.endswith(".result") and relative in noisy:
            first_lines, second_lines = first.decode("latin-1").splitlines(), second.decode("latin-1").splitlines()
            skip = noisy[relative]
            if len(first_lines) != len(second_lines) or any(
                    first_lines[i] != second_lines[i] for i in range(len(first_lines)) if i not in skip):
                print(f"differs: {relative}")
                differences += 1
            continue
        if first != second:
            print(f"differs: {relative}")
            differences += 1
    print(f"{len(set(left) | set(right))} files, {differences} differences")
    return differences == 0


def main():
    if len(sys.argv) >= 4 and sys.argv[1] == "run":
        build, out = os.path.abspath(sys.argv[2]), os.path.abspath(sys.argv[3])
        shutil.rmtree(out, ignore_errors=True)
        os.makedirs(out)
        headless_runs(build, out)
        real_time_runs(build, out)
        return 0
    folders = [a for a in sys.argv[2:] if a != "--steady"]
    if len(sys.argv) >= 4 and sys.argv[1] == "compare" and len(folders) >= 2:
        return 0 if compare(*folders, steady_screens="--steady" in sys.argv[2:]) else 1
    print(__doc__, file=sys.stderr)
    return 2


if __name__ == "__main__":
    sys.exit(main())
