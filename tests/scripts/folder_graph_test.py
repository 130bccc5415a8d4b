#!/usr/bin/env python3
"""The folder-graph script on small trees: the edges it reads and the cycles it names."""
import os
import subprocess
import sys
import tempfile
import unittest

SCRIPT = os.path.join(os.path.dirname(__file__), "..", "..", "scripts", "folder-graph.py")


def run(files, *folders):
    """Writes `files` (path -> text) into a fresh tree and runs the script on it."""
    with tempfile.TemporaryDirectory() as root:
        for path, text in files.items():
            os.makedirs(os.path.join(root, os.path.dirname(path)), exist_ok=True)
            with open(os.path.join(root, path), "w", encoding="utf-8") as f:
                f.write(text)
        return subprocess.run([sys.executable, SCRIPT, "--root", root, *folders],
                              capture_output=True, text=True)


class FolderGraphTest(unittest.TestCase):
    def test_layers_without_a_cycle_print_their_edges_and_pass(self):
        result = run({
            "engine/core/Object.h": "#pragma once\n#include <vector>\n",
            "engine/render/Mesh.h": '#include "engine/core/Object.h"\n#include "Mesh.inl"\n',
            "engine/render/Mesh.inl": "",
            "game/Train.cpp": '#include "engine/render/Mesh.h"\n#include "game/Missing.h"\n',
        }, "engine", "game")
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertIn("engine/core -> (nothing)", result.stdout)
        # A sibling include stays in its folder; a header that is not ours is no edge.
        self.assertIn("engine/render -> engine/core\n", result.stdout)
        self.assertIn("game -> engine/render\n", result.stdout)

    def test_each_cycle_is_named_with_the_include_that_closes_it(self):
        cases = [
            ("two folders", {
                "engine/loop/Loop.h": '#include "engine/audio/Audio.h"\n',
                "engine/audio/Audio.h": '#include "engine/loop/Loop.h"\n',
            }, "engine/audio -> engine/loop -> engine/audio",
             "engine/loop/Loop.h includes engine/audio/Audio.h"),
            ("a nested folder and its parent", {
                "app/Program.cpp": '#include "app/Constants/Tags.h"\n',
                "app/Constants/Tags.h": '#include "app/Program.h"\n',
                "app/Program.h": "",
            }, "app -> app/Constants -> app", "app/Constants/Tags.h includes app/Program.h"),
            ("three folders through a relative include", {
                "a/A.h": '#include "../b/B.h"\n',
                "b/B.h": '#include "c/C.h"\n',
                "c/C.h": '#include "a/A.h"\n',
            }, "a -> b -> c -> a", "a/A.h includes ../b/B.h"),
        ]
        for name, files, cycle, evidence in cases:
            with self.subTest(name):
                top = sorted({path.split("/")[0] for path in files})
                result = run(files, *top)
                self.assertEqual(result.returncode, 1)
                self.assertIn(f"cycle: {cycle}", result.stderr)
                self.assertIn(evidence, result.stderr)

    def test_a_missing_folder_is_an_error_naming_it(self):
        result = run({"engine/core/Object.h": ""}, "engine", "nowhere")
        self.assertEqual(result.returncode, 2)
        self.assertIn("nowhere", result.stderr)


if __name__ == "__main__":
    unittest.main()
