#!/usr/bin/env bash
# Installs what is missing, builds, starts a throw-away PostgreSQL server and
# runs every test through CTest. The server and its folder are removed on
# every exit path.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh"
build=${QW_BUILD_DIR:-$root/build}
# A compiler warning fails the run before any test: what it compiled now
# (all of it on a fresh clone) printed none.
"$root/scripts/warnings.sh" "$build/build.log"

source "$root/scripts/postgres.sh"
# Set before the start, so that a start failing half-way is cleaned up too.
trap pg_stop EXIT INT TERM
pg_start

export QW_PG_HOST QW_PG_PORT QW_PG_USER QW_PG_PASSWORD QW_PG_DATABASE
jobs=$(nproc)
[ "$jobs" -gt 4 ] && jobs=4
if [ "$(id -u)" -ne 0 ]; then
  echo "test.sh: not running as root: the full-disk and immutable-file cases are NOT TESTED" \
       "(each says so in a SKIP line; under CI=true they fail instead)." >&2
fi
ctest --test-dir "$build" --output-on-failure -j"$jobs" "$@"
