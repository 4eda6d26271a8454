#!/usr/bin/env python3
"""Times what a player sees of a windowed run: every picture the game shows,
logged by a preloaded library (present_log.c, built here with cc), against
the moment the game was started and the moment it was gone.

    python3 scripts/present-timing.py BUILD/zantrel [game options...]

Runs the game in a window on a private Xvfb display unless DISPLAY is set
(--xvfb forces one). Prints the first picture, the first picture of every
scene (from the game's --trace), the frames that took over 33 ms, the
resident memory at each scene's first picture and at the last, and how long
the game took to be gone after its last picture.
"""
import json, os, subprocess, sys, tempfile, time

here = os.path.dirname(os.path.abspath(__file__))

def build_lib(tmp):
    lib = os.path.join(tmp, "present_log.so")
    subprocess.run(["cc", "-O2", "-shared", "-fPIC", "-o", lib, os.path.join(here, "present_log.c"), "-ldl"],
                   check=True)
    return lib

def start_xvfb():
    for n in range(120, 200):
        if os.path.exists(f"/tmp/.X{n}-lock"):
            continue
        p = subprocess.Popen(["Xvfb", f":{n}", "-screen", "0", "1280x1024x24", "-nolisten", "tcp"],
                             stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        for _ in range(100):
            if os.path.exists(f"/tmp/.X11-unix/X{n}"):
                return p, f":{n}"
            time.sleep(0.05)
        p.kill()
    sys.exit("present-timing: cannot start Xvfb")

def main():
    args = sys.argv[1:]
    force_xvfb = "--xvfb" in args
    args = [a for a in args if a != "--xvfb"]
    if not args:
        sys.exit(__doc__)
    with tempfile.TemporaryDirectory() as tmp:
        lib = build_lib(tmp)
        xvfb, display = (None, os.environ.get("DISPLAY"))
        if force_xvfb or not display:
            xvfb, display = start_xvfb()
        log = os.path.join(tmp, "presents.log")
        trace = os.path.join(tmp, "trace.jsonl")
        env = dict(os.environ, DISPLAY=display, LD_PRELOAD=lib, PRESENT_LOG=log)
        env.setdefault("SDL_AUDIODRIVER", "dummy")
        cmd = [args[0], "--trace", trace] + args[1:]
        if not any(a.startswith("--save-dir") for a in args):
            cmd += ["--save-dir", os.path.join(tmp, "save")]
        try:
            t0 = time.monotonic_ns()
            rc = subprocess.run(cmd, env=env, stdout=subprocess.DEVNULL).returncode
            t_end = time.monotonic_ns()
        finally:
            if xvfb:
                xvfb.kill()
                xvfb.wait()
        if not os.path.exists(log):
            sys.exit(f"present-timing: no picture shown (exit status {rc})")
        presents = []
        with open(log) as f:
            for line in f:
                _, n, t, rss = line.split()
                presents.append(((int(t) - t0) / 1e6, int(rss)))
        scenes = []
        with open(trace) if os.path.exists(trace) else open(os.devnull) as f:
            for line in f:
                e = json.loads(line)
                if e.get("event") == "scene":
                    scenes.append((e["frame"], e["to"]))
    if not presents:
        sys.exit(f"present-timing: no picture shown (exit status {rc})")
    ms = lambda v: f"{v:.1f} ms"
    print(f"first picture {ms(presents[0][0])} after start, {presents[0][1] / 1024:.1f} MB resident")
    # A frame cut short by a scene change is not shown; the scene it goes to
    # shows from the next frame. The changes made before the first frame
    # (the start-up chain, --scene) cut nothing.
    cut = sorted({f for f, _ in scenes if f > 0})
    firsts = {}
    for frame, name in scenes:
        first = frame + 1 if frame > 0 else 0
        firsts[first] = name  # the last change made in a frame is the scene shown
    for first, name in sorted(firsts.items()):
        i = first - sum(1 for c in cut if c < first)
        if i >= len(presents):
            continue
        t, rss = presents[i]
        print(f"scene {name}: first picture {ms(t)} after start (frame {first}), {rss / 1024:.1f} MB resident")
    gaps = [(presents[i][0] - presents[i - 1][0], i) for i in range(1, len(presents))]
    slow = [g for g in gaps if g[0] > 33]
    worst = max(gaps) if gaps else (0, 0)
    print(f"{len(presents)} pictures; worst gap {ms(worst[0])} (before picture {worst[1]}); "
          f"{len(slow)} over 33 ms" + ("" if not slow else ": " + ", ".join(f"{ms(g)} at {i}" for g, i in slow[:12])))
    print(f"last picture {ms(presents[-1][0])}, {presents[-1][1] / 1024:.1f} MB resident; "
          f"gone {ms((t_end - t0) / 1e6 - presents[-1][0])} after it (exit status {rc})")

if __name__ == "__main__":
    main()
