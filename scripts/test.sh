#!/usr/bin/env bash
# Installs what the build needs, checks that the source folders include each other without a
# cycle, builds with the `ci` preset (warnings are errors, address and undefined-behaviour
# sanitizers on) and runs every test; then builds the threaded stress tests under the thread
# sanitizer and runs them again there. Last, the web version and its tests in headless
# Chromium (tests/web/run.sh; RAILSKETCH_SKIP_WEB=1 leaves them out).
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
if [ "${RAILSKETCH_SKIP_WEB:-0}" != 1 ]; then
  tests/web/run.sh
fi
