#!/usr/bin/env bash
# Takes the screenshots of the wizard's five pages and of a results tree with findings, in a real
# window under Xvfb, into docs/screenshots. Needs the packages of the "screenshots" group of
# scripts/install-deps.sh and the real configurations in ../shared/corpus/real.
#
# The window runs against a throw-away Wine prefix whose user.reg registers four of those
# configurations (written as Wine writes it: \x escapes for Cyrillic letters), and a settings
# registry file that remembers Russian.sbl. A damaged copy of one configuration is added by hand.
# Usage: scripts/wizard-screenshots.sh [BUILD_DIR]   (default: build)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
corpus=$root/../shared/corpus/real
out=$root/docs/screenshots

cmake --build "$build" --target quorvane-wizard quorvane-wizard-screenshots
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

prefix=$work/wine
mkdir -p "$prefix/dosdevices" "$prefix/drive_c" "$work/hand" "$work/reports"
ln -s ../drive_c "$prefix/dosdevices/c:"
python3 - "$prefix" "$corpus" "$work" <<'PY'
import os, shutil, sys
prefix, corpus, work = sys.argv[1:]
bases = [  # folder under C:\ (as registered), folder on disk (other case, as Wine finds it), title, file
    (r"1C\Svodka", "1c/svodka", "Сводная отчетность", "svodka.MD"),
    (r"1C\Plugin", "1c/PLUGIN", "Обработки и плагины", "plugin-v77.MD"),
    (r"1C\Терминал", "1c/терминал", "терминал (тестовая база)", "terminal-testbase.MD"),
    (r"1C\VetRF", "1c/vetrf", "ВетРФ", "vetrf.MD"),
    (r"1C\Archive", "1c/archive", "Архив 2001", None),  # registered, its file is gone
]
def esc(s):  # Wine's escapes: \x with as few digits as it can unless a hex digit follows
    out = []
    for i, ch in enumerate(s):
        c = ord(ch)
        if c > 127:
            nxt = s[i + 1] if i + 1 < len(s) else ""
            out.append("\\x%04x" % c if nxt in "0123456789abcdefABCDEF" and nxt else "\\x%x" % c)
        elif ch in '\\"':
            out.append("\\" + ch)
        else:
            out.append(ch)
    return "".join(out)
lines = ["WINE REGISTRY Version 2", ";; All keys relative to REGISTRY\\\\User\\\\S-1-5-21-0-0-0-1000", "",
         "#arch=win64", "", "[Software\\\\1C\\\\1Cv7\\\\7.7\\\\Titles] 1797368397", "#time=1dd8cd73d9bfebc"]
for folder, disk, title, file in bases:
    lines.append('"%s"="%s"' % (esc("C:\\" + folder + "\\"), esc(title)))
    if file:
        os.makedirs(os.path.join(prefix, "drive_c", disk), exist_ok=True)
        shutil.copy(os.path.join(corpus, file), os.path.join(prefix, "drive_c", disk, "1CV7.MD"))
open(os.path.join(prefix, "user.reg"), "w").write("\n".join(lines) + "\n")
# A damaged copy for the hand choice: three runs of foreign bytes inside streams.
b = bytearray(open(os.path.join(corpus, "svodka.MD"), "rb").read())
for off in (int(len(b) * 0.35), int(len(b) * 0.6), int(len(b) * 0.8)):
    for i in range(300):
        b[off + i] = (i * 37 + 11) & 0xFF
os.makedirs(os.path.join(work, "hand", "Испорченная"), exist_ok=True)
open(os.path.join(work, "hand", "Испорченная", "1Cv7.MD"), "wb").write(b)
# The settings of an earlier run: every option on, Russian.sbl remembered.
reg = ["Windows Registry Editor Version 5.00", "", "[HKEY_LOCAL_MACHINE\\Software\\Kvellin\\Quorvane Wizard]"]
reg += ['"Options%d"=dword:00000001' % i for i in range(22)]
reg += ['"NationalSymbols"="Russian.sbl"', '"ReportPath"="?"', '"SaveReport"=dword:00000000', '"PackConf"=dword:00000000']
open(os.path.join(work, "registry.reg"), "w").write("\n".join(reg) + "\n")
PY

mkdir -p "$out"
WINEPREFIX=$prefix QUORVANE_WIZARD_REGISTRY=$work/registry.reg LANG=ru_RU.UTF-8 \
  xvfb-run -a -s "-screen 0 1280x800x24" \
  "$build/wizard/quorvane-wizard-screenshots" "$out" "$work/hand/Испорченная/1Cv7.MD" "$work/reports"
ls -l "$out"
