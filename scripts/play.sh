#!/usr/bin/env bash
# Installs what the build needs, builds the optimised game and starts it. Arguments are
# passed on to the game (try --help).
set -euo pipefail
cd "$(dirname "$0")/.."
# The game refuses a window run without a display (SDL would render offscreen, unseen, for
# ever); say so before a long build rather than after it.
needs_window=1
for arg in "$@"; do
  case "$arg" in --headless | --check-content | --help | -h) needs_window=0 ;; esac
done
if [[ $needs_window == 1 && -z "${SDL_VIDEODRIVER:-}" && -z "${DISPLAY:-}" &&
      -z "${WAYLAND_DISPLAY:-}" ]]; then
  echo "no display found: use --headless, or SDL_VIDEODRIVER=offscreen for offscreen rendering" >&2
  exit 2
fi
./scripts/install-deps.sh
cmake --preset release >/dev/null
cmake --build --preset release
exec ./build/release/railsketch "$@"
