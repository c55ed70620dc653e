# Sourced by ./test and ./run: the build folder configured, its job count in JOBS.
# KELMO_BUILD_DIR sets the folder (default: build in the checkout), KELMO_JOBS the number
# of parallel jobs (default: the number of processors), KELMO_BUILD_TYPE the CMake build
# type (default Release: optimised, no debug information), KELMO_WERROR=ON treats
# compiler warnings as errors (CI does).
SRC=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
BUILD=${KELMO_BUILD_DIR:-$SRC/build}
export CCACHE_BASEDIR=$SRC
export CCACHE_NOHASHDIR=true
export CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
# A header (or a source including its own .moc) added to a folder is not seen by
# Qt's moc step until its stamp goes: when the set of files changed, drop the
# stamps so moc looks again.
mkdir -p "$BUILD"
HEADERS=$(find "$SRC" -path "$BUILD" -prune -o -path "$SRC/build*" -prune -o \( -name '*.h' -o -name '*.cpp' \) -print | sort | md5sum)
if [ "$(cat "$BUILD/.headers" 2>/dev/null)" != "$HEADERS" ]; then
  find "$BUILD" -path '*_autogen/timestamp' -delete 2>/dev/null || true
  echo "$HEADERS" > "$BUILD/.headers"
fi
# Configure every time (cheap): a new layer folder must join the build.
cmake -S "$SRC" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE="${KELMO_BUILD_TYPE:-Release}" \
  -DKELMO_WERROR="${KELMO_WERROR:-OFF}" >/dev/null
JOBS=${KELMO_JOBS:-$(nproc)}
