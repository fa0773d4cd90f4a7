#!/usr/bin/env python3
"""The window's program started from a terminal: a pseudo-terminal of its
own (its controlling terminal and foreground, on standard input, output and
error), the questions answered in the window.

  on_terminal.py PROGRAM FOLDER

The terminal must show one line saying that the questions are in the
window, and what is typed into the terminal meanwhile (an answer, as a user
waiting there would type it) must not be left for the shell once the
program has ended.  Every wait ends at a deadline.
"""
import fcntl
import os
import pty
import select
import subprocess
import sys
import termios
import time

LINE = b"fractal-landscape: the questions are in the window (--terminal asks them here)\r\n"
TYPED = b"30\n"


def fail(message, output=b""):
    sys.exit("FAIL: %s\n--- terminal\n%r" % (message, output))


def read_until(master, output, done, seconds):
    deadline = time.monotonic() + seconds
    while not done(output) and time.monotonic() < deadline:
        ready, _, _ = select.select([master], [], [], 0.1)
        if ready:
            try:
                output += os.read(master, 4096)
            except OSError:  # the other side has gone
                break
    return output


def main():
    program, folder = sys.argv[1:3]
    master, slave = pty.openpty()

    def attach():
        os.setsid()
        fcntl.ioctl(slave, termios.TIOCSCTTY, 0)
        for fd in (0, 1, 2):
            os.dup2(slave, fd)

    child = subprocess.Popen([program, "--seed", "5"], cwd=folder, preexec_fn=attach,
                             stdin=slave, stdout=slave, stderr=slave, close_fds=True)
    output = read_until(master, b"", lambda out: LINE in out, 20)
    if LINE not in output:
        child.kill()
        fail("the terminal was not told where the questions are", output)
    found = subprocess.run(["timeout", "20", "xdotool", "search", "--sync", "--onlyvisible",
                            "--pid", str(child.pid)], capture_output=True, text=True)
    window = found.stdout.split()[:1]
    if not window:
        child.kill()
        fail("no window appeared", output)
    # Typed into the terminal, which the program does not read.
    os.write(master, TYPED)
    output = read_until(master, output, lambda out: b"30\r\n" in out, 5)
    subprocess.run(["xdotool", "windowfocus", "--sync", window[0]], capture_output=True)
    subprocess.run(["xdotool", "type", "--delay", "40", "--", "-1"], check=True)
    subprocess.run(["xdotool", "key", "Return"], check=True)
    try:
        code = child.wait(timeout=20)
    except subprocess.TimeoutExpired:
        child.kill()
        fail("the program did not end", output)
    output = read_until(master, output, lambda out: False, 0.3)
    if code != 0:
        fail("the program ended with %d, not 0" % code, output)
    shown = output.replace(b"30\r\n", b"", 1)
    if shown != LINE:
        fail("the terminal shows more than the one line", output)
    os.set_blocking(slave, False)
    try:
        left = os.read(slave, 100)
    except BlockingIOError:
        left = b""
    if left:
        fail("%r typed into the terminal is left for the shell" % left, output)
    print("PASS")


main()
