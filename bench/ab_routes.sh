#!/usr/bin/env bash
# Two builds of the server side by side on the public routes: each on its own copy of the
# 100,000-video seed (made by scripts/bench), both up at once, one wrk run of each in turn per
# round, so that a change of the machine's speed during the run weighs on both alike.
#   bench/ab_routes.sh BIN_A BIN_B [seconds] [rounds] [routes]
# Prints "route a|b round requests/s p50_us p99_us requests socket_errors non_2xx" per run.
set -uo pipefail
source "$(dirname "$0")/../scripts/lib.sh"
source "$ROOT/bench/app_bench.sh"
BIN_A=$1 BIN_B=$2
SECS=${3:-5} ROUNDS=${4:-5} ROUTES=${5:-"video_details actor_with_video article_details"}
WRK_THREADS=${WRK_THREADS:-4} CONNECTIONS=${CONNECTIONS:-64} BENCH_VIDEOS=100000
seed="$BUILD_DIR/bench-seed2-$BENCH_VIDEOS"
[ -f "$seed/done" ] || { log "no seed in $seed: run scripts/bench once first"; exit 1; }
declare -A bin=([a]=$BIN_A [b]=$BIN_B) port=([a]=18201 [b]=18202) dir=()
pids=()
trap 'kill "${pids[@]}" 2>/dev/null; rm -rf "${dir[@]}"' EXIT
for s in a b; do
  d=$(mktemp -d /tmp/lr-ab.XXXXXX); dir[$s]=$d
  mkdir -p "$d/configs" "$d/share/file/data_ip" "$d/seed"
  cp "$seed"/*.db "$d/seed/"
  cp /usr/share/uap-core/regexes.yaml "$d/share/file/data_ip/regexes.yaml"
  "$BUILD_DIR/tools/ipdb_gen" --default "$d/share/file/data_ip/data_ip.dat" >/dev/null
  app_config "$d" "$d/seed" error "${port[$s]}"
  (cd "$d" && exec "${bin[$s]}" -conf ./configs/config.yaml >"$d/server.log" 2>&1) & pids+=($!)
done
for s in a b; do
  for _ in $(seq 1 100); do (exec 3<>"/dev/tcp/127.0.0.1/${port[$s]}") 2>/dev/null && break; sleep 0.2; done
done
sleep 2
for r in $ROUTES; do
  for s in a b; do  # warm-up
    VIDEOS=$BENCH_VIDEOS ROUTE=$r APP_DURATION=2 app_wrk "http://127.0.0.1:${port[$s]}" >/dev/null
  done
  for i in $(seq 1 "$ROUNDS"); do
    for s in a b; do
      echo "$r $s $i $(VIDEOS=$BENCH_VIDEOS ROUTE=$r APP_DURATION=$SECS app_wrk "http://127.0.0.1:${port[$s]}")"
    done
  done
done
