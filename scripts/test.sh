#!/usr/bin/env bash
# Installs what the build needs, checks that the source folders include each other without a
# cycle, builds with the `ci` preset (warnings are errors, address and undefined-behaviour
# sanitizers on) and runs every test; then builds the threaded stress tests under the thread
# sanitizer and runs them again there.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
python3 scripts/folder-graph.py
cmake --preset ci
cmake --build --preset ci
ctest --preset ci -j "$(nproc)"
if compgen -G "tests/stress/*.cpp" >/dev/null; then
  cmake --preset tsan
  cmake --build --preset tsan
  ctest --preset tsan
fi
