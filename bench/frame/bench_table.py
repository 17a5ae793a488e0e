#!/usr/bin/env python3
"""The benchmark table of Kestrune II: every number measured in this one run beside its reference,
the bare SDL program bench/startup/bare_window that opens the same window and draws the same size.

    bench_table.py BUILD_DIR RUNS
"""
import json, os, re, shutil, statistics, subprocess, sys, tempfile, time

build, runs = sys.argv[1], int(sys.argv[2])
root = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
game = os.path.join(build, "app/kestrune")
bare = os.path.join(build, "bench/startup/bare_window")
size = "640x960"
env = dict(os.environ, SDL_VIDEODRIVER="dummy", SDL_AUDIODRIVER="dummy")
work = tempfile.mkdtemp(prefix="kestrune-bench-")


def data_dir():
    return tempfile.mkdtemp(dir=work)


def script(lines):
    fd, path = tempfile.mkstemp(dir=work, suffix=".kes")
    with os.fdopen(fd, "w") as f:
        f.write("\n".join(lines) + "\n")
    return path


def measure(cmd):
    """Wall seconds and peak resident memory (KiB) of one run of cmd."""
    t0 = time.perf_counter()
    p = subprocess.Popen(cmd, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, env=env)
    _, status, usage = os.wait4(p.pid, 0)
    wall = time.perf_counter() - t0
    if status != 0:
        raise SystemExit(f"{' '.join(cmd)} failed with status {status}")
    return wall, usage.ru_maxrss


def measure_shown(cmd):
    """Seconds from starting cmd to the clock it prints once its first frame is shown (the last
    number it writes), the wall seconds to its exit, and its peak resident memory (KiB)."""
    t0 = time.clock_gettime(time.CLOCK_MONOTONIC)
    p = subprocess.Popen(cmd, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, env=env, text=True)
    out = p.stdout.read()
    _, status, usage = os.wait4(p.pid, 0)
    wall = time.clock_gettime(time.CLOCK_MONOTONIC) - t0
    if status != 0:
        raise SystemExit(f"{' '.join(cmd)} failed with status {status}")
    shown = [float(x) for x in out.split() if x.replace(".", "", 1).isdigit()]
    if not shown:
        raise SystemExit(f"{' '.join(cmd)} printed no clock")
    return shown[-1] / 1000 - t0, wall, usage.ru_maxrss


def ask(lines):
    """Runs the game on a script from standard input; its answer lines."""
    out = subprocess.run([game, "--headless", "--draw-every-frame", "--script", "-", "--data-dir", data_dir()], input="\n".join(lines) + "\n",
                         capture_output=True, text=True, env=env, timeout=600)
    return out.stdout.splitlines()


# --- the busiest room: the map with the most objects among the rooms this build registers ----------
def busiest_room():
    best, best_key = None, None
    for name in sorted(os.listdir(os.path.join(root, "assets/maps"))):
        if not name.endswith(".tmj"):
            continue
        scene = name[:-4]
        with open(os.path.join(root, "assets/maps", name)) as f:
            m = json.load(f)
        objects = sum(len(l.get("objects", [])) for l in m.get("layers", []))
        tiles = sum(sum(1 for t in l.get("data", []) if t) for l in m.get("layers", []) if isinstance(l.get("data"), list))
        key = (objects, tiles)
        if best_key is None or key > best_key:
            answer = ask(["goto " + scene, "quit"])
            if answer and answer[0] == "ok":
                best, best_key = scene, key
    return best, best_key


room, room_size = busiest_room()
place = room or "Title"


# --- callgrind: instructions per frame, from two runs that differ only in the number of frames ----
def callgrind(cmd, functions):
    out = os.path.join(work, f"cg.{len(os.listdir(work))}.out")
    subprocess.run(["valgrind", "--tool=callgrind", f"--callgrind-out-file={out}"] + cmd, stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL, env=env, check=True)
    text = subprocess.run(["callgrind_annotate", "--inclusive=yes", "--threshold=100", out], capture_output=True,
                          text=True, check=True).stdout
    total = int(re.search(r"([\d,]+) \(100\.0%\)\s+PROGRAM TOTALS", text).group(1).replace(",", ""))
    found = {}
    for line in text.splitlines():
        m = re.match(r"\s*([\d,]+) \([^)]*\)\s+\S*?:(.*?) \[", line)
        if not m:
            continue
        for f in functions:
            if m.group(2).strip() == f and f not in found:
                found[f] = int(m.group(1).replace(",", ""))
    return total, found


FRAME, RENDER = "ke::App::runFrame(double)", "ke::App::render()"
short, long_ = 30, 90
game_runs = {}
for n in (short, long_):
    lines = ["until idle 60"] + ([f"goto {place}", f"until scene {place} 30", "until idle 30", "frames 60"] if room else []) + \
            [f"frames {n}", "quit"]
    game_runs[n] = callgrind([game, "--headless", "--draw-every-frame", "--script", script(lines), "--data-dir", data_dir()], [FRAME, RENDER])
bare_runs = {n: callgrind([bare, "--frames", str(n), "--size", size], [])[0] for n in (short, long_)}
clear_runs = {n: callgrind([bare, "--frames", str(n), "--size", size, "--clear-only"], [])[0] for n in (short, long_)}
frames = long_ - short
frame_ir = (game_runs[long_][1][FRAME] - game_runs[short][1][FRAME]) / frames
render_ir = (game_runs[long_][1].get(RENDER, 0) - game_runs[short][1].get(RENDER, 0)) / frames
update_ir = frame_ir - render_ir
bare_ir = (bare_runs[long_] - bare_runs[short]) / frames
clear_ir = (clear_runs[long_] - clear_runs[short]) / frames

# --- start to the title, and peak memory ---------------------------------------------------------
shown_script = os.path.join(root, "bench/startup/title_shown.kes")
ready_script = os.path.join(root, "bench/startup/title_ready.kes")
# The game and the bare program take turns, so that both meet the machine in the same state; at
# least 15 times each, as a start takes milliseconds and the machine's noise is of that order.
shown, b = [], []
for _ in range(max(runs, 15)):
    shown.append(measure_shown([game, "--headless", "--draw-every-frame", "--script", shown_script, "--data-dir", data_dir()]))
    b.append(measure_shown([bare, "--size", size, "--clock"]))
ready = [measure([game, "--headless", "--draw-every-frame", "--script", ready_script, "--data-dir", data_dir()]) for _ in range(runs)]
in_room = [measure([game, "--headless", "--draw-every-frame", "--script", script(["until idle 60", f"goto {place}", "until idle 30", "frames 60", "quit"]),
                    "--data-dir", data_dir()]) for _ in range(max(1, runs // 2))]
bw, bx = (statistics.median(x[i] for x in b) for i in (0, 1))
bm = max(x[2] for x in b)
sw, sx = (statistics.median(x[i] for x in shown) for i in (0, 1))
rw = statistics.median(x[0] for x in ready)
gm = max([x[2] for x in shown] + [x[1] for x in ready + in_room])

# --- a room change: the frames behind the full cover, less what a covered frame costs anyway ------
others = [s for s in ("Title", place) if s]
changes = []
answers = ask(["until idle 60"] + [f"change_timing {place if i % 2 == 0 else 'Title'}" for i in range(2 * runs)] + ["quit"])
for a in answers:
    if a.startswith("{"):
        j = json.loads(a)
        if j["scene"] == place:
            changes.append(j)
work_ms = statistics.median(c["workMs"] for c in changes) if changes else float("nan")
longest_ms = max(c["longestFrameMs"] for c in changes) if changes else float("nan")
covered_frame_ms = statistics.median(c["typicalFrameMs"] for c in changes) if changes else float("nan")

# --- the shipped size: the stripped binary and the assets the game reads ---------------------------
stripped = os.path.join(work, "kestrune.stripped")
subprocess.run(["strip", "-o", stripped, game], check=True)
binary = os.path.getsize(stripped)
SOURCE_ONLY = (".spr", ".py", ".md", ".sheet", ".score", ".stamp")
assets = 0
for tree in (os.path.join(root, "assets"), os.path.join(build, "assets")):
    for d, _, files in os.walk(tree):
        assets += sum(os.path.getsize(os.path.join(d, f)) for f in files if not f.endswith(SOURCE_ONLY))
MB = 1024 * 1024

rows = [
    ("frame, update+render (Ir/frame)", frame_ir, bare_ir, frame_ir / bare_ir, "<= 1.5x bare", frame_ir / bare_ir <= 1.5),
    ("  update alone (Ir/frame)", update_ir, bare_ir, update_ir / bare_ir, "<= 1 M", update_ir <= 1e6),
    ("  render (Ir/frame)", render_ir, bare_ir, render_ir / bare_ir, "", None),
    ("  frame against a cleared window*", frame_ir, clear_ir, frame_ir / clear_ir, "", None),
    ("start to interactive title (s)", sw, bw, sw / bw, "<= 1.5x bare", sw / bw <= 1.5),
    ("  start to exit, after that frame (s)", sx, bx, sx / bx, "", None),
    ("start to fully revealed title (s)", rw, bw, rw / bw, "", None),
    ("peak memory (MiB)", gm / 1024, bm / 1024, gm / bm, "<= bare + 40", gm / 1024 <= bm / 1024 + 40),
    ("room change behind the cover (ms)", work_ms, covered_frame_ms, work_ms / covered_frame_ms, "<= 50 ms", work_ms <= 50),
    ("  longest covered frame (ms)", longest_ms, covered_frame_ms, longest_ms / covered_frame_ms, "", None),
    ("shipped: binary, stripped (MiB)", binary / MB, None, None, "", None),
    ("shipped: assets (MiB)", assets / MB, None, None, "", None),
    ("shipped: total (MiB)", (binary + assets) / MB, None, None, "<= 15", (binary + assets) / MB <= 15),
]


def num(v):
    if v is None:
        return ""
    if abs(v) >= 1e5:
        return f"{v / 1e6:.2f} M"
    return f"{v:.3f}"


print(f"room: {place}" + (f" ({room_size[0]} objects, {room_size[1]} tiles)" if room else " (no room in this build)"))
print(f"{'measure':36} {'game':>11} {'reference':>11} {'ratio':>7}  {'target':14} met")
for name, a, ref, ratio, target, met in rows:
    mark = "" if met is None else ("yes" if met else "NO")
    print(f"{name:36} {num(a):>11} {num(ref):>11} {('' if ratio is None else f'{ratio:.2f}'):>7}  {target:14} {mark}")
print(f"(reference: the bare SDL program at {size}, a full frame of pixel art scaled up by SDL; callgrind frames "
      f"{short}..{long_} differenced; times median of {runs} runs, headless, software renderer; memory the largest of "
      f"the runs, title and room)")
print("* the bare program clearing the window and filling one rectangle, drawing no picture")
print("  interactive: the first title frame, when its reveal starts and its buttons take taps, against the bare")
print("  program's first frame: each prints the monotonic clock once that frame is shown")
print("  fully revealed: the title's 0.75 s reveal included, drawn as fast as the machine goes on the virtual clock")
print("  room change: the reference is a covered frame's own cost; work = covered frames' time less that cost")

# --- every room: its frame (update and draw) and its change behind the cover ----------------------
def rooms():
    found = []
    for name in sorted(os.listdir(os.path.join(root, "assets/maps"))):
        if name.endswith(".tmj") and not name.startswith("TestMap"):
            found.append(name[:-4])
    return found


room_lines = ["until idle 60"]
for r in rooms():
    room_lines += [f"change_timing {r}", "until idle 30", "frame_timing 120"]
answers = ask(room_lines + ["quit"])
per_room, pending = [], None
for a in answers:
    if a.startswith("{"):
        j = json.loads(a)
        if "scene" in j:
            pending = j
        elif pending:
            per_room.append((pending["scene"], j["medianMs"], j["longestMs"], pending["workMs"]))
            pending = None
bare_short, _ = measure([bare, "--frames", "30", "--size", size])
bare_long, _ = measure([bare, "--frames", "330", "--size", size])
bare_frame_ms = max(1e-3, (bare_long - bare_short) / 300 * 1000)
if per_room:
    print()
    print(f"{'room (frame: median of 120)':36} {'frame ms':>9} {'x bare':>7} {'longest':>8} {'change ms':>10}  met (<= 1.5x bare, <= 50 ms)")
    for name, med, longest, change in per_room:
        ok = med / bare_frame_ms <= 1.5 and change <= 50
        print(f"{name:36} {med:9.3f} {med / bare_frame_ms:7.2f} {longest:8.3f} {change:10.2f}  {'yes' if ok else 'NO'}")
    heavy = max(per_room, key=lambda x: x[1])
    slow = max(per_room, key=lambda x: x[3])
    print(f"heaviest frame: {heavy[0]} ({heavy[1]:.3f} ms against the bare program's {bare_frame_ms:.3f} ms); "
          f"slowest change: {slow[0]} ({slow[3]:.2f} ms); rooms that could not be entered: "
          f"{', '.join(sorted(set(rooms()) - {x[0] for x in per_room})) or 'none'}")
shutil.rmtree(work, ignore_errors=True)
