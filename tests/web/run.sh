#!/usr/bin/env bash
# Builds the web version (scripts/web.sh: its libraries once per machine, cached in the user's
# cache folder) and runs the browser tests in headless Chromium, which it installs when missing.
#
#   tests/web/run.sh                   everything
#   tests/web/run.sh test_harness      some test modules only (names of tests/web/test_*.py)
#
# RAILSKETCH_DESKTOP names the desktop binary that records the stage 1 route (default: the
# first of build/ci, build/dev, build/release).
set -euo pipefail
cd "$(dirname "$0")/../.."

if ! command -v chromium >/dev/null; then
  echo "installing: chromium"
  if [ "$(id -u)" -eq 0 ]; then sudo=(); else sudo=(sudo); fi
  export DEBIAN_FRONTEND=noninteractive
  "${sudo[@]}" apt-get update -qq
  "${sudo[@]}" apt-get install -y -qq --no-install-recommends chromium
fi

RAILSKETCH_WEB_JOBS=${RAILSKETCH_WEB_JOBS:-$(nproc)} scripts/web.sh --build-only
export NODE_PATH=/usr/share/nodejs
export RAILSKETCH_WEB_BUILD=${RAILSKETCH_WEB_BUILD:-$PWD/build/web}
export RAILSKETCH_WEB_PROBE=${RAILSKETCH_WEB_PROBE:-$PWD/build/web-probe}
if [ $# -eq 0 ]; then
  exec python3 -m unittest discover -s tests/web -p 'test_*.py' -v
fi
cd tests/web
exec python3 -m unittest -v "$@"
