# Starts throw-away PostgreSQL, MariaDB and Redis servers on loopback for the test suites and
# exports LR_TEST_PG_* / LR_TEST_MYSQL_* / LR_TEST_REDIS_ADDR for them. Each run gets fresh data
# folders; Redis keeps nothing on disk.
DB_RUN_DIR="${DB_RUN_DIR:-$(mktemp -d /tmp/lumenreel-db.XXXXXX)}"
# The servers run as their own users, which must be able to reach their folders inside.
chmod 755 "$DB_RUN_DIR"

# A port nothing answers on (a refused connection means free enough for a test server).
free_port() {
  local p
  for _ in $(seq 1 100); do
    p=$(( (RANDOM % 30000) + 20000 ))
    if ! (exec 3<>"/dev/tcp/127.0.0.1/$p") 2>/dev/null; then echo "$p"; return 0; fi
  done
  return 1
}

start_pg() {
  local bin; bin="$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -1)"
  [ -x "$bin/initdb" ] || { log "PostgreSQL not installed; skipping"; return 0; }
  local dir="$DB_RUN_DIR/pg" port started=""
  mkdir -p "$dir"; chown postgres:postgres "$dir"
  su postgres -c "$bin/initdb -D $dir/data -A trust -U postgres -E UTF8 --locale=C.UTF-8" >/dev/null
  for _ in 1 2 3; do  # another port when the picked one was taken meanwhile
    port="$(free_port)"
    if su postgres -c "$bin/pg_ctl -D $dir/data -o '-c listen_addresses=127.0.0.1 -p $port -k $dir -c fsync=off -c max_connections=500' -l $dir/log -w -t 120 start" >/dev/null; then
      started=1; break
    fi
  done
  [ -n "$started" ] || { log "PostgreSQL did not start; see $dir/log"; return 1; }
  su postgres -c "$bin/psql -h 127.0.0.1 -p $port -U postgres -c \"CREATE DATABASE lumenreel_test\"" >/dev/null
  export LR_TEST_PG_HOST=127.0.0.1 LR_TEST_PG_PORT="$port" LR_TEST_PG_USER=postgres LR_TEST_PG_PASSWORD= LR_TEST_PG_DB=lumenreel_test
  PG_BIN="$bin"; PG_DIR="$dir"
  log "PostgreSQL on 127.0.0.1:$port"
}

start_mysql() {
  command -v mariadbd >/dev/null || [ -x /usr/sbin/mariadbd ] || { log "MariaDB not installed; skipping"; return 0; }
  local dir="$DB_RUN_DIR/my" port
  mkdir -p "$dir/data"; chown -R mysql:mysql "$dir"
  mariadb-install-db --user=mysql --datadir="$dir/data" --auth-root-authentication-method=normal >/dev/null 2>&1
  # Throw-away data: nothing is synced, and tables share one file, so the suites' many
  # databases are made and dropped without creating and syncing a file per table.
  local durability=(--innodb-flush-log-at-trx-commit=0 --innodb-flush-method=nosync
    --innodb-doublewrite=0 --innodb-file-per-table=0)
  # A port can be taken between the pick and the bind (other servers start too): try another.
  local pid ready=""
  for _ in 1 2 3; do
    port="$(free_port)"
    /usr/sbin/mariadbd --user=mysql --datadir="$dir/data" --bind-address=127.0.0.1 --port="$port" \
      --socket="$dir/sock" --pid-file="$dir/pid" --skip-name-resolve --max-connections=1000 \
      "${durability[@]}" --log-error="$dir/log" >/dev/null 2>&1 &
    pid=$!
    for _ in $(seq 1 240); do
      if mariadb -h127.0.0.1 -P"$port" -uroot -e 'SELECT 1' >/dev/null 2>&1; then ready=1; break; fi
      kill -0 "$pid" 2>/dev/null || break
      sleep 0.5
    done
    [ -n "$ready" ] && break
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  done
  [ -n "$ready" ] || { log "MariaDB did not start; see $dir/log.err"; return 1; }
  mariadb -h127.0.0.1 -P"$port" -uroot -e "CREATE DATABASE IF NOT EXISTS lumenreel_test CHARACTER SET utf8mb4; CREATE USER IF NOT EXISTS 'lumen'@'127.0.0.1' IDENTIFIED BY 'lumen'; GRANT ALL ON *.* TO 'lumen'@'127.0.0.1';"
  export LR_TEST_MYSQL_HOST=127.0.0.1 LR_TEST_MYSQL_PORT="$port" LR_TEST_MYSQL_USER=lumen LR_TEST_MYSQL_PASSWORD=lumen LR_TEST_MYSQL_DB=lumenreel_test
  MY_DIR="$dir"
  log "MariaDB on 127.0.0.1:$port"
}

start_redis() {
  [ -x /usr/bin/redis-server ] || { log "Redis not installed; skipping"; return 0; }
  local dir="$DB_RUN_DIR/redis" port pid ready=""
  mkdir -p "$dir"
  for _ in 1 2 3; do  # another port when the picked one was taken meanwhile
    port="$(free_port)"
    /usr/bin/redis-server --bind 127.0.0.1 --port "$port" --save "" --appendonly no \
      --daemonize no --dir "$dir" --logfile "$dir/log" >/dev/null 2>&1 &
    pid=$!
    for _ in $(seq 1 100); do
      if redis-cli -h 127.0.0.1 -p "$port" ping 2>/dev/null | grep -q PONG; then ready=1; break; fi
      kill -0 "$pid" 2>/dev/null || break
      sleep 0.1
    done
    [ -n "$ready" ] && break
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  done
  [ -n "$ready" ] || { log "Redis did not start; see $dir/log"; return 1; }
  export LR_TEST_REDIS_ADDR="127.0.0.1:$port"
  REDIS_PID="$pid"
  log "Redis on 127.0.0.1:$port"
}

start_db_servers() {
  [ "${LR_SKIP_DB_SERVERS:-}" = "1" ] && return 0
  start_pg
  start_mysql
  start_redis
}

stop_db_servers() {
  if [ -n "${PG_DIR:-}" ]; then su postgres -c "$PG_BIN/pg_ctl -D $PG_DIR/data -m immediate stop" >/dev/null 2>&1 || true; fi
  if [ -n "${MY_DIR:-}" ] && [ -f "$MY_DIR/pid" ]; then kill "$(cat "$MY_DIR/pid")" 2>/dev/null || true; fi
  if [ -n "${REDIS_PID:-}" ]; then kill "$REDIS_PID" 2>/dev/null || true; wait "$REDIS_PID" 2>/dev/null || true; fi
  rm -rf "$DB_RUN_DIR" 2>/dev/null || true
}
