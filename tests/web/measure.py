"""Figures of the web build: the download (raw, gzip -9, brotli -q 11 when the brotli tool is
installed) and the frame rate in headless Chromium with software WebGL (SwiftShader).

    python3 tests/web/measure.py [--build build/web] [--seconds 10] [--size 540x960] [--query ...]

The frame figures come from one page in one run, side by side: the rate of the page's
animation frames (the browser calls one game frame per animation frame) against the 60 Hz the
browser asks for, and the main thread's busy time per frame (DevTools' TaskDuration) as a share
of the 16.7 ms a 60 Hz frame has."""
import argparse
import gzip
import os
import shutil
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import cdp  # noqa: E402

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
FILES = ["railsketch.html", "railsketch.js", "railsketch.wasm", "railsketch.data"]


def sizes(build):
    rows = []
    brotli = shutil.which("brotli")
    for name in FILES:
        path = os.path.join(build, name)
        if not os.path.exists(path):
            continue
        with open(path, "rb") as f:
            data = f.read()
        br = (len(subprocess.run([brotli, "-q", "11", "-c", path], capture_output=True, check=True).stdout)
              if brotli else None)
        rows.append((name, len(data), len(gzip.compress(data, 9)), br))
    return rows




# Makes WebGL's getError answer "no error" without asking the GPU process: getError is a
# synchronous round trip that waits for every queued command, so this shows what the frame
# costs when drawing overlaps the next frame's work.
NO_GET_ERROR = "WebGL2RenderingContext.prototype.getError = function () { return 0; };"


def frames(build, seconds, width, height, query, no_get_error=False):
    with cdp.Server(build) as server, cdp.Browser() as browser:
        page = browser.open(width=width, height=height, scale=1.0)
        if no_get_error:
            page.send("Page.addScriptToEvaluateOnNewDocument", {"source": NO_GET_ERROR})
        page.clear_storage(server.url)
        page.goto(server.url + "railsketch.html" + query)
        page.wait_for_console("render: OpenGL ES", timeout=120)
        time.sleep(3.0)  # past the first frames' shader and texture set-up
        page.send("Performance.enable", {"timeDomain": "timeTicks"})

        def metrics():
            return {m["name"]: m["value"] for m in page.send("Performance.getMetrics")["metrics"]}
        before = metrics()
        intervals = page.evaluate(f"""new Promise(done => {{
            const times = []; const end = performance.now() + {seconds * 1000};
            const step = t => {{ times.push(t); if (t < end) requestAnimationFrame(step);
                                else done(times.slice(1).map((v, i) => v - times[i])); }};
            requestAnimationFrame(step); }})""", await_promise=True, timeout=seconds + 30)
        after = metrics()
        page.close()
    intervals.sort()
    count = len(intervals)
    busy = (after["TaskDuration"] - before["TaskDuration"]) * 1000 / max(1, count)
    return {"frames": count, "fps": 1000 * count / sum(intervals),
            "median_ms": intervals[count // 2], "p95_ms": intervals[int(count * 0.95)],
            "busy_ms": busy}


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--build", default=os.environ.get("RAILSKETCH_WEB_BUILD") or os.path.join(ROOT, "build", "web"))
    parser.add_argument("--seconds", type=float, default=10)
    parser.add_argument("--size", default="540x960")
    parser.add_argument("--query", default="?autoplay=1&stages=15&reset-progress")
    args = parser.parse_args()
    width, height = (int(v) for v in args.size.split("x"))

    rows = sizes(args.build)
    print("| file | bytes | gzip -9 | brotli -q 11 |\n| --- | ---: | ---: | ---: |")
    totals = [0, 0, 0]
    for name, raw, gz, br in rows:
        print(f"| {name} | {raw:,} | {gz:,} | {br:,} |" if br is not None else f"| {name} | {raw:,} | {gz:,} | - |")
        totals = [totals[0] + raw, totals[1] + gz, totals[2] + (br or 0)]
    print(f"| total | {totals[0]:,} | {totals[1]:,} | {totals[2]:,} |")
    for no_get_error in (False, True):
        f = frames(args.build, args.seconds, width, height, args.query, no_get_error)
        print(f"\n{'getError answered in the page' if no_get_error else 'as built'}: frames at {width}x{height}, {args.query}, {args.seconds:g} s: {f['frames']} animation frames, "
              f"{f['fps']:.1f} per second ({f['fps'] / 60:.2f} of 60 Hz); interval median {f['median_ms']:.1f} ms, "
              f"95th percentile {f['p95_ms']:.1f} ms; main thread busy {f['busy_ms']:.1f} ms a frame "
              f"({f['busy_ms'] / (1000 / 60):.2f} of a 60 Hz frame)")


if __name__ == "__main__":
    main()
