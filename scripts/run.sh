#!/usr/bin/env bash
# Installs what is missing, builds, and starts Quarrywell. On the first run
# (no saved connections yet) the program saves a connection named "Sample"
# to the embedded sample database, so a newcomer clicks "Sample" to connect.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh"
build=${QW_BUILD_DIR:-$root/build}
exec "$build/bin/quarrywell" "--sample-connection=$build/bin/sample.db" "$@"
