#!/usr/bin/env python3
"""A caller of a board's DOOR32 door, for make windows-test: connects to the board's port on
127.0.0.1, waits for the menu, opens the form, types it (a burst, as a client sends a paste),
saves it and leaves by the menu's last item, then reads until the door closes the line.

  door_call.py caller PORT
      the caller alone (the board is tests/windows/board.exe under Wine)
  door_call.py hang-up PORT
      a caller who hangs up in the middle of the form
  door_call.py board PORT NODE_DIR KOVAPPLY ARGS...
      the board too, as a Linux board runs a door: takes the caller, writes DOOR32.SYS with
      the socket's descriptor and runs KOVAPPLY --door DOOR32.SYS ARGS... with it inherited

Exits 0 when the call went as it should (an error says where it did not), and with the door's
code when it played the board."""
import os
import re
import socket
import subprocess
import sys
import time

FIELDS = ["Zed Kool", "Void Crew", "Alfred", "03-14-77", "12 Nowhere Lane", "1234 AB", "Nowhere / Oz",
          "+31-555-0101", "+31-555-010"]
TYPED_FORM = "".join(field + "\r" for field in FIELDS) + "ny" + "KOV, NULL\r" + "Coding in asm\r" + \
    "Because I code fast\r" + "Y"


def shown(data):
    """The text of what arrived, without the terminal's sequences and telnet's commands."""
    return re.sub(rb"\x1b\[[0-9;?]*[ -/]*[@-~]|\xff[\xfb-\xfe].|\xff\xfa.*?\xff\xf0", b"", data, flags=re.S)


def read_until(connection, wanted, seconds):
    """What arrives until its text has wanted; an error when the time is up or the door closed."""
    seen = b""
    until = time.monotonic() + seconds
    while wanted.encode() not in shown(seen):
        left = until - time.monotonic()
        if left <= 0:
            raise TimeoutError("no %r within %s s; last bytes %r" % (wanted, seconds, seen[-200:]))
        connection.settimeout(left)
        try:
            data = connection.recv(65536)
        except socket.timeout:
            continue
        if not data:
            raise ConnectionError("the door closed the line before %r" % wanted)
        seen += data
    return seen


def drain(connection, seconds):
    until = time.monotonic() + seconds
    while True:
        left = until - time.monotonic()
        if left <= 0:
            return True
        connection.settimeout(left)
        try:
            if not connection.recv(65536):
                return False  # closed
        except socket.timeout:
            pass


def call(connection):
    read_until(connection, "HELP ME!", 30)
    connection.sendall(b"\r")
    read_until(connection, "Handle:", 5)
    connection.sendall(TYPED_FORM.encode())
    read_until(connection, "UPL0AD APPLY.KOV", 15)
    for keys, pause in ((b"x", 0.5), (b"\x1b[B", 0.1), (b"\x1b[B\x1b[B\x1b[B", 0.3), (b"\r", 1.0), (b"x", 0)):
        connection.sendall(keys)
        drain(connection, pause)
    # The door ends and closes the line (where the board holds it too, only the board's end
    # closes it).
    drain(connection, 10)


def hang_up(connection):
    read_until(connection, "HELP ME!", 30)
    connection.sendall(b"\r")
    read_until(connection, "Handle:", 5)
    connection.sendall(b"Zed Ko")
    drain(connection, 0.5)


def connect(port):
    until = time.monotonic() + 30
    while True:
        try:
            return socket.create_connection(("127.0.0.1", port), timeout=5)
        except OSError:
            if time.monotonic() > until:
                raise
            time.sleep(0.2)


def main():
    mode, port = sys.argv[1], int(sys.argv[2])
    if mode in ("caller", "hang-up"):
        with connect(port) as connection:
            (call if mode == "caller" else hang_up)(connection)
        return 0
    node, program, arguments = sys.argv[3], sys.argv[4], sys.argv[5:]
    listener = socket.create_server(("127.0.0.1", port))
    caller = connect(port)
    door_side, _ = listener.accept()
    listener.close()
    with open(os.path.join(node, "DOOR32.SYS"), "w", newline="\r\n") as dropfile:
        dropfile.write("2\n%d\n38400\nMystic 1.12 A47\n17\nZed Kool\nzed\n20\n45\n1\n3\n" % door_side.fileno())
    door = subprocess.Popen([program, "--door", "DOOR32.SYS"] + arguments, cwd=node,
                            pass_fds=[door_side.fileno()], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    door_side.close()
    with caller:
        call(caller)
    return door.wait(30)


if __name__ == "__main__":
    sys.exit(main())
