#!/usr/bin/env bash
# Builds the libFuzzer targets of fuzz/ with clang into build-fuzz/ (or
# $QW_FUZZ_BUILD_DIR) and runs each for FUZZ_SECONDS seconds (20 unless set),
# from its seeds in fuzz/seeds and what earlier runs found. Names on the
# command line pick targets; without names every target runs; --build-only
# builds and runs none. A compiler warning fails the run before any target
# runs. A crash, a sanitizer report or a hang fails the run; its input is
# kept in build-fuzz/findings/.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${QW_FUZZ_BUILD_DIR:-$root/build-fuzz}
seconds=${FUZZ_SECONDS:-20}
# Per input: longer than this is a hang; more memory than this, a finding.
per_input_seconds=10
memory_mb=2048
"$root/scripts/install-deps.sh"

launcher=()
command -v ccache >/dev/null 2>&1 && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
generator=()
if [ ! -f "$build/CMakeCache.txt" ] && command -v ninja >/dev/null 2>&1; then
  generator=(-G Ninja)
fi
cmake -S "$root/fuzz" -B "$build" "${generator[@]}" "${launcher[@]}" -DCMAKE_CXX_COMPILER=clang++ >/dev/null
cmake --build "$build" -j"${QW_JOBS:-$(nproc)}" 2>&1 | tee "$build/build.log"
[ "${1:-}" = --build-only ] && exit 0
"$root/scripts/warnings.sh" "$build/build.log"

targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for source in "$root"/fuzz/fuzz_*.cpp; do
    targets+=("$(basename "$source" .cpp)")
  done
fi
mkdir -p "$build/findings"
for target in "${targets[@]}"; do
  corpus="$build/corpus/$target"
  mkdir -p "$corpus"
  seeds=()
  [ -d "$root/fuzz/seeds/$target" ] && seeds=("$root/fuzz/seeds/$target")
  echo "== $target: ${seconds} s"
  QT_QPA_PLATFORM=offscreen "$build/$target" -max_total_time="$seconds" -timeout="$per_input_seconds" \
    -rss_limit_mb="$memory_mb" -print_final_stats=0 -artifact_prefix="$build/findings/$target-" \
    "$corpus" "${seeds[@]}" 2>"$build/$target.log" \
    || { tail -n 60 "$build/$target.log" >&2; echo "$target: a finding, kept in $build/findings/" >&2; exit 1; }
  grep -E '^Done [0-9]+ runs' "$build/$target.log" || true
done
