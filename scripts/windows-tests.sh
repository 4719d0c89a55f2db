#!/usr/bin/env bash
# Builds the Windows programs with mingw-w64 and proves them under Wine, headless:
#   1. cross-builds the core, quorvane-check.exe and the test programs (cmake/toolchain-mingw64.cmake),
#   2. runs the test programs under Wine (ctest in the cross build; the Windows registry test there
#      works against Wine's real registry API),
#   3. runs quorvane-check.exe and the Linux quorvane-check over the same configurations and
#      compares what they give byte for byte: standard output and the report files, in Windows-1251
#      with icons, and the exit status. Masked before comparing: the times of the start and end
#      lines, and the path in each configuration line (Z:\work\... against /work/..., the same
#      file). Three sets: ../shared/corpus/real/*.MD; generated configurations with hundreds of
#      findings (bench/'s generator, its Windows build); and packing, where each program packs its
#      own copies of the real configurations and the packed files must be the same bytes too.
#   4. shows the report on a console (a pseudo-terminal, in which Wine gives the program a console)
#      and checks that it reads as text there in both encodings.
#
# Usage: scripts/windows-tests.sh [--build-dir DIR] [--linux-program FILE] [--i686] [--jobs N]
#   --build-dir DIR        the cross build (default build/mingw64; build/mingw32 with --i686)
#   --linux-program FILE   the Linux quorvane-check to compare with (default: build/dev's when it is
#                          built, else one is built in DIR/linux-reference)
#   --i686                 the 32-bit build instead. It is only built: Debian's Wine runs 32-bit
#                          programs only with the i386 package wine32, which this script does not
#                          install, so its tests and the comparison run only when wine32 is there.
# Needs the packages of the "windows" group of scripts/install-deps.sh. Exit status 0 when all passed.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

build=""
linux_program=""
arch=x86_64
jobs=$(nproc)
while [ $# -gt 0 ]; do
  case "$1" in
    --build-dir) build=$2; shift 2 ;;
    --linux-program) linux_program=$2; shift 2 ;;
    --i686) arch=i686; shift ;;
    --jobs) jobs=$2; shift 2 ;;
    *) echo "usage: $0 [--build-dir DIR] [--linux-program FILE] [--i686] [--jobs N]" >&2; exit 2 ;;
  esac
done
if [ "$arch" = x86_64 ]; then
  toolchain=cmake/toolchain-mingw64.cmake
  build=${build:-build/mingw64}
else
  toolchain=cmake/toolchain-mingw32.cmake
  build=${build:-build/mingw32}
fi
build=$(realpath -m "$build")
corpus=$(realpath -m "$root/../shared/corpus/real")

started=$SECONDS
stage() { echo "=== windows: $1 ($((SECONDS - started)) s)"; }

for tool in "$arch-w64-mingw32-g++-posix" "$arch-w64-mingw32-g++"; do
  command -v "$tool" >/dev/null && break
done
command -v "$tool" >/dev/null || { echo "$arch-w64-mingw32-g++ not found: scripts/install-deps.sh windows" >&2; exit 2; }
command -v wine >/dev/null || [ -x /usr/lib/wine/wine64 ] || { echo "wine not found: scripts/install-deps.sh windows" >&2; exit 2; }

# No debugging information: the objects are several times smaller and the build quicker, and a
# failure under Wine is read from the test's own message anyway. The benchmarks' folder gives the
# configuration generator used below.
stage "configure and build ($build)"
cmake -S . -B "$build" -G Ninja --toolchain "$toolchain" -DCMAKE_BUILD_TYPE=MinSizeRel -DQW_BUILD_BENCH=ON >/dev/null
cmake --build "$build" -j "$jobs"

if [ "$arch" = i686 ] && ! dpkg-query -W -f='${Status}' wine32:i386 2>/dev/null | grep -q "install ok installed"; then
  stage "built; wine32 (i386) is not installed, so the 32-bit programs are not run"
  exit 0
fi

# The Wine prefix of this build; its first start is the slow one.
stage "Wine prefix"
scripts/wine-run.sh "$build/wine-prefix" cmd /c exit 0 >/dev/null

stage "test programs under Wine"
tests_status=0
ctest --test-dir "$build" -j "$jobs" --output-on-failure || tests_status=$?

stage "Linux reference program"
if [ -z "$linux_program" ]; then
  if [ -x build/dev/cli/quorvane-check ]; then
    linux_program=build/dev/cli/quorvane-check
  else
    cmake -S . -B "$build/linux-reference" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQW_BUILD_TESTS=OFF >/dev/null
    cmake --build "$build/linux-reference" -j "$jobs" --target quorvane-check
    linux_program=$build/linux-reference/cli/quorvane-check
  fi
fi
linux_program=$(realpath "$linux_program")

out=$build/compare
rm -rf "$out"
mkdir -p "$out"
cat >"$out/compare.py" <<'PY'
# Compares what the Linux and the Windows program left in DIR: linux.txt and windows.txt (standard
# output) and the files in DIR/linux and DIR/windows (report files, packed configurations), and the
# exit statuses. Usage: compare.py DIR LINUX_STATUS WINDOWS_STATUS EXPECTED_FILES
import difflib, os, re, sys

out, linux_status, windows_status, count = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), int(sys.argv[4])
# A line as the report has it: with --icons "[N] " first, then the tabs of its depth, then the text.
line_parts = re.compile(rb"^((?:\[\d\] )?)(\t*)(.*?)(\r?)$", re.S)
time_lead = re.compile("^(?:Начало|Окончание) проверки: ".encode("cp1251"))

def masked(data, windows):
    lines = []
    for line in data.split(b"\n"):
        icon, tabs, text, cr = line_parts.match(line).groups()
        lead = time_lead.match(text)
        if tabs and lead:
            text = lead.group(0) + b"<time>"
        # A configuration line (no tabs): "title (path)". Windows names the same file Z:\work\...;
        # written the Linux way, it must read the same.
        if windows and not tabs and text.endswith(b")"):
            at = text.rfind(b" (")
            path = text[at + 2:-1] if at >= 0 else b""
            if re.match(rb"^[Zz]:\\", path):
                text = text[:at + 2] + path[2:].replace(b"\\", b"/") + b")"
        lines.append(icon + tabs + text + cr)
    return b"\n".join(lines)

def compare(name, linux_bytes, windows_bytes):
    # Configurations (packed files) byte for byte as they are; reports with the masks.
    raw = name.upper().endswith(".MD")
    a = linux_bytes if raw else masked(linux_bytes, False)
    b = windows_bytes if raw else masked(windows_bytes, True)
    if a == b:
        print(f"  same: {name} ({len(linux_bytes)} bytes)")
        return True
    print(f"  DIFFERENT: {name}")
    if raw:
        return False
    diff = difflib.unified_diff(a.decode("cp1251").splitlines(), b.decode("cp1251").splitlines(),
                                "linux", "windows", lineterm="", n=1)
    for line in list(diff)[:40]:
        print("    " + line)
    return False

ok = True
if linux_status != windows_status:
    print(f"  DIFFERENT exit status: linux {linux_status}, windows {windows_status}")
    ok = False
read = lambda p: open(p, "rb").read()
ok &= compare("standard output", read(f"{out}/linux.txt"), read(f"{out}/windows.txt"))
names = sorted(set(os.listdir(f"{out}/linux")) | set(os.listdir(f"{out}/windows")))
if len(names) != count:
    print(f"  DIFFERENT: {len(names)} files where {count} were expected: {names}")
    ok = False
for name in names:
    for side in ("linux", "windows"):
        if not os.path.exists(f"{out}/{side}/{name}"):
            print(f"  MISSING on {side}: {name}")
            ok = False
    if all(os.path.exists(f"{out}/{side}/{name}") for side in ("linux", "windows")):
        ok &= compare(name, read(f"{out}/linux/{name}"), read(f"{out}/windows/{name}"))
sys.exit(0 if ok else 1)
PY

# Runs both programs with the same arguments and compares what they left.
#   compare NAME EXPECTED_FILES [--report-dir] ARGUMENTS...
# With --report-dir each writes its report files into a folder of its own. The Linux program runs
# first; the functions named by between_runs and after_runs, when set, run after each (packing uses
# them to keep each program's packed files and to give the second one fresh copies).
failures=()
compare() {
  local name=$1 expected=$2
  shift 2
  local report=0
  if [ "$1" = --report-dir ]; then report=1; shift; fi
  local dir=$out/$name
  mkdir -p "$dir/linux" "$dir/windows"
  local linux_args=("$@") windows_args=("$@")
  if [ $report -eq 1 ]; then
    linux_args=(--report-dir "$dir/linux" "$@")
    windows_args=(--report-dir "$dir/windows" "$@")
  fi
  local linux_status=0 windows_status=0
  "$linux_program" "${linux_args[@]}" >"$dir/linux.txt" || linux_status=$?
  [ -n "${between_runs:-}" ] && "$between_runs" "$dir"
  scripts/wine-run.sh "$build/wine-prefix" "$build/cli/quorvane-check.exe" "${windows_args[@]}" >"$dir/windows.txt" ||
    windows_status=$?
  [ -n "${after_runs:-}" ] && "$after_runs" "$dir"
  echo "--- $name (exit status $linux_status on Linux, $windows_status on Windows)"
  python3 "$out/compare.py" "$dir" "$linux_status" "$windows_status" "$expected" || failures+=("$name")
}

args=(--quiet --icons --encoding cp1251)
shopt -s nullglob
real=("$corpus"/*.MD)
stage "the real configurations: Windows and Linux reports"
if [ ${#real[@]} -eq 0 ]; then
  echo "no configuration in $corpus" >&2
  failures+=(corpus)
else
  compare real "${#real[@]}" --report-dir "${args[@]}" "${real[@]}"
fi

# Generated configurations with findings of every kind the generator plants (damaged dialogs,
# tables, module texts, texts, the checksum), written by the Windows build of the generator.
stage "generated configurations with findings: Windows and Linux reports"
mkdir -p "$out/generated-files"
generated=()
for findings in 0 40 400; do
  file=$out/generated-files/findings-$findings.MD
  scripts/wine-run.sh "$build/wine-prefix" "$build/bench/qw-make-config.exe" --size 1 --findings "$findings" \
    --seed "$((findings + 7))" "$file" >/dev/null
  generated+=("$file")
done
compare generated "${#generated[@]}" --report-dir "${args[@]}" "${generated[@]}"

# Packing: each program packs its own fresh copies of the real configurations, in the same folder
# (so the reports name the same paths); the packed files must be the same bytes, as the reports.
stage "packing the real configurations: Windows and Linux"
pack_dir=$out/packing-files
fresh_copies() {
  rm -rf "$pack_dir"
  mkdir -p "$pack_dir"
  local f
  for f in "${real[@]}"; do install -m 644 "$f" "$pack_dir/"; done
}
keep_packed() {  # the packed files of the run just done, beside its report
  local side=$1 dir=$2 f
  for f in "$pack_dir"/*.MD; do cp "$f" "$dir/$side/"; done
}
between_runs_pack() { keep_packed linux "$1"; fresh_copies; }
after_runs_pack() { keep_packed windows "$1"; }
if [ ${#real[@]} -gt 0 ]; then
  fresh_copies
  between_runs=between_runs_pack after_runs=after_runs_pack \
    compare packing "$((2 * ${#real[@]}))" --report-dir "${args[@]}" --pack "${real[@]/#$corpus/$pack_dir}"
fi

# On a console the report is text whatever encoding was asked for: in a pseudo-terminal (Wine gives
# the program a console there, shown on the UTF-8 terminal) the Russian lines must read as text for
# both encodings; bytes written as they are would come out in the console's code page, garbled.
stage "console output"
if command -v script >/dev/null && [ ${#real[@]} -gt 0 ]; then
  for encoding in cp1251 utf8; do
    log=$out/console-$encoding.txt
    command=$(printf '%q ' scripts/wine-run.sh "$build/wine-prefix" "$build/cli/quorvane-check.exe" \
      --encoding "$encoding" --options 0000000000000000000000 "${real[0]}")
    script -qec "$command" "$log" </dev/null >/dev/null 2>&1 || true
    if grep -q "Ошибок не обнаружено\." "$log"; then
      echo "  shown as text: --encoding $encoding"
    else
      echo "  NOT shown as text: --encoding $encoding (see $log)"
      failures+=("console-$encoding")
    fi
  done
else
  echo "  skipped: no configuration, or no script(1) for a pseudo-terminal"
fi

if [ "$tests_status" -ne 0 ] || [ ${#failures[@]} -gt 0 ]; then
  stage "FAILED:$([ "$tests_status" -ne 0 ] && echo " test programs")${failures[*]:+ reports: ${failures[*]}}"
  exit 1
fi
stage "all passed"
