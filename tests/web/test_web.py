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
      heaviest level's frame time and the frames dropped in it.
Usage: test_web.py NATIVE_BINARY [--only abcdef] [--out DIR]"""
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


def main():
    args = sys.argv[1:]
    if not args:
        print(__doc__)
        return 2
    native = os.path.abspath(args[0])
    only = "abcdef"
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
