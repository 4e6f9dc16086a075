#!/usr/bin/env bash
# Configures and builds the whole tree into build/ (or $QW_BUILD_DIR); what
# the build printed stays in build.log there.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${QW_BUILD_DIR:-$root/build}

launcher=()
command -v ccache >/dev/null 2>&1 && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
generator=()
if [ ! -f "$build/CMakeCache.txt" ] && command -v ninja >/dev/null 2>&1; then
  generator=(-G Ninja)
fi

cmake -S "$root" -B "$build" "${generator[@]}" "${launcher[@]}" >/dev/null
# The compilers' output is kept for scripts/warnings.sh.
cmake --build "$build" -j"${QW_JOBS:-$(nproc)}" "$@" 2>&1 | tee "$build/build.log"
