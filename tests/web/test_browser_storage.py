"""Saves kept in the browser's storage, through a probe page that saves the way the game does
(a temporary file renamed over the save) once a frame."""
import json
import os
import re
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import cdp  # noqa: E402
from probe import build as probe_build  # noqa: E402

FOLDER = "/home/web_user/saves"
KEY = "railsketch:file:" + FOLDER + "/"
RESTORED = re.compile(r"probe: restored (-?\d+) (.*)$")
SAVED = re.compile(r"probe: saved (\d+)$")


class BrowserStorageTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        out = os.environ.get("RAILSKETCH_WEB_PROBE") or os.path.join(probe_build.ROOT, "build", "web-probe")
        cls.server = cdp.Server(probe_build.build(out))
        cls.browser = cdp.Browser()

    @classmethod
    def tearDownClass(cls):
        cls.browser.close()
        cls.server.close()

    def setUp(self):
        self.page = self.browser.open()
        self.addCleanup(self.page.close)
        self.page.clear_storage(self.server.url)
        self.page.goto(self.server.url + "index.html")

    def restored(self):
        match = RESTORED.search(self.page.wait_for_console(RESTORED.search, timeout=30))
        return int(match.group(1)), match.group(2)

    def last_saved(self, at_least):
        self.page.wait_for_console(lambda line: (m := SAVED.search(line)) and int(m.group(1)) >= at_least,
                                   timeout=30)
        return max(int(m.group(1)) for line in self.page.console_since() if (m := SAVED.search(line)))

    def test_a_reload_while_saving_finds_the_last_save_whole(self):
        self.assertEqual(self.restored(), (0, ""))
        # Each round reloads while the page is saving once a frame; what the next page finds
        # must parse, and hold at least the last save the old page reported.
        for round_ in range(4):
            with self.subTest(round=round_):
                seen = self.last_saved(at_least=10)
                self.page.reload()
                count, text = self.restored()
                self.assertEqual(count, 1)
                stored = json.loads(text)
                self.assertGreaterEqual(stored["count"], seen)
                self.assertEqual(stored["pad"], "x" * (stored["count"] % 500))

    def test_stored_bytes_are_the_file_bytes(self):
        # Every byte value, through a rename into the folder, back after a reload.
        self.restored()
        self.page.evaluate(f"""(() => {{
            const bytes = new Uint8Array(512); for (let i = 0; i < 512; ++i) bytes[i] = i % 256;
            FS.writeFile("/tmp/blob", bytes); FS.rename("/tmp/blob", "{FOLDER}/blob.bin"); }})()""")
        self.assertEqual(self.page.evaluate(f"localStorage.getItem('{KEY}blob.bin').length"), 512)
        self.page.reload()
        self.restored()
        self.assertEqual(self.page.evaluate(f"Array.from(FS.readFile('{FOLDER}/blob.bin'))"),
                         [i % 256 for i in range(512)])

    def test_a_refused_store_fails_the_save_and_keeps_the_previous_one(self):
        self.restored()
        self.last_saved(at_least=5)
        self.page.evaluate("Storage.prototype.setItem = function () {"
                           " throw new DOMException('quota', 'QuotaExceededError'); }")
        failure = self.page.wait_for_console("probe: save failed", timeout=10)
        self.assertIn("No space left on device", failure)
        stored = json.loads(self.page.evaluate(f"localStorage.getItem('{KEY}progress.json')"))
        in_memory = json.loads(self.page.evaluate(f"FS.readFile('{FOLDER}/progress.json', {{encoding: 'utf8'}})"))
        self.assertEqual(stored, in_memory)
        self.page.reload()
        count, text = self.restored()
        self.assertEqual(json.loads(text), stored)

    def test_what_leaves_the_folder_is_no_longer_stored_and_set_aside_copies_are(self):
        self.restored()
        self.page.evaluate(f"""(() => {{
            FS.writeFile("/tmp/a", "one"); FS.rename("/tmp/a", "{FOLDER}/moved.json");
            FS.rename("{FOLDER}/moved.json", "/tmp/out.json");
            const s = FS.open("{FOLDER}/progress.json.corrupt-20261226T000000Z", "w");
            FS.write(s, new Uint8Array([123, 125]), 0, 2); FS.close(s);
            const t = FS.open("{FOLDER}/notes.txt", "w"); FS.write(t, new Uint8Array([65]), 0, 1); FS.close(t); }})()""")
        for name, stored in [("moved.json", None), ("progress.json.corrupt-20261226T000000Z", "{}"),
                             ("notes.txt", None)]:
            with self.subTest(name=name):
                self.assertEqual(self.page.evaluate(f"localStorage.getItem('{KEY}{name}')"), stored)

    def test_files_of_other_folders_are_left_out(self):
        self.restored()
        self.last_saved(at_least=1)
        self.page.evaluate("localStorage.setItem('railsketch:file:/elsewhere/x.json', '{}')")
        self.page.reload()
        count, _ = self.restored()
        self.assertEqual(count, 1)  # progress.json only
        self.assertFalse(self.page.evaluate("FS.analyzePath('/elsewhere/x.json').exists"))

    def test_without_storage_the_page_still_saves_in_memory(self):
        self.page.send("Page.addScriptToEvaluateOnNewDocument", {"source":
                       "Object.defineProperty(window, 'localStorage', {get() { throw new DOMException('denied', 'SecurityError'); }});"})
        self.page.reload()
        count, _ = self.restored()
        self.assertEqual(count, -1)
        self.assertTrue(any("localStorage is not available" in line for line in self.page.console_since()))
        self.assertGreaterEqual(self.last_saved(at_least=3), 3)
        self.assertEqual(self.page.exceptions, [])


if __name__ == "__main__":
    unittest.main()
