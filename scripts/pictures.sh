#!/usr/bin/env bash
# Renders the README's pictures offscreen with the built-in player. Every run advances exactly
# 1/60 s a frame (--fixed-step), so the same build gives the same pictures on any machine; the
# frame of each moment (the train setting off, the crash, a panel showing) is read from a
# headless run of the same play, whose frames are the same. Run after play.sh (or any release
# build).
set -euo pipefail
cd "$(dirname "$0")/.."
bin=build/release/railsketch
out=docs/pictures
mkdir -p "$out"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
export SDL_AUDIODRIVER=dummy

# The frame at which a headless play of "$@" first logs the moment $1 (a play that fails on
# purpose exits non-zero).
moment() {
  local what=$1
  shift
  rm -f "$tmp/p.json"
  "$bin" --headless --prefs "$tmp/p.json" --log-level debug --frames 1500 "$@" 2>&1 |
    sed -n "s/.*Autoplayer: frame \([0-9]*\): $what.*/\1/p" | head -n 1 || true
}
# shot NAME FRAMES OPTIONS...: the picture after FRAMES frames.
shot() {
  local name=$1 frames=$2
  shift 2
  rm -f "$tmp/p.json"
  SDL_VIDEODRIVER=offscreen "$bin" --fixed-step --mute --frames "$frames" \
    --screenshot "$out/$name.png" --prefs "$tmp/p.json" --log-level error "$@" >/dev/null ||
    [ $? -eq 3 ]  # a play that fails on purpose
}
# after NAME MOMENT DELAY OPTIONS...: the picture DELAY frames after the moment.
after() {
  local name=$1 what=$2 delay=$3
  shift 3
  local at
  at=$(moment "$what" "$@")
  if [ -z "$at" ]; then
    echo "pictures: no '$what' in a play of $*" >&2
    exit 1
  fi
  shot "$name" $((at + delay)) "$@"
}

# The draw tutorial on a fresh start: the hand traces the hint line from the rail end.
shot tutorial 100 --stage 1
# Mid-drive, about a second after the train sets off.
after stage5 "the train sets off" 70 --autoplay --stage 5
after stage7 "the train sets off" 90 --autoplay --stage 7
after stage11 "the train sets off" 110 --autoplay --stage 11
after stage15 "the train sets off" 120 --autoplay --stage 15
# The payoff: the riders at the destination, the confetti and the success panel.
after success "the success panel shows" 25 --autoplay --stage 3
# A crash: the built-in player holds through the traffic.
after crash "the play ends" 6 --autoplay --reckless --stage 4
after failure "the failure panel shows" 25 --autoplay --reckless --stage 4
