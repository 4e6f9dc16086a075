#!/usr/bin/env bash
# Builds and runs the benchmarks under the build folder's bench/ (with a
# PostgreSQL server for those that use one): the ones named on the command
# line, building only those and the recordset server, or every one. The build
# folder is build/ in the source tree, or $QW_BUILD_DIR, as for the tests.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${QW_BUILD_DIR:-$root/build}
export QW_BUILD_DIR="$build"
"$root/scripts/install-deps.sh"
if [ $# -gt 0 ]; then
  "$root/scripts/build.sh" --target halyard "$@"
else
  "$root/scripts/build.sh"
fi
source "$root/scripts/postgres.sh"
# Set before the start, so that a start failing half-way is cleaned up too.
trap pg_stop EXIT INT TERM
pg_start
export QW_PG_HOST QW_PG_PORT QW_PG_USER QW_PG_PASSWORD QW_PG_DATABASE
export QT_QPA_PLATFORM=offscreen QW_BIN_DIR="$build/bin"
failed=()
for b in "$build"/bench/*; do
  # Programs only: the folder also holds CMake's own subfolders.
  [ -f "$b" ] && [ -x "$b" ] || continue
  if [ $# -gt 0 ] && [[ " $* " != *" $(basename "$b") "* ]]; then continue; fi
  echo "== $(basename "$b")"
  # A failed benchmark is reported at the end; the others still run.
  "$b" || failed+=("$(basename "$b")")
done
if [ ${#failed[@]} -gt 0 ]; then
  echo "failed: ${failed[*]}" >&2
  exit 1
fi
