"""Builds the save probe (probe/save_probe.cpp with engine/platform/BrowserStorage.cpp) with
em++ into <out>, unless the build there is newer than its sources. Prints the folder."""
import os
import shutil
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.normpath(os.path.join(HERE, "..", "..", ".."))
SOURCES = [os.path.join(HERE, "save_probe.cpp"), os.path.join(ROOT, "engine/platform/BrowserStorage.cpp"),
           os.path.join(ROOT, "engine/platform/BrowserStorage.h"), os.path.join(HERE, "index.html"), __file__]


def build(out):
    os.makedirs(out, exist_ok=True)
    target = os.path.join(out, "save_probe.js")
    newest = max(os.path.getmtime(s) for s in SOURCES)
    if os.path.exists(target) and os.path.getmtime(target) >= newest:
        return out
    emxx = shutil.which("em++")
    if not emxx:
        raise RuntimeError("no em++: install the emscripten package (scripts/web-deps.sh does)")
    # The header-only libraries from the host, without the rest of /usr/include (glibc's
    # headers must not shadow emscripten's).
    links = os.path.join(out, "include")
    os.makedirs(links, exist_ok=True)
    for name in ("spdlog", "fmt"):
        link = os.path.join(links, name)
        if not os.path.islink(link):
            os.symlink(f"/usr/include/{name}", link)
    env = dict(os.environ, NODE_PATH=os.environ.get("NODE_PATH", "/usr/share/nodejs"))
    subprocess.run([emxx, "-std=c++20", "-O1", "-Wall", "-Wextra", "-Werror", f"-I{ROOT}", f"-I{links}",
                    "-DSPDLOG_FMT_EXTERNAL", "-DFMT_HEADER_ONLY", "-sEXPORTED_RUNTIME_METHODS=FS",
                    SOURCES[0], SOURCES[1], "-o", target], check=True, env=env)
    shutil.copy(os.path.join(HERE, "index.html"), out)
    return out


if __name__ == "__main__":
    print(build(sys.argv[1] if len(sys.argv) > 1 else os.path.join(ROOT, "build", "web-probe")))
