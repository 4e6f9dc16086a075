#!/usr/bin/env bash
# Installs what is missing, builds, and starts Quarrywell.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh"
build=${QW_BUILD_DIR:-$root/build}
exec "$build/bin/quarrywell" "$@"
