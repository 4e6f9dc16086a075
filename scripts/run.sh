#!/usr/bin/env bash
# Installs what is missing, builds, and starts Quarrywell. On the first run
# (no saved connections yet) the program saves a connection named "Sample"
# to the embedded sample database, so a newcomer clicks "Sample" to connect.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"
# Only what the program needs: the tests and benchmarks are the test
# command's to build.
"$root/scripts/build.sh" --target quarrywell halyard kestrelpad qw_resources
build=${QW_BUILD_DIR:-$root/build}
exec "$build/bin/quarrywell" "--sample-connection=$build/bin/sample.db" "$@"
