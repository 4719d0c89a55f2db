#!/usr/bin/python3
"""Lists a compound file as python3-olefile reads it, in the same format as cfb_list.

One line per element, depth first, each storage followed at once by its own children:
    D <tab> \\Path\\Of\\Storage
    S <tab> \\Path\\Of\\Stream <tab> size <tab> crc32 (8 lower-case hex digits)

The order of the children is the file's own: olefile's listdir() sorts names, so the order is taken
from the raw directory entries by an in-order walk of each storage's sibling tree (left, self, right),
with an explicit stack. olefile itself builds its tree recursively along sibling links, which long
right-sibling chains (libgsf writes them) and deep nesting exhaust; the work runs in a thread with a
large stack and a raised recursion limit.

Names are printed as UTF-8 after a round trip through Windows-1251, a character without a
Windows-1251 form becoming '?', as the program sees names.
"""
import sys
import threading
import zlib

import olefile

NOSTREAM = 0xFFFFFFFF
STORAGE, STREAM = 1, 2


def as_cp1251(name):
    return name.encode("cp1251", errors="replace").decode("cp1251", errors="replace")


def children_in_order(ole, storage_sid):
    """The children of a storage in the in-order walk of its sibling tree."""
    out = []
    stack = []
    seen = set()
    sid = ole.direntries[storage_sid].sid_child
    while stack or sid != NOSTREAM:
        while sid != NOSTREAM:
            if sid in seen:
                raise ValueError("sibling tree of entry %d reaches entry %d twice" % (storage_sid, sid))
            seen.add(sid)
            stack.append(sid)
            sid = ole.direntries[sid].sid_left
        sid = stack.pop()
        out.append(sid)
        sid = ole.direntries[sid].sid_right
    return out


def listing(path):
    ole = olefile.OleFileIO(path)
    lines = []
    stack = [(sid, "") for sid in reversed(children_in_order(ole, 0))]
    while stack:
        sid, parent_path = stack.pop()
        entry = ole.direntries[sid]
        path_here = parent_path + "\\" + as_cp1251(entry.name)
        if entry.entry_type == STORAGE:
            lines.append("D\t" + path_here)
            stack.extend((kid, path_here) for kid in reversed(children_in_order(ole, sid)))
        elif entry.entry_type == STREAM:
            data = ole._open(entry.isectStart, entry.size).read() if entry.size else b""
            if len(data) != entry.size:
                raise ValueError("%s: read %d of %d bytes" % (path_here, len(data), entry.size))
            lines.append("S\t%s\t%d\t%08x" % (path_here, entry.size, zlib.crc32(data) & 0xFFFFFFFF))
        else:
            raise ValueError("entry %d has type %d" % (sid, entry.entry_type))
    ole.close()
    return lines


def main():
    if len(sys.argv) != 2:
        sys.stderr.write("usage: olefile_list.py FILE\n")
        sys.exit(2)
    result = {}

    def work():
        try:
            result["lines"] = listing(sys.argv[1])
        except Exception as e:  # reported below, the exit status says it failed
            result["error"] = "%s: %s" % (type(e).__name__, e)

    sys.setrecursionlimit(1000000)
    threading.stack_size(512 * 1024 * 1024)
    t = threading.Thread(target=work)
    t.start()
    t.join()
    if "error" in result:
        sys.stderr.write("olefile_list: %s\n" % result["error"])
        sys.exit(1)
    out = sys.stdout.buffer
    for line in result["lines"]:
        out.write(line.encode("utf-8") + b"\n")


if __name__ == "__main__":
    main()
