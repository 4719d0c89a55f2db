// Wine's registry files (user.reg, system.reg in a Wine prefix), read only.
//
//   WINE REGISTRY Version 2
//   ;; All keys relative to \\User\\S-1-5-21-...
//   #arch=win64
//
//   [Software\\1C\\1Cv7\\7.7\\Titles] 1700000000
//   #time=1da0c0ffee00000
//   "C:\\1C\\Trade\\"="\x0422\x043e\x0440\x0433\x043e\x0432\x043b\x044f"
//
// Key paths and value names and strings are written with C-like escapes: \\ \" \[ \] (any character
// after a backslash stands for itself), \a \b \e \f \n \r \t \v, octal \ooo (1 to 3 digits), and \x
// followed by 1 to 4 hex digits for one UTF-16 code unit. Wine writes every unit above 0x7F that way,
// with as few digits as it can unless the next character is itself a hex digit, so the number of
// digits varies and the escape ends at the first non-hex character or after four. Between the
// components of a key path stands an escaped backslash. Values: "..." (REG_SZ), str(2):"..."
// (REG_EXPAND_SZ), str(7):"..." (REG_MULTI_SZ), dword:xxxxxxxx, hex:... and hex(N):... with long
// hex data continued after a closing backslash. Lines starting with '#' carry Wine's own metadata and
// ';' starts a comment; the number after a key's closing bracket is its time stamp.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "registry/registry_document.h"

namespace qw {

struct WineRegRead {
  RegistryDocument document;  // key paths relative to the file's root, Windows-1251
  std::vector<int> skipped_lines;
  bool has_header = false;  // the first line is "WINE REGISTRY Version 2"
};

// Never fails: lines that cannot be read are skipped and listed.
WineRegRead ParseWineRegistry(std::string_view bytes);

// The escaped text between quotes (or brackets) decoded to UTF-16; raw bytes above 0x7F are taken as
// UTF-8. Exposed for tests.
std::u16string UnescapeWineString(std::string_view escaped);

}  // namespace qw
