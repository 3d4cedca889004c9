# Keyword searches over the 100,000-video seed, sourced by scripts/bench after the public API:
# keyword_bench SECONDS. One request at a time (one connection), so that each line is the
# latency of one search: the search of a keyword one video holds, of a two-character keyword
# (common in Chinese names, 1,923 matches returned whole on this seed), and the first list page
# of that keyword; each against the same server's fallback 404 in the same run, on SQLite and on
# PostgreSQL and MariaDB when their servers are at hand (over the database app_bench seeds there).
#
#   BENCH_KEYWORD_OLD=PATH  an older build of the server beside this one, each line run on both
#                           in turn (SQLite: each on its own copy of the seed; a server engine: the
#                           same database); the last column is then the old p50 over the new one
KEYWORD_ONE="%E4%BA%91%E4%BA%91%E4%BA%91%E5%BF%83"  # 云云云心, the name of one video of the seed
KEYWORD_TWO="%E5%BF%83%E6%9C%88"                     # 心月
KEYWORD_LINES=(
  "fallback 404|/v1/none"
  "search, one match|/v1/app/video_search?site_id=1&keyword=$KEYWORD_ONE"
  "search, two characters|/v1/app/video_search?site_id=1&keyword=$KEYWORD_TWO"
  "list page, two characters|/v1/app/video?site_id=1&limit=20&keyword=$KEYWORD_TWO"
)

# "p50_ms p99_ms requests/s bytes_of_one_reply" of one connection for secs.
keyword_wrk() {  # secs url
  local out size
  out=$(wrk -t1 -c1 -d"${1}s" --timeout 20s --latency "$2")
  size=$(curl -s -o /dev/null --max-time 60 -w '%{size_download}' "$2")
  awk -v size="$size" 'function ms(v) {
      if (v ~ /us$/) return substr(v, 1, length(v) - 2) / 1000
      if (v ~ /ms$/) return substr(v, 1, length(v) - 2) + 0
      if (v ~ /s$/) return substr(v, 1, length(v) - 1) * 1000
      return v }
    $1 == "50%" { p50 = ms($2) }
    $1 == "99%" { p99 = ms($2) }
    /^Requests\/sec:/ { rps = $2 }
    END { printf "%s %s %s %s\n", p50, p99, rps, size }' <<<"$out"
}

# One server of bin on the engine (sqlite: a copy of the seed in its own folder), up on port.
keyword_server() {  # bin dir port engine database
  local bin=$1 dir=$2 port=$3 engine=$4 db=$5
  mkdir -p "$dir/configs" "$dir/share/file/data_ip"
  cp /usr/share/uap-core/regexes.yaml "$dir/share/file/data_ip/regexes.yaml"
  "$BUILD_DIR/tools/ipdb_gen" --default "$dir/share/file/data_ip/data_ip.dat" >/dev/null
  if [ "$engine" = sqlite ]; then
    mkdir -p "$dir/seed" && cp "$db"/*.db "$dir/seed/"
    app_config "$dir" "$dir/seed" error "$port"
  else
    app_config "$dir" "$dir" error "$port" "$engine" "$db"
  fi
  (cd "$dir" && exec "$bin" -conf ./configs/config.yaml >"$dir/server.log" 2>&1) & pids+=($!)
  KEYWORD_PID=$!
  wait_port "$port"
}

keyword_engine() {  # engine database secs
  local engine=$1 db=$2 secs=$3 rounds="${BENCH_ROUNDS:-3}" i s r
  local -a sides=(new) servers=()
  [ -n "${BENCH_KEYWORD_OLD:-}" ] && sides+=(old)
  declare -A port=([new]=$((APP_PORT + 20)) [old]=$((APP_PORT + 21)))
  declare -A bin=([new]=$SERVER_BIN [old]=${BENCH_KEYWORD_OLD:-})
  for s in "${sides[@]}"; do
    log "keyword searches on $engine: $s server"
    keyword_server "${bin[$s]}" "$KEYWORD_DIR/$engine-$s" "${port[$s]}" "$engine" "$db"
    servers+=("$KEYWORD_PID")
  done
  sleep 1
  declare -A p50 p99 rps size
  for i in "${!KEYWORD_LINES[@]}"; do  # warm-up: the pages read once
    for s in "${sides[@]}"; do
      keyword_wrk 1 "http://127.0.0.1:${port[$s]}${KEYWORD_LINES[$i]#*|}" >/dev/null
    done
  done
  for round in $(seq 1 "$rounds"); do
    for i in "${!KEYWORD_LINES[@]}"; do
      for s in "${sides[@]}"; do
        log "round $round: $engine ${KEYWORD_LINES[$i]%%|*} ($s)"
        read -r a b c d <<<"$(keyword_wrk "$secs" "http://127.0.0.1:${port[$s]}${KEYWORD_LINES[$i]#*|}")"
        p50[$i$s]+=" $a"; p99[$i$s]+=" $b"; rps[$i$s]+=" $c"; size[$i$s]=$d
      done
    done
  done
  for r in "${servers[@]}"; do kill -INT "$r" 2>/dev/null; wait "$r" 2>/dev/null; done
  for i in "${!KEYWORD_LINES[@]}"; do
    # shellcheck disable=SC2086
    KEYWORD_OUT+=("$(awk -v e="$engine" -v l="${KEYWORD_LINES[$i]%%|*}" -v n50="$(median ${p50[${i}new]})" \
      -v n99="$(median ${p99[${i}new]})" -v nr="$(median ${rps[${i}new]})" -v b="${size[${i}new]}" \
      -v base="$(median ${p50[0new]})" -v o50="$( [ -n "${p50[${i}old]:-}" ] && median ${p50[${i}old]})" 'BEGIN {
        printf "%-9s %-26s %9.2f %9.2f %8.1f %12.0f %9.0f", e, l, n50, n99, nr, b, (base > 0 ? n50 / base : 0)
        if (o50 != "") printf " %9.2f %8.1f", o50, (n50 > 0 ? o50 / n50 : 0)
        printf "\n" }')")
  done
}

keyword_bench() {  # secs
  local secs=$1 seed engine db
  seed=$(app_seed) || { log "seeding the catalogue failed"; return 1; }
  KEYWORD_DIR=$(mktemp -d /tmp/lr-bench-kw.XXXXXX)
  KEYWORD_OUT=()
  local load_start; load_start=$(load_now)
  keyword_engine sqlite "$seed" "$secs"
  for engine in postgres mysql; do
    if [ "$engine" = postgres ] && { [ -z "${LR_TEST_PG_HOST:-}" ] || ! command -v psql >/dev/null; }; then
      log "no PostgreSQL server at hand: its keyword lines are left out"; continue
    fi
    if [ "$engine" = mysql ] && { [ -z "${LR_TEST_MYSQL_HOST:-}" ] || ! command -v mariadb >/dev/null; }; then
      log "no MariaDB server at hand: its keyword lines are left out"; continue
    fi
    mkdir -p "$KEYWORD_DIR/$engine"
    db=$(engine_seed "$engine" "${BENCH_VIDEOS:-100000}" "$KEYWORD_DIR/$engine") ||
      { log "seeding $engine failed"; continue; }
    keyword_engine "$engine" "$db" "$secs"
  done
  echo
  echo "keyword searches, one request at a time: $(nproc) processors, 1-minute load average $load_start at the start, $(load_now) at the end"
  printf '%-9s %-26s %9s %9s %8s %12s %9s' engine line "p50 ms" "p99 ms" "req/s" "bytes" "p50 x 404"
  [ -n "${BENCH_KEYWORD_OLD:-}" ] && printf ' %9s %8s' "old p50" "old/new"
  printf '\n'
  printf '%s\n' "${KEYWORD_OUT[@]}"
  printf '%s\n' "${KEYWORD_OUT[@]}" | awk '$1 == "sqlite" {
      if ($0 ~ /search, one match/) { one = $5 + 0; if (NF >= 11) ratio = $NF + 0 }
      if ($0 ~ /search, two characters/) two = $5 + 0 }
    END {
      printf "aim: sqlite one-match search p50 at most 15 ms%s: %s\n",
        (ratio != "" ? " and at least 50x faster than the old build" : ""),
        (one <= 15 && (ratio == "" || ratio >= 50) ? "met" : "NOT met")
      printf "aim: sqlite two-character search p50 at most 50 ms: %s\n", (two <= 50 ? "met" : "NOT met") }'
  rm -rf "$KEYWORD_DIR"
}
