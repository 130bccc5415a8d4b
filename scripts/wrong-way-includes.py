#!/usr/bin/env python3
"""Checks that the build rejects includes that run against the layers.

For each case, takes the exact compile command of a real source of a layer from the build's
compile_commands.json (its include roots, definitions, flags and precompiled header), swaps
the source for a one-line probe that includes the given header, and compiles it with
-fsyntax-only. A wrong-way case passes only if the compiler stops because it cannot find the
header; an allowed case (the control that the probe is built like the layer's sources) must
compile. The build directory must have been built first (the precompiled headers).

Usage: wrong-way-includes.py BUILD_DIR
Exit status: 0 when every case holds, 1 otherwise, 2 on bad input.
"""
import json
import os
import shlex
import subprocess
import sys
import tempfile

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), ".."))

# (folder of the including source, header it includes, whether the build must accept it)
CASES = [
    ("engine/core", "engine/core/Object.h", True),
    ("engine/core", "game/Stage.h", False),
    ("engine/loop", "engine/render/RenderSystem.h", False),
    ("engine/render", "engine/core/Object.h", True),
    ("engine/render", "engine/assembly/Engine.h", False),
    ("engine/render", "game/Stage.h", False),
    ("engine/render", "Managers/AdManager/AdManager.h", False),
    ("engine/ui", "engine/render/RenderSystem.h", True),
    ("engine/ui", "engine/physics/Physics.h", False),
    ("util", "engine/ui/Canvas.h", True),
    ("util", "game/Stage.h", False),
    ("util", "Managers/AudioManager/AudioManager.h", False),
    ("stages", "util/JsonFields.h", True),
    ("stages", "Managers/Core/Clock.h", False),
    ("services", "Managers/AudioManager/AudioManager.h", True),
    ("services", "game/Stage.h", False),
    ("presentation", "services/SoundService.h", True),
    ("presentation", "Managers/AudioManager/AudioManager.h", False),
    ("presentation", "game/Stage.h", False),
    ("game", "app/Constants/TagsConstant.h", True),
    ("game", "app/FiniteStateMachine/StateMachine.h", True),
    ("game", "presentation/UISystem.h", True),
    ("game", "Managers/AdManager/AdManager.h", False),
    ("game", "Managers/AudioManager/AudioManager.h", False),
    ("game", "app/Program.h", False),
    ("app", "Managers/AdManager/AdManager.h", True),
]


def command_of_a_source_in(entries, folder):
    """The argument list that compiles one source directly in `folder`, and that source."""
    for entry in entries:
        source = os.path.relpath(os.path.abspath(os.path.join(entry["directory"], entry["file"])),
                                 ROOT)
        if os.path.dirname(source) == folder and source.endswith(".cpp"):
            args = entry.get("arguments") or shlex.split(entry["command"])
            return entry["directory"], args, entry["file"]
    return None


def probe_command(args, source, probe):
    """The layer's compile command for `probe`: no object, no dependency file, syntax only."""
    out, skip = [], False
    for arg in args:
        if skip:
            skip = False
            continue
        if arg in ("-o", "-MT", "-MF", "-MQ"):
            skip = True
            continue
        if arg in ("-c", "-MD", "-MMD"):
            continue
        out.append(probe if arg == source else arg)
    if probe not in out:
        raise ValueError(f"the source {source} is not in its own compile command")
    return out + ["-fsyntax-only"]


def main():
    if len(sys.argv) != 2:
        print(__doc__, file=sys.stderr)
        return 2
    database = os.path.join(sys.argv[1], "compile_commands.json")
    try:
        with open(database, encoding="utf-8") as f:
            entries = json.load(f)
    except (OSError, ValueError) as error:
        print(f"wrong-way-includes: cannot read {database}: {error}", file=sys.stderr)
        return 2

    failures = 0
    with tempfile.TemporaryDirectory(prefix="wrong-way-includes-") as scratch:
        for index, (folder, header, allowed) in enumerate(CASES):
            label = f"{folder} including {header}"
            # A header that does not exist would be "not found" for the wrong reason.
            if not os.path.isfile(os.path.join(ROOT, header)):
                print(f"FAIL {label}: {header} does not exist (update the case)")
                failures += 1
                continue
            found = command_of_a_source_in(entries, folder)
            if found is None:
                print(f"FAIL {label}: no compile command for a source in {folder}/")
                failures += 1
                continue
            directory, args, source = found
            probe = os.path.join(scratch, f"probe{index}.cpp")
            with open(probe, "w", encoding="utf-8") as f:
                f.write(f'#include "{header}"\n')
            result = subprocess.run(probe_command(args, source, probe), cwd=directory,
                                    capture_output=True, text=True)
            output = result.stdout + result.stderr
            not_found = f"{header}: No such file or directory" in output
            if allowed and result.returncode == 0:
                print(f"ok   {label}: compiles, as it may")
            elif not allowed and result.returncode != 0 and not_found:
                print(f"ok   {label}: rejected, header not found")
            else:
                expected = "to compile" if allowed else "to fail on the missing header"
                print(f"FAIL {label}: expected {expected}; the compiler said:\n{output.strip()}")
                failures += 1
    print(f"{len(CASES) - failures} of {len(CASES)} include cases hold")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
