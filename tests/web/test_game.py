"""The web build of the game in headless Chromium: it shows, its built-in player clears stages,
a finger clears stage 1, and a reload finds the stored progress.

RAILSKETCH_WEB_BUILD: the folder with railsketch.html (default build/web).
RAILSKETCH_DESKTOP: a desktop railsketch binary, whose built-in player records the route a
finger draws on stage 1 (default: the first of build/ci, build/dev, build/release)."""
import os
import re
import subprocess
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import cdp  # noqa: E402

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
BUILD = os.environ.get("RAILSKETCH_WEB_BUILD") or os.path.join(ROOT, "build", "web")
# The screen the desktop's route is recorded at, and the page's viewport: 9:16, so the canvas
# fills it and a screen pixel is a CSS pixel.
WIDTH, HEIGHT = 540, 960
STAGE_START = re.compile(r'event level_start level="(\d+)"')
STAGE_END = re.compile(r'event level_end level="(\d+)"')


def desktop_binary():
    explicit = os.environ.get("RAILSKETCH_DESKTOP")
    if explicit:
        return explicit
    for preset in ("ci", "dev", "release"):
        path = os.path.join(ROOT, "build", preset, "railsketch")
        if os.access(path, os.X_OK):
            return path
    return None


def recorded_stage1_input():
    """The pointer of the desktop's built-in player on stage 1 at WIDTH x HEIGHT: the drag (a
    list of screen points, origin top-left) and the point it holds the train at."""
    binary = desktop_binary()
    if not binary:
        raise RuntimeError("no desktop railsketch to record the stage 1 route (set RAILSKETCH_DESKTOP)")
    with tempfile.TemporaryDirectory() as folder:
        record = os.path.join(folder, "stage1.replay")
        subprocess.run([binary, "--headless", "--autoplay", "--stage", "1", "--stages", "1",
                        "--reset-progress", "--prefs", os.path.join(folder, "p.json"),
                        "--screen-size", f"{WIDTH}x{HEIGHT}", "--record", record],
                       check=True, capture_output=True, env=dict(os.environ, SDL_AUDIODRIVER="dummy"))
        with open(record) as f:
            lines = f.read().splitlines()
    # "<frame> p <down> <held> <up> <pressed> <x> <y> ...", y from the bottom of the screen.
    strokes, current = [], []
    for line in lines:
        parts = line.split()
        if len(parts) < 8 or parts[1] != "p":
            continue
        down, held, up = int(parts[2]), int(parts[3]), int(parts[4])
        point = (float(parts[6]), HEIGHT - float(parts[7]))
        if down:
            current = [point]
        elif held:
            current.append(point)
        if up and current:
            strokes.append(current)
            current = []
    if len(strokes) < 2:
        raise RuntimeError(f"the stage 1 recording has {len(strokes)} strokes, expected a drag and a hold")
    return strokes[0], strokes[1][0]


class WebGameTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        if not os.path.exists(os.path.join(BUILD, "railsketch.html")):
            raise RuntimeError(f"no web build in {BUILD} (scripts/web.sh --build-only makes one)")
        cls.server = cdp.Server(BUILD)
        cls.browser = cdp.Browser()

    @classmethod
    def tearDownClass(cls):
        cls.browser.close()
        cls.server.close()

    def open(self, query, scale=1.0, fresh=True):
        page = self.browser.open(width=WIDTH, height=HEIGHT, scale=scale)
        self.addCleanup(page.close)
        if fresh:
            page.clear_storage(self.server.url)
        page.goto(self.server.url + "railsketch.html" + query)
        return page

    def assertNoErrors(self, page):
        self.assertEqual(page.exceptions, [])
        aborted = [line for line in page.console_since() if "railsketch stopped" in line or "Aborted" in line]
        self.assertEqual(aborted, [])

    def test_the_page_shows_the_game_through_webgl2(self):
        # A desktop-sized page, and a phone's: the canvas has the viewport's size in device pixels.
        for width, height, scale in [(WIDTH, HEIGHT, 1.0), (WIDTH // 2, HEIGHT // 2, 2.0)]:
            with self.subTest(width=width, height=height, device_pixel_ratio=scale):
                page = self.browser.open(width=width, height=height, scale=scale)
                self.addCleanup(page.close)
                page.goto(self.server.url + "railsketch.html?stage=1&log-level=debug")
                page.wait_for_console(STAGE_START.search, timeout=90)
                time.sleep(1.0)  # a few frames of the stage
                # The page's canvas holds a WebGL2 context (getContext gives the existing one,
                # and none for a context of another version).
                self.assertTrue(page.evaluate(
                    "document.getElementById('canvas').getContext('webgl2') instanceof WebGL2RenderingContext"))
                pixels = [round(width * scale), round(height * scale)]
                self.assertEqual(page.evaluate("[canvas.width, canvas.height]"), pixels)
                stats = cdp.picture_stats(page.screenshot())
                self.assertEqual(list(stats["size"]), pixels)
                # A stage: ground, rails, stations, buttons; a blank or single-colour canvas has 1-2.
                self.assertGreater(stats["colours"], 30, stats)
                self.assertGreater(stats["not_background"], 0.2, stats)
                self.assertNoErrors(page)

    def test_autoplay_clears_stages_1_and_2(self):
        page = self.open("?autoplay=1&stages=2&reset-progress")
        first = page.wait_for_console("Autoplayer: stage 1 cleared", timeout=180)
        page.wait_for_console("Autoplayer: stage 2 cleared", timeout=180,
                              start=page.console_since().index(first))
        self.assertNoErrors(page)

    def test_a_finger_clears_stage_1(self):
        drag, hold = recorded_stage1_input()
        page = self.open("?stage=1&reset-progress&log-level=debug")
        self.assertEqual(page.wait_for_console(STAGE_START.search, timeout=90).split('"')[1], "001")
        time.sleep(0.5)
        left, top = page.evaluate("(r => [r.left, r.top])(canvas.getBoundingClientRect())")
        page.touch("touchStart", left + drag[0][0], top + drag[0][1])
        for x, y in drag[1:]:
            time.sleep(1 / 60)
            page.touch("touchMove", left + x, top + y)
        page.touch("touchEnd")
        time.sleep(1.0)
        # Hold the train until the stage is cleared (the desktop's player held about 3 s).
        page.touch("touchStart", left + hold[0], top + hold[1])
        try:
            cleared = page.wait_for_console(STAGE_END.search, timeout=60)
        finally:
            page.touch("touchEnd")
        self.assertEqual(STAGE_END.search(cleared).group(1), "001")
        self.assertNoErrors(page)

    def test_a_reload_starts_at_the_stored_stage(self):
        page = self.open("?autoplay=1&stages=1&log-level=debug")
        self.assertEqual(STAGE_START.search(page.wait_for_console(STAGE_START.search, timeout=90)).group(1), "001")
        page.wait_for_console("Autoplayer: stage 1 cleared", timeout=180)
        page.reload()
        self.assertEqual(STAGE_START.search(page.wait_for_console(STAGE_START.search, timeout=90)).group(1), "002")
        self.assertNoErrors(page)

        # A stored save that does not parse: a clear error naming the file, a fresh start at
        # stage 1, and the unreadable text kept aside. The text is changed from a page of the
        # same origin without the game, which would save over it.
        page.goto(self.server.url + "no-game-here")
        keys = page.evaluate("Object.keys(localStorage)")
        save = [k for k in keys if k.endswith("/autoplay-preferences.json")]
        self.assertEqual(len(save), 1, keys)
        page.evaluate(f"localStorage.setItem({save[0]!r}, '{{\"_stageProgress')")
        page.goto(self.server.url + "railsketch.html?autoplay=1&stages=1&log-level=debug")
        self.assertEqual(STAGE_START.search(page.wait_for_console(STAGE_START.search, timeout=90)).group(1), "001")
        errors = [line for line in page.console_since() if "autoplay-preferences.json is unreadable" in line]
        self.assertEqual(len(errors), 1, page.console_since()[-20:])
        self.assertTrue(any(".corrupt-" in k for k in page.evaluate("Object.keys(localStorage)")))
        self.assertNoErrors(page)

    def test_sound_waits_for_the_first_touch(self):
        page = self.open("?stage=1&log-level=debug")
        page.wait_for_console(STAGE_START.search, timeout=90)
        state = "Module.SDL2 && Module.SDL2.audioContext ? Module.SDL2.audioContext.state : 'none'"
        self.assertEqual(page.evaluate(state), "suspended")
        time.sleep(0.5)
        self.assertNoErrors(page)  # silent frames run without errors
        page.touch("touchStart", WIDTH / 2, HEIGHT / 2)
        page.touch("touchEnd")
        page.wait_for(f"({state}) === 'running'", timeout=10)
        self.assertNoErrors(page)


if __name__ == "__main__":
    unittest.main()
