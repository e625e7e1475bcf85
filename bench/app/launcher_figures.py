#!/usr/bin/env python3
"""The launcher's figures through the running tovra program, on the X display this runs on.

Usage: launcher_figures.py <build folder>   (run it under scripts/run-x11.sh)

For each vault size (10,000 and 100,000 clips; 10,000 only under TOVRA_BENCH_QUICK), a fresh
home whose vault tovra_seed_vault fills, and tovra started on it with TOVRA_TRACE=launcher
(its launcher lines alone) and the desktop's Reduce Motion on (so the first frame with the list shows all of it,
not the start of a fade-in). The program then writes one stderr line with the CLOCK_MONOTONIC time each time the
launcher's list has been painted and handed to the X server with a search answer, naming
the length of the query it answers (app/LauncherPaintTrace.h). Keys are sent by one xdotool process that
reads its commands from a pipe (so no process start lies between the time taken and the
key: the X server stamps the key within a millisecond of the write, on the same monotonic
clock); the time is taken right before the command is written. The global shortcut acts
on the release of its keys, so its time is taken right before the release.

1. Shortcut to visible list: Shift+Super+V (from its release) to the first painted list with rows for the empty
   query, over OPENS openings after WARMUP_OPENS unmeasured ones; each time the launcher is
   left to settle, closed with Escape and opened again 100-300 ms after it closed.
2. Keystroke to updated list: the launcher open and settled, one key at a time (letters of a
   few words and the Backspaces that take them away again), each to the painted list that
   answers the new text; the first word is a warm-up.
3. The floor: the vault's own search for every text the keystrokes produced (and its read
   of the newest clips for the empty one), the part of a keystroke the launcher cannot go
   below. tovra_search_floor runs it on a copy of the vault made before tovra started, one
   text at a time right after tovra painted its answer (and before the next key), so a
   keystroke and its floor are timed within a second of each other: a machine's speed can
   drift by as much as twice over minutes, and a floor measured apart drifts with it. Each
   text is searched once, as tovra searched it, after the same texts in the same order
   (--as-met): a median of warm repeats would set tovra's single searches against a
   floor with the machine's noise taken out. Where the target is a ratio to the floor
   (100,000 clips), tovra and the tool run on one and the same CPU (the first this
   benchmark may use): on a virtual machine the CPUs differ in speed (here by up to 1.7
   times), so a search and its floor on two CPUs compared the CPUs. The keystroke's work
   is one search and one paint in turn; on one CPU tovra's other threads only add to it.
   At 10,000 clips the targets are times, and tovra runs on all the CPUs as for a user.

Prints "FIGURE|figure|value|reference|ratio|target|met" lines; progress goes to stderr. Every
process started here is ended here; the homes are removed.
"""
import os
import random
import select
import shutil
import subprocess
import sys
import tempfile
import time

from program_figures import (Tovra, build_folder, clean_up, fresh_environment, figure, on_cpus, seed,
                             start_session_bus)

QUICK = bool(os.environ.get("TOVRA_BENCH_QUICK"))
SIZES = [10000] if QUICK else [10000, 100000]
WARMUP_OPENS = 3
OPENS = int(os.environ.get("TOVRA_BENCH_OPENS", "20"))
SETTLE_SECONDS = 3.0      # after "capturing": the first refresh of the newest clips
OPEN_SETTLE_SECONDS = 0.3  # the launcher has settled (thumbnails, snippets) before the next key
TRACE_DEADLINE = 10.0
HOLD_SECONDS = 0.05  # how long the shortcut's keys are held
FLOOR_DEADLINE = 60.0

VISIBLE_TARGET_MS = 35.0
KEYSTROKE_TARGET_MS = 30.0
FLOOR_FACTOR = 1.3  # at 100,000 clips, at p50 and at p95 alike

# Typed one key at a time; each word is taken away again with Backspace, down to the empty
# field (Backspace is never pressed on an empty field: there it deletes the selected clip).
WARMUP_WORDS = ["the"]
WORDS = ["zeph", "func", "an", "com", "the"]


def log(message):
    print(f"launcher figures: {message}", file=sys.stderr, flush=True)


def percentile(samples, p):
    """Nearest rank, as the other figures."""
    ordered = sorted(samples)
    rank = max(1, min(len(ordered), int(p * len(ordered) + 0.999999)))
    return ordered[rank - 1]


def keystrokes(words):
    """(xdotool key name, the field's text after it) for typing and erasing each word."""
    steps = []
    for word in words:
        for n in range(1, len(word) + 1):
            steps.append((word[n - 1], word[:n]))
        for n in range(len(word) - 1, -1, -1):
            steps.append(("BackSpace", word[:n]))
    return steps


class Trace:
    """tovra's trace lines, read from its stderr file as they arrive."""

    def __init__(self, tovra):
        self.tovra = tovra
        self.seen = 0

    def wait(self, accept, after_ns):
        """The time (ns) of the first new trace line `accept` takes, written after `after_ns`;
        None by the deadline. Lines read on the way are passed over."""
        deadline = time.monotonic() + TRACE_DEADLINE
        while time.monotonic() < deadline:
            # The last piece may be a line still being written.
            lines = self.tovra.error_text().split("\n")[:-1]
            for line in lines[self.seen:]:
                self.seen += 1
                if not line.startswith("tovra-trace: launcher "):
                    continue
                fields = line.split()
                at = int(fields[3])
                if at >= after_ns and accept(fields[2], dict(f.split("=", 1) for f in fields[4:])):
                    return at
            if not self.tovra.alive():
                return None
            time.sleep(0.001)
        return None

    def list_for(self, query, after_ns, rows=False):
        # The trace names only the answered query's length: one key at a time, each waited
        # for, changes the length, so the first painted answer of the new length after the
        # key is the one it asked for (stale answers are dropped by the launcher).
        def accept(kind, values):
            return (kind == "list" and int(values.get("chars", "-1")) == len(query.encode("utf-16-le")) // 2
                    and (not rows or int(values.get("rows", "0")) > 0))
        return self.wait(accept, after_ns)

    def keyboard(self, after_ns):
        """When the launcher held the keyboard (maybe before the list was painted)."""
        self.seen = 0
        return self.wait(lambda kind, values: kind == "keyboard", after_ns)

    def closed(self, after_ns):
        return self.wait(lambda kind, values: kind == "closed", after_ns)


class Keys:
    """One xdotool reading commands from a pipe: a key goes out as soon as its line arrives."""

    def __init__(self, environment):
        self.process = subprocess.Popen(["xdotool", "-"], stdin=subprocess.PIPE, text=True, env=environment,
                                        stdout=subprocess.DEVNULL)

    def send(self, command):
        """Writes one command; answers the monotonic time (ns) taken right before."""
        at = time.monotonic_ns()
        self.process.stdin.write(command + "\n")
        self.process.stdin.flush()
        return at

    def shortcut(self, chord):
        """Presses `chord`, holds it a moment as a hand does, and releases it: the global
        shortcut acts on the release. Answers the time (ns) taken right before the release.
        The keys are released together: by default xdotool waits 12 ms after each key of a
        chord, so the last one would go up some 25 ms after the time taken."""
        self.send(f"keydown {chord}")
        time.sleep(HOLD_SECONDS)
        return self.send(f"keyup --delay 0 {chord}")

    def stop(self):
        end_input(self.process, 10)


def end_input(process, timeout):
    """Closes the input `process` reads its work from and waits for it to end; kills it when it
    has not ended after `timeout` seconds."""
    try:
        process.stdin.close()
        process.wait(timeout=timeout)
    except (OSError, subprocess.TimeoutExpired):
        process.kill()
        process.wait()


class Floor:
    """tovra_search_floor reading its texts from a pipe, on a copy of the vault: asked for a
    text, it answers the time of the vault's own search for it, run once."""

    def __init__(self, build, vault, log_path, cpus):
        self.log = open(log_path, "w")
        tool = os.path.join(build, "bench-tools", "tovra_search_floor")
        self.process = subprocess.Popen([tool, "--as-met", vault, "1", "-"], stdin=subprocess.PIPE,
                                        stdout=subprocess.PIPE, stderr=self.log, text=True,
                                        preexec_fn=on_cpus(cpus))
        self.asked = 0

    def ask(self, text):
        """The floor of `text` in ms; None when the tool failed or took too long."""
        try:
            self.process.stdin.write(text + "\n")
            self.process.stdin.flush()
        except OSError:
            return None
        index = self.asked
        self.asked += 1
        ready, _, _ = select.select([self.process.stdout], [], [], FLOOR_DEADLINE)
        if not ready:
            log(f"the search floor gave no answer for '{text}' within {FLOOR_DEADLINE:.0f} s")
            return None
        fields = self.process.stdout.readline().split()
        if len(fields) != 4 or fields[0] != "floor" or int(fields[1]) != index:
            log(f"the search floor failed for '{text}': " + " ".join(fields))
            return None
        return float(fields[2])

    def stop(self):
        end_input(self.process, 30)
        self.log.close()
        if self.process.returncode != 0:
            with open(self.log.name) as f:
                sys.stderr.write(f.read())


def ms(ns):
    return ns / 1e6


def measure_opens(keys, trace):
    """Shift+Super+V to the painted list of the newest clips, per opening (ms)."""
    samples = []
    for i in range(WARMUP_OPENS + OPENS):
        sent = keys.shortcut("shift+super+v")
        painted = trace.list_for("", sent, rows=True)
        if painted is None:
            log(f"opening {i}: no painted list within {TRACE_DEADLINE:.0f} s")
            return None
        if i >= WARMUP_OPENS:
            samples.append(ms(painted - sent))
        time.sleep(OPEN_SETTLE_SECONDS)
        closing = keys.send("key Escape")
        if trace.closed(closing) is None:
            log(f"opening {i}: Escape did not close the launcher")
            return None
        time.sleep(random.uniform(0.1, 0.3))
    return samples


def measure_keystrokes(keys, trace, floor):
    """Per key, (the field's text after it, ms to the painted list answering it, the floor of
    that text in ms or None)."""
    sent = keys.shortcut("shift+super+v")
    if trace.list_for("", sent, rows=True) is None or trace.keyboard(sent) is None:
        log("the launcher did not open for typing")
        return None
    time.sleep(OPEN_SETTLE_SECONDS)
    samples = []
    steps = keystrokes(WARMUP_WORDS) + keystrokes(WORDS)
    for index, (key, text) in enumerate(steps):
        sent = keys.send(f"key {key}")
        painted = trace.list_for(text, sent)
        if painted is None:
            log(f"key {key} (text '{text}'): no painted answer within {TRACE_DEADLINE:.0f} s")
            return None
        # The floor meets every text tovra met, the warm-up's too, so its cache holds what
        # tovra's did.
        floored = floor.ask(text)
        if index >= len(keystrokes(WARMUP_WORDS)):
            samples.append((text, ms(painted - sent), floored))
        time.sleep(random.uniform(0.05, 0.15))
    closing = keys.send("key Escape")
    trace.closed(closing)
    return samples


def write_settings(environment):
    """A user past the first run and this release's notes (no window is up at start) who
    asked the desktop to reduce motion (GNOME's enable-animations, read through GSettings'
    key-file back end), so the first frame with the list is the whole list, not the start
    of its fade-in: the figures measure the program's work, not the animation."""
    folder = os.path.join(environment["XDG_CONFIG_HOME"], "Tovra")
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, "Tovra.conf"), "w") as f:
        f.write("[General]\ndidOnboard=true\nlastReleaseAcknowledged=2.1.0\n")
    folder = os.path.join(environment["XDG_CONFIG_HOME"], "glib-2.0", "settings")
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, "keyfile"), "w") as f:
        f.write("[org/gnome/desktop/interface]\nenable-animations=false\n")
    environment["GSETTINGS_BACKEND"] = "keyfile"
    try:
        read = subprocess.run(["gsettings", "get", "org.gnome.desktop.interface", "enable-animations"],
                              env=environment, capture_output=True, text=True, timeout=30).stdout.strip()
    except (OSError, subprocess.TimeoutExpired):
        read = ""
    if read != "false":
        log("Reduce Motion is not in effect (no GNOME interface schema?): the first frame is the start of a fade-in")


def run_size(build, clips, roots):
    """Figures for one vault size: a dict, empty when nothing could be measured."""
    root = tempfile.mkdtemp(prefix=f"tovra-bench-launcher-{clips}-")
    roots.append(root)
    environment = fresh_environment(root)
    write_settings(environment)
    vault = os.path.join(environment["XDG_DATA_HOME"], "Tovra")
    log(f"generating a vault of {clips} clips")
    if not seed(build, vault, clips):
        return {}
    # The floor's own copy: the tool and tovra never share a file, and nothing has changed
    # the vault yet.
    copy = os.path.join(root, "floor-vault")
    shutil.copytree(vault, copy)
    # The launcher's lines only: no other tracer works while the figures are taken.
    environment["TOVRA_TRACE"] = "launcher"
    cpus = None if clips <= 10000 else {min(os.sched_getaffinity(0))}
    floor = Floor(build, copy, os.path.join(root, "floor.err"), cpus)
    try:
        tovra = Tovra(build, root, environment, cpus)
    except OSError:
        floor.stop()
        raise
    keys = None
    measured = {}
    try:
        if not tovra.wait_until_capturing():
            return {}
        time.sleep(SETTLE_SECONDS)
        keys = Keys(environment)
        trace = Trace(tovra)
        log(f"{clips} clips: {OPENS} openings after {WARMUP_OPENS} unmeasured")
        measured["opens"] = measure_opens(keys, trace)
        # The opening's list was read before (tovra reads it at unlock): the second read is
        # the one that counts.
        floor.ask("")
        measured["newest"] = floor.ask("")
        log(f"{clips} clips: keystrokes, each followed by the vault's own search for its text")
        measured["keys"] = measure_keystrokes(keys, trace, floor)
    finally:
        if keys is not None:
            keys.stop()
        floor.stop()
        status = tovra.stop()
        if status != 0:
            log(f"tovra ({clips} clips) exited with {status}:\n" + tovra.error_text())
            measured["failed"] = True
    return measured


def report(clips, measured):
    """Prints the figures of one size; answers whether all of them were measured."""
    count = f"{clips:,}"
    small = clips <= 10000
    ok = not measured.get("failed")
    for text, elapsed, shown in measured.get("keys") or []:
        log(f"{count} clips: '{text}' {elapsed:.1f} ms" + (f" (vault {shown:.1f} ms)" if shown is not None else ""))

    name = f"launcher shortcut to visible list (running program), {count} clips"
    opens = measured.get("opens")
    if opens:
        log(f"{count} clips: openings " + ", ".join(f"{t:.1f}" for t in opens) + " ms")
    target = f"<= {VISIBLE_TARGET_MS:.0f} ms" if small else "-"
    if not opens:
        figure(name, "not measured", target=target, met=False if small else None)
        ok = False
    else:
        p50, p95 = percentile(opens, 0.5), percentile(opens, 0.95)
        reference = measured.get("newest")
        figure(name, f"p50 {p50:.1f} ms, p95 {p95:.1f} ms",
               f"vault newest-clips read {reference:.1f} ms" if reference else "-",
               f"{p50 / reference:.2f}x" if reference else "-", target,
               (p95 <= VISIBLE_TARGET_MS) if small else None)

    name = f"launcher keystroke to painted list (running program), {count} clips"
    keystroke = measured.get("keys")
    target = f"<= {KEYSTROKE_TARGET_MS:.0f} ms" if small else f"<= {FLOOR_FACTOR}x floor at p50 and p95"
    if not keystroke:
        figure(name, "not measured", target=target, met=False)
        return False
    times = [t for _, t, _ in keystroke]
    p50, p95 = percentile(times, 0.5), percentile(times, 0.95)
    floors = [f for _, _, f in keystroke]
    if all(f is not None for f in floors):
        f50, f95 = percentile(floors, 0.5), percentile(floors, 0.95)
        within = p50 / f50 <= FLOOR_FACTOR and p95 / f95 <= FLOOR_FACTOR
        reference = f"vault search p50 {f50:.1f} ms, p95 {f95:.1f} ms"
        ratio_text = f"{p50 / f50:.2f}x p50, {p95 / f95:.2f}x p95"
    else:
        within, reference, ratio_text = False, "-", "-"
        ok = False
    met = (p95 <= KEYSTROKE_TARGET_MS) if small else within
    figure(name, f"p50 {p50:.1f} ms, p95 {p95:.1f} ms ({len(times)} keys)", reference, ratio_text, target, met)
    return ok


def main():
    build = build_folder(__doc__)
    if isinstance(build, int):
        return build
    with open("/proc/loadavg") as f:
        load = f.read().split()[:3]
    roots = []
    results = []
    bus = start_session_bus()
    try:
        for clips in SIZES:
            results.append((clips, run_size(build, clips, roots)))
    finally:
        clean_up(roots, bus)
    print("NOTE|launcher figures: through the running program; keys from one xdotool reading a pipe, timed right "
          "before each command is written; 'painted' = tovra's launcher trace line, written once the list "
          "answering the text was painted and flushed to the X server; Reduce Motion on (no fade-in: the work, not "
          "the animation); floor = the vault's own search for the same text, once, after the same texts, on a copy "
          "of the vault made before tovra started, run right after each keystroke's answer was painted; at 100,000 clips "
          "tovra and the floor on one and the same CPU; "
          f"load average at start {' '.join(load)}", flush=True)
    ok = True
    for clips, measured in results:
        ok = report(clips, measured) and ok
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
