# Sourced by the test and bench scripts: a PostgreSQL server made with initdb in
# a temporary folder, listening on a free loopback port, owned by the postgres
# system user when we run as root (the server refuses to run as root).

pg_bindir() {
  local dir
  dir=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1)
  [ -n "$dir" ] || { echo "PostgreSQL server binaries not found" >&2; return 1; }
  echo "$dir"
}

pg_as_owner() {
  if [ "$(id -u)" -eq 0 ]; then
    runuser -u postgres -- "$@"
  else
    "$@"
  fi
}

pg_free_port() {
  python3 - <<'PY' 2>/dev/null || echo $((20000 + RANDOM % 20000))
import socket
s = socket.socket()
s.bind(("127.0.0.1", 0))
print(s.getsockname()[1])
s.close()
PY
}

pg_start() {
  local bin
  bin=$(pg_bindir)
  QW_PG_DIR=$(mktemp -d /tmp/quarrywell-pg.XXXXXX)
  [ "$(id -u)" -eq 0 ] && chown postgres: "$QW_PG_DIR"
  chmod 700 "$QW_PG_DIR"
  QW_PG_USER=quarrywell
  QW_PG_PASSWORD=$(head -c 12 /dev/urandom | od -An -tx1 | tr -d ' \n')
  QW_PG_DATABASE=quarrywell_test
  QW_PG_HOST=127.0.0.1
  QW_PG_PORT=$(pg_free_port)
  printf '%s\n' "$QW_PG_PASSWORD" > "$QW_PG_DIR/pwfile"
  [ "$(id -u)" -eq 0 ] && chown postgres: "$QW_PG_DIR/pwfile"
  pg_as_owner "$bin/initdb" -D "$QW_PG_DIR/data" -U "$QW_PG_USER" --pwfile="$QW_PG_DIR/pwfile" \
    --auth-local=trust --auth-host=scram-sha-256 -E UTF8 --locale=C.UTF-8 >"$QW_PG_DIR/initdb.log" 2>&1 \
    || { cat "$QW_PG_DIR/initdb.log" >&2; return 1; }
  rm -f "$QW_PG_DIR/pwfile"
  pg_as_owner "$bin/pg_ctl" -D "$QW_PG_DIR/data" -l "$QW_PG_DIR/server.log" -w -t 60 \
    -o "-p $QW_PG_PORT -k $QW_PG_DIR -c listen_addresses=127.0.0.1 -c max_connections=200 -c fsync=off" start >/dev/null \
    || { cat "$QW_PG_DIR/server.log" >&2; return 1; }
  pg_as_owner "$bin/createdb" -h "$QW_PG_DIR" -p "$QW_PG_PORT" -U "$QW_PG_USER" "$QW_PG_DATABASE"
  pg_quiet_driver
  echo "PostgreSQL test server on $QW_PG_HOST:$QW_PG_PORT"
}

# Debian registers the PostgreSQL ODBC driver with its communication log on, so
# each session would leave a world-readable log in /tmp whatever its
# connection string says. Our sessions read the system's driver list from a
# copy with the log off.
pg_quiet_driver() {
  local system
  system=$(odbcinst -j 2>/dev/null | sed -n 's/^DRIVERS[^:]*: *//p')
  [ -f "$system" ] || return 0
  mkdir -p "$QW_PG_DIR/odbc"
  sed -E 's/^(CommLog|Debug)[[:space:]]*=.*/\1=0/' "$system" > "$QW_PG_DIR/odbc/odbcinst.ini"
  cp /etc/odbc.ini "$QW_PG_DIR/odbc/odbc.ini" 2>/dev/null || : > "$QW_PG_DIR/odbc/odbc.ini"
  export ODBCSYSINI="$QW_PG_DIR/odbc"
}

pg_stop() {
  [ -n "${QW_PG_DIR:-}" ] && [ -d "$QW_PG_DIR" ] || return 0
  local bin
  bin=$(pg_bindir)
  pg_as_owner "$bin/pg_ctl" -D "$QW_PG_DIR/data" -m immediate -w stop >/dev/null 2>&1 || true
  rm -rf "$QW_PG_DIR"
  QW_PG_DIR=
}
