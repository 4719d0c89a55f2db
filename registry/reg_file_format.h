// The text format of Windows registry exports (.reg), read and written.
//
//   Windows Registry Editor Version 5.00
//
//   [HKEY_LOCAL_MACHINE\Software\Kvellin\Quorvane Wizard]
//   "ReportPath"="/home/admin/reports/"
//   "Options0"=dword:00000001
//   "Other"=hex(7):41,00,00,00,00,00
//
// Strings are quoted with \\ and \" as the only escapes; a REG_DWORD is eight hex digits; every other
// type is hex(N) followed by its bytes (hex: for REG_BINARY), long lines continued with a closing
// backslash. In version 5.00 files the bytes of string types inside hex(N) are UTF-16LE, in REGEDIT4
// files they are ANSI (Windows-1251 here). Reading accepts what regedit writes (UTF-16LE with a byte
// order mark, CR LF) as well as UTF-8; writing gives UTF-8 with LF line ends, the form a text file in
// a Linux configuration folder is expected to have. Every value keeps its type.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "registry/registry_document.h"

namespace qw {

struct RegFileRead {
  RegistryDocument document;       // key paths as the file writes them, hive name first
  std::vector<int> skipped_lines;  // 1-based numbers of lines that could not be read and were skipped
  bool has_header = false;         // the file begins with a known header line
};

// Reads the bytes of a file. Never fails: lines that cannot be read are skipped and listed, so that
// one damaged line does not lose every other setting. Deletion entries ([-key], "name"=-) are
// skipped as well: this is a registry's contents, not an import script.
RegFileRead ParseRegFile(std::string_view bytes);

// The file text of a document (version 5.00 header, UTF-8, LF).
std::string FormatRegFile(const RegistryDocument& document);

}  // namespace qw
