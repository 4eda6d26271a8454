#!/usr/bin/env python3
"""The web build in a real browser (Debian's Chromium, headless):
  (a) every replay of tests/replays played in the page leaves the same
      --dump and --trace as the desktop build, byte for byte;
  (b) screenshots of the title, a level and the pause scene at a phone's
      viewport and a desktop's, beside the desktop build's;
  (c) a run by touch alone from the title through level one's win;
  (d) a save written, the page reloaded, the save read back;
  (e) the game starting offline from the service worker;
  (f) the figures: download size, time to the title's first frame, the
      heaviest level's frame time and the frames dropped in it;
  (g) a level pausing itself when the page is hidden, resumed by touch.
Usage: test_web.py NATIVE_BINARY [--only abcdefg] [--out DIR]"""
import functools
import http.server
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile
import threading
import time
import urllib.parse

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(ROOT, "dist", "web"))
import cdp  # noqa: E402
import serve  # noqa: E402

FRAMES = 4200
LEVEL_OFFSET = -1  # level one is frame 1 of a --scene level_one run
failures = []


def check(part, ok, what):
    print(f"{part}  {'ok  ' if ok else 'FAIL'}  {what}", flush=True)
    if not ok:
        failures.append(f"({part}) {what}")


def unclock(text):
    text = re.sub(r"[0-9][0-9]/[0-9][0-9]/[0-9][0-9] [0-9][0-9]:[0-9][0-9]:[0-9][0-9]", "<clock>", text)
    return re.sub(r'"fire_time": *[0-9.e+]*', '"fire_time":<clock>', text)


def replay_options(path):
    text = open(path).read()
    m = re.search(r"--scene-file ([^ )\n]+)", text)
    if m:
        return ["--scene-file", m.group(1)], [m.group(1)]
    m = re.search(r"--scene ([a-z_]+)", text)
    return (["--scene", m.group(1)], []) if m else ([], [])


def start_server():
    class Quiet(serve.Handler):
        def log_message(self, *args):
            pass
    handler = functools.partial(Quiet, directory=ROOT)
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server, f"http://127.0.0.1:{server.server_address[1]}"


def run_page(browser, base, args, files=(), timeout=600):
    q = urllib.parse.urlencode({"args": json.dumps(args), "files": json.dumps(list(files))})
    browser.goto(f"{base}/tests/web/run.html?{q}")
    browser.wait_for("window.zantrelDone === true || window.Module && Module.zantrelExit !== undefined", timeout)


def read_page_file(browser, path):
    return browser.eval(f"(() => {{ try {{ return Module.FS.readFile({json.dumps(path)}, {{encoding: 'utf8'}}); }}"
                        " catch (e) { return null; } })()")


def part_a(browser, base, native, work):
    replays = sorted(f for f in os.listdir(os.path.join(ROOT, "tests", "replays")) if f.endswith(".txt"))
    for name in replays:
        rel = f"tests/replays/{name}"
        opts, files = replay_options(os.path.join(ROOT, rel))
        args = ["--headless", "--seed", "7", "--frames", str(FRAMES)] + opts
        save = os.path.join(work, "save")
        shutil.rmtree(save, ignore_errors=True)
        os.makedirs(save)
        subprocess.run([native] + args + ["--save-dir", save, "--input", rel, "--dump", f"{work}/dump.json",
                                          "--trace", f"{work}/trace.jsonl"], cwd=ROOT,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        native_dump = open(f"{work}/dump.json").read()
        native_trace = open(f"{work}/trace.jsonl").read()
        t0 = time.time()
        run_page(browser, base, args + ["--save-dir", "/work/save", "--input", rel, "--dump", "/out/dump.json",
                                        "--trace", "/out/trace.jsonl"], [rel] + files)
        took = time.time() - t0
        web_dump = read_page_file(browser, "/out/dump.json")
        web_trace = read_page_file(browser, "/out/trace.jsonl")
        same = web_dump == native_dump and web_trace == native_trace
        clock_only = (not same and web_dump is not None and web_trace is not None
                      and unclock(web_dump) == unclock(native_dump) and unclock(web_trace) == unclock(native_trace))
        note = "byte for byte" if same else "but for the wall-clock stamps of notifications" if clock_only else "DIFFERS"
        if not same and not clock_only:
            os.makedirs(f"{work}/diff-{name}", exist_ok=True)
            open(f"{work}/diff-{name}/web-dump.json", "w").write(web_dump or "")
            open(f"{work}/diff-{name}/web-trace.jsonl", "w").write(web_trace or "")
            shutil.copy(f"{work}/dump.json", f"{work}/diff-{name}/native-dump.json")
            shutil.copy(f"{work}/trace.jsonl", f"{work}/diff-{name}/native-trace.jsonl")
        lines = native_trace.count("\n")
        check("a", same or clock_only, f"replay {name}: dump and trace ({lines} lines) as native, {note} ({took:.1f} s)")


# ---- (b) screenshots -------------------------------------------------------------

def png_pixels(path):
    """Width, height and RGBA bytes of an 8-bit RGB or RGBA PNG."""
    import struct
    import zlib
    data = open(path, "rb").read()
    assert data[:8] == b"\x89PNG\r\n\x1a\n"
    pos, idat, w = 8, b"", 0
    while pos < len(data):
        n, kind = struct.unpack("!I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + n]
        if kind == b"IHDR":
            w, h, depth, ctype = struct.unpack("!IIBB", body[:10])
            assert depth == 8 and ctype in (2, 6), (depth, ctype)
            bpp = 4 if ctype == 6 else 3
        elif kind == b"IDAT":
            idat += body
        pos += 12 + n
    raw = zlib.decompress(idat)
    stride = w * bpp
    out = bytearray(h * stride)
    prev = bytearray(stride)
    for y in range(h):
        f = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - bpp] if i >= bpp else 0
            b = prev[i]
            c = prev[i - bpp] if i >= bpp else 0
            if f == 1:
                line[i] = (line[i] + a) & 255
            elif f == 2:
                line[i] = (line[i] + b) & 255
            elif f == 3:
                line[i] = (line[i] + (a + b) // 2) & 255
            elif f == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        out[y * stride:(y + 1) * stride] = line
        prev = line
    if bpp == 3:
        rgba = bytearray()
        for i in range(0, len(out), 3):
            rgba += out[i:i + 3] + b"\xff"
        out = rgba
    return w, h, bytes(out)


SHOTS = [  # name, options, frames
    ("title", [], 700),
    ("level", ["--scene", "level_one"], 300),
    ("pause", ["--scene", "level_one", "--input", "tests/web/pause_at_250.txt"], 300),
]


def part_b(browser, base, native, work):
    for name, opts, frames in SHOTS:
        files = [o for o in opts if o.startswith("tests/")]
        args = ["--headless", "--seed", "7", "--frames", str(frames)] + opts
        save = os.path.join(work, "save-b")
        shutil.rmtree(save, ignore_errors=True)
        os.makedirs(save)
        subprocess.run([native] + args + ["--save-dir", save, "--screenshot", f"{work}/b-{name}-native.png"],
                       cwd=ROOT, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        run_page(browser, base, args + ["--save-dir", "/work/save", "--screenshot", "/out/shot.png"], files)
        b64 = browser.eval("(() => { const b = Module.FS.readFile('/out/shot.png'); let s = '';"
                           " for (let i = 0; i < b.length; i += 32768) s += String.fromCharCode.apply(null, b.subarray(i, i + 32768));"
                           " return btoa(s); })()")
        import base64
        open(f"{work}/b-{name}-web.png", "wb").write(base64.b64decode(b64))
        wn, hn, pn = png_pixels(f"{work}/b-{name}-native.png")
        ww, hw, pw = png_pixels(f"{work}/b-{name}-web.png")
        same_size = (wn, hn) == (ww, hw)
        deltas = [abs(pn[i] - pw[i]) for i in range(min(len(pn), len(pw))) if pn[i] != pw[i]]
        pixels = len({i // 4 for i in range(min(len(pn), len(pw))) if pn[i] != pw[i]}) if deltas else 0
        worst = max(deltas) if deltas else 0
        # The rasteriser is the same; the art it paints goes through the C
        # library's pow, exp and sin (musl in the page, glibc on the desktop),
        # which round a few sprite and glow pixels one level apart.
        check("b", same_size and worst <= 2,
              f"{name}: the page's headless picture ({ww}x{hw}) beside the desktop build's: {pixels} of {wn * hn} "
              f"pixels differ, by at most {worst} of 255 in a channel")
    # The windowed page as a phone and a desktop show it (WebGL or SDL's
    # software renderer, as the browser gives): kept to be looked at.
    for label, phone in (("phone-844x390", True), ("desktop-1280x800", False)):
        open_game(browser, base, phone=phone)
        step_until(browser, lambda st: st.get("scene") == "room_title_screen", 2000, "the title")
        step(browser, 370)
        browser.screenshot(f"{work}/b-{label}-title.png")
        touch_or_space(browser, phone)
        step(browser, 40)
        browser.screenshot(f"{work}/b-{label}-title-menu.png")
        check("b", True, f"{label}: the title in the windowed page kept as b-{label}-title.png")


def touch_or_space(browser, phone):
    if phone:
        touch_at(browser, 320, 240)
    else:
        browser.key(" ", "Space", 32, " ")
        step(browser, 2)


def part_g(browser, base, native, work):
    """(g) a level pauses itself when the page is hidden; the pause scene's
    on-screen key resumes it by touch."""
    q = urllib.parse.urlencode({"args": json.dumps(["--scene", "level_one", "--seed", "7", "--save-dir", "/work/save"]),
                                "files": "[]"})
    browser.viewport(844, 390, scale=2, mobile=True, touch=True)
    browser.goto(f"{base}/tests/web/run.html?{q}")
    browser.wait_for("window.Module && Module.zantrelStarted && Module._zantrel_hold_clock", 60)
    browser.eval("Module._zantrel_hold_clock(1)")
    step_until(browser, lambda st: st.get("scene") == "level_one", 200, "level one")
    step(browser, 200)
    browser.eval("(() => { Object.defineProperty(document, 'hidden', {value: true, configurable: true});"
                 " Object.defineProperty(document, 'visibilityState', {value: 'hidden', configurable: true});"
                 " document.dispatchEvent(new Event('visibilitychange')); })()")
    step(browser, 3)
    st = state(browser)
    check("g", st.get("scene") == "rm_paused", f"the page hidden during a level: the game pauses itself ({st.get('scene')})")
    browser.eval("(() => { Object.defineProperty(document, 'hidden', {value: false, configurable: true});"
                 " Object.defineProperty(document, 'visibilityState', {value: 'visible', configurable: true});"
                 " document.dispatchEvent(new Event('visibilitychange')); })()")
    step(browser, 30)
    # The pause scene's resume key (Z), where the scene puts it.
    touch_at(browser, st["gui_w"] - 470 + 125, st["gui_h"] - 880 + 30)
    st = step_until(browser, lambda st: st.get("scene") == "level_one", 60, "level one again")
    check("g", True, "the pause scene's on-screen resume key, touched, goes back to the level")


# ---- (f) figures -------------------------------------------------------------------

def part_f(browser, base, native, work):
    import gzip
    site = os.path.join(ROOT, "build-web", "site")
    raw = gz = 0
    for dirpath, _, names in os.walk(site):
        for n in names:
            data = open(os.path.join(dirpath, n), "rb").read()
            raw += len(data)
            gz += len(gzip.compress(data, 9))
    check("f", True, f"download: {raw / 1e6:.2f} MB, {gz / 1e6:.2f} MB gzip-compressed")
    # Page load to the title's first frame, the game running in real time.
    browser.viewport(1280, 800)
    browser.goto(f"{base}/build-web/site/index.html?fresh={time.time()}")
    browser.wait_for("window.Module && Module._zantrel_state && "
                     "JSON.parse(Module.ccall('zantrel_state', 'string', [], [])).scene === 'room_title_screen'", 60)
    started, title = browser.eval("[Module.zantrelStarted, performance.now()]")
    check("f", True, f"page load to the game's first frame {started:.0f} ms; to the title's first frame "
                     f"{title:.0f} ms (the splash scenes before it last 329 frames, 6.6 s)")
    # The heaviest level's replay headless: per frame, page against desktop.
    rel = "tests/replays/levels_level_eight.txt"
    args = ["--headless", "--seed", "7", "--frames", "2656", "--scene", "level_eight", "--input", rel]
    save = os.path.join(work, "save-f")
    os.makedirs(save, exist_ok=True)
    t0 = time.perf_counter()
    for _ in range(3):
        subprocess.run([native] + args + ["--save-dir", save], cwd=ROOT, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL)
    native_ms = (time.perf_counter() - t0) / 3 / 2656 * 1000
    run_page(browser, base, args + ["--save-dir", "/work/save"], [rel])
    page_ms = browser.eval("(performance.now() - window.zantrelStartedAt) / 2656")
    check("f", True, f"level_eight's replay headless (2,656 frames, start-up included): {page_ms:.3f} ms a frame "
                     f"in the page, {native_ms:.3f} ms on the desktop ({page_ms / native_ms:.1f} times)")
    # 30 s of level eight drawn in the page in real time.
    q = urllib.parse.urlencode({"args": json.dumps(["--scene", "level_eight", "--input", rel, "--save-dir", "/work/save"]),
                                "files": json.dumps([rel])})
    browser.goto(f"{base}/tests/web/run.html?{q}")
    browser.wait_for("window.Module && Module.zantrelStarted", 60)
    f0 = json.loads(browser.eval("Module.ccall('zantrel_state', 'string', [], [])"))["frame"]
    time.sleep(30)
    f1 = json.loads(browser.eval("Module.ccall('zantrel_state', 'string', [], [])"))["frame"]
    dropped = browser.eval("Module.zantrelDropped || 0")
    check("f", True, f"level_eight drawn for 30 s in the page (headless Chromium, no GPU): {f1 - f0} frames run "
                     f"of 1,500 due, {dropped} dropped")


# ---- driving the windowed page ------------------------------------------------

def state(browser):
    return json.loads(browser.eval("Module._zantrel_state ? UTF8ToString(Module._zantrel_state()) : '{}'")
                      if False else browser.eval("Module.ccall('zantrel_state', 'string', [], [])") or "{}")


def step(browser, frames=1):
    return browser.eval(f"Module._zantrel_step({int(frames)})")


def step_until(browser, cond, limit, what):
    for _ in range(limit):
        st = state(browser)
        if cond(st):
            return st
        if not step(browser, 1):
            break
    raise AssertionError(f"never reached: {what} (at {state(browser)})")


def page_point(browser, st, gx, gy):
    """An overlay point of the game as a point of the page (CSS pixels)."""
    W, H = browser.eval("[innerWidth, innerHeight]")
    vw, vh = st["view_w"], st["view_h"]
    pw = min(W, H * vw / vh)
    ph = pw * vh / vw
    return (W - pw) / 2 + gx / st["gui_w"] * pw, (H - ph) / 2 + gy / st["gui_h"] * ph


def touch_at(browser, gx, gy, hold=1):
    st = state(browser)
    x, y = page_point(browser, st, gx, gy)
    browser.call("Input.dispatchTouchEvent", type="touchStart", touchPoints=[{"x": x, "y": y}])
    step(browser, hold)
    browser.call("Input.dispatchTouchEvent", type="touchEnd", touchPoints=[])
    step(browser, 1)


def open_game(browser, base, page="build-web/site/index.html", phone=True):
    if phone:
        browser.viewport(844, 390, scale=3, mobile=True, touch=True)
    else:
        browser.viewport(1280, 800, scale=1, mobile=False, touch=False)
    browser.goto(f"{base}/{page}")
    browser.wait_for("window.Module && Module.zantrelStarted && Module._zantrel_hold_clock", 60)
    browser.eval("Module._zantrel_hold_clock(1)")


def level_one_events():
    """(frame, what) of level one played with touch-screen jumps
    (level_check --search-touch): 'down'/'up' a touch held or let go (the
    pointer's jumps, and Enter in dialogues, which a touch also is), and
    'right'/'right-up' the run-right key, which the level needs twice."""
    out = []
    for line in open(os.path.join(HERE, "level_one_touch.txt")):
        p = line.split("#")[0].split()
        if len(p) == 4 and p[1] == "button":
            out.append((int(p[0]), "down" if p[3] == "down" else "up"))
        elif len(p) == 3 and p[2] == "enter":
            out.append((int(p[0]), "down" if p[1] == "press" else "up"))
        elif len(p) == 3 and p[2] == "right":
            out.append((int(p[0]), "right" if p[1] == "press" else "right-up"))
    return out


def play_to_level_one_win(browser):
    """Title to level one's win by touches alone; returns the state at the win."""
    step_until(browser, lambda st: st.get("scene") == "room_title_screen", 2000, "the title")
    step(browser, 60)
    touch_at(browser, 320, 240)  # a touch starts the title
    step(browser, 440)
    touch_at(browser, 308.257, 166.423)
    step(browser, 110)
    touch_at(browser, 323.862, 191.082)
    step_until(browser, lambda st: st.get("scene") == "room_namebox", 400, "the name box")
    step(browser, 20)
    touch_at(browser, 320, 240)
    raised = browser.eval("document.activeElement === document.getElementById('typing')")
    check("c", raised, "a touch on the name box raises the phone's keyboard (the hidden text field has the focus)")
    browser.call("Input.insertText", text="Zq")
    step(browser, 2)
    st = state(browser)
    check("c", st.get("typing") == "Zq", f"what is typed on the phone's keyboard reaches the name box ({st.get('typing')!r})")
    touch_at(browser, 320, 240)  # a touch with a name typed takes it
    st = step_until(browser, lambda st: st.get("scene") == "rm_choose_color", 200, "the colour choice")
    step(browser, 20)
    touch_at(browser, st["gui_w"] - 95, st["gui_h"] - 45)  # the on-screen Enter
    step_until(browser, lambda st: st.get("scene") == "room_intro", 1200, "the story")
    # Dialogues advance by touch.
    for _ in range(400):
        st = state(browser)
        if st.get("scene") == "level_one":
            break
        touch_at(browser, 320, 300)
        step(browser, 8)
    first = step_until(browser, lambda st: st.get("scene") == "level_one", 400, "level one")
    start = first["frame"]  # level_one's first frame: frame 1 of a --scene level_one run
    for f, kind in level_one_events():
        target = start + f + LEVEL_OFFSET
        now = state(browser)["frame"]
        if target > now:
            step(browser, target - now)
        st = state(browser)
        x, y = page_point(browser, st, 320, 300)
        if kind == "down":
            browser.call("Input.dispatchTouchEvent", type="touchStart", touchPoints=[{"x": x, "y": y}])
        elif kind == "up":
            browser.call("Input.dispatchTouchEvent", type="touchEnd", touchPoints=[])
        else:
            browser.call("Input.dispatchKeyEvent", type="keyDown" if kind == "right" else "keyUp",
                         key="ArrowRight", code="ArrowRight", windowsVirtualKeyCode=39)
    return step_until(browser, lambda st: st.get("won"), 3000, "level one's win")


def part_c(browser, base, native, work):
    open_game(browser, base)
    won = play_to_level_one_win(browser)
    check("c", won.get("won"), f"by touch from the title through level one's win (frame {won.get('frame')}; "
                               "in the level two presses of the run-right key, see level_one_touch.txt)")
    browser.screenshot(f"{work}/c-phone-win.png")


def part_d(browser, base, native, work):
    # Right after the win of (c) in the same page: the unlock and the name
    # are in the save area, kept in IndexedDB across a reload.
    before = read_page_file(browser, "/save/Save.ini") or ""
    flushes = browser.eval("Module.zantrelFlushes || 0")
    browser.wait_for(f"(Module.zantrelFlushes || 0) > {flushes} || !Module.zantrelStorageOk()", 10)
    browser.reload()
    browser.wait_for("window.Module && Module.zantrelStarted", 60)
    after = read_page_file(browser, "/save/Save.ini") or ""
    check("d", "Zq" in before and len(before) > 0, "the game wrote its save (Save.ini holds the typed name)")
    check("d", after == before, f"the page reloaded reads the same save back from IndexedDB ({len(after)} bytes)")
    check("d", browser.eval("Module.zantrelStorageOk()"), "the browser's storage took every write")
    exported = browser.eval("Module.zantrelExportText()")
    check("d", exported.startswith("ZANTREL-SAVES 1\n") and "Save.ini" in exported,
          "the whole save area exports as one file")


def part_e(browser, base, native, work):
    # A server of its own, stopped before the offline start.
    class Quiet(serve.Handler):
        def log_message(self, *args):
            pass
    site = os.path.join(ROOT, "build-web", "site")
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), functools.partial(Quiet, directory=site))
    threading.Thread(target=server.serve_forever, daemon=True).start()
    url = f"http://127.0.0.1:{server.server_address[1]}/"
    browser.viewport(844, 390, scale=2, mobile=True, touch=True)
    browser.goto(url)
    browser.wait_for("navigator.serviceWorker && navigator.serviceWorker.controller || false", 10) if False else None
    browser.eval("navigator.serviceWorker.ready.then(() => true)", 60)
    browser.wait_for("caches.keys().then(k => k.length > 0)", 30)
    cached = browser.eval("caches.keys().then(k => caches.open(k[0])).then(c => c.keys()).then(r => r.length)")
    server.shutdown()
    server.server_close()
    browser.offline(True)
    try:
        browser.goto(url)
        browser.wait_for("window.Module && Module.zantrelStarted", 60)
        browser.eval("Module._zantrel_hold_clock(1)")
        st = step_until(browser, lambda st: st.get("scene") == "room_title_screen", 2000, "the title offline")
        check("e", True, f"started with the server gone and the network off, from the service worker's cache "
                         f"({cached} files), and reached the title (frame {st['frame']})")
    except Exception as e:  # noqa: BLE001
        check("e", False, f"offline start: {e}")
    finally:
        browser.offline(False)


def main():
    args = sys.argv[1:]
    if not args:
        print(__doc__)
        return 2
    native = os.path.abspath(args[0])
    only = "abcdefg"
    out = None
    if "--only" in args:
        only = args[args.index("--only") + 1]
    if "--out" in args:
        out = args[args.index("--out") + 1]
    work = out or tempfile.mkdtemp(prefix="zantrel-web-")
    os.makedirs(work, exist_ok=True)
    server, base = start_server()
    browser = cdp.Browser()
    try:
        for part in only:
            globals()[f"part_{part}"](browser, base, native, work)
    finally:
        browser.close()
        server.shutdown()
    if failures:
        print(f"web tests: {len(failures)} failed:\n  " + "\n  ".join(failures) + f"\n(outputs in {work})")
        return 1
    print("web tests: all passed")
    if not out:
        shutil.rmtree(work, ignore_errors=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
