# Shared by the scripts: paths and the build step.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD_DIR="${BUILD_DIR:-$ROOT/build}"
JOBS="${JOBS:-$(nproc)}"

# The option that lets a tree which only links the bundles (sanitizers, fuzzing) embed the web
# apps the main tree built, instead of installing and building them once more.
web_from() {
  local main="$ROOT/build/web"
  if [ -f "$main/mgr/index.html" ] && [ -f "$main/web/index.html" ]; then echo "-DLR_WEB_FROM=$main"; fi
}

# The test targets that carry a label (lr_test's LABELS), one a line, as the configure of
# $BUILD_DIR listed them in labels/LABEL.txt; CMake runs again first if a CMakeLists.txt changed.
label_targets() {
  cmake --build "$BUILD_DIR" --target build.ninja >&2
  local list="$BUILD_DIR/labels/$1.txt"
  if [ ! -s "$list" ]; then
    printf 'no test target is labelled %s (%s)\n' "$1" "$list" >&2
    return 1
  fi
  cat "$list"
}

log() { printf '==> %s\n' "$*" >&2; }

# The output of the tests that failed in the last CTest run of a build folder, the end of each,
# printed last: a CI log shows only its own tail, and the failures scroll out of it.
show_failures() {
  local log="$1/Testing/Temporary/LastTest.log" failed="$1/Testing/Temporary/LastTestsFailed.log"
  [ -f "$log" ] && [ -f "$failed" ] || return 0
  log "the failed tests once more, the end of each one's output:"
  awk '
    FNR == NR { want[substr($0, index($0, ":") + 1)] = 1; next }
    /^[0-9]+\/[0-9]+ Testing: / { name = substr($0, index($0, ": ") + 2); n = 0; out = 0; next }
    /^Output:$/ { out = 1; next }
    /^<end of output>$/ { out = 0; next }
    out { lines[n++] = $0; next }
    / time elapsed: / {
      if (name in want) {
        print "---- " name
        for (i = (n > 60 ? n - 60 : 0); i < n; i++) print lines[i]
      }
      name = ""
    }' "$failed" "$log"
}

# A phase mark: the wall time, and the processor time this script's finished commands used so
# far (user + system, in minutes), so a CI log shows what each phase cost.
phase() {
  local f t
  f=$(mktemp)
  times >"$f"  # in this shell: a command substitution would count a subshell's children
  t=$(tail -1 "$f" | awk '{ split($1, u, /[ms]/); split($2, s, /[ms]/); printf "%.1f", (u[1] * 60 + u[2] + s[1] * 60 + s[2]) / 60 }')
  rm -f "$f"
  log "$(date +%T) $* (processor time so far: $t min)"
}

# Configures the build folder once; later calls rerun CMake only for a -DNAME=VALUE the cache does
# not hold yet. Warnings are errors for every command, so the server's objects that
# ./scripts/run builds are the ones ./scripts/test links: either after the other rebuilds nothing.
# LR_DEBUG_INFO=full|lines|none sets the debug information (CI: none; a local build keeps full);
# LR_UNITY_BUILD=ON compiles library sources in batches (CI: on).
configure() {
  local extra=(-DLR_WERROR=ON "$@") changed=() d
  if [ -n "${LR_DEBUG_INFO:-}" ]; then extra+=("-DLR_DEBUG_INFO=$LR_DEBUG_INFO"); fi
  if [ -n "${LR_UNITY_BUILD:-}" ]; then extra+=("-DLR_UNITY_BUILD=$LR_UNITY_BUILD"); fi
  if [ ! -f "$BUILD_DIR/build.ninja" ]; then
    cmake -S "$ROOT" -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${extra[@]}" >&2
    return
  fi
  for d in "${extra[@]}"; do
    d="${d#-D}"
    grep -q "^${d%%=*}:[A-Z]*=${d#*=}\$" "$BUILD_DIR/CMakeCache.txt" || changed+=("-D$d")
  done
  if [ "${#changed[@]}" -gt 0 ]; then cmake "$BUILD_DIR" "${changed[@]}" >/dev/null; fi
}

# Builds every target incrementally with Ninja (and ccache when present).
build() {
  configure "$@"
  cmake --build "$BUILD_DIR" -j "$JOBS" >&2
}

# Builds only what serving needs (the target lr_server): the binary with its embedded bundles
# and the tools prepare_share runs; no test or benchmark.
build_server() {
  configure "$@"
  cmake --build "$BUILD_DIR" -j "$JOBS" --target lr_server >&2
}

# data files the server reads: the User-Agent expressions, an IPv4 location database and the
# page-template style of our own ("style1"; operators may add more to the folder)
prepare_share() {
  mkdir -p "$ROOT/share/file/data_ip" "$ROOT/share/static/upload/images" "$ROOT/share/static/upload/package" "$ROOT/share/upgrade"
  mkdir -p "$ROOT/share/file/template_style"
  if [ ! -e "$ROOT/share/file/template_style/style1.json" ]; then
    cp "$ROOT/resource/template_style/style1.json" "$ROOT/share/file/template_style/style1.json"
  fi
  if [ ! -s "$ROOT/share/file/data_ip/regexes.yaml" ] || [ /usr/share/uap-core/regexes.yaml -nt "$ROOT/share/file/data_ip/regexes.yaml" ]; then
    cp /usr/share/uap-core/regexes.yaml "$ROOT/share/file/data_ip/regexes.yaml"
  fi
  mkdir -p "$ROOT/share/file/file_template"
  if [ ! -s "$ROOT/share/file/file_template/tag.xlsx" ] && [ -x "$BUILD_DIR/tools/xlsx_template_gen" ]; then
    "$BUILD_DIR/tools/xlsx_template_gen" "$ROOT/share/file/file_template"
  fi
  if [ ! -s "$ROOT/share/file/data_ip/data_ip.dat" ] && [ -x "$BUILD_DIR/tools/ipdb_gen" ]; then
    "$BUILD_DIR/tools/ipdb_gen" --default "$ROOT/share/file/data_ip/data_ip.dat"
  fi
}
