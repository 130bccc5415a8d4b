#!/usr/bin/env bash
# Installs what the build needs, builds the optimised game and starts it. Arguments are
# passed on to the game (try --help).
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
cmake --preset release >/dev/null
cmake --build --preset release
exec ./build/release/railsketch "$@"
