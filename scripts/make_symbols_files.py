#!/usr/bin/env python3
"""Writes the allowed-symbols files that come with the program (data/*.sbl).

Each file is Windows-1251 text of exactly four lines ended by CR LF: the title of the character set,
its version, the holder of the rights, and the national characters: every byte of line 4 may stand in
the texts of a configuration. The text checker allows tab, CR, LF, printable ASCII and five signs
(0x96 en dash, 0xAB/0xBB guillemets, 0xB0 degree, 0xB9 numero) by itself, so line 4 holds only the
letters from 0x7F up that an alphabet needs.

The Ukrainian and Belarusian sets also hold the Russian letters: configurations used in Ukraine and
Belarus are built on Russian-language typical configurations and keep Russian texts beside national
ones, and a set without them would report every "ы" or "щ" of such a configuration. Their apostrophe is
the right single quote 0x92, which Windows text editors put in for the typed apostrophe.

Usage: make_symbols_files.py [output folder]   (default: the data folder of this checkout)
"""

import os
import sys

TITLE_VERSION = "1.0"
RIGHTS = "Quorvane Wizard"

RUSSIAN_UPPER = "АБВГДЕЁЖЗИЙКЛМНОПРСТУФХЦЧШЩЪЫЬЭЮЯ"
# National order first, then the Russian letters that the national alphabet lacks.
UKRAINIAN_UPPER = "АБВГҐДЕЄЖЗИІЇЙКЛМНОПРСТУФХЦЧШЩЬЮЯ" + "ЁЪЫЭ"
BELARUSIAN_UPPER = "АБВГДЕЁЖЗІЙКЛМНОПРСТУЎФХЦЧШЫЬЭЮЯ" + "ИЩЪ"
APOSTROPHE = "\u2019"  # 0x92 in Windows-1251

FILES = [
    ("Russian.sbl", "Русский алфавит (Windows-1251)", RUSSIAN_UPPER, ""),
    ("Ukrainian.sbl", "Украинский и русский алфавиты (Windows-1251)", UKRAINIAN_UPPER, APOSTROPHE),
    ("Belarusian.sbl", "Белорусский и русский алфавиты (Windows-1251)", BELARUSIAN_UPPER, APOSTROPHE),
]

# Every file must allow the whole А..я block (0xC0..0xFF) and Ё/ё: Russian texts stand in all of them.
REQUIRED = set(range(0xC0, 0x100)) | {0xA8, 0xB8}


def characters_line(upper, extra):
    text = upper + upper.lower() + extra
    line = text.encode("cp1251")
    if len(set(line)) != len(line):
        raise SystemExit("duplicate character in " + repr(text))
    if any(b < 0x7F for b in line):
        raise SystemExit("line 4 holds a byte the checker decides by itself: " + repr(text))
    missing = REQUIRED - set(line)
    if missing:
        raise SystemExit("missing bytes " + ", ".join(hex(b) for b in sorted(missing)))
    return line


def file_bytes(title, upper, extra):
    lines = [title.encode("cp1251"), TITLE_VERSION.encode("cp1251"), RIGHTS.encode("cp1251"),
             characters_line(upper, extra)]
    for line in lines:
        if b"\r" in line or b"\n" in line:
            raise SystemExit("a line break inside a line would change the line count")
    return b"".join(line + b"\r\n" for line in lines)


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "data")
    os.makedirs(out, exist_ok=True)
    for name, title, upper, extra in FILES:
        path = os.path.join(out, name)
        with open(path, "wb") as f:
            f.write(file_bytes(title, upper, extra))
        print(path)


if __name__ == "__main__":
    main()
