#!/usr/bin/env bash
# Builds the web version (once; incrementally after) and serves it on this machine.
#
#   scripts/web.sh                     http://127.0.0.1:8080/railsketch.html
#   scripts/web.sh --host 0.0.0.0      also reachable from a phone on the same network
#   scripts/web.sh --port 9000         another port (or RAILSKETCH_WEB_HOST / _PORT)
#   scripts/web.sh --build-only        build, do not serve
#
# Options for the game go in the address, as on the command line without the dashes:
# railsketch.html?stage=5, ?autoplay=1&stages=2, ?reset-progress.
set -euo pipefail
cd "$(dirname "$0")/.."
host=${RAILSKETCH_WEB_HOST:-127.0.0.1}
port=${RAILSKETCH_WEB_PORT:-8080}
serve=1
while [ $# -gt 0 ]; do
  case "$1" in
    --host) host=$2; shift 2 ;;
    --port) port=$2; shift 2 ;;
    --build-only) serve=0; shift ;;
    -h | --help) sed -n '2,11p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) echo "web.sh: unknown option $1 (see --help)" >&2; exit 64 ;;
  esac
done

RAILSKETCH_WEB_DEPS=$(scripts/web-deps.sh)
export RAILSKETCH_WEB_DEPS
# Emscripten's JavaScript optimiser needs Debian's acorn.
export NODE_PATH=/usr/share/nodejs
jobs=${RAILSKETCH_WEB_JOBS:-$(nproc)}
# Configure once; a later run builds only what changed.
if [ ! -f build/web/build.ninja ]; then
  cmake --preset web >/dev/null
fi
cmake --build --preset web -j"$jobs"
[ "$serve" = 1 ] || exit 0

page=build/web
if [ "$host" = 0.0.0.0 ] || [ "$host" = "::" ]; then
  for address in $(hostname -I 2>/dev/null); do
    echo "web.sh: on the same network: http://$address:$port/railsketch.html"
  done
fi
echo "web.sh: serving $page at http://$host:$port/railsketch.html (Ctrl-C stops)"
exec python3 scripts/web-serve.py --directory "$page" --bind "$host" "$port"
