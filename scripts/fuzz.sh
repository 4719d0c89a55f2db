#!/usr/bin/env bash
# Builds the libFuzzer targets (clang) and runs each for a set time, one after the other.
#
#   scripts/fuzz.sh [--time SECONDS] [--sanitizers LIST|none] [--build-dir DIR] [--jobs N] [TARGET...]
#
#   --time        seconds per target (default 60); the whole-file target check_run gets twice as long
#   --sanitizers  what -fsanitize= gets besides the fuzzer: "address,undefined" (default), "address",
#                 "undefined", or "none" for raw speed (finds crashes and hangs, not silent memory errors)
#   --build-dir   where to build (default build/fuzz, or build/fuzz-<sanitizers> for other sanitizers)
#   --jobs        targets fuzzed at the same time (default 1)
#   TARGET        names as in fuzz/corpus (check_run, text_stream, ...); default: all of them
#
# Each target reads its committed seeds (fuzz/corpus/<target>), the generated ones (<build>/seeds),
# the regression inputs (tests/data/regression/<target>) and its own working corpus
# (<build>/corpus/<target>, kept between runs, where new inputs go). A crash, sanitizer report,
# timeout (10 s on one input) or allocation beyond the limits is written to <build>/artifacts/<target>/
# and makes the script fail. See fuzz/README.md.
set -euo pipefail
cd "$(dirname "$0")/.."

time_per_target=60
sanitizers="address,undefined"
build_dir=""
jobs=1
targets=()
while [ $# -gt 0 ]; do
  case "$1" in
    --time) time_per_target="$2"; shift 2 ;;
    --sanitizers) sanitizers="$2"; shift 2 ;;
    --build-dir) build_dir="$2"; shift 2 ;;
    --jobs) jobs="$2"; shift 2 ;;
    -h|--help) sed -n '2,19p' "$0"; exit 0 ;;
    -*) echo "unknown option: $1" >&2; exit 2 ;;
    *) targets+=("$1"); shift ;;
  esac
done
[ "$sanitizers" = "none" ] && sanitizers=""
if [ -z "$build_dir" ]; then
  build_dir=build/fuzz
  [ "$sanitizers" != "address,undefined" ] && build_dir="build/fuzz-${sanitizers:-none}"
fi
if [ ${#targets[@]} -eq 0 ]; then
  targets=(check_run storage_walk text_stream container_contents metadata_crc metadata_lookup module_text
           symbols_file reg_file wine_registry)
fi

scripts/install-deps.sh build fuzz
cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
  -DQW_FUZZ=ON -DQW_FUZZ_SANITIZERS="$sanitizers" -DQW_BUILD_TESTS=OFF >/dev/null
cmake --build "$build_dir" -j "$(nproc)" --target fuzz_all

real_dir=../shared/corpus/real
"$build_dir/fuzz/fuzz_seeds" "$build_dir/seeds" $( [ -d "$real_dir" ] && echo "$real_dir" )

export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1${ASAN_OPTIONS:+:$ASAN_OPTIONS}"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1${UBSAN_OPTIONS:+:$UBSAN_OPTIONS}"

# Longest input tried: whole files need room for a few real-sized structures, texts less.
max_len_of() {
  case "$1" in
    check_run|storage_walk) echo 131072 ;;
    text_stream|container_contents|metadata_crc|metadata_lookup|module_text) echo 65536 ;;
    *) echo 16384 ;;
  esac
}

run_target() {
  local t="$1" seconds="$time_per_target"
  [ "$t" = check_run ] && seconds=$((time_per_target * 2))
  local work="$build_dir/corpus/$t" artifacts="$build_dir/artifacts/$t/" log="$build_dir/logs/$t.log"
  mkdir -p "$work" "$artifacts" "$(dirname "$log")"
  local dirs=("$work")
  for d in "fuzz/corpus/$t" "$build_dir/seeds/$t" "tests/data/regression/$t"; do [ -d "$d" ] && dirs+=("$d"); done
  local dict=()
  [ -f "fuzz/dict/$t.dict" ] && dict=(-dict="fuzz/dict/$t.dict")
  local status=0
  "$build_dir/fuzz/fuzz_$t" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=1024 -malloc_limit_mb=256 \
    -max_len="$(max_len_of "$t")" -print_final_stats=1 -artifact_prefix="$artifacts" "${dict[@]}" \
    "${dirs[@]}" >"$log" 2>&1 || status=$?
  local execs
  execs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$' || echo "?")
  if [ "$status" -eq 0 ]; then
    printf '%-20s %4ss  %10s executions  ok\n' "$t" "$seconds" "$execs"
  else
    printf '%-20s %4ss  %10s executions  FAILED (exit %s), see %s and %s\n' "$t" "$seconds" "$execs" "$status" \
      "$log" "$artifacts"
    grep -m3 -E 'ERROR|SUMMARY|==[0-9]+==' "$log" | sed 's/^/    /' || true
  fi
  return "$status"
}

failed=0
pids=()
for t in "${targets[@]}"; do
  if [ ! -x "$build_dir/fuzz/fuzz_$t" ]; then
    echo "no such fuzz target: $t" >&2
    exit 2
  fi
  run_target "$t" &
  pids+=($!)
  if [ ${#pids[@]} -ge "$jobs" ]; then
    wait "${pids[0]}" || failed=1
    pids=("${pids[@]:1}")
  fi
done
for p in "${pids[@]}"; do wait "$p" || failed=1; done
exit "$failed"
