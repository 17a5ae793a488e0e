#!/usr/bin/env python3
"""Crash-safe saves: starts the real game headless over and over on one data folder, makes it save
the story record and the settings as fast as it can (driver `save_stamp K`, and covered scene changes
that save on their own), kills it with SIGKILL at a random moment, and after every kill checks on
disk that both files load to a valid state: the one before the save in flight or the one after it,
with nothing else lost (quests, items, events and keys the game does not know). The next start must
load exactly what is on disk.

    save_kill_test.py GAME WORKDIR [--kills N] [--workers W] [--seed S]
"""
import argparse, json, os, random, shutil, signal, subprocess, sys, threading, time

p = argparse.ArgumentParser()
p.add_argument("game")
p.add_argument("workdir")
p.add_argument("--kills", type=int, default=200)
p.add_argument("--workers", type=int, default=4)
p.add_argument("--seed", type=int, default=int(time.time()))
args = p.parse_args()

GAME_FILE, CONFIG_FILE = "savedata.es3", "config.es3"
KEEP_GAME = {
    "QuestData": {"type": "map<string,bool>", "value": {"KeepQuest": True}},
    "ItemData": {"type": "list<string>", "value": ["KeepItem"]},
    "EventData": {"type": "list<string>", "value": ["KeepEvent"]},
    "PlayableCharacter": {"type": "string", "value": "Hero"},
    "KeepUnknown": {"type": "string", "value": "kept"},
}
KEEP_CONFIG = {
    "FirstAppOpen": {"type": "bool", "value": True},
    "KeepUnknown": {"type": "float", "value": 42.0},
}


class Failure(Exception):
    pass


def read_doc(path):
    with open(path, "rb") as f:
        raw = f.read()
    try:
        doc = json.loads(raw.decode("utf-8"))
    except Exception as e:
        raise Failure(f"{path}: not valid JSON after the kill ({e}); {len(raw)} bytes: {raw[:120]!r}")
    if not isinstance(doc, dict):
        raise Failure(f"{path}: not a key-value document")
    for k, v in doc.items():
        if not isinstance(v, dict) or "type" not in v or "value" not in v or not isinstance(v["type"], str):
            raise Failure(f"{path}: malformed entry {k!r}")
    return doc


def stamp_of_game(doc, path):
    """The stamp K of the story record (None before the first stamp); checks nothing else was lost."""
    quests = doc.get("QuestData", {}).get("value", {})
    items = doc.get("ItemData", {}).get("value", [])
    events = doc.get("EventData", {}).get("value", [])
    for what, ok in (("quest KeepQuest", quests.get("KeepQuest") is True), ("item KeepItem", "KeepItem" in items),
                     ("event KeepEvent", "KeepEvent" in events),
                     ("character Hero", doc.get("PlayableCharacter", {}).get("value") == "Hero"),
                     ("unknown key KeepUnknown", doc.get("KeepUnknown", {}).get("value") == "kept")):
        if not ok:
            raise Failure(f"{path}: {what} was lost: {json.dumps(doc)}")
    qs = sorted(int(q[6:]) for q, v in quests.items() if q.startswith("Stamp_") and v)
    its = sorted(int(i[6:]) for i in items if i.startswith("Stamp_"))
    if len(qs) > 1 or len(its) > 1 or qs != its:
        raise Failure(f"{path}: the stamp quest and item disagree (quests {qs}, items {its})")
    return qs[0] if qs else None


def config_key(k):
    return None if k is None else (round((k % 101) / 100.0, 5), round((k % 7) / 6.0, 5))


def config_of(doc, path):
    if doc.get("FirstAppOpen", {}).get("value") is not True or doc.get("KeepUnknown", {}).get("value") != 42.0:
        raise Failure(f"{path}: a setting was lost: {json.dumps(doc)}")
    bgm, se = doc.get("BgmVolume", {}).get("value"), doc.get("SeVolume", {}).get("value")
    if bgm is None and se is None:
        return None
    return (round(bgm, 5), round(se, 5))


def worker(index, kills, rng, results):
    data = os.path.join(args.workdir, f"data{index}")
    shutil.rmtree(data, ignore_errors=True)
    os.makedirs(data)
    with open(os.path.join(data, GAME_FILE), "w") as f:
        json.dump(KEEP_GAME, f)
    with open(os.path.join(data, CONFIG_FILE), "w") as f:
        json.dump(KEEP_CONFIG, f)
    env = dict(os.environ, SDL_VIDEODRIVER="dummy", SDL_AUDIODRIVER="dummy")
    prev_game, prev_config = None, None  # the stamps on disk before this run
    saved_total = 0
    for cycle in range(kills):
        base = (index * 100000 + cycle) * 1000
        proc = subprocess.Popen([args.game, "--headless", "--script", "-", "--data-dir", data], stdin=subprocess.PIPE,
                                stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, env=env)
        lines, first = [], threading.Event()

        def read():
            for line in proc.stdout:
                lines.append(line.decode("utf-8", "replace").rstrip("\n"))
                first.set()
            first.set()

        reader = threading.Thread(target=read)
        reader.start()
        # The commands: first what the game loaded, then stamps as fast as it takes them, with covered
        # scene changes (they save once the cover is up) and frames between them.
        script = ["frames 2", "dump -"]
        for n in range(1, 400):
            script.append(f"save_stamp {base + n}")
            if rng.random() < 0.15:
                script.append("goto Title" if rng.random() < 0.5 else f"frames {rng.randint(1, 40)}")
        try:
            proc.stdin.write(("\n".join(script) + "\n").encode())
            proc.stdin.flush()
        except BrokenPipeError:
            pass
        # Kill at a random moment: sometimes during start-up, mostly while it saves.
        if rng.random() < 0.1:
            time.sleep(rng.uniform(0, 0.03))
        else:
            first.wait(10)
            time.sleep(rng.uniform(0, 0.15))
        proc.send_signal(signal.SIGKILL)
        proc.wait()
        reader.join()
        proc.stdin.close()
        proc.stdout.close()
        if proc.returncode != -signal.SIGKILL:
            raise Failure(f"the game ended with {proc.returncode} before the kill (cycle {cycle})")
        answers = [l for l in lines if l]
        if len(answers) >= 2:
            loaded = json.loads(answers[1]) if answers[1].startswith("{") else None
            if loaded is None:
                raise Failure(f"the second answer is not the dump: {answers[1][:200]}")
            stamps = [int(i[6:]) for i in loaded.get("items", []) if i.startswith("Stamp_")]
            if (stamps[0] if stamps else None) != prev_game or "KeepItem" not in loaded.get("items", []):
                raise Failure(f"the game loaded items {loaded.get('items')} but the file had stamp {prev_game}")
        errors = [a for a in answers if a.startswith("error")]
        if errors:
            raise Failure(f"the game answered {errors[0]}")
        # Answers to save_stamp lines: each one is on disk (both files) when it is answered.
        oks = 0
        for line, answer in zip(script[2:], answers[2:]):
            if line.startswith("save_stamp"):
                oks += 1
        acked = base + oks if oks else None
        before = acked if oks else prev_game
        after = base + oks + 1
        for name in os.listdir(data):
            if ".bad-" in name:
                raise Failure(f"the game moved a save aside as unreadable: {name}")
        game_stamp = stamp_of_game(read_doc(os.path.join(data, GAME_FILE)), GAME_FILE)
        if game_stamp not in (before, after):
            raise Failure(f"{GAME_FILE} holds stamp {game_stamp}; expected {before} (before) or {after} (after) "
                          f"(cycle {cycle}, {oks} saves answered)")
        config = config_of(read_doc(os.path.join(data, CONFIG_FILE)), CONFIG_FILE)
        config_before = config_key(acked) if oks else prev_config
        if config not in (config_before, config_key(after)):
            raise Failure(f"{CONFIG_FILE} holds volumes {config}; expected {config_before} or {config_key(after)} (cycle {cycle})")
        prev_game, prev_config = game_stamp, config
        saved_total += oks
        kills_done.append(1)
    results[index] = saved_total


rng = random.Random(args.seed)
os.makedirs(args.workdir, exist_ok=True)
per = [args.kills // args.workers + (1 if i < args.kills % args.workers else 0) for i in range(args.workers)]
results, failures, kills_done = {}, [], []
threads = []


def run(i):
    try:
        worker(i, per[i], random.Random(rng.random()), results)
    except Failure as e:
        failures.append(f"worker {i}: {e}")
    except Exception as e:  # noqa
        failures.append(f"worker {i}: {type(e).__name__}: {e}")


start = time.time()
for i in range(args.workers):
    t = threading.Thread(target=run, args=(i,))
    t.start()
    threads.append(t)
for t in threads:
    t.join()
print(f"save_kill_test: seed {args.seed}, {len(kills_done)} of {args.kills} kills checked in {time.time() - start:.1f} s, "
      f"{sum(results.values())} answered saves of both files")
if failures:
    for f in failures:
        print("FAIL:", f)
    sys.exit(1)
print("every kill left both files loadable, at the state before or after the save in flight, nothing lost")
