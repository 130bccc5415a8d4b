#!/usr/bin/env bash
# Renders the README's pictures: the built-in player mid-play on a few stages, offscreen.
# Run after play.sh (or any release build).
set -euo pipefail
cd "$(dirname "$0")/.."
bin=build/release/railsketch
out=docs/pictures
mkdir -p "$out"
prefs=$(mktemp -d)
trap 'rm -rf "$prefs"' EXIT
shot() {  # stage frames name
  rm -f "$prefs/p.json"
  SDL_VIDEODRIVER=offscreen "$bin" --autoplay --stage "$1" --frames "$2" \
    --screenshot "$out/$3.png" --prefs "$prefs/p.json" --log-level error >/dev/null 2>&1
}
shot 5 150 stage5
shot 7 200 stage7
shot 11 230 stage11
shot 15 220 stage15
shot 3 345 success
