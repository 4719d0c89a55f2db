#!/usr/bin/python3
"""Cross-checks our compound-file reader and writer against independent implementations.

    run_oracle.py CFB_LIST CFB_MAKE REAL_CORPUS_DIR

Files: the real configurations of the corpus; files written by `gsf createole` (libgsf stores the
children of a storage as one long right-sibling chain); files written by our writer (cfb_make).
For every file our reader's listing (cfb_list) must equal python3-olefile's (olefile_list.py): the
same elements in the same enumeration order, sizes and content checksums. Files of our writer must
also list and read back identically with `gsf list` / `gsf cat` and pass `7zz t`.

A missing tool is a failure, not a reason to skip: the test command installs them.
"""
import os
import re
import shutil
import subprocess
import sys
import tempfile
import zlib
from pathlib import Path

HERE = Path(__file__).resolve().parent
PYTHON = "/usr/bin/python3"
failures = []


def fail(what):
    failures.append(what)
    print("FAIL " + what)


def run(cmd, **kw):
    return subprocess.run(cmd, stdout=subprocess.PIPE, stderr=subprocess.PIPE, **kw)


def check_tools():
    missing = []
    if run([PYTHON, "-c", "import olefile"]).returncode != 0:
        missing.append("python3-olefile (for /usr/bin/python3)")
    for tool, package in (("gsf", "libgsf-bin"), ("7zz", "7zip")):
        if shutil.which(tool) is None:
            missing.append("%s (package %s)" % (tool, package))
    if missing:
        print("missing tools: " + ", ".join(missing))
        print("install them: apt-get install python3-olefile libgsf-bin 7zip")
        sys.exit(1)


def listing_of(cmd, name):
    r = run(cmd)
    if r.returncode != 0:
        fail("%s: %s exited %d: %s" % (name, Path(cmd[-2] if cmd[0] == PYTHON else cmd[0]).name,
                                       r.returncode, r.stderr.decode("utf-8", "replace").strip()))
        return None
    return r.stdout.decode("utf-8").splitlines()


def first_difference(a, b):
    for i, (x, y) in enumerate(zip(a, b)):
        if x != y:
            return "line %d: ours %r, olefile %r" % (i + 1, x, y)
    return "ours has %d lines, olefile %d" % (len(a), len(b))


def compare_with_olefile(cfb_list, path, name):
    ours = listing_of([cfb_list, str(path)], name)
    theirs = listing_of([PYTHON, str(HERE / "olefile_list.py"), str(path)], name)
    if ours is None or theirs is None:
        return None
    if ours != theirs:
        fail("%s: listing differs from olefile's, %s" % (name, first_difference(ours, theirs)))
        return None
    streams = sum(1 for line in ours if line.startswith("S"))
    print("ok   %s: olefile agrees on %d elements (%d streams), order, sizes and CRC-32s"
          % (name, len(ours), streams))
    return ours


GSF_LINE = re.compile(r"^([df])\s+(?:\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\s+)?(\d+) (.*)$")


def compare_with_gsf(ours, path, name):
    """gsf lists in its own order and '/'-separated; compare the sets, then the content."""
    r = run(["gsf", "list", str(path)])
    if r.returncode != 0:
        fail("%s: gsf list exited %d" % (name, r.returncode))
        return
    theirs = set()
    for line in r.stdout.decode("utf-8").splitlines()[1:]:
        m = GSF_LINE.match(line)
        if not m:
            fail("%s: unexpected gsf list line %r" % (name, line))
            return
        kind, size, member = m.groups()
        if member == "*root*":
            continue
        theirs.add(("S" if kind == "f" else "D", member, int(size) if kind == "f" else 0))
    mine = set()
    streams = []
    for i, line in enumerate(ours):
        fields = line.split("\t")
        member = fields[1][1:].replace("\\", "/")
        size = int(fields[2]) if fields[0] == "S" else 0
        kind = fields[0]
        # gsf list shows a storage without children as an empty file ("f", size 0).
        if kind == "D" and not (i + 1 < len(ours) and ours[i + 1].split("\t")[1].startswith(fields[1] + "\\")):
            kind = "S"
        mine.add((kind, member, size))
        if fields[0] == "S":
            streams.append((member, size, fields[3]))
    if mine != theirs:
        diff = sorted(mine ^ theirs)[:3]
        fail("%s: gsf list differs (%d elements ours, %d gsf), e.g. %s" % (name, len(mine), len(theirs), repr(diff)[:400]))
        return
    # One gsf cat for many members at a time: the output is their contents back to back.
    checked = 0
    for start in range(0, len(streams), 500):
        batch = streams[start:start + 500]
        r = run(["gsf", "cat", str(path)] + [m for m, _, _ in batch])
        if r.returncode != 0 or r.stderr:
            fail("%s: gsf cat failed: %s" % (name, r.stderr.decode("utf-8", "replace").strip()[:200]))
            return
        data = r.stdout
        at = 0
        for member, size, crc in batch:
            got = "%08x" % (zlib.crc32(data[at:at + size]) & 0xFFFFFFFF)
            if got != crc:
                fail("%s: gsf cat of %s gives CRC-32 %s, ours %s" % (name, member, got, crc))
                return
            at += size
            checked += 1
        if at != len(data):
            fail("%s: gsf cat gave %d bytes, the listed sizes add up to %d" % (name, len(data), at))
            return
    print("ok   %s: gsf lists the same %d elements, gsf cat gives the same content of %d streams"
          % (name, len(mine), checked))


def check_7zz(path, name):
    r = run(["7zz", "t", str(path)])
    text = r.stdout.decode("utf-8", "replace")
    if r.returncode != 0 or "Everything is Ok" not in text:
        fail("%s: 7zz t exited %d: %s" % (name, r.returncode, (text + r.stderr.decode("utf-8", "replace"))[-400:]))
        return
    print("ok   %s: 7zz t reports everything is ok" % name)


def make_gsf_files(tmp):
    """Source folders for `gsf createole`, shaped after configurations, and the files it writes."""
    files = []
    # A folder of 2000 small files: libgsf chains them all along right-sibling links.
    wide = tmp / "gsf-wide-src"
    (wide / "Many").mkdir(parents=True)
    for i in range(2000):
        size = (i * 37) % 700
        (wide / "Many" / ("File%04d" % i)).write_bytes(bytes((i + k) % 256 for k in range(size)))
    (wide / "Other").mkdir()
    (wide / "Other" / "Big").write_bytes(bytes((k * 7) % 251 for k in range(300000)))
    (wide / "Other" / "Edge4095").write_bytes(b"x" * 4095)
    (wide / "Other" / "Edge4096").write_bytes(b"y" * 4096)
    (wide / "Other" / "Empty").write_bytes(b"")
    files.append(wide)
    # Cyrillic names and nesting, as configurations have.
    ru = tmp / "gsf-cyrillic-src"
    deep = ru / "Метаданные" / "Документ" / "Накладная"
    deep.mkdir(parents=True)
    (deep / "Модуль").write_bytes("Процедура Тест() КонецПроцедуры".encode("cp1251"))
    (ru / "Метаданные" / "Main MetaData Stream").write_bytes(bytes(range(256)) * 40)
    (ru / "UserDef").mkdir()
    (ru / "UserDef" / "Page.1").write_bytes(b"\x00" * 10)
    files.append(ru)
    made = []
    for src in files:
        out = tmp / (src.name.replace("-src", "") + ".ole")
        r = run(["gsf", "createole", str(out), str(src)], cwd=str(tmp))
        if r.returncode != 0 or not out.exists():
            fail("gsf createole %s failed: %s" % (src.name, r.stderr.decode("utf-8", "replace")[:300]))
            continue
        made.append(out)
    return made


def main():
    if len(sys.argv) != 4:
        print(__doc__)
        sys.exit(2)
    cfb_list, cfb_make, corpus = sys.argv[1], sys.argv[2], Path(sys.argv[3])
    check_tools()
    with tempfile.TemporaryDirectory(prefix="qw-oracle-") as t:
        tmp = Path(t)
        real = sorted(corpus.glob("*.MD"))
        if not real:
            fail("no real configurations found in %s" % corpus)
        # Our reader locks a file it opens, as the platform does: it reads private copies, so that
        # other test programs reading the shared files at the same moment are not refused.
        (tmp / "real").mkdir()
        for path in real:
            copy = tmp / "real" / path.name
            shutil.copyfile(path, copy)
            compare_with_olefile(cfb_list, copy, "real/" + path.name)

        for path in make_gsf_files(tmp):
            compare_with_olefile(cfb_list, path, "gsf/" + path.name)

        r = run([cfb_make, str(tmp)])
        if r.returncode != 0:
            fail("cfb_make failed: " + r.stderr.decode("utf-8", "replace"))
        else:
            for path in sorted(tmp.glob("writer-*.cfb")):
                name = "writer/%s (%d bytes)" % (path.name, path.stat().st_size)
                ours = compare_with_olefile(cfb_list, path, name)
                if ours is not None:
                    compare_with_gsf(ours, path, name)
                check_7zz(path, name)
    if failures:
        print("%d failure(s)" % len(failures))
        sys.exit(1)
    print("all oracle checks passed")


if __name__ == "__main__":
    main()
