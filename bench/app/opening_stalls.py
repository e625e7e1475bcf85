#!/usr/bin/env python3
"""The main thread's longest stall when each surface of the running tovra opens, first and
second time in a session, at 100,000 clips (10,000 under TOVRA_BENCH_QUICK).

Usage: opening_stalls.py <build folder>   (run it under scripts/run-x11.sh)
TOVRA_BENCH_PROGRAM names another tovra to measure (a build from before a change).

A fresh home whose vault tovra_seed_vault fills, a tray host (trayer) for tovra's icon, and
tovra started with TOVRA_TRACE=geometry,stall: its 1 ms main-thread heartbeat writes every gap
of 8 ms or more as "stall <ms> cpu=<ms> end=<CLOCK_MONOTONIC ns>" (app/StallTrace), and the
geometry lines say where its buttons are. Then, twice in the same session, as a user opens
them with xdotool: the popover (a click on the tray icon), the launcher (Shift+Super+V), the
library (the popover's Library button), the selected link's "Load website preview" (or
"Retry preview" where a load went before), and the gallery (Alt+Super+V); each is left
2.5-3 s and closed. An opening's figure is the longest stall that ended from its click or key
to the end of that time, with the main thread's own CPU time in it (what other work on the
machine does not lengthen). Three sessions (TOVRA_BENCH_SESSIONS), each a fresh start on a
fresh copy of the vault and settings; a figure is the median session's, the worst beside it.
Reference: the longest stall over the same time with tovra at rest before anything opened.
Target: no stall of 50 ms or more.

Prints "FIGURE|figure|value|reference|ratio|target|met" lines; progress goes to stderr. Every
process started here is ended here; the home is removed.
"""
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from program_figures import figure, fresh_environment, seed, start_tray_host, traced_frame  # noqa: E402

SETTLE_S = 2.5
TARGET_MS = 50.0


def log(message):
    print(f"opening stalls: {message}", file=sys.stderr, flush=True)


class Session:
    def __init__(self, program, environment, root):
        self.environment = environment
        self.errors = open(os.path.join(root, "tovra.err"), "w+")
        self.tovra = subprocess.Popen([program], env=environment, stdout=subprocess.DEVNULL, stderr=self.errors)
        self.copies = []

    def text(self):
        self.errors.flush()
        with open(self.errors.name, errors="replace") as f:
            return f.read()

    def wait(self, condition, seconds=60):
        deadline = time.monotonic() + seconds
        while time.monotonic() < deadline:
            if condition():
                return True
            if self.tovra.poll() is not None:
                return False
            time.sleep(0.05)
        return False

    def xdo(self, *arguments):
        return subprocess.run(["xdotool", *arguments], env=self.environment, capture_output=True, text=True).stdout

    def copy(self, text):
        """Owns the clipboard with `text` (xclip stays until another copy takes it)."""
        clip = subprocess.Popen(["xclip", "-selection", "clipboard", "-quiet"], env=self.environment,
                                stdin=subprocess.PIPE, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        clip.stdin.write(text.encode())
        clip.stdin.close()
        self.copies.append(clip)

    def frame(self, window):
        """The last complete geometry frame of `window`: (kind, x, y, width, height, name)."""
        return traced_frame(self.text(), window)

    def part(self, window, kind, name):
        for k, x, y, w, h, n in self.frame(window):
            if k == kind and n.startswith(name) and w > 0 and h > 0:
                return (x + w // 2, y + h // 2)
        return None

    def shown(self, name):
        """Centres and sizes of tovra's viewable top-level windows titled `name`."""
        tree = subprocess.run(["xwininfo", "-root", "-tree"], env=self.environment, capture_output=True,
                              text=True).stdout
        found = []
        for line in tree.splitlines():
            m = re.match(r'^\s*(0x[0-9a-f]+) "(.*)": \("tovra" "Tovra"\)\s+(\d+)x(\d+)[+-]-?\d+[+-]-?\d+\s+\+(-?\d+)\+(-?\d+)',
                         line)
            if not m or m.group(2) != name:
                continue
            info = subprocess.run(["xwininfo", "-id", m.group(1)], env=self.environment, capture_output=True,
                                  text=True).stdout
            if "IsViewable" in info:
                w, h = int(m.group(3)), int(m.group(4))
                found.append((int(m.group(5)) + w // 2, int(m.group(6)) + h // 2, w, h))
        return found

    def icon(self):
        return next(((x, y) for x, y, w, h in self.shown("Tovra") if w <= 64 and h <= 64), None)

    def popover_open(self):
        return any(w > 64 for x, y, w, h in self.shown("Tovra"))

    def click(self, point):
        self.xdo("mousemove", str(point[0] + 1), str(point[1] + 1))
        self.xdo("mousemove", "--sync", str(point[0]), str(point[1]), "click", "1")

    def stalls(self, start, end):
        """(ms, cpu ms) of every stall that ended between the two CLOCK_MONOTONIC times."""
        found = []
        for line in self.text().splitlines():
            if line.startswith("tovra-trace: stall "):
                fields = line.split()
                at = int(fields[4][len("end="):]) / 1e9
                if start <= at <= end:
                    found.append((float(fields[2]), float(fields[3][len("cpu="):])))
        return found

    def measure(self, action, settle=SETTLE_S):
        start = time.monotonic()
        action()
        time.sleep(settle)
        time.sleep(0.05)  # the last gap's line
        return max(self.stalls(start, time.monotonic()), default=(0.0, 0.0))

    def stop(self):
        self.tovra.send_signal(signal.SIGTERM)
        try:
            self.tovra.wait(20)
        except subprocess.TimeoutExpired:
            self.tovra.kill()
            self.tovra.wait()
        for clip in self.copies:
            if clip.poll() is None:
                clip.terminate()
                clip.wait()


def openings(session, rounds=2):
    """{(surface, round): (ms, cpu ms)} over `rounds` openings of each surface."""
    measured = {}
    def by_shortcut(keys, window):
        """The stall of opening a panel with its shortcut; the panel is then closed with Escape."""
        stall = session.measure(lambda: session.xdo("key", "--clearmodifiers", keys))
        session.xdo("key", "Escape")
        session.wait(lambda: not session.shown(window), 10)
        time.sleep(0.5)
        return stall

    for round in range(1, rounds + 1):
        session.copy(f"https://example.com/tovra-openings/{round}")
        time.sleep(1.5)  # the copy is captured (the clipboard is polled every 200 ms) and listed

        session.xdo("mousemove", "100", "400")
        measured[("popover", round)] = session.measure(lambda: session.click(session.icon()))
        session.xdo("key", "Escape")
        session.wait(lambda: not session.popover_open(), 10)
        time.sleep(0.5)

        measured[("launcher", round)] = by_shortcut("shift+super+v", "Tovra Quick Paste")

        session.click(session.icon())
        if not session.wait(lambda: session.part("Tovra", "button", "Library") is not None, 20):
            raise RuntimeError("the popover shows no Library button")
        measured[("library", round)] = session.measure(
            lambda: session.click(session.part("Tovra", "button", "Library")), 3.0)
        # The selected clip is a link; its preview button, or Retry where a load went before (offline).
        def preview_button():
            return (session.part("Tovra Library", "button", "Load website preview")
                    or session.part("Tovra Library", "button", "Retry preview"))
        if not session.wait(lambda: preview_button() is not None, 20):
            raise RuntimeError("the library shows no website preview button: "
                               + "; ".join(" ".join(map(str, p)) for p in session.frame("Tovra Library")[:12]))
        measured[("preview", round)] = session.measure(lambda: session.click(preview_button()), 3.0)
        session.xdo("key", "alt+F4")
        if not session.wait(lambda: not session.shown("Tovra Library"), 10):
            raise RuntimeError("the library did not close")
        time.sleep(0.5)

        measured[("gallery", round)] = by_shortcut("alt+super+v", "Tovra Gallery")
    return measured


NAMES = {
    "popover": "the popover (tray icon click)",
    "launcher": "the launcher (Shift+Super+V)",
    "library": "the library window (popover's Library)",
    "preview": "the library's website preview button",
    "gallery": "the gallery (Alt+Super+V)",
}


def one_session(program, environment, root, seeded):
    """One start of tovra on a fresh copy of the vault: ({(surface, round): (ms, cpu)}, at rest)
    or (None, None) when it failed."""
    for folder in ("data", "config", "cache"):
        shutil.rmtree(os.path.join(root, folder), ignore_errors=True)
    shutil.copytree(seeded, os.path.join(root, "data", "Tovra"))
    os.makedirs(os.path.join(root, "config", "Tovra"))
    with open(os.path.join(root, "config", "Tovra", "Tovra.conf"), "w") as settings:
        settings.write("[General]\ndidOnboard=true\nlastReleaseAcknowledged=2.1.0\nlibraryViewMode=list\n")
    tray = start_tray_host(root)
    session = Session(program, environment, root)
    try:
        if not session.wait(lambda: "capturing into" in session.text(), 300):
            log("tovra did not start capturing:\n" + session.text()[-2000:])
            return None, None
        if not session.wait(lambda: session.icon() is not None, 30):
            log("no tray icon:\n" + session.text()[-2000:])
            return None, None
        time.sleep(5)
        rest = session.measure(lambda: None)
        return openings(session), rest
    except RuntimeError as error:
        log(str(error))
        return None, None
    finally:
        session.stop()
        if tray:
            tray.terminate()
            tray.wait()


def main():
    build = os.path.abspath(sys.argv[1])
    program = os.environ.get("TOVRA_BENCH_PROGRAM") or os.path.join(build, "app", "tovra")
    clips = 10000 if os.environ.get("TOVRA_BENCH_QUICK") else 100000
    root = tempfile.mkdtemp(prefix="tovra-openings-")
    environment = fresh_environment(root)
    environment["TOVRA_TRACE"] = "geometry,stall"
    seeded = os.path.join(root, "seeded")
    sessions = int(os.environ.get("TOVRA_BENCH_SESSIONS", "3"))
    results, rests = [], []
    status = 0
    try:
        log(f"seeding {clips} clips")
        if not seed(build, seeded, clips):
            return 1
        for number in range(sessions):
            log(f"session {number + 1} of {sessions}")
            measured, rest = one_session(program, environment, root, seeded)
            if measured is None:
                status = 1
                break
            results.append(measured)
            rests.append(rest)
    finally:
        shutil.rmtree(root, ignore_errors=True)
    if status == 0:
        # The median session of each figure (by the stall's length), with the worst beside it.
        def median(values):
            return sorted(values)[len(values) // 2]
        rest = median(rests)
        reference = f"at rest {rest[0]:.0f} ms (CPU {rest[1]:.0f} ms)"
        for round, which in ((1, "first"), (2, "second")):
            for surface, name in NAMES.items():
                values = [measured[(surface, round)] for measured in results]
                ms, cpu = median(values)
                worst = max(values)
                figure(f"longest main-thread stall, {which} opening of {name}, {clips} clips, median of {len(values)} sessions",
                       f"{ms:.0f} ms (its CPU {cpu:.0f} ms; worst {worst[0]:.0f} ms, CPU {worst[1]:.0f} ms)", reference, "-",
                       "< 50 ms", ms < TARGET_MS)
    load = open("/proc/loadavg").read().split()[:3]
    log(f"load average at the end: {' '.join(load)}")
    return status


if __name__ == "__main__":
    sys.exit(main())
