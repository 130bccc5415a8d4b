#!/usr/bin/env bash
# Installs what the build needs, builds with the `ci` preset (warnings are errors,
# address and undefined-behaviour sanitizers on) and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
cmake --preset ci
cmake --build --preset ci
ctest --preset ci -j "$(nproc)"
