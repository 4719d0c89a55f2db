#!/usr/bin/env bash
# The whole check against the tools a user would otherwise reach for, as whole processes side by side
# in one run, on realistic configurations made by qw-make-config; then the in-process figures of the
# checks' inner loops (Google Benchmark). Writes the results into bench/README.md (its own section)
# and prints them.
#
#   bench/run_benchmarks.sh                  # build dir build/release, 5 runs per command
#   RUNS=10 BUILD_DIR=build-x bench/run_benchmarks.sh
#   WORK_DIR=/tmp/qw-bench bench/run_benchmarks.sh   # keep (and reuse) the made configurations
#   REPORT_ONLY=1 WORK_DIR=/tmp/qw-bench bench/run_benchmarks.sh  # rewrite the section from a kept run
#   EXTRA_CHECK=/path/to/older/quorvane-check bench/run_benchmarks.sh   # also time an older build
#                                            (on the healthy files that are compared with other tools)
#
# Measured per configuration (hyperfine, medians of RUNS runs after one warm-up run, no shell):
#   quorvane-check --quiet --report-dir DIR FILE   the full check, every option on, report file written
#   7zz t FILE                                     7-Zip's test of every stream (Debian package 7zip)
#   gsf list FILE                                  libgsf's listing (Debian package libgsf-bin)
#   cat FILE                                       the floor: reading the file once
#   read_with_olefile.py FILE                      every stream read with python3-olefile (OLEFILE_RUNS
#                                                  runs, default 1: it takes tens of seconds)
# and the time zlib alone needs to unpack the file's module texts (storage_bench inflate), the peak
# memory of the check (/usr/bin/time), and for damaged configurations the report lines found.
#
# Installs what is missing with apt-get when run as root: hyperfine, 7zip, libgsf-bin, python3-olefile,
# time, libbenchmark-dev, cmake, ninja-build, zlib1g-dev.
set -euo pipefail

ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=${BUILD_DIR:-$ROOT/build/release}
[[ $BUILD = /* ]] || BUILD=$ROOT/$BUILD
RUNS=${RUNS:-5}
OLEFILE_RUNS=${OLEFILE_RUNS:-1}
README="$ROOT/bench/README.md"

need=()
command -v hyperfine >/dev/null || need+=(hyperfine)
command -v 7zz >/dev/null || need+=(7zip)
command -v gsf >/dev/null || need+=(libgsf-bin)
[[ -x /usr/bin/time ]] || need+=(time)
/usr/bin/python3 -c 'import olefile' 2>/dev/null || need+=(python3-olefile)
[[ -e /usr/include/benchmark/benchmark.h ]] || need+=(libbenchmark-dev)
command -v cmake >/dev/null || need+=(cmake)
command -v ninja >/dev/null || need+=(ninja-build)
[[ -e /usr/include/zlib.h ]] || need+=(zlib1g-dev)
if ((${#need[@]})); then
  if [[ $(id -u) -ne 0 ]]; then
    echo "missing: ${need[*]}; run as root or install them: apt-get install ${need[*]}" >&2
    exit 1
  fi
  apt-get update -qq
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${need[@]}" >/dev/null
fi

echo "== building (Release) in $BUILD"
cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQW_BUILD_BENCH=ON -DQW_BUILD_TESTS=OFF >/dev/null
ninja -C "$BUILD" -j "${JOBS:-2}" quorvane-check qw-make-config qw-micro-bench storage_bench >/dev/null
CHECK="$BUILD/cli/quorvane-check"
MAKE="$BUILD/bench/qw-make-config"
STORAGE_BENCH="$BUILD/bench/storage_bench"
MICRO="$BUILD/bench/qw-micro-bench"

if [[ -n ${WORK_DIR:-} ]]; then
  WORK=$WORK_DIR
  mkdir -p "$WORK"
else
  WORK=$(mktemp -d)
  trap 'rm -rf "$WORK"' EXIT
fi
load_before=$(cut -d' ' -f1-3 /proc/loadavg)

# name | generator options | compared with the other tools
CONFIGS=(
  "healthy-30MB|--size 30 --seed 1|yes"
  "healthy-100MB|--size 100 --seed 2|yes"
  "healthy-100k-streams|--size 100 --streams 100000 --seed 3|no"
  "findings-10000|--size 100 --streams 100000 --seed 3 --findings 10000|no"
  "findings-100000|--size 100 --streams 100000 --seed 3 --findings 100000|no"
)

for entry in "${CONFIGS[@]}"; do
  IFS='|' read -r name opts compare <<<"$entry"
  file="$WORK/$name.md"
  facts="$WORK/$name.facts"
  if [[ ! -s $file || ! -s $facts ]]; then
    echo "== making $name ($opts)"
    # shellcheck disable=SC2086
    "$MAKE" $opts "$file" >"$facts"
  fi
  cat "$facts"
done

# One key of a facts line: value of key=value.
fact() { tr ' ' '\n' <"$WORK/$1.facts" | sed -n "s/^$2=//p"; }

# Report lines under the configuration node that are findings: all but the check's own lines (start
# and end times, "no errors", the interfaces block and the size statistics).
finding_lines() {
  /usr/bin/python3 - "$1" <<'PY'
import sys
lines = open(sys.argv[1], 'rb').read().decode('cp1251').split('\r\n')[2:]
own = ('Начало проверки', 'Окончание проверки', 'Ошибок не обнаружено', 'Общий размер всех проверенных',
       'Размер файла конфигурации', 'Разница размеров')
count, in_interfaces = 0, False
for line in lines:
    if not line:
        continue
    depth1 = line.startswith('\t') and not line.startswith('\t\t')
    text = line.strip('\t')
    if depth1:
        in_interfaces = text == 'Интерфейсы'
        if in_interfaces or text.startswith(own):
            continue
    elif in_interfaces:
        continue
    count += 1
print(count)
PY
}

RESULTS="$WORK/results.txt"
if [[ -z ${REPORT_ONLY:-} ]]; then
: >"$RESULTS"
for entry in "${CONFIGS[@]}"; do
  IFS='|' read -r name opts compare <<<"$entry"
  file="$WORK/$name.md"
  reports="$WORK/reports-$name"
  rm -rf "$reports" && mkdir -p "$reports"

  # The check must do what it is timed doing: a healthy file checks clean, a damaged one gives the
  # finding lines the generator promised, in a report file.
  set +e
  /usr/bin/time -f '%M' -o "$WORK/$name.peak" "$CHECK" --quiet --report-dir "$reports" "$file" >/dev/null
  status=$?
  set -e
  report=$(ls "$reports"/*.log)
  found=$(finding_lines "$report")
  expected=$(fact "$name" finding_lines)
  if [[ $found != "$expected" ]]; then
    echo "$name: the report holds $found finding lines, the generator made $expected" >&2
    exit 1
  fi
  if [[ $expected == 0 && $status != 0 ]]; then
    echo "$name: the healthy configuration did not check clean (exit status $status)" >&2
    exit 1
  fi
  peak_kb=$(tail -n 1 "$WORK/$name.peak")  # after "Command exited with non-zero status" when damaged
  inflate_ms=$("$STORAGE_BENCH" inflate "$file" | sed -n 's/.*inflate_ms=//p')

  echo "== timing $name"
  cmds=(-n "quorvane-check" "$CHECK --quiet --report-dir $reports $file")
  if [[ -n ${EXTRA_CHECK:-} && $compare == yes ]]; then
    cmds+=(-n "quorvane-check (older build)" "$EXTRA_CHECK --quiet --report-dir $reports $file")
  fi
  if [[ $compare == yes ]]; then
    cmds+=(-n "7zz t" "7zz t $file" -n "gsf list" "gsf list $file" -n "cat" "cat $file")
  else
    cmds+=(-n "cat" "cat $file")
  fi
  hyperfine -N -i --warmup 1 --runs "$RUNS" --export-json "$WORK/$name.json" "${cmds[@]}" >/dev/null
  if [[ $compare == yes ]]; then
    hyperfine -N --runs "$OLEFILE_RUNS" --export-json "$WORK/$name.olefile.json" \
      -n "python3-olefile, every stream" "/usr/bin/python3 $ROOT/bench/read_with_olefile.py $file" >/dev/null
  fi
  echo "$name|$peak_kb|$inflate_ms|$found|$(stat -c %s "$report")" >>"$RESULTS"
done

echo "== micro benchmarks"
"$MICRO" --benchmark_min_time=0.3 --benchmark_format=json --benchmark_out="$WORK/micro.json" \
  --benchmark_out_format=json >/dev/null 2>&1
fi
load_after=$(cut -d' ' -f1-3 /proc/loadavg)

/usr/bin/python3 - "$WORK" "$README" "$RUNS" "$OLEFILE_RUNS" "$load_before" "$load_after" <<'PY'
import datetime, json, os, platform, re, sys
work, readme, runs, olefile_runs, load_before, load_after = sys.argv[1:]

def facts(name):
    return dict(kv.split('=', 1) for kv in open(f'{work}/{name}.facts').read().split())

cpu = next((l.split(':', 1)[1].strip() for l in open('/proc/cpuinfo') if l.startswith('model name')), 'unknown')
ms = lambda s: (s or 0) * 1000  # hyperfine gives no deviation for a single run
results = {}
for line in open(f'{work}/results.txt'):
    name, peak_kb, inflate_ms, found, report_bytes = line.strip().split('|')
    results[name] = dict(peak_kb=int(peak_kb), inflate_ms=float(inflate_ms), found=int(found), report_bytes=int(report_bytes))

out = []
out.append('<!-- check-bench:begin (written by bench/run_benchmarks.sh; edit the script, not this section) -->')
out.append('## The whole check against other tools (`run_benchmarks.sh`)\n')
out.append(f'Measured {datetime.date.today().isoformat()} on {os.cpu_count()} CPUs ({cpu}), {platform.system()} '
           f'{platform.release()}. Load average before the run {load_before}, after it {load_after}: the machine is '
           'shared, so wall times carry the other jobs\' noise; every command of a table ran in the same run, '
           'interleaved with the same load, and the user and system CPU times are less affected by it. '
           f'hyperfine, {runs} runs per command after one warm-up run, no shell; python3-olefile {olefile_runs} '
           'run(s) (it takes tens of seconds).\n')
verdicts = []
for name, r in results.items():
    f = facts(name)
    j = json.load(open(f'{work}/{name}.json'))['results']
    rows = {x['command']: x for x in j}
    try:
        rows.update({x['command']: x for x in json.load(open(f'{work}/{name}.olefile.json'))['results']})
    except FileNotFoundError:
        pass
    ours = rows['quorvane-check']
    mb = int(f['bytes']) / 2**20
    out.append(f"### {name}: {mb:.1f} MB, {int(f['streams']):,} streams, {int(f['storages']):,} storages, "
               f"metadata {int(f['metadata_bytes']) / 2**20:.2f} MB, {int(f['modules']):,} module texts "
               f"({int(f['module_packed_bytes']) / 2**20:.1f} MB packed)\n")
    if int(f['finding_lines']):
        out.append(f"Damaged: {int(f['finding_lines']):,} finding lines in {int(f['damaged_sites']):,} objects "
                   f"({int(f['finding_errors']):,} errors counted); the report file holds {r['found']:,} finding "
                   f"lines ({r['report_bytes'] / 2**20:.1f} MB), as the generator promised.\n")
    out.append('| command | median (ms) | mean ± σ (ms) | min (ms) | user (ms) | system (ms) | median / check |')
    out.append('|---|---|---|---|---|---|---|')
    for cmd, x in rows.items():
        out.append(f"| {cmd} | {ms(x['median']):.0f} | {ms(x['mean']):.0f} ± {ms(x['stddev']):.0f} | "
                   f"{ms(x['min']):.0f} | {ms(x['user']):.0f} | {ms(x['system']):.0f} | "
                   f"{x['median'] / ours['median']:.2f} |")
    cat = rows['cat']['median'] * 1000
    floor = 3 * (cat + r['inflate_ms'])
    largest = int(f['largest_stream']) / 2**20
    limit = 64 + largest
    peak = r['peak_kb'] / 1024
    out.append('')
    out.append(f"zlib alone unpacks the module texts in {r['inflate_ms']:.0f} ms (storage_bench inflate, best of 5); "
               f"peak memory of the check {peak:.1f} MB (largest stream {largest:.2f} MB).\n")
    # The targets are set for the healthy 100 MB configuration; the other files' figures are shown
    # beside them for what they tell (many small streams, many findings).
    target = name == 'healthy-100MB'
    mark = (lambda ok: 'met' if ok else 'NOT met') if target else (lambda ok: 'within' if ok else 'beyond')
    line = f"- {name}{' (the target file)' if target else ''}: "
    if '7zz t' in rows:
        ratio = ours['median'] / rows['7zz t']['median']
        cpu_ratio = (ours['user'] + ours['system']) / (rows['7zz t']['user'] + rows['7zz t']['system'])
        line += (f"check / `7zz t` = **{ratio:.2f}** by median ({cpu_ratio:.2f} by CPU time), target at most "
                 f"0.5: {mark(ratio <= 0.5)}; ")
    line += (f"check {ms(ours['median']):.0f} ms against 3 × (cat {cat:.0f} ms + inflate {r['inflate_ms']:.0f} ms) "
             f"= {floor:.0f} ms: {mark(ms(ours['median']) <= floor)}; peak memory {peak:.1f} MB against 64 MB + "
             f"largest stream = {limit:.1f} MB: {mark(peak <= limit)}.")
    verdicts.append(line)
# Findings: the same base file healthy, with 10,000 and with 100,000 finding lines.
scale = [n for n in ('healthy-100k-streams', 'findings-10000', 'findings-100000') if n in results]
if len(scale) == 3:
    med = {n: json.load(open(f'{work}/{n}.json'))['results'][0]['median'] * 1000 for n in scale}
    per_10k = (med['findings-10000'] - med['healthy-100k-streams']) / 10
    per_100k = (med['findings-100000'] - med['healthy-100k-streams']) / 100
    verdicts.append(f"- Findings on one base file: healthy {med['healthy-100k-streams']:.0f} ms, 10,000 findings "
                    f"{med['findings-10000']:.0f} ms, 100,000 findings {med['findings-100000']:.0f} ms: "
                    f"{per_10k:.1f} ms and {per_100k:.1f} ms per 1,000 findings beyond the healthy check "
                    f"({'linear or better' if per_100k <= max(2 * per_10k, 1.0) else 'WORSE than linear'}).")
out.append('### Targets\n')
out.append('Set for the healthy 100 MB configuration ("met" / "NOT met"); the other files are measured against the same yardsticks for information ("within" / "beyond").\n')
out.extend(verdicts)
out.append('')

micro = json.load(open(f'{work}/micro.json'))
out.append('## In-process figures (`qw-micro-bench`, Google Benchmark)\n')
out.append('| benchmark | CPU time per iteration | throughput |')
out.append('|---|---|---|')
for b in micro['benchmarks']:
    rate = ''
    if 'bytes_per_second' in b:
        rate = f"{b['bytes_per_second'] / 2**20:.0f} MB/s"
    elif 'items_per_second' in b:
        rate = f"{b['items_per_second']:,.0f} lookups/s"
    out.append(f"| {b['name']} | {b['cpu_time']:.3g} {b['time_unit']} | {rate} |")
out.append('')
out.append('Re-run: `bench/run_benchmarks.sh` (see its head for the knobs); it rewrites this section only.')
out.append('<!-- check-bench:end -->')
section = '\n'.join(out) + '\n'

text = open(readme).read() if os.path.exists(readme) else '# Benchmarks\n'
pattern = re.compile(r'<!-- check-bench:begin.*?<!-- check-bench:end -->\n?', re.S)
text = pattern.sub(lambda m: section, text) if pattern.search(text) else text.rstrip('\n') + '\n\n' + section
open(readme, 'w').write(text)
print(section)
PY
