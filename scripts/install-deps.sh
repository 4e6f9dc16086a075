#!/usr/bin/env bash
# Installs every Debian package the project needs to build, run and test, when missing.
set -euo pipefail

packages=(
  g++ cmake ninja-build ccache pkg-config
  qt6-base-dev qt6-charts-dev qt6-tools-dev qt6-tools-dev-tools libqt6svg6 qt6-image-formats-plugins
  libqt6opengl6-dev libgl-dev libxkbcommon-dev
  unixodbc unixodbc-dev libsqliteodbc odbc-postgresql sqlite3
  # statements read by the databases' own grammars: PostgreSQL's scanner
  # (its protobuf-c headers too) and SQLite's sqlite3_complete; SQLite's
  # library also takes bulk loads on the driver's own connection
  libpg-query-dev libprotobuf-c-dev libsqlite3-dev
  # libpq: reads on the PostgreSQL driver's own connection, and the
  # table-save benchmark's floor
  libpq-dev
  postgresql
  # The test that starts the real program on a virtual display: the X
  # server, a window manager, key presses and window queries, screenshots.
  xvfb openbox xdotool x11-utils imagemagick
  # the .sql association: the desktop's MIME database tool, and gio, which a
  # test asks for the program the desktop picks for query files
  shared-mime-info libglib2.0-bin
  # locale sources: a test builds a German locale to check numbers under a desktop language
  locales
  # the fuzzers: clang with libFuzzer and the sanitizer runtimes
  clang libclang-rt-14-dev
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"
# Passed through env: sudo would drop an exported variable, and a package
# that asks a question (tzdata) would then wait for an answer.
$SUDO env DEBIAN_FRONTEND=noninteractive apt-get update -q
$SUDO env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"
