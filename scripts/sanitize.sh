#!/usr/bin/env bash
# Builds the whole tree with the address and undefined-behaviour sanitizers
# into build-asan/ (or $QW_ASAN_BUILD_DIR) and runs every test there, with a
# PostgreSQL server as scripts/test.sh starts one; ctest arguments pass on.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${QW_ASAN_BUILD_DIR:-$root/build-asan}
"$root/scripts/install-deps.sh"

sanitizers="-fsanitize=address,undefined -fno-sanitize-recover=undefined"
launcher=()
command -v ccache >/dev/null 2>&1 && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
generator=()
if [ ! -f "$build/CMakeCache.txt" ] && command -v ninja >/dev/null 2>&1; then
  generator=(-G Ninja)
fi
cmake -S "$root" -B "$build" "${generator[@]}" "${launcher[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_FLAGS="$sanitizers -fno-omit-frame-pointer" \
  -DCMAKE_EXE_LINKER_FLAGS="$sanitizers" -DCMAKE_SHARED_LINKER_FLAGS="$sanitizers" >/dev/null

# Leaks are not checked: Qt, fontconfig and the ODBC drivers keep
# process-long allocations that would drown ours. Everything else stops the
# test that hit it, but for the system libraries' reports listed in the
# suppressions file.
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0:abort_on_error=1:strict_string_checks=1:suppressions=$root/scripts/asan-system-libraries.supp}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
QW_BUILD_DIR="$build" exec "$root/scripts/test.sh" "$@"
