#!/usr/bin/env python3
"""KD20 started on a circuit as a user starts it, timed until its window shows the circuit.

    dbus-run-session -- /usr/bin/python3 bench/app/kd20_window_bench.py \
        build/bin/KD20 CIRCUIT.kd2 [RUNS [PICTURE.png]]

On an X server of its own (Xvfb, xcb platform), with a home and settings of its own, KD20
is started RUNS times (default 7) on the circuit, after one start that is not counted (it
builds the CAM library's index, as a user's first start does). Each start is timed by the
wall clock from the moment the process is made:
  window   KD20's main window (the one whose caption names the circuit) is first shown
  circuit  the window first shows what it shows once it has settled (its picture equal to
           the one it keeps for two seconds): the circuit drawn
Prints every start and the medians; PICTURE.png, when given, gets what the window showed
at the end of the last start. The 16-chip bench circuit is written by
`build/bench/circuit_file_bench --write-circuit PATH`.

A benchmark, never a test: the figures depend on the machine and its load.
"""
import hashlib
import os
import statistics
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "app",
                                "ui", "tests"))
import desktop_session  # noqa: E402

SETTLED = 2.0   # seconds the picture stays the same
LIMIT = 60.0    # seconds a start may take at most


def window_of(env, pid, caption):
    """The shown window of the process whose caption holds the text, or None."""
    ids = desktop_session.xdotool(env, "search", "--all", "--onlyvisible", "--pid", str(pid),
                                  "--name", caption).split()
    return ids[0] if ids else None


def box_of(env, window_id):
    values = dict(line.split("=", 1) for line in desktop_session.xdotool(
        env, "getwindowgeometry", "--shell", window_id).split())
    left, top = int(values["X"]), int(values["Y"])
    width, height = int(values["WIDTH"]), int(values["HEIGHT"])
    right = min(left + width, desktop_session.SCREEN[0])
    bottom = min(top + height, desktop_session.SCREEN[1])
    return max(left, 0), max(top, 0), right - max(left, 0), bottom - max(top, 0)


def one_start(program, circuit, env, display, picture=None):
    """(seconds to the window, seconds to the circuit) of one start; the settled picture
    goes to the file picture when one is named."""
    caption = os.path.splitext(os.path.basename(circuit))[0]
    start = time.monotonic()
    kd20 = subprocess.Popen([program, circuit], env=env, stdout=subprocess.DEVNULL,
                            stderr=subprocess.DEVNULL)
    try:
        window = None
        while window is None:
            if time.monotonic() - start > LIMIT or kd20.poll() is not None:
                raise RuntimeError("KD20 showed no window for " + circuit)
            window = window_of(env, kd20.pid, caption)
        shown = time.monotonic() - start
        pictures = []  # (seconds since the start, (box, digest of the window's picture))
        changed = shown  # when the picture last differed from the one before
        while True:
            now = time.monotonic() - start
            try:
                box = box_of(env, window)
                shot = desktop_session.grab(display, box)
                seen = (box, hashlib.sha1(shot.rgb).digest())
            except (RuntimeError, KeyError, ValueError):
                seen = None  # the window is being remade
            if not pictures or seen != pictures[-1][1]:
                changed = now
            pictures.append((now, seen))
            if seen and now - changed >= SETTLED:
                break
            if now > LIMIT:
                raise RuntimeError("KD20's window did not settle")
        circuit_time = next(t for t, p in pictures if p == pictures[-1][1])
        if picture:
            shot.save_png(picture)
        return shown, circuit_time
    finally:
        kd20.terminate()
        try:
            kd20.wait(timeout=20)
        except subprocess.TimeoutExpired:
            kd20.kill()
            kd20.wait()


def main():
    if len(sys.argv) not in (3, 4, 5):
        sys.exit(__doc__)
    program, circuit = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    runs = int(sys.argv[3]) if len(sys.argv) >= 4 else 7
    picture = os.path.abspath(sys.argv[4]) if len(sys.argv) == 5 else None
    server, display = desktop_session.start_x_server()
    try:
        with tempfile.TemporaryDirectory(prefix="kd20_window_bench_") as work:
            env = desktop_session.session_environment(os.path.join(work, "session"), display)
            first = one_start(program, circuit, env, display)
            print("first start (not counted): window %.3f s, circuit %.3f s" % first)
            times = []
            for k in range(runs):
                times.append(one_start(program, circuit, env, display,
                                       picture if k == runs - 1 else None))
                print("start %d: window %.3f s, circuit %.3f s" % ((k + 1,) + times[-1]))
            print("median of %d starts: window %.3f s, circuit %.3f s" % (
                runs, statistics.median(t[0] for t in times),
                statistics.median(t[1] for t in times)))
    finally:
        server.terminate()
        server.wait()


if __name__ == "__main__":
    main()
