#!/usr/bin/env python3
"""Figures of the running tovra program, measured on the X display this runs on.

Usage: program_figures.py <build folder>   (run it under scripts/run-x11.sh)

1. The reference: clipboard hand-off between two X clients (xclip copy, then `xclip -o`
   until it reads the copy back), before tovra runs.
2. tovra on a fresh home with an empty vault: CPU over 30 s of idle with capture running
   (utime + stime from /proc/<pid>/stat), VmRSS and VmHWM after that, then capture latency
   over 50 xclip copies (see bench/app/CaptureProbe.cpp for how the commit is observed).
3. A second fresh home whose vault is first filled with 100,000 generated clips under the
   key files tovra finds there: the time from starting tovra to its "capturing" line
   (unlocked, newest clips published, capture running), median of START_RUNS launches;
   then tovra started on it with a tray host (trayer) showing its icon: idle CPU, VmRSS and
   VmHWM.
   The floor of the start: START_RUNS launches on a home whose vault holds no clip (made
   the same way, so everything but the clips is alike) and the vault's own read of the
   newest 1,000 clips on the large vault (tovra_search_floor, tovra stopped). After the idle
   figures tovra is started again on it (with the geometry and state traces) and a user's walk
   opens, searches and closes the popover, the launcher, the library and the gallery;
   VmRSS RELEASE_SECONDS after the last closed is the memory back at rest, against VmRSS once
   the start settled.
4. A third fresh home: one 40 MiB text copy (Base64 lines, flagged as holding secrets), the
   time until its row is committed and the peak resident memory (VmHWM) above the idle
   VmRSS before it; then small copies, whose lists now hold the large clip.

Prints "FIGURE|figure|value|reference|ratio|target|met" lines (bench/app/figures_table.py
gathers them); progress goes to stderr. Every process started here is ended here.
"""
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time

COPIES = int(os.environ.get("TOVRA_BENCH_COPIES", "50"))
IDLE_SECONDS = float(os.environ.get("TOVRA_BENCH_IDLE_SECONDS", "30"))
LARGE_VAULT_CLIPS = int(os.environ.get("TOVRA_BENCH_CLIPS", "100000"))
SETTLE_SECONDS = 5.0  # after "capturing": the first list refresh and Qt's start-up settle
START_DEADLINE = 180.0

LATENCY_P50_TARGET_MS = 150.0
LATENCY_P95_TARGET_MS = 250.0
IDLE_CPU_TARGET_PERCENT = 0.5
RSS_TARGET_MB = 60.0
LARGE_COPY_MIB = int(os.environ.get("TOVRA_BENCH_LARGE_MIB", "40"))
LARGE_COPIES_AFTER = 10
LARGE_CAPTURE_TARGET_MS = 5000.0
LARGE_PEAK_FACTOR = 4.0
START_RUNS = int(os.environ.get("TOVRA_BENCH_START_RUNS", "7"))
# TOVRA_BENCH_ONLY=start measures only the start on the large vault, with its floor; =panels
# only the memory after the surfaces on it.
ONLY = os.environ.get("TOVRA_BENCH_ONLY", "")
# Start on the large vault: at most the start on an empty one plus this many of the vault's
# own newest-clips read (what the first refresh before capture cannot go below).
START_READ_FACTOR = 1.2
FLOOR_REPEATS = 5
# What each surface is searched for: common words of the generated clips, so each search lists
# many of them.
PANEL_SEARCHES = {"popover": "the", "launcher": "an", "library": "com", "gallery": "the"}
PANEL_OPEN_SECONDS = 2.0  # for a search's answer (or a window's first screen) to show
RELEASE_SECONDS = 10.0  # memory taken by an open surface is given back within this after it closes
PANELS_TARGET_FACTOR = 1.25
# A tovra window in `xwininfo -root -tree`: id, name, size, position.
WINDOW_LINE = re.compile(r'^\s*(0x[0-9a-f]+) "(.*)": \("tovra" "Tovra"\)\s+(\d+)x(\d+)[+-]-?\d+[+-]-?\d+\s+'
                         r'\+(-?\d+)\+(-?\d+)')


def log(message):
    print(f"program figures: {message}", file=sys.stderr, flush=True)


def figure(name, value, reference="-", ratio="-", target="-", met=None):
    verdict = "-" if met is None else ("yes" if met else "NO")
    print(f"FIGURE|{name}|{value}|{reference}|{ratio}|{target}|{verdict}", flush=True)


def parse_probe(output):
    values = {}
    for line in output.splitlines():
        key, _, value = line.partition(" ")
        if key in ("p50_ms", "p95_ms", "failures", "copies", "large_ms", "after_p50_ms", "after_max_ms",
                   "after_failures"):
            values[key] = float(value)
    return values


def run_probe(build, arguments, environment, expected="p50_ms"):
    probe = os.path.join(build, "bench-tools", "tovra_capture_probe")
    result = subprocess.run([probe, *arguments], env=environment, capture_output=True, text=True, timeout=600)
    if result.stderr:
        sys.stderr.write(result.stderr)
    values = parse_probe(result.stdout)
    if result.returncode != 0 or expected not in values:
        log(f"{' '.join(arguments[:1])} probe failed (exit {result.returncode})")
    return values


def fresh_environment(root):
    """A home of its own: no settings, keys or vault from anyone else."""
    environment = dict(os.environ)
    for name in ("TOVRA_DEMO", "QT_QPA_PLATFORM", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"):
        environment.pop(name, None)
    environment["HOME"] = root
    environment["XDG_DATA_HOME"] = os.path.join(root, "data")
    environment["XDG_CONFIG_HOME"] = os.path.join(root, "config")
    environment["XDG_CACHE_HOME"] = os.path.join(root, "cache")
    runtime = os.path.join(root, "runtime")
    os.makedirs(runtime, mode=0o700)
    environment["XDG_RUNTIME_DIR"] = runtime
    return environment


def cpu_ticks(pid):
    with open(f"/proc/{pid}/stat") as f:
        # The command name may hold spaces and parentheses: fields count from the last ")".
        fields = f.read().rsplit(")", 1)[1].split()
    return int(fields[11]) + int(fields[12])  # utime, stime (fields 14 and 15)


def memory_kib(pid):
    values = {}
    try:
        with open(f"/proc/{pid}/status") as f:
            for line in f:
                key, _, rest = line.partition(":")
                if key in ("VmRSS", "VmHWM"):
                    values[key] = int(rest.split()[0])
    except OSError:
        log("tovra is gone; no memory figures")
        return {}
    return values


def on_cpus(cpus):
    """For Popen's preexec_fn: the child runs only on `cpus` (None: wherever this may run)."""
    return (lambda: os.sched_setaffinity(0, cpus)) if cpus else None


class Tovra:
    """tovra started on a home; stopped with SIGTERM (SIGKILL after 20 s) when done."""

    def __init__(self, build, root, environment, cpus=None):
        """`cpus`: the only CPUs tovra may run on (all the benchmark's when None)."""
        self.stdout = open(os.path.join(root, "tovra.out"), "w+")
        self.stderr = open(os.path.join(root, "tovra.err"), "w+")
        self.process = subprocess.Popen([os.path.join(build, "app", "tovra")], env=environment,
                                        stdout=self.stdout, stderr=self.stderr, stdin=subprocess.DEVNULL,
                                        preexec_fn=on_cpus(cpus))
        self.pid = self.process.pid

    def error_text(self):
        self.stderr.flush()
        with open(self.stderr.name) as f:
            return f.read()

    def wait_until_capturing(self):
        deadline = time.monotonic() + START_DEADLINE
        while time.monotonic() < deadline:
            if "tovra: capturing into" in self.error_text():
                return True
            if self.process.poll() is not None:
                break
            time.sleep(0.05)
        log("tovra did not start capturing:\n" + self.error_text())
        return False

    def alive(self):
        return self.process.poll() is None

    def stop(self):
        if self.process.poll() is None:
            self.process.send_signal(signal.SIGTERM)
            try:
                self.process.wait(timeout=20)
            except subprocess.TimeoutExpired:
                log("tovra ignored SIGTERM for 20 s; killing it")
                self.process.kill()
                self.process.wait()
        self.stdout.close()
        self.stderr.close()
        return self.process.returncode


def start_to_capturing_ms(build, environment):
    """Milliseconds from spawning tovra to its "capturing" line on stderr (read as it
    arrives through a pipe); None when it never got there."""
    start = time.monotonic()
    process = subprocess.Popen([os.path.join(build, "app", "tovra")], env=environment, stdout=subprocess.DEVNULL,
                               stderr=subprocess.PIPE, stdin=subprocess.DEVNULL)
    elapsed = None
    try:
        deadline = start + START_DEADLINE
        for line in process.stderr:
            if b"tovra: capturing into" in line:
                elapsed = (time.monotonic() - start) * 1000.0
                break
            if time.monotonic() > deadline:
                break
    finally:
        process.send_signal(signal.SIGTERM)
        try:
            process.wait(timeout=20)
        except subprocess.TimeoutExpired:
            process.kill()
            process.wait()
        process.stderr.close()
    return elapsed


def median_starts_ms(build, environments, runs):
    """For each environment, the median of `runs` launches to capturing (None when none got
    there) and the samples. The launches take turns, one on each environment, so a change of
    the machine's load meanwhile weighs on all of them alike."""
    samples = [[] for _ in environments]
    for _ in range(runs):
        for index, environment in enumerate(environments):
            elapsed = start_to_capturing_ms(build, environment)
            if elapsed is not None:
                samples[index].append(elapsed)
    return [(sorted(starts)[len(starts) // 2] if starts else None, starts) for starts in samples]


def newest_read_ms(build, vault):
    """The vault's own read of the newest 1,000 clips (median ms, warm), or None."""
    tool = os.path.join(build, "bench-tools", "tovra_search_floor")
    result = subprocess.run([tool, vault, str(FLOOR_REPEATS), ""], capture_output=True, text=True, timeout=900)
    sys.stderr.write(result.stderr)
    for line in result.stdout.splitlines():
        fields = line.split()
        if len(fields) == 4 and fields[0] == "floor":
            return float(fields[2])
    log(f"the newest-clips read failed (exit {result.returncode})")
    return None


def seed(build, vault, clips):
    """tovra_seed_vault's vault of `clips` clips at `vault`; for quick trials a copy of one made
    before, from TOVRA_BENCH_SEEDED/<clips> (see bench/README.md)."""
    made = os.path.join(os.environ.get("TOVRA_BENCH_SEEDED", ""), str(clips))
    if os.environ.get("TOVRA_BENCH_SEEDED") and os.path.exists(os.path.join(made, "vault.sqlite")):
        shutil.copytree(made, vault)
        return True
    seeded = subprocess.run([os.path.join(build, "bench-tools", "tovra_seed_vault"), vault, str(clips)],
                            capture_output=True, text=True)
    sys.stderr.write(seeded.stdout + seeded.stderr)
    return seeded.returncode == 0


def window_centres(name, environment):
    """Centres and sizes of the viewable tovra windows named `name`, from xwininfo."""
    tree = subprocess.run(["xwininfo", "-root", "-tree"], env=environment, capture_output=True, text=True,
                          timeout=30).stdout
    found = []
    for line in tree.splitlines():
        match = WINDOW_LINE.match(line)
        if not match or match.group(2) != name:
            continue
        details = subprocess.run(["xwininfo", "-id", match.group(1)], env=environment, capture_output=True,
                                 text=True, timeout=30).stdout
        if "IsViewable" not in details:
            continue
        width, height, left, top = (int(match.group(index)) for index in (3, 4, 5, 6))
        found.append((left + width // 2, top + height // 2, width, height))
    return found


def traced_frame(error_text, window):
    """The newest complete geometry frame of `window` in tovra's trace (TOVRA_TRACE naming
    "geometry"): its parts as (kind, x, y, width, height, name)."""
    newest, current = [], None
    for line in error_text.splitlines():
        if not line.startswith("tovra-trace: geometry "):
            continue
        rest = line[len("tovra-trace: geometry "):]
        if rest == f"begin {window}":
            current = []
        elif rest == f"end {window}":
            if current is not None:
                newest = current
            current = None
        elif current is not None:
            fields = rest.split(" ", 5)
            if len(fields) >= 5 and fields[1].lstrip("-").isdigit():
                current.append((fields[0], int(fields[1]), int(fields[2]), int(fields[3]), int(fields[4]),
                                fields[5] if len(fields) > 5 else ""))
    return newest


def traced_part(error_text, window, kind, name):
    """The centre of the newest traced geometry part `kind` whose name starts with `name` in
    `window`, or None."""
    for part_kind, left, top, width, height, part_name in traced_frame(error_text, window):
        if part_kind == kind and part_name.startswith(name):
            return left + width // 2, top + height // 2
    return None


def wait_for(condition, seconds=30.0):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        if condition():
            return True
        time.sleep(0.05)
    return False


class PanelWalk:
    """A user's walk through tovra's four surfaces with xdotool: the popover (a click on the tray
    icon), the launcher and the gallery (their shortcuts) and the library (the popover's Library
    link), each searched and closed as a user closes it."""

    def __init__(self, tovra, environment):
        self.tovra = tovra
        self.environment = environment

    def xdotool(self, *arguments):
        subprocess.run(["xdotool", *arguments], env=self.environment, capture_output=True, timeout=30)

    def click(self, at):
        # From elsewhere, as a hand comes: a pointer resting on the tray icon shows its tooltip.
        self.xdotool("mousemove", str(at[0] + 1), str(at[1] + 1))
        self.xdotool("mousemove", "--sync", str(at[0]), str(at[1]), "click", "1")

    def shown(self, name, size=None):
        return any(size is None or size(width, height) for _, _, width, height in window_centres(name, self.environment))

    def popover_shown(self):
        return self.shown("Tovra", lambda width, _: width == 372)

    def open_popover(self):
        icons = []
        if not wait_for(lambda: icons.extend((x, y) for x, y, width, height in window_centres("Tovra", self.environment)
                                             if width <= 64 and height <= 64) or icons):
            raise RuntimeError("no tray icon")
        self.xdotool("mousemove", "100", "400")
        self.click(icons[0])
        if not wait_for(self.popover_shown):
            raise RuntimeError("the popover never opened")

    def search(self, text):
        self.xdotool("type", "--delay", "60", text)
        time.sleep(PANEL_OPEN_SECONDS)

    def close_with(self, key, name, size=None):
        self.xdotool("key", key)
        if not wait_for(lambda: not self.shown(name, size)):
            raise RuntimeError(f"{name} did not close")

    def traced(self, window, kind, name):
        """Waits for the traced part's centre; raises when it never shows."""
        found = []
        if not wait_for(lambda: found.append(traced_part(self.tovra.error_text(), window, kind, name)) or
                        found[-1] is not None):
            raise RuntimeError(f"{window} never showed its {kind} {name}")
        return found[-1]

    def by_shortcut(self, surface, chord, window, settle):
        """Opens a panel with its shortcut, searches in it and closes it with Escape."""
        self.xdotool("key", "--clearmodifiers", chord)
        if not wait_for(lambda: self.shown(window)):
            raise RuntimeError(f"the {surface} never opened")
        time.sleep(settle)
        self.search(PANEL_SEARCHES[surface])
        self.close_with("Escape", window)

    def popover(self):
        self.open_popover()
        time.sleep(1.0)
        self.search(PANEL_SEARCHES["popover"])
        self.close_with("Escape", "Tovra", lambda width, _: width == 372)

    def launcher(self):
        self.by_shortcut("launcher", "shift+super+v", "Tovra Quick Paste", 1.0)

    def library(self):
        self.open_popover()
        self.click(self.traced("Tovra", "button", "Library"))
        field = self.traced("Tovra Library", "field", "LibrarySearch")
        time.sleep(PANEL_OPEN_SECONDS)
        self.click(field)
        self.search(PANEL_SEARCHES["library"])
        self.close_with("alt+F4", "Tovra Library")

    def gallery(self):
        self.by_shortcut("gallery", "alt+super+v", "Tovra Gallery", 1.5)


def memory_after_panels(build, root, environment):
    """tovra started with a tray host on the home of `environment`: VmRSS (KiB) once its start
    has settled (its first release of idle memory, SETTLE_SECONDS after capturing at the
    latest), then after each surface was opened, searched and closed, and RELEASE_SECONDS after
    the last one closed. Answers {"start": …, "after": …} (absent when not measured)."""
    if shutil.which("xdotool") is None or shutil.which("xwininfo") is None:
        log("xdotool or xwininfo is missing; no memory figure after the surfaces")
        return {}
    config = os.path.join(environment["XDG_CONFIG_HOME"], "Tovra")
    os.makedirs(config, exist_ok=True)
    # A user past the first run and this release's notes: no window is up after the start.
    with open(os.path.join(config, "Tovra.conf"), "w") as settings:
        settings.write("[General]\ndidOnboard=true\nlastReleaseAcknowledged=2.1.0\n")
    traced = dict(environment, TOVRA_TRACE="geometry,state")
    tray = start_tray_host(root)
    tovra = Tovra(build, root, traced)
    measured = {}
    try:
        if not tovra.wait_until_capturing():
            return measured
        released = lambda: "tovra-trace: state memory released" in tovra.error_text()
        wait_for(released, SETTLE_SECONDS + 25.0)
        time.sleep(SETTLE_SECONDS)
        measured["start"] = memory_kib(tovra.pid).get("VmRSS")
        log(f"VmRSS after the start settled: {mb(measured['start']):.1f} MB")
        walk = PanelWalk(tovra, traced)
        for name in ("popover", "launcher", "library", "gallery"):
            log(f"the {name}: opened, searched for {PANEL_SEARCHES[name]!r}, closed")
            getattr(walk, name)()
            log(f"VmRSS after the {name} closed: {mb(memory_kib(tovra.pid).get('VmRSS', 0)):.1f} MB")
        time.sleep(RELEASE_SECONDS)
        if tovra.alive():
            measured["after"] = memory_kib(tovra.pid).get("VmRSS")
            log(f"VmRSS {RELEASE_SECONDS:.0f} s later: {mb(measured['after']):.1f} MB")
    except (RuntimeError, subprocess.TimeoutExpired) as problem:
        log(f"the walk through the surfaces stopped: {problem}")
    finally:
        stop_with_tray(tovra, tray, "surfaces walked")
    return measured


def stop_with_tray(tovra, tray, what):
    """Stops tovra, then its tray host; False (with tovra's errors in the log) when tovra
    did not exit cleanly."""
    status = tovra.stop()
    if tray is not None:
        tray.terminate()
        tray.wait()
    if status != 0:
        log(f"tovra ({what}) exited with {status}:\n" + tovra.error_text())
    return status == 0


def panels_figure(measured):
    """Prints the memory figure after the surfaces; False when it was not measured."""
    name = (f"resident memory (VmRSS) {RELEASE_SECONDS:.0f} s after the popover, the launcher, the library "
            f"and the gallery were opened, searched and closed, {LARGE_VAULT_CLIPS:,} clips")
    target = f"<= {PANELS_TARGET_FACTOR}x after the start"
    if measured.get("after") is None or measured.get("start") is None:
        figure(name, "not measured", target=target, met=False)
        return False
    ratio = measured["after"] / measured["start"]
    figure(name, f"{mb(measured['after']):.1f} MB", f"after the start {mb(measured['start']):.1f} MB",
           f"{ratio:.2f}x", target, ratio <= PANELS_TARGET_FACTOR)
    return True


def start_tray_host(root):
    """trayer as the tray host, so tovra's icon really exists; None when it is missing."""
    if shutil.which("trayer") is None:
        log("trayer is not installed; tovra runs without a tray host")
        return None
    log_file = open(os.path.join(root, "trayer.log"), "w")
    return subprocess.Popen(["trayer", "--edge", "top", "--align", "right", "--widthtype", "request",
                             "--height", "24", "--SetDockType", "true"], stdout=log_file, stderr=log_file)


def start_session_bus():
    """A D-Bus session bus for every tovra here, as a desktop session has one (without it Qt's
    tray lookup starts a bus of its own on each launch). Answers its pid, or None."""
    if shutil.which("dbus-daemon") is None:
        log("dbus-daemon is not installed; tovra runs without a session bus")
        return None
    started = subprocess.run(["dbus-daemon", "--session", "--fork", "--print-address=1", "--print-pid=1"],
                             capture_output=True, text=True, timeout=30)
    lines = started.stdout.split()
    if started.returncode != 0 or len(lines) < 2:
        log("the session bus did not start: " + started.stderr)
        return None
    os.environ["DBUS_SESSION_BUS_ADDRESS"] = lines[0]
    return int(lines[1])


def idle_cpu_percent(tovra):
    """Share of one core tovra used over IDLE_SECONDS of doing nothing but capture."""
    ticks_per_second = os.sysconf("SC_CLK_TCK")
    try:
        start_ticks, start = cpu_ticks(tovra.pid), time.monotonic()
        time.sleep(IDLE_SECONDS)
        end_ticks, end = cpu_ticks(tovra.pid), time.monotonic()
    except OSError:
        return None
    if not tovra.alive():
        return None
    return 100.0 * (end_ticks - start_ticks) / ticks_per_second / (end - start)


def mb(kib):
    return kib * 1024 / 1e6


def seeded_home(build, roots, prefix, clips):
    """A fresh home (added to `roots`) whose vault holds `clips` generated clips: its folder, its
    environment and whether the vault was made."""
    root = tempfile.mkdtemp(prefix=prefix)
    roots.append(root)
    environment = fresh_environment(root)
    return root, environment, seed(build, os.path.join(environment["XDG_DATA_HOME"], "Tovra"), clips)


def starts_and_floor(build, roots):
    """The starts on the large vault, the median start on an empty one and the newest read on
    the large vault (each empty or None when it failed), and whether every vault was made."""
    _, empty_environment, empty_seeded = seeded_home(build, roots, "tovra-bench-start-empty-", 0)
    log(f"generating a vault of {LARGE_VAULT_CLIPS} clips")
    root, environment, seeded = seeded_home(build, roots, "tovra-bench-large-", LARGE_VAULT_CLIPS)
    vault = os.path.join(environment["XDG_DATA_HOME"], "Tovra")
    if not seeded:
        return [], None, None, False, root, environment
    if empty_seeded:
        log(f"start to capturing with no clips and with {LARGE_VAULT_CLIPS} clips, {START_RUNS} launches "
            "each, in turns")
        (empty_start, _), (_, starts) = median_starts_ms(build, [empty_environment, environment], START_RUNS)
    else:
        log(f"start to capturing with {LARGE_VAULT_CLIPS} clips, {START_RUNS} launches")
        (_, starts), = median_starts_ms(build, [environment], START_RUNS)
        empty_start = None
    log(f"starts on {LARGE_VAULT_CLIPS} clips (ms): " + ", ".join(f"{start:.0f}" for start in starts))
    return starts, empty_start, newest_read_ms(build, vault), empty_seeded, root, environment


def start_figure(starts, empty_start, newest_read):
    """Prints the start's figure; False when it was not measured."""
    name = f"start to unlocked and capturing, {LARGE_VAULT_CLIPS:,} clips"
    if not starts:
        figure(name, "not measured", target=f"<= empty-vault start + {START_READ_FACTOR}x newest read", met=False)
        return False
    median = sorted(starts)[len(starts) // 2]
    value = f"{median:.0f} ms (min {min(starts):.0f}, max {max(starts):.0f})"
    if empty_start is None or newest_read is None:
        figure(name, value, "not measured", "-", f"<= empty-vault start + {START_READ_FACTOR}x newest read", False)
        return False
    allowed = empty_start + START_READ_FACTOR * newest_read
    figure(name, value, f"empty-vault start {empty_start:.0f} ms + newest-1,000 read {newest_read:.1f} ms",
           f"{median / allowed:.2f}x of {allowed:.0f} ms", f"<= empty-vault start + {START_READ_FACTOR}x newest read",
           median <= allowed)
    return True


def build_folder(usage):
    """The build folder named on the command line, or the exit status when there is none or
    no X display to run on."""
    if len(sys.argv) != 2:
        print(usage, file=sys.stderr)
        return 2
    if not os.environ.get("DISPLAY"):
        print("no X display: run this under scripts/run-x11.sh", file=sys.stderr)
        return 1
    return os.path.abspath(sys.argv[1])


def clean_up(roots, bus):
    """Removes the homes and ends the session bus."""
    for root in roots:
        shutil.rmtree(root, ignore_errors=True)
    if bus is not None:
        try:
            os.kill(bus, signal.SIGTERM)
        except OSError:
            pass


def main():
    build = build_folder(__doc__)
    if isinstance(build, int):
        return build
    failed = False
    roots = []
    bus = start_session_bus()
    if ONLY == "start":
        try:
            starts, empty_start, newest_read, _, _, _ = starts_and_floor(build, roots)
        finally:
            clean_up(roots, bus)
        return 0 if start_figure(starts, empty_start, newest_read) else 1
    if ONLY == "panels":
        try:
            root, environment, seeded = seeded_home(build, roots, "tovra-bench-large-", LARGE_VAULT_CLIPS)
            panels = memory_after_panels(build, root, environment) if seeded else {}
        finally:
            clean_up(roots, bus)
        return 0 if panels_figure(panels) else 1
    try:
        # 1. The hand-off reference, before tovra takes part in every copy.
        log(f"clipboard hand-off between two X clients, {COPIES} copies")
        handoff = run_probe(build, ["handoff", str(COPIES)], dict(os.environ))

        # 2. An empty vault.
        root = tempfile.mkdtemp(prefix="tovra-bench-empty-")
        roots.append(root)
        environment = fresh_environment(root)
        tovra = Tovra(build, root, environment)
        empty = {}
        latency = {}
        try:
            if tovra.wait_until_capturing():
                time.sleep(SETTLE_SECONDS)
                log(f"tovra idle with an empty vault for {IDLE_SECONDS:.0f} s")
                empty["cpu"] = idle_cpu_percent(tovra)
                empty.update(memory_kib(tovra.pid))
                log(f"capture latency over {COPIES} copies")
                vault = os.path.join(environment["XDG_DATA_HOME"], "Tovra")
                latency = run_probe(build, ["latency", vault, str(COPIES)], environment)
        finally:
            status = tovra.stop()
            if status != 0:
                log(f"tovra (empty vault) exited with {status}:\n" + tovra.error_text())
                failed = True

        # 3. A vault of LARGE_VAULT_CLIPS clips, and the floor of its start: the start on a
        # home alike in all but its clips, and the vault's own read of the newest clips.
        large = {}
        panels = {}
        starts, empty_start, newest_read, empty_seeded, root, environment = starts_and_floor(build, roots)
        failed = failed or not empty_seeded
        if not starts:
            failed = True
        else:
            tray = start_tray_host(root)
            tovra = Tovra(build, root, environment)
            try:
                if tovra.wait_until_capturing():
                    time.sleep(SETTLE_SECONDS)
                    log(f"tovra idle with {LARGE_VAULT_CLIPS} clips for {IDLE_SECONDS:.0f} s")
                    large["cpu"] = idle_cpu_percent(tovra)
                    large.update(memory_kib(tovra.pid))
            finally:
                failed = not stop_with_tray(tovra, tray, f"{LARGE_VAULT_CLIPS} clips") or failed
            # Started again, with the trace that finds the popover's Library link.
            panels = memory_after_panels(build, root, environment)

        # 4. One large copy into a fresh vault.
        root = tempfile.mkdtemp(prefix="tovra-bench-copy-")
        roots.append(root)
        environment = fresh_environment(root)
        tovra = Tovra(build, root, environment)
        big = {}
        try:
            if tovra.wait_until_capturing():
                time.sleep(SETTLE_SECONDS)
                idle = memory_kib(tovra.pid)
                log(f"one {LARGE_COPY_MIB} MiB copy, then {LARGE_COPIES_AFTER} small ones")
                vault = os.path.join(environment["XDG_DATA_HOME"], "Tovra")
                big = run_probe(build, ["large", vault, str(LARGE_COPY_MIB), str(LARGE_COPIES_AFTER)], environment,
                                expected="large_ms")
                after = memory_kib(tovra.pid)
                if "VmRSS" in idle and "VmHWM" in after:
                    big["idle_rss"] = idle["VmRSS"]
                    big["peak"] = after["VmHWM"]
        finally:
            status = tovra.stop()
            if status != 0:
                log(f"tovra (large copy) exited with {status}:\n" + tovra.error_text())
                failed = True
    finally:
        clean_up(roots, bus)

    clips = f"{LARGE_VAULT_CLIPS:,}"
    print("NOTE|capture latency: from `xclip -selection clipboard` returning to the clip row's commit, seen by a "
          "read-only reader of the vault woken by inotify on its folder and at least every 1 ms; copies 100-300 ms "
          "apart (one whole poll period)", flush=True)
    print(f"NOTE|start to capturing: from spawning tovra to its 'capturing into' line (vault unlocked, newest "
          f"clips published, capture started), median of {START_RUNS} launches on {clips} clips; memory with "
          f"{clips} clips measured with trayer as the tray host; every tovra on one D-Bus session bus; the empty-vault "
          f"start on a home made the same way with no clip; the newest read is tovra_search_floor's (warm, median of "
          f"{FLOOR_REPEATS}) on the large vault", flush=True)
    print(f"NOTE|idle CPU: utime+stime from /proc/<pid>/stat over {IDLE_SECONDS:.0f} s, {SETTLE_SECONDS:.0f} s "
          "after tovra reports capturing; memory from /proc/<pid>/status right after", flush=True)
    for key, target in (("p50_ms", LATENCY_P50_TARGET_MS), ("p95_ms", LATENCY_P95_TARGET_MS)):
        label = key[:3]
        name = f"capture latency {label}, {COPIES} xclip copies"
        if key not in latency:
            figure(name, "not measured", target=f"<= {target:.0f} ms", met=False)
            failed = True
            continue
        value = latency[key]
        missing = int(latency.get("failures", 0))
        text = f"{value:.1f} ms" + (f" ({missing} copies not captured)" if missing else "")
        reference = handoff.get(key)
        figure(name, text,
               f"X11 hand-off {label} {reference:.1f} ms (xclip -o reads the copy)" if reference else "-",
               f"{value / reference:.2f}x" if reference else "-",
               f"<= {target:.0f} ms", value <= target and missing == 0)
    failed = not start_figure(starts, empty_start, newest_read) or failed
    for label, measured in (("empty vault", empty), (f"{clips} clips", large)):
        cpu = measured.get("cpu")
        name = f"idle CPU over {IDLE_SECONDS:.0f} s, capture on, {label}"
        if cpu is None:
            figure(name, "not measured", target=f"<= {IDLE_CPU_TARGET_PERCENT}% of a core", met=False)
            failed = True
        else:
            figure(name, f"{cpu:.2f}% of a core", target=f"<= {IDLE_CPU_TARGET_PERCENT}% of a core",
                   met=cpu <= IDLE_CPU_TARGET_PERCENT)
    for key, what in (("VmRSS", "resident memory (VmRSS), tray idle"), ("VmHWM", "peak resident memory (VmHWM)")):
        if key not in empty:
            figure(f"{what}, empty vault", "not measured")
            failed = True
        else:
            figure(f"{what}, empty vault", f"{mb(empty[key]):.1f} MB")
        name = f"{what}, {clips} clips"
        if key not in large:
            figure(name, "not measured", target=f"<= {RSS_TARGET_MB:.0f} MB", met=False)
            failed = True
            continue
        value = mb(large[key])
        reference = mb(empty[key]) if key in empty else None
        figure(name, f"{value:.1f} MB", f"empty vault {reference:.1f} MB" if reference else "-",
               f"{value / reference:.2f}x" if reference else "-", f"<= {RSS_TARGET_MB:.0f} MB",
               value <= RSS_TARGET_MB)
    failed = not panels_figure(panels) or failed
    copy_bytes = LARGE_COPY_MIB << 20
    name = f"capture of one {LARGE_COPY_MIB} MiB text copy (xclip to committed row)"
    if "large_ms" not in big:
        figure(name, "not measured", target=f"<= {LARGE_CAPTURE_TARGET_MS:.0f} ms", met=False)
        failed = True
    else:
        figure(name, f"{big['large_ms']:.0f} ms", target=f"<= {LARGE_CAPTURE_TARGET_MS:.0f} ms",
               met=big["large_ms"] <= LARGE_CAPTURE_TARGET_MS)
    name = f"peak memory above idle, {LARGE_COPY_MIB} MiB text copy (VmHWM - idle VmRSS)"
    if "peak" not in big:
        figure(name, "not measured", target=f"<= {LARGE_PEAK_FACTOR:.0f}x the copy", met=False)
        failed = True
    else:
        above = (big["peak"] - big["idle_rss"]) * 1024
        figure(name, f"{above / 1e6:.1f} MB", f"copy {copy_bytes / 1e6:.1f} MB", f"{above / copy_bytes:.2f}x",
               f"<= {LARGE_PEAK_FACTOR:.0f}x the copy", above <= LARGE_PEAK_FACTOR * copy_bytes)
    name = f"capture latency after the large copy, p50 / max of {LARGE_COPIES_AFTER} small copies"
    if "after_p50_ms" not in big:
        figure(name, "not measured", target=f"<= {LATENCY_P95_TARGET_MS:.0f} ms", met=False)
        failed = True
    else:
        missing = int(big.get("after_failures", 0))
        reference = latency.get("p50_ms")
        figure(name, f"{big['after_p50_ms']:.1f} / {big['after_max_ms']:.1f} ms"
               + (f" ({missing} copies not captured)" if missing else ""),
               f"empty vault p50 {reference:.1f} ms" if reference else "-",
               f"{big['after_p50_ms'] / reference:.2f}x" if reference else "-",
               f"max <= {LATENCY_P95_TARGET_MS:.0f} ms", big["after_max_ms"] <= LATENCY_P95_TARGET_MS and missing == 0)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
