#!/usr/bin/env bash
# The compiler warnings of a build, each once; fails when there is one.
#   scripts/warnings.sh LOG...  what the build logs hold (build/build.log,
#                               build-fuzz/build.log: scripts/build.sh and
#                               scripts/fuzz.sh keep them)
#   scripts/warnings.sh         builds the tree and the fuzz targets afresh,
#                               in build-warnings/ and build-warnings-fuzz/,
#                               and lists every warning: an incremental build
#                               shows only those of the files it compiled.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
logs=("$@")
if [ ${#logs[@]} -eq 0 ]; then
  fresh=$root/build-warnings
  rm -rf "$fresh" "$fresh-fuzz"
  QW_BUILD_DIR=$fresh "$root/scripts/build.sh" >/dev/null || true
  QW_FUZZ_BUILD_DIR=$fresh-fuzz "$root/scripts/fuzz.sh" --build-only >/dev/null || true
  logs=("$fresh/build.log" "$fresh-fuzz/build.log")
  for log in "${logs[@]}"; do
    [ -f "$log" ] || { echo "warnings.sh: no build log at $log" >&2; exit 1; }
    if grep -q 'FAILED:' "$log"; then
      grep -A20 'FAILED:' "$log" | head -40 >&2
      echo "warnings.sh: the build in $(dirname "$log") failed" >&2
      exit 1
    fi
  done
fi
# "file:line:col: warning: ..." from the compilers, "ld: warning: ..." from the linker.
warnings=$(grep -h -E '(^|: )warning: ' "${logs[@]}" | sort -u || true)
if [ -n "$warnings" ]; then
  printf '%s\n' "$warnings" >&2
  echo "warnings.sh: $(printf '%s\n' "$warnings" | wc -l) compiler warning(s) in ${logs[*]}" >&2
  exit 1
fi
echo "warnings.sh: no compiler warning in ${logs[*]}"
