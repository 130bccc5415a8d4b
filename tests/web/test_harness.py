"""The harness itself, against a fixture page of known content: if these fail, the browser tests
of the game say nothing."""
import os
import sys
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import cdp  # noqa: E402

FIXTURE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "fixture")


class HarnessTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.server = cdp.Server(FIXTURE)
        cls.browser = cdp.Browser()

    @classmethod
    def tearDownClass(cls):
        cls.browser.close()
        cls.server.close()

    def open_fixture(self, **emulation):
        page = self.browser.open(**emulation)
        page.goto(self.server.url + "index.html")
        return page, page.wait_for_console("fixture: ready", timeout=20)

    def test_emulation_reaches_the_page(self):
        for width, height, scale in [(540, 960, 1.0), (390, 844, 3.0)]:
            with self.subTest(width=width, height=height, scale=scale):
                _, ready = self.open_fixture(width=width, height=height, scale=scale)
                self.assertIn(f"dpr {scale:g} size {width}x{height}", ready)

    def test_screenshot_shows_what_webgl2_drew(self):
        page, _ = self.open_fixture(width=400, height=400, scale=1.0)
        png = page.screenshot()
        width, height, channels, rows = cdp.decode_png(png)
        self.assertEqual((width, height), (400, 400))

        def pixel(x, y):
            return tuple(rows[y][x * channels:x * channels + 3])
        # The clear colour at a corner, the scissored square in the middle (RGB 255, 204, 0).
        for (x, y), expected in [((5, 5), (51, 102, 204)), ((200, 200), (255, 204, 0))]:
            with self.subTest(x=x, y=y):
                for got, want in zip(pixel(x, y), expected):
                    self.assertLessEqual(abs(got - want), 2, f"{pixel(x, y)} at {x},{y}")
        stats = cdp.picture_stats(png)
        self.assertEqual(stats["colours"], 2)
        self.assertAlmostEqual(stats["not_background"], 0.25, delta=0.02)

    def test_blank_picture_counts_as_blank(self):
        page, _ = self.open_fixture(width=200, height=200, scale=1.0)
        page.evaluate("document.body.innerHTML = ''; document.body.style.background = '#fff'")
        time.sleep(0.2)
        stats = cdp.picture_stats(page.screenshot())
        self.assertEqual(stats["colours"], 1)
        self.assertEqual(stats["not_background"], 0)

    def test_touch_and_mouse_arrive_at_their_coordinates(self):
        page, _ = self.open_fixture(width=540, height=960, scale=2.0)
        page.touch_drag((100, 200), (300, 600), steps=4, step_seconds=0)
        page.touch("touchEnd")
        page.mouse("mousePressed", 50, 60)
        for line in ["touchstart 100 200", "touchmove 200 400", "touchmove 300 600",
                     "touchend 300 600", "mousedown 50 60"]:
            with self.subTest(line=line):
                page.wait_for_console("fixture: " + line, timeout=5)

    def test_wait_for_console_times_out_with_the_last_lines(self):
        page, _ = self.open_fixture()
        with self.assertRaises(TimeoutError) as caught:
            page.wait_for_console("never printed", timeout=0.5)
        self.assertIn("fixture: ready", str(caught.exception))

    def test_reload_keeps_local_storage_and_clears_the_console(self):
        page, ready = self.open_fixture()
        loads = int(ready.split("load ")[1].split()[0])
        page.reload()
        again = page.wait_for_console("fixture: ready", timeout=20)
        self.assertIn(f"load {loads + 1} ", again)
        self.assertEqual(sum("fixture: ready" in line for line in page.console_since()), 1)

    def test_evaluate_reports_exceptions(self):
        page, _ = self.open_fixture()
        self.assertEqual(page.evaluate("6 * 7"), 42)
        self.assertTrue(page.evaluate("!!document.getElementById('canvas').getContext('webgl2')"))
        with self.assertRaises(cdp.ProtocolError):
            page.evaluate("no_such_name.x")


class PngTest(unittest.TestCase):
    def test_decodes_every_filter(self):
        import struct
        import zlib
        # 3x5 RGB rows, one per filter type 0-4, built by hand: filtered bytes are chosen so
        # that every row decodes to (10*y + x, 20, 30) for each pixel x.
        want = [[(10 * y + x, 20, 30) for x in range(3)] for y in range(5)]
        raw = b""
        prev = bytes(9)
        for kind, row in enumerate(want):
            line = bytes(c for px in row for c in px)
            out = bytearray()
            for i, value in enumerate(line):
                left = line[i - 3] if i >= 3 else 0
                up = prev[i]
                corner = prev[i - 3] if i >= 3 else 0
                p = left + up - corner
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - corner)
                paeth = left if pa <= pb and pa <= pc else up if pb <= pc else corner
                predictor = [0, left, up, (left + up) // 2, paeth][kind]
                out.append((value - predictor) & 255)
            raw += bytes([kind]) + bytes(out)
            prev = line

        def chunk(kind, body):
            return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))
        png = (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", 3, 5, 8, 2, 0, 0, 0))
               + chunk(b"IDAT", zlib.compress(raw)) + chunk(b"IEND", b""))
        width, height, channels, rows = cdp.decode_png(png)
        self.assertEqual((width, height, channels), (3, 5, 3))
        for y in range(5):
            self.assertEqual(rows[y], bytes(c for px in want[y] for c in px), f"row {y}")


if __name__ == "__main__":
    unittest.main()
