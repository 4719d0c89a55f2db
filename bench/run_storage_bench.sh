#!/usr/bin/env bash
# Times our compound-file reader against `7zz t` on the same large configuration-like file, both as
# whole processes (open, list every storage, read every stream, checksum it), with hyperfine, and
# writes the figures to their section of bench/README.md.
#
#   bench/run_storage_bench.sh            # build dir: build/release (BUILD_DIR=... to change)
#   RUNS=30 bench/run_storage_bench.sh
#
# Installs hyperfine and 7zip with apt-get when they are missing (as root).
set -euo pipefail

ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=${BUILD_DIR:-$ROOT/build/release}
RUNS=${RUNS:-20}
README="$ROOT/bench/README.md"

missing=()
command -v hyperfine >/dev/null || missing+=(hyperfine)
command -v 7zz >/dev/null || missing+=(7zip)
command -v cmake >/dev/null || missing+=(cmake)
command -v ninja >/dev/null || missing+=(ninja-build)
if ((${#missing[@]})); then
  if [[ $(id -u) -ne 0 ]]; then
    echo "missing: ${missing[*]}; run as root or install them: apt-get install ${missing[*]}" >&2
    exit 1
  fi
  apt-get update -qq
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}" >/dev/null
fi

cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQW_BUILD_BENCH=ON >/dev/null
ninja -C "$BUILD" storage_bench >/dev/null
BENCH="$BUILD/bench/storage_bench"

WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
FILE="$WORK/bench.cfb"
made=$("$BENCH" make "$FILE")
echo "$made"

# Both readers must read the whole file before their times mean anything.
ours=$("$BENCH" read "$FILE")
echo "ours: $ours"
if ! 7zz t "$FILE" | grep -q "Everything is Ok"; then
  echo "7zz t does not accept the file" >&2
  exit 1
fi

load_before=$(cut -d' ' -f1-3 /proc/loadavg)
hyperfine -N --warmup 3 --runs "$RUNS" --export-json "$WORK/times.json" \
  -n "ours (storage_bench read)" "$BENCH read $FILE" \
  -n "7zz t" "7zz t $FILE"

/usr/bin/python3 - "$WORK/times.json" "$README" "$made" "$ours" "$load_before" "$RUNS" <<'PY'
import datetime, json, os, platform, subprocess, sys
times_path, readme, made, ours, load, runs = sys.argv[1:]
results = json.load(open(times_path))["results"]
cpu = "unknown"
for line in open("/proc/cpuinfo"):
    if line.startswith("model name"):
        cpu = line.split(":", 1)[1].strip()
        break
nproc = os.cpu_count()
ms = lambda s: "%.1f" % (s * 1000)
rows = []
for r in results:
    rows.append("| %s | %s ± %s | %s | %s | %s | %s |" % (
        r["command"], ms(r["mean"]), ms(r["stddev"]), ms(r["median"]), ms(r["min"]), ms(r["user"]), ms(r["system"])))
ours_t, sz_t = results[0], results[1]
ratio = sz_t["mean"] / ours_t["mean"]
ratio_min = sz_t["min"] / ours_t["min"]
ratio_cpu = (sz_t["user"] + sz_t["system"]) / (ours_t["user"] + ours_t["system"])
verdict = "meets" if ratio >= 3 else "does NOT meet"
file_line = made.split(": ", 1)[1] if ": " in made else made
section = f"""<!-- storage-bench:begin (written by bench/run_storage_bench.sh; edit the script, not this section) -->
## Listing and reading a large configuration (`run_storage_bench.sh`)

Whole processes, side by side on the same file: `storage_bench read FILE` opens the file with our
reader, lists every storage and reads every stream whole, computing its CRC-32; `7zz t FILE` does the
same work with 7-Zip's compound-file reader. Times by hyperfine ({runs} runs after 3 warm-up runs, no
shell). The file is made by `storage_bench make` with our writer: {file_line}.
Our reader reports: {ours}.

| command | mean ± σ (ms) | median (ms) | min (ms) | user (ms) | system (ms) |
|---|---|---|---|---|---|
{chr(10).join(rows)}

Ratio 7zz / ours: **{ratio:.2f}x** by mean, {ratio_min:.2f}x by best run, {ratio_cpu:.2f}x by CPU time
(user + system). Target: at least 3x by mean; this run {verdict} it.

Machine: {nproc} CPUs ({cpu}), {platform.system()} {platform.release()}; load average before the run:
{load} (other jobs share the machine, so wall times carry their noise; the CPU-time ratio does not).
Measured {datetime.date.today().isoformat()}.

Re-run: `bench/run_storage_bench.sh` (builds `storage_bench` in build/release; `BUILD_DIR=` and `RUNS=`
change that); it rewrites this section only.
<!-- storage-bench:end -->
"""
import re
text = open(readme).read() if os.path.exists(readme) else "# Benchmarks\n"
pattern = re.compile(r"<!-- storage-bench:begin.*?<!-- storage-bench:end -->\n?", re.S)
text = pattern.sub(lambda m: section, text) if pattern.search(text) else text.rstrip("\n") + "\n\n" + section
open(readme, "w").write(text)
print(section)
PY
