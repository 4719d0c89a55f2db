#!/usr/bin/python3
# Reads every stream of a compound file whole with python3-olefile (Debian package): what a user
# would script to "check" a configuration by reading it. Prints the number of streams and bytes.
import sys

import olefile

sys.setrecursionlimit(1000000)  # olefile walks sibling trees by recursion
ole = olefile.OleFileIO(sys.argv[1])
streams = 0
total = 0
for entry in ole.listdir(streams=True, storages=False):
    total += len(ole.openstream(entry).read())
    streams += 1
ole.close()
print(f"{streams} streams, {total} bytes")
