# One server process against several on one PostgreSQL database, sourced by scripts/bench for
# --processes N: processes_bench N SECONDS CONNECTIONS. The processors are cut into N equal
# parts; with one process it is pinned to the first part, with N each to a part of its own, so a
# ratio near N means the processes add up. wrk runs one instance per process, each against its
# own port, unpinned (no load balancer: each process is reached directly). Loopback only.
#
# Lines: the public video list page, the details of one much-viewed video (every request the
# same video, so every view counts on one row) and the admin list page. After the details line
# the video's stored view count is compared with the views answered.
#
#   BENCH_VIDEOS   catalogue size (default 20000 here); the seed is kept on the server as
#                  lr_bench_seed_N, as the engine lines of app_bench.sh keep it
source "$ROOT/bench/app_bench.sh"

# The processors of part i (0-based) of n: "a-b" for taskset.
cpu_part() {  # i n
  local total per
  total=$(nproc)
  per=$((total / $2))
  [ "$per" -ge 1 ] || per=1
  echo "$(($1 * per))-$(($1 * per + per - 1))"
}

# requests/s summed over one wrk per port, run side by side: "rps requests non2xx".
wrk_ports() {  # seconds path header first_port count
  local secs=$1 path=$2 header=$3 first=$4 count=$5 i
  local -a outs h=() wrks=()
  [ -n "$header" ] && h=(-H "$header")
  local conns=$((CONNECTIONS / count > 0 ? CONNECTIONS / count : 1))
  for ((i = 0; i < count; i++)); do
    outs[$i]=$(mktemp)
    wrk -t"$WRK_THREADS" -c"$conns" -d"${secs}s" --timeout 10s "${h[@]}" \
      "http://127.0.0.1:$((first + i))$path" >"${outs[$i]}" &
    wrks+=($!)
  done
  wait "${wrks[@]}"  # not the servers, which run in this shell too
  cat "${outs[@]}" | awk '
    /^Requests\/sec:/ { r += $2 }
    / requests in / { n += $1 }
    /Non-2xx/ { e += $NF }
    END { printf "%.0f %d %d\n", r, n, e }'
  rm -f "${outs[@]}"
}

processes_bench() {  # processes seconds connections
  local procs=$1 secs=$2
  CONNECTIONS=$3
  BENCH_VIDEOS="${BENCH_VIDEOS:-20000}"
  if [ -z "${LR_TEST_PG_HOST:-}" ] || ! command -v psql >/dev/null; then
    log "several processes: no PostgreSQL server at hand (LR_TEST_PG_* or --db-servers)"; return 1
  fi
  cmake --build "$BUILD_DIR" --target lumenreel lr_bench_catalogue lr_bench_seed ipdb_gen -j "$JOBS" >&2
  local dir db hot=$((BENCH_VIDEOS / 2 + 1))
  dir=$(mktemp -d /tmp/lr-bench-procs.XXXXXX)
  mkdir -p "$dir/configs" "$dir/share/file/data_ip"
  cp /usr/share/uap-core/regexes.yaml "$dir/share/file/data_ip/regexes.yaml"
  "$BUILD_DIR/tools/ipdb_gen" --default "$dir/share/file/data_ip/data_ip.dat" >/dev/null
  db=$(engine_seed postgres "$BENCH_VIDEOS" "$dir") || { log "seeding postgres failed"; return 1; }
  app_config "$dir" "$dir" error "$APP_PORT" postgres "$db"
  (cd "$dir" && "$BUILD_DIR/bench/seed/lr_bench_seed" -conf ./configs/config.yaml -token "$dir/token" \
    >"$dir/seed.out" 2>&1) || { log "token seed failed"; tail -5 "$dir/seed.out" >&2; return 1; }
  local auth="Authorization: Bearer $(cat "$dir/token")"
  local views_sql="SELECT f_popularity FROM t_video WHERE f_id = $hot"
  local -a lines
  local count i p
  for count in 1 "$procs"; do
    local -a spids=()
    for ((i = 0; i < count; i++)); do
      mkdir -p "$dir/p$i/configs"
      cp -r "$dir/share" "$dir/p$i/"
      app_config "$dir/p$i" "$dir/p$i" error "$((APP_PORT + i))" postgres "$db"
      (cd "$dir/p$i" && exec taskset -c "$(cpu_part "$i" "$procs")" "$SERVER_BIN" \
        -conf ./configs/config.yaml >"$dir/p$i/server.log" 2>&1) & pids+=($!)
      spids+=($!)
    done
    for ((i = 0; i < count; i++)); do wait_port "$((APP_PORT + i))"; done
    for p in "video_list|/v1/app/video?site_id=1&limit=20&sort=created_at&offset=0|" \
             "video_details, one video|/v1/app/video_details?site_id=1&limit=10&id=$hot|" \
             "admin list page|/v1/admin/list?offset=0&limit=20|$auth"; do
      local name path header before after out
      IFS='|' read -r name path header <<<"$p"
      wrk_ports 1 "$path" "$header" "$APP_PORT" "$count" >/dev/null  # every connection opened
      before=$(engine_sql postgres "$db" "$views_sql")
      out=$(wrk_ports "$secs" "$path" "$header" "$APP_PORT" "$count")
      sleep 1
      after=$(engine_sql postgres "$db" "$views_sql")
      lines+=("$count|$name|$out|$before|$after")
      log "$count process(es), $name: $out"
    done
    for p in "${spids[@]}"; do kill -INT "$p" 2>/dev/null; wait "$p" 2>/dev/null || true; done
    pids=()
  done
  echo
  printf '%-28s %14s %14s %7s\n' "PostgreSQL, $BENCH_VIDEOS videos" "1 process" "$procs processes" ratio
  local name n views
  for l in "${lines[@]}"; do
    IFS='|' read -r n name out before after <<<"$l"
    read -r rps reqs non2xx <<<"$out"
    if [ "$n" = 1 ]; then
      declare -g "one_${name//[^a-z]/_}=$rps"
      continue
    fi
    local key="one_${name//[^a-z]/_}"
    awk -v l="$name" -v a="${!key}" -v b="$rps" 'BEGIN {
      printf "%-28s %14.0f %14.0f %7.2f\n", l, a, b, (a > 0 ? b / a : 0) }'
  done
  for l in "${lines[@]}"; do
    IFS='|' read -r n name out before after <<<"$l"
    [[ "$name" == video_details* ]] || continue
    read -r rps reqs non2xx <<<"$out"
    views=$((after - before))
    printf 'views counted with %s process(es): %d for %d answered (%d not 2xx)\n' "$n" "$views" \
      "$reqs" "$non2xx"
  done
  rm -rf "$dir"
}
