# The public API over a generated catalogue, sourced by scripts/bench after its baseline runs:
# app_bench BARE_PORT DURATION CONNECTIONS. Figures are ratios to the bare handler measured here
# in the same run; memory is the server's peak resident set over its idle one. Loopback only.
#
#   BENCH_VIDEOS   catalogue size (default 100000); the seed is kept in $BUILD_DIR/bench-seed2-N
#   BENCH_ROUTES   0 skips the per-route runs
#   BENCH_PROBES   0 skips the pathological probes (run first, on the idle server)
#   BENCH_LIST_FILTERS  the video list filters that also get a row of their own, as
#                  video_list/FILTER (default "none category types album person"; empty: none)
#   BENCH_ROUTE_ONLY  the routes (names in app_mix.lua) that get a row of their own (default all)
#   BENCH_FLOORS   0 skips the floor lines (each hot route against a static twin of its reply)
#                  and the gzip line (the H5 home's recommendation with and without gzip)
#   BENCH_WEB      0 skips bench/web_timing (the H5 home, the console's sign-in and its video
#                  list under Chromium's "Slow 4G"); it runs when Chromium and web/node_modules are there
#   BENCH_ENGINES  0 leaves out the mix on PostgreSQL and MariaDB; else it runs on each server
#                  that LR_TEST_PG_* / LR_TEST_MYSQL_* name, over the same catalogue seeded once
#                  into a database lr_bench_seed_N kept there (a table lr_bench_seed_done marks
#                  a finished seed; BENCH_SEED_DB names another)
APP_PORT="${APP_PORT:-18103}"

# "requests/s p50_us p99_us requests socket_errors non_2xx" of one wrk run with the mix script.
app_wrk() {
  local out
  out=$(wrk -t"$WRK_THREADS" -c"$CONNECTIONS" -d"${APP_DURATION}s" --timeout 10s \
    -s "$ROOT/bench/app_mix.lua" "$@")
  local result non2xx
  result=$(awk '/^RESULT/ {print $2, $3, $4, $5, $6}' <<<"$out")
  non2xx=$(awk '/Non-2xx/ {print $NF}' <<<"$out")
  echo "$result ${non2xx:-0}"
}

vm_kb() { awk -v k="$2:" '$1 == k {print $2}' "/proc/$1/status"; }

# Waits (at most 60 s) until the server has used no CPU for a second: requests that wrk left
# behind (whole-table replies waiting their turn) would otherwise weigh on the next runs.
settle() {  # pid
  local last now
  last=$(awk '{print $14 + $15}' "/proc/$1/stat")
  for _ in $(seq 1 60); do
    sleep 1
    now=$(awk '{print $14 + $15}' "/proc/$1/stat")
    [ $((now - last)) -le 2 ] && return 0
    last=$now
  done
}

# Pathological requests, one at a time with a pause between them, against a server that is
# otherwise idle: each must answer within its bound, and the resident memory must fall back to
# about the idle level afterwards (within 5 s). Prints one line per probe.
PROBES=(
  "limit=0 list|/v1/app/video?site_id=1&limit=0"
  "empty keyword search|/v1/app/video_search?site_id=1&keyword="
  "keyword=% search|/v1/app/video_search?site_id=1&keyword=%25"
  "offset=9999999|/v1/app/video?site_id=1&limit=20&offset=9999999"
  "person_id=0|/v1/app/video?site_id=1&limit=20&person_id=0"
  "actor videos, person_id=0|/v1/app/actor_with_video?site_id=1&limit=20&person_id=0"
)
app_probes() {  # port pid idle_kb
  local port=$1 pid=$2 idle=$3
  printf '\n%-28s %6s %12s %8s %10s %7s\n' probe status bytes seconds "rss kB" "x idle"
  for entry in "${PROBES[@]}"; do
    local name=${entry%%|*} path=${entry#*|} out rss
    out=$(curl -s -o /dev/null --max-time 120 -w '%{http_code} %{size_download} %{time_total}' \
      "http://127.0.0.1:$port$path" || echo "000 0 120")
    # Memory settles once the reply is written and freed.
    for _ in $(seq 1 50); do
      rss=$(vm_kb "$pid" VmRSS)
      [ "$rss" -le $((idle * 3 / 2 + 20480)) ] && break
      sleep 0.1
    done
    read -r code bytes secs <<<"$out"
    awk -v n="$name" -v c="$code" -v b="$bytes" -v s="$secs" -v r="$rss" -v i="$idle" 'BEGIN {
      printf "%-28s %6s %12d %8.2f %10d %7.2f\n", n, c, b, s, r, r / i }'
    sleep 1
  done
}


app_config() {  # dir db log_level port [postgres|mysql database]
  # The shipped gateway list and keys: nothing answers there, so the platform link stays off.
  grep '^srv_configure:' "$ROOT/configs/config.yaml" >"$1/configs/config.yaml"
  local conn="    dbType: \"sqlite\"
    dbName: \"$2/main.db\""
  case "${5:-}" in
    postgres) conn="    dbType: \"postgres\"
    host: \"$LR_TEST_PG_HOST\"
    port: $LR_TEST_PG_PORT
    user: \"$LR_TEST_PG_USER\"
    password: \"$LR_TEST_PG_PASSWORD\"
    dbName: \"$6\"
    sslMode: \"disable\"" ;;
    mysql) conn="    dbType: \"mysql\"
    host: \"$LR_TEST_MYSQL_HOST\"
    port: $LR_TEST_MYSQL_PORT
    user: \"$LR_TEST_MYSQL_USER\"
    password: \"$LR_TEST_MYSQL_PASSWORD\"
    dbName: \"$6\"" ;;
  esac
  cat >>"$1/configs/config.yaml" <<YAML
server:
  http:
    addr: "127.0.0.1:$4"
    timeout: 10
  static: "share/static"
data:
  database:
$conn
    maxIdleConns: 16
    maxOpenConns: $([ -z "${5:-}" ] && echo 0 || echo 16)
    logLevel: "$3"
  back_db:
    dbName: "$2/back.db"
  sql_path: "./share/sql"
log:
  level: "error"
$(sed -n '/^app:/,$p' "$ROOT/configs/config.yaml")
YAML
}

# A statement on the PostgreSQL or MariaDB server of the tests' variables: engine database sql.
engine_sql() {
  case "$1" in
    postgres) PGPASSWORD="$LR_TEST_PG_PASSWORD" psql -qtA -h "$LR_TEST_PG_HOST" -p "$LR_TEST_PG_PORT" \
                -U "$LR_TEST_PG_USER" -d "$2" -c "$3" ;;
    mysql) mariadb -N -h"$LR_TEST_MYSQL_HOST" -P"$LR_TEST_MYSQL_PORT" -u"$LR_TEST_MYSQL_USER" \
             -p"$LR_TEST_MYSQL_PASSWORD" "$2" -e "$3" ;;
  esac
}

# Seeds the catalogue into lr_bench_seed_N on the engine's server unless a finished seed is
# there; prints the database's name. A seed is minutes of work, so it is kept between runs.
engine_seed() {  # engine videos dir
  local engine=$1 name="${BENCH_SEED_DB:-lr_bench_seed_$2}" admin
  admin=$([ "$engine" = postgres ] && echo "$LR_TEST_PG_DB" || echo "")
  if [ "$(engine_sql "$engine" "$name" "SELECT COUNT(*) FROM lr_bench_seed_done" 2>/dev/null)" = 1 ]; then
    echo "$name"; return 0
  fi
  log "seeding $2 videos into $engine database $name"
  if [ "$engine" = postgres ]; then
    engine_sql postgres "$admin" "DROP DATABASE IF EXISTS $name WITH (FORCE)" >/dev/null
    engine_sql postgres "$admin" "CREATE DATABASE $name" >/dev/null || return 1
    LR_TEST_PG_DB=$name "$BUILD_DIR/bench/seed/lr_bench_catalogue" "$3" "$2" postgres >"$3/seed.log" 2>&1 || return 1
  else
    engine_sql mysql "" "DROP DATABASE IF EXISTS $name" >/dev/null
    engine_sql mysql "" "CREATE DATABASE $name CHARACTER SET utf8mb4" >/dev/null || return 1
    LR_TEST_MYSQL_DB=$name "$BUILD_DIR/bench/seed/lr_bench_catalogue" "$3" "$2" mysql >"$3/seed.log" 2>&1 || return 1
  fi
  engine_sql "$engine" "$name" "CREATE TABLE lr_bench_seed_done (n INT); INSERT INTO lr_bench_seed_done VALUES (1)" >/dev/null || return 1
  echo "$name"
}

# The hot public routes of the floor lines: name | what app_mix.lua draws | the request whose
# reply becomes the twin (HOT: the mix's hot video).
FLOORS=(
  "video_recommend|ROUTE=video_recommend|/v1/app/video_recommend?site_id=1&latest_limit=12&hot_limit=12&category_limit=6&album_limit=4&category_video_limit=12&album_video_limit=12"
  "video_recommend/h5|ROUTE=video_recommend LIMITS=h5|/v1/app/video_recommend?site_id=1&latest_limit=6&hot_limit=6&category_limit=4&album_limit=2&category_video_limit=6&album_video_limit=6"
  "video_list|ROUTE=video_list FILTER=none|/v1/app/video?site_id=1&limit=20&sort=created_at&offset=0"
  "video_details|ROUTE=video_details|/v1/app/video_details?site_id=1&limit=10&id=HOT"
  "actor_with_video|ROUTE=actor_with_video|/v1/app/actor_with_video?site_id=1&limit=20&person_id=50"
)

# requests/s of one plain wrk run against a path of the app server.
plain_wrk() {  # seconds path [wrk arguments]
  local secs=$1 path=$2; shift 2
  wrk -t"$WRK_THREADS" -c"$CONNECTIONS" -d"${secs}s" --timeout 10s "$@" \
    "http://127.0.0.1:$APP_PORT$path" | awk '/^Requests\/sec:/ {print $2}'
}

# The floor lines: each route as the mix draws it against its twin, its reply saved as a file into
# the server's static folder (the hot video's, the first page's, one person's), run in turn
# BENCH_ROUNDS times, the medians compared; nothing is compressed. Then the H5 home's
# recommendation without and with "Accept-Encoding: gzip", in turn the same way.
app_floors() {  # app_dir pid seconds
  local dir=$1 pid=$2 secs=$3 rounds="${BENCH_ROUNDS:-3}" hot=$((BENCH_VIDEOS / 2 + 1))
  mkdir -p "$dir/share/static/floor"
  local entry name draw path file r i
  local -a names draws twins
  for entry in "${FLOORS[@]}"; do
    IFS='|' read -r name draw path <<<"$entry"
    path=${path//HOT/$hot}
    file="floor/${name//\//_}.json"
    curl -sf -o "$dir/share/static/$file" "http://127.0.0.1:$APP_PORT$path" ||
      { log "floor $name: no reply to save"; continue; }
    log "floor $name: twin of $(stat -c %s "$dir/share/static/$file") bytes"
    names+=("$name"); draws+=("$draw"); twins+=("/share/static/$file")
  done
  local -a route_rps twin_rps
  local plain_rps="" gzip_rps=""
  for round in $(seq 1 "$rounds"); do
    for i in "${!names[@]}"; do
      log "round $round: floor ${names[$i]}"
      # shellcheck disable=SC2086
      r=$(export ${draws[$i]}; VIDEOS=$BENCH_VIDEOS APP_DURATION=$secs app_wrk "http://127.0.0.1:$APP_PORT")
      route_rps[$i]+=" ${r%% *}"
      twin_rps[$i]+=" $(plain_wrk "$secs" "${twins[$i]}")"
      settle "$pid"
    done
    log "round $round: the H5 home's recommendation, plain and gzip"
    r=$(VIDEOS=$BENCH_VIDEOS ROUTE=video_recommend LIMITS=h5 APP_DURATION=$secs app_wrk "http://127.0.0.1:$APP_PORT")
    plain_rps+=" ${r%% *}"
    r=$(VIDEOS=$BENCH_VIDEOS ROUTE=video_recommend LIMITS=h5 APP_DURATION=$secs app_wrk \
      -H "Accept-Encoding: gzip" "http://127.0.0.1:$APP_PORT")
    gzip_rps+=" ${r%% *}"
    settle "$pid"
  done
  FLOOR_LINES=()
  for i in "${!names[@]}"; do
    # shellcheck disable=SC2086
    FLOOR_LINES+=("$(awk -v n="${names[$i]}" -v r="$(median ${route_rps[$i]})" \
      -v t="$(median ${twin_rps[$i]})" 'BEGIN { printf "floor %s %.0f %.0f %.2f", n, r, t, (t > 0 ? r / t : 0) }')")
  done
  # shellcheck disable=SC2086
  FLOOR_LINES+=("$(awk -v p="$(median $plain_rps)" -v g="$(median $gzip_rps)" 'BEGIN {
    printf "gzip video_recommend/h5 %.0f %.0f %.2f\n", p, g, (p > 0 ? g / p : 0)
    printf "aim: the H5 home recommendation with gzip at least 0.60 of it without: %s", (p > 0 && g / p >= 0.6 ? "met" : "NOT met") }')")
}

# The SQLite catalogue of BENCH_VIDEOS videos, made once and kept in the build folder; prints its
# folder. "seed2": the catalogue with its site rows (a kept older seed has none).
app_seed() {
  BENCH_VIDEOS="${BENCH_VIDEOS:-100000}"
  cmake --build "$BUILD_DIR" --target lumenreel lr_bench_catalogue ipdb_gen -j "$JOBS" >&2
  local seed="$BUILD_DIR/bench-seed2-$BENCH_VIDEOS"
  if [ ! -f "$seed/done" ]; then
    log "seeding $BENCH_VIDEOS videos into $seed"
    rm -rf "$seed" && mkdir -p "$seed"
    "$BUILD_DIR/bench/seed/lr_bench_catalogue" "$seed" "$BENCH_VIDEOS" >&2 && touch "$seed/done" || return 1
  fi
  echo "$seed"
}

app_bench() {
  local bare_port=$1
  BENCH_VIDEOS="${BENCH_VIDEOS:-100000}"
  APP_DURATION="${2:-10}"
  CONNECTIONS="${3:-64}"
  local seed
  seed=$(app_seed) || { log "seeding the catalogue failed"; return 1; }
  APP_DIR=$(mktemp -d /tmp/lr-bench-app.XXXXXX)
  mkdir -p "$APP_DIR/configs" "$APP_DIR/share/file/data_ip"
  cp /usr/share/uap-core/regexes.yaml "$APP_DIR/share/file/data_ip/regexes.yaml"
  "$BUILD_DIR/tools/ipdb_gen" --default "$APP_DIR/share/file/data_ip/data_ip.dat" >/dev/null
  app_config "$APP_DIR" "$seed" error "$APP_PORT"
  (cd "$APP_DIR" && exec "$SERVER_BIN" -conf ./configs/config.yaml \
    >"$APP_DIR/server.log" 2>&1) & pids+=($!)
  local app_pid=$!
  wait_port "$APP_PORT"
  sleep 1
  local idle_kb
  idle_kb=$(vm_kb "$app_pid" VmRSS)
  local probes=""
  if [ "${BENCH_PROBES:-1}" != 0 ]; then
    log "pathological probes"
    probes=$(app_probes "$APP_PORT" "$app_pid" "$idle_kb")
  fi

  log "bare handler latency"
  local base
  base=$(wrk -t"$WRK_THREADS" -c"$CONNECTIONS" -d"${APP_DURATION}s" -s "$ROOT/bench/app_mix.lua" \
    "http://127.0.0.1:$bare_port/v1/none" 2>/dev/null | awk '/^RESULT/ {print $2, $3, $4}')
  # The bare server answers 404 to every path, which is what the baseline measures.

  local rows=()
  log "public mix over all routes"
  rows+=("mix $(VIDEOS=$BENCH_VIDEOS app_wrk "http://127.0.0.1:$APP_PORT")")
  local peak_kb
  peak_kb=$(vm_kb "$app_pid" VmHWM)
  settle "$app_pid"

  local routes
  routes=$(awk -F' = function' '/^  [a-z_]+ = function/ {gsub(/ /, "", $1); print $1}' \
    "$ROOT/bench/app_mix.lua")
  local filters="${BENCH_LIST_FILTERS-none category types album person}"
  if [ "${BENCH_ROUTES:-1}" != 0 ]; then
    for r in $routes; do
      if [ -n "${BENCH_ROUTE_ONLY:-}" ] && [[ " $BENCH_ROUTE_ONLY " != *" $r "* ]]; then continue; fi
      log "route $r"
      rows+=("$r $(VIDEOS=$BENCH_VIDEOS ROUTE=$r APP_DURATION=$((APP_DURATION > 3 ? APP_DURATION / 3 : 1)) app_wrk "http://127.0.0.1:$APP_PORT")")
      settle "$app_pid"
    done
    for f in $filters; do
      log "route video_list/$f"
      rows+=("video_list/$f $(VIDEOS=$BENCH_VIDEOS ROUTE=video_list FILTER=$f APP_DURATION=$((APP_DURATION > 3 ? APP_DURATION / 3 : 1)) app_wrk "http://127.0.0.1:$APP_PORT")")
      settle "$app_pid"
    done
  fi
  FLOOR_LINES=()
  if [ "${BENCH_FLOORS:-1}" != 0 ]; then
    app_floors "$APP_DIR" "$app_pid" $((APP_DURATION > 3 ? APP_DURATION / 3 : 1))
  fi
  local web_out=""
  if [ "${BENCH_WEB:-1}" != 0 ]; then
    if [ -x "${LR_CHROMIUM:-/usr/bin/chromium}" ] && [ -d "$ROOT/web/node_modules/playwright-core" ]; then
      log "web timing under Slow 4G: the H5 home and the console's sign-in"
      web_out=$(LR_MAIN_DB="$seed/main.db" LR_JWT_KEY="$(sed -n 's/^ *jwt_key: *"\(.*\)".*/\1/p' "$APP_DIR/configs/config.yaml")" \
        node "$ROOT/bench/web_timing/web_timing.mjs" "http://127.0.0.1:$APP_PORT" 1) ||
        log "web timing failed"
    else
      log "no Chromium or no web/node_modules: the web timing is left out"
    fi
  fi
  kill -INT "$app_pid" 2>/dev/null; wait "$app_pid" 2>/dev/null

  # The same mix on PostgreSQL and MariaDB, their servers on loopback, over the same catalogue.
  if [ "${BENCH_ENGINES:-1}" != 0 ]; then
    local engine db eng_dir eng_pid
    for engine in postgres mysql; do
      if [ "$engine" = postgres ] && { [ -z "${LR_TEST_PG_HOST:-}" ] || ! command -v psql >/dev/null; }; then
        log "no PostgreSQL server at hand (LR_TEST_PG_*): its mix is left out"; continue
      fi
      if [ "$engine" = mysql ] && { [ -z "${LR_TEST_MYSQL_HOST:-}" ] || ! command -v mariadb >/dev/null; }; then
        log "no MariaDB server at hand (LR_TEST_MYSQL_*): its mix is left out"; continue
      fi
      eng_dir="$APP_DIR/$engine"
      mkdir -p "$eng_dir"
      db=$(engine_seed "$engine" "$BENCH_VIDEOS" "$eng_dir") || { log "seeding $engine failed"; continue; }
      app_config "$APP_DIR" "$eng_dir" error "$APP_PORT" "$engine" "$db"
      (cd "$APP_DIR" && exec "$SERVER_BIN" -conf ./configs/config.yaml \
        >"$APP_DIR/$engine.log" 2>&1) & pids+=($!)
      eng_pid=$!
      wait_port "$APP_PORT"
      log "public mix over all routes on $engine"
      rows+=("mix/$engine $(VIDEOS=$BENCH_VIDEOS app_wrk "http://127.0.0.1:$APP_PORT")")
      # Requests left running past the stop time make the stop report a failure: no matter here.
      kill -INT "$eng_pid" 2>/dev/null; wait "$eng_pid" 2>/dev/null || true
    done
  fi

  # Statements per request: one request at a time to a server that logs every statement.
  COUNT_PORT=$((APP_PORT + 1))
  app_config "$APP_DIR" "$seed" info "$COUNT_PORT"
  (cd "$APP_DIR" && exec "$SERVER_BIN" -conf ./configs/config.yaml \
    >"$APP_DIR/counted.log" 2>&1) & pids+=($!)
  local count_pid=$!
  wait_port "$COUNT_PORT"
  declare -A stmts
  for r in $routes $(for f in $filters; do echo "video_list/$f"; done); do
    if [ -n "${BENCH_ROUTE_ONLY:-}" ] && [[ "$r" != video_list/* ]] &&
       [[ " $BENCH_ROUTE_ONLY " != *" $r "* ]]; then continue; fi
    local before after n
    before=$(grep -c '\[rows:' "$APP_DIR/counted.log" || true)
    n=$(VIDEOS=$BENCH_VIDEOS ROUTE=${r%%/*} FILTER=$([ "${r#*/}" != "$r" ] && echo "${r#*/}") \
      wrk -t1 -c1 -d1s --timeout 10s -s "$ROOT/bench/app_mix.lua" \
      "http://127.0.0.1:$COUNT_PORT" | awk '/^RESULT/ {print $5}')
    sleep 0.2
    after=$(grep -c '\[rows:' "$APP_DIR/counted.log" || true)
    stmts[$r]=$(awk -v a="$after" -v b="$before" -v n="${n:-0}" 'BEGIN {printf "%.1f", n ? (a - b) / n : 0}')
  done
  kill -INT "$count_pid" 2>/dev/null; wait "$count_pid" 2>/dev/null

  printf '\n%-24s %10s %7s %7s %7s %7s %8s %7s\n' route "req/s" "x base" "p50 x" "p99 x" \
    "stmt/req" errors "mem x" 
  for row in "${rows[@]}"; do
    read -r name rps p50 p99 reqs sockerr non2xx <<<"$row"
    awk -v n="$name" -v r="$rps" -v p5="$p50" -v p9="$p99" -v b="$base" -v s="${stmts[$name]:--}" \
      -v e="$((sockerr + non2xx))" -v m="$([ "$name" = mix ] && echo "$peak_kb" || echo 0)" \
      -v i="$idle_kb" 'BEGIN {
        split(b, B, " ")
        printf "%-24s %10.0f %7.3f %7.2f %7.2f %7s %8d %7s\n", n, r, r / B[1], p5 / B[2], p9 / B[3],
          s, e, (m > 0 ? sprintf("%.2f", m / i) : "")
      }'
  done
  printf '\nidle resident %d kB, peak under the mix %d kB; seed of %d videos\n' "$idle_kb" \
    "$peak_kb" "$BENCH_VIDEOS"
  [ -n "$probes" ] && echo "$probes"
  if [ "${#FLOOR_LINES[@]}" -gt 0 ]; then
    echo
    printf '%s\n' "${FLOOR_LINES[@]}"
  fi
  if [ -n "$web_out" ]; then
    echo
    echo "$web_out"
  fi
  rm -rf "$APP_DIR"
}
