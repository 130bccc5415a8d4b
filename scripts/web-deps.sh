#!/usr/bin/env bash
# Builds the web build's native dependencies (SDL2, FreeType, SDL2_ttf, SDL2_mixer, Bullet)
# as static WebAssembly libraries from Debian's own source packages, with Debian's emscripten.
# Nothing is downloaded from anywhere but Debian's archive: emscripten's ports are never used
# (its cache is frozen, and -sUSE_SDL=2 / -lSDL2_mixer would try to fetch them).
#
# Usage: scripts/web-deps.sh            prints the install prefix on its last line
#        WEB_DEPS_JOBS=N                 parallel build jobs (default 2)
#
# The prefix is ${XDG_CACHE_HOME:-$HOME/.cache}/railsketch/web-deps/<key>, where <key> is a
# hash of the emscripten version and each source package's version, so a machine builds each
# combination once and a Debian update of any of them gives a fresh prefix. Each library is
# installed only after it built, and leaves a ".built-<name>" stamp: a run that stops half-way
# resumes at the library that failed. A finished prefix holds a ".complete" stamp.
#
# The machine's apt sources are left alone: the source packages come through a private apt
# configuration (own sources.list with deb-src lines for the machine's mirror and suite, own
# state, cache and lists directories).
#
# Header-only libraries (glm, nlohmann-json, spdlog/fmt header-only, CLI11, stb) are used
# straight from their Debian -dev packages under /usr/include.
#
# Measured on a shared Debian 12 machine, 2 build jobs on cores 2-14: about 10.5 minutes
# from scratch (index and sources 25 s, SDL2 414 s of which nearly all is its configure step,
# FreeType 30 s, SDL2_ttf 6 s, SDL2_mixer 12 s, Bullet 158 s); 0.8 s when cached. Prefix
# 12 MB (SDL2.a 1.1 MB, freetype.a 0.8 MB, Bullet's three used libraries 2.1 MB, SDL2_mixer.a
# 116 KB, SDL2_ttf.a 53 KB); the private apt index and source tarballs 20 MB.
#
# Status: the libraries build; the web preset does not configure yet. docs/web.md says what
# works and what is left.
set -euo pipefail

jobs=${WEB_DEPS_JOBS:-2}
export NODE_PATH=/usr/share/nodejs   # emscripten's JS optimiser needs Debian's acorn

log() { echo "web-deps: $*" >&2; }

# --- host packages ---------------------------------------------------------------------------
host_packages=(emscripten dpkg-dev cmake ninja-build
  libglm-dev nlohmann-json3-dev libspdlog-dev libfmt-dev libcli11-dev libstb-dev)
missing=()
for p in "${host_packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  log "installing: ${missing[*]}"
  if [ "$(id -u)" -eq 0 ]; then sudo=(); else sudo=(sudo); fi
  DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq "${missing[@]}" >&2
fi
emver=$(dpkg-query -W -f='${Version}' emscripten)

# --- private apt configuration for the source packages ---------------------------------------
cache_root=${XDG_CACHE_HOME:-$HOME/.cache}/railsketch/web-deps
apt_dir=$cache_root/apt
mkdir -p "$apt_dir"/{lists/partial,archives/partial,state}
: > "$apt_dir/state/status"

# The first stanza of the deb822 file names the main mirror and its suites.
sources_file=/etc/apt/sources.list.d/debian.sources
if [ -r "$sources_file" ]; then
  mirror=$(awk '/^URIs:/{print $2; exit}' "$sources_file")
  suites=$(awk '/^Suites:/{$1=""; print; exit}' "$sources_file")
else
  mirror=http://deb.debian.org/debian
  suites=bookworm
fi
keyring=/usr/share/keyrings/debian-archive-keyring.gpg
{
  for s in $suites; do
    echo "deb-src [signed-by=$keyring] $mirror $s main"
  done
} > "$apt_dir/sources.list"

apt_private=(-o Dir::Etc::SourceList="$apt_dir/sources.list"
  -o Dir::Etc::SourceParts=/dev/null
  -o Dir::State="$apt_dir/state" -o Dir::State::Lists="$apt_dir/lists"
  -o Dir::State::status="$apt_dir/state/status"
  -o Dir::Cache="$apt_dir" -o Dir::Cache::archives="$apt_dir/archives"
  -o Debug::NoLocking=1 -o APT::Sandbox::User=root)

# Refresh the index at most once a day: the key below changes only with the versions.
if [ -z "$(find "$apt_dir/lists" -maxdepth 1 -name '*Sources*' -mtime -1 2>/dev/null)" ]; then
  log "updating the private source index ($mirror: $suites)"
  apt-get "${apt_private[@]}" update -qq >&2
fi

src_packages=(libsdl2 freetype libsdl2-ttf libsdl2-mixer bullet)
declare -A ver
for p in "${src_packages[@]}"; do
  # The highest version among the suites (bookworm-updates may carry a newer one).
  ver[$p]=$(apt-cache "${apt_private[@]}" showsrc "$p" 2>/dev/null \
    | awk '/^Version:/{print $2}' | sort -V | tail -1)
  [ -n "${ver[$p]}" ] || { log "no source package '$p' in $mirror ($suites)"; exit 1; }
done

key_text="emscripten=$emver"
for p in "${src_packages[@]}"; do key_text+=" $p=${ver[$p]}"; done
key=$(printf '%s' "$key_text" | sha256sum | cut -c1-16)
prefix=$cache_root/$key

if [ -f "$prefix/.complete" ]; then
  log "cached: $key_text"
  echo "$prefix"
  exit 0
fi

log "building into $prefix ($key_text)"
work=$cache_root/src-$key
mkdir -p "$prefix" "$work"

fetch() {  # fetch <srcpkg> -> prints the unpacked source directory (dpkg-source's naming)
  local p=$1
  local upstream=${ver[$p]#*:}; upstream=${upstream%-*}
  local dir=$work/$p-$upstream
  [ -d "$dir" ] || ( cd "$work" && apt-get "${apt_private[@]}" source -qq "$p=${ver[$p]}" >&2 )
  [ -d "$dir" ] || { log "$p: expected $dir after apt-get source"; exit 1; }
  echo "$dir"
}

# Common CMake flags: static, Release, installed into the prefix, and searching ONLY the prefix
# so nothing from emscripten's own SDL2 config (or the host) is picked up.
cmake_common=(-G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_SHARED_LIBS=OFF
  -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_PREFIX_PATH="$prefix"
  -DCMAKE_FIND_ROOT_PATH="$prefix" -DCMAKE_FIND_PACKAGE_PREFER_CONFIG=ON)

built() { [ -f "$prefix/.built-$1" ]; }

build_cmake() {  # build_cmake <srcdir> <name> [cmake args...]
  local src=$1 name=$2; shift 2
  local b=$work/build-$name
  rm -rf "$b"
  local t0=$SECONDS
  emcmake cmake -S "$src" -B "$b" "${cmake_common[@]}" "$@" >"$work/$name.configure.log" 2>&1 \
    || { log "$name: configure failed, see $work/$name.configure.log"; tail -30 "$work/$name.configure.log" >&2; exit 1; }
  cmake --build "$b" -j"$jobs" >"$work/$name.build.log" 2>&1 \
    || { log "$name: build failed, see $work/$name.build.log"; tail -30 "$work/$name.build.log" >&2; exit 1; }
  cmake --install "$b" >"$work/$name.install.log" 2>&1
  touch "$prefix/.built-$name"
  log "$name: $((SECONDS - t0)) s"
}

# SDL2's configure step dominates (about 7 minutes at 2 jobs: hundreds of small checks, each
# a link through em++).
built sdl2 || build_cmake "$(fetch libsdl2)" sdl2 -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF -DSDL2_DISABLE_SDL2MAIN=ON

built freetype || build_cmake "$(fetch freetype)" freetype -DFT_DISABLE_ZLIB=ON -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON \
  -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON

# FreeType's own CMake config names its target "freetype", SDL2_ttf wants CMake's
# Freetype::Freetype: use the find module, pointed at the prefix.
built sdl2_ttf || build_cmake "$(fetch libsdl2-ttf)" sdl2_ttf -DCMAKE_FIND_PACKAGE_PREFER_CONFIG=OFF \
  -DFREETYPE_LIBRARY="$prefix/lib/libfreetype.a" \
  -DFREETYPE_INCLUDE_DIR_ft2build="$prefix/include/freetype2" \
  -DFREETYPE_INCLUDE_DIR_freetype2="$prefix/include/freetype2" \ -DSDL2TTF_VENDORED=OFF -DSDL2TTF_HARFBUZZ=OFF -DSDL2TTF_SAMPLES=OFF \
  -DSDL2TTF_INSTALL=ON

# The game plays WAV only: every other codec is off, so no codec library is needed.
built sdl2_mixer || build_cmake "$(fetch libsdl2-mixer)" sdl2_mixer -DSDL2MIXER_VENDORED=OFF -DSDL2MIXER_SAMPLES=OFF \
  -DSDL2MIXER_CMD=OFF -DSDL2MIXER_FLAC=OFF -DSDL2MIXER_MOD=OFF -DSDL2MIXER_MP3=OFF \
  -DSDL2MIXER_MIDI=OFF -DSDL2MIXER_OPUS=OFF -DSDL2MIXER_VORBIS=OFF -DSDL2MIXER_WAVE=ON \
  -DSDL2MIXER_WAVPACK=OFF -DSDL2MIXER_INSTALL=ON

built bullet || build_cmake "$(fetch bullet)" bullet -DBUILD_BULLET2_DEMOS=OFF -DBUILD_CPU_DEMOS=OFF \
  -DBUILD_OPENGL3_DEMOS=OFF -DBUILD_EXTRAS=OFF -DBUILD_UNIT_TESTS=OFF -DBUILD_PYBULLET=OFF \
  -DBUILD_ENET=OFF -DBUILD_CLSOCKET=OFF -DBUILD_BULLET3=OFF -DINSTALL_LIBS=ON \
  -DUSE_GRAPHICAL_BENCHMARK=OFF -DUSE_DOUBLE_PRECISION=OFF

printf '%s\n' "$key_text" > "$prefix/.complete"
rm -rf "$work"
log "done: $(du -sh "$prefix" | cut -f1) in $prefix"
echo "$prefix"
