/*
 * Turns the quorvane-check arguments into a CliOptions and supplies the usage text shown with
 * them. ParseCommandLine reads the arguments once from left to right and sets one field per
 * option; an option given twice keeps its last value. It then checks which modes go together: file
 * checking, --list, --bases and --all-bases exclude one another. Every bad use is reported by
 * throwing UsageError, and --help skips all of these checks.
 */
#include "cli/cli_options.h"

#include "cli/program_arguments.h"

namespace qw::cli {

// A raw string literal, so the tabs, quotes and column alignment appear exactly as typed; the
// option bit table must match the numbering that --options reads.
const char* UsageText() {
  return R"(Usage: quorvane-check [OPTIONS] FILE...
       quorvane-check [OPTIONS] --all-bases
       quorvane-check --bases
       quorvane-check --list FILE

Checks 1C:Enterprise 7.7 configuration files (1Cv7.MD) read-only (only --pack writes) and prints
the report of each, in the line format of the report files: the configuration line, then its
findings indented by tabs.
Each FILE is one configuration. Its title is the name of its folder when the file is named 1Cv7.MD
(any letter case), otherwise the file name without its extension.

Options:
  --encoding utf8|cp1251  Encoding of the report on standard output (default utf8; cp1251 gives the
                          bytes exactly as the report files hold them).
  --report-dir DIR        Also write one report file per configuration into DIR (TITLE.log).
  --options BITS          22 characters of 0 and 1: check option i at position i (default: all on).
                            0 physical integrity (header)   1 streams      2 storages
                            3 text checks (header)          4 characters   5 braces    6 quotes
                            7 dialog stream (header)        8 length record
                            9 Container.Contents (header)  10 presence    11 format   12 elements
                           13 metadata (header)            14 checksum
                           15 module texts (header)        16 unpacking
                           17 storages (header)            18 names against the metadata
                           19 table streams (header)       20 format
                           21 interface sizes and size statistics
  --symbols FILE|none     Allowed-symbols file for the national characters of texts (default: the
                          bundled Russian.sbl; "none" allows no character from 0x7F up).
  --icons                 Prefix every line with its icon number as "[N] ".
  --json                  Print the report tree as JSON (UTF-8): per configuration its text, icon,
                          children and error count.
  --list FILE             Instead of checking, list the storages (D) and streams (S) of FILE as the
                          compound-file layer sees them: path, size and CRC-32 of each stream.
  --pack                  Pack (compact) every configuration in which no error was counted; the
                          original is replaced only after the packed copy was verified.
  --bases                 Instead of checking, print the information bases that 1C:Enterprise has
                          registered for the current user, sorted as the wizard lists them, one a
                          line: title, a tab, the configuration file (1Cv7.MD in the base's folder).
                          On Linux the list is read from the Wine prefix (WINEPREFIX, default
                          ~/.wine) and each folder is mapped to the Linux file through its drives.
  --all-bases             Check every registered base whose configuration file exists, in that
                          order, titled as the wizard titles them (a title that repeats gets " #2",
                          ...); takes no FILE. Exit status 1 also when no base could be checked.
  --quiet                 No progress on standard error (progress is shown only on a terminal).
  --help                  This text.

Exit status: 0 when every configuration opened and no error was counted, 1 when a configuration
counted an error or could not be opened, 2 for bad usage. With --bases: 0 when the list was read
(an empty or missing list included), 1 when it could not be read.
)";
}

// If --help appears anywhere, the options are returned without the mode checks; otherwise the
// result names exactly one mode.
CliOptions ParseCommandLine(const std::vector<std::string>& args) {
  CliOptions o;
  // Advances i onto the value so the loop's ++i resumes after it; the value is taken as it stands
  // even if it begins with '-', so "--report-dir --json" names a folder called "--json".
  auto value = [&](size_t& i, const std::string& flag) -> const std::string& {
    if (i + 1 >= args.size()) throw UsageError("option " + flag + " needs a value");
    return args[++i];
  };
  // Set by "--", after which every argument is a file, even "--help".
  bool files_only = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // An empty argument, a lone "-" and any argument not starting with '-' are all taken as file
    // paths.
    if (files_only || a.empty() || a[0] != '-' || a == "-") {
      o.files.push_back(PathFromUtf8(a));
    } else if (a == "--") {
      files_only = true;
    } else if (a == "--help" || a == "-h") {
      o.help = true;
    } else if (a == "--encoding") {
      const std::string& v = value(i, a);
      // Three spellings are accepted for each encoding; any other spelling is a usage error rather
      // than falling back to the default.
      if (v == "utf8" || v == "utf-8" || v == "UTF-8") o.encoding = Encoding::Utf8;
      else if (v == "cp1251" || v == "windows-1251" || v == "CP1251") o.encoding = Encoding::Cp1251;
      else throw UsageError("unknown encoding '" + v + "' (use utf8 or cp1251)");
    } else if (a == "--report-dir") {
      o.report_dir = PathFromUtf8(value(i, a));
    } else if (a == "--options") {
      const std::string& v = value(i, a);
      // The length must equal CheckOptions::kCount exactly and only '0' and '1' may appear, so a
      // short string never leaves some options at their defaults.
      if (v.size() != CheckOptions::kCount || v.find_first_not_of("01") != std::string::npos)
        throw UsageError("--options needs exactly 22 characters of 0 and 1, got '" + v + "'");
      // Character k sets option k; for example "1000…" keeps only option 0 on.
      for (int k = 0; k < CheckOptions::kCount; ++k) o.options.SetChecked(k, v[static_cast<size_t>(k)] == '1');
    } else if (a == "--symbols") {
      const std::string& v = value(i, a);
      // "none" is stored as an empty path, which the field comment separates from unset (the
      // bundled file); any other value becomes a path.
      o.symbols = v == "none" ? std::filesystem::path() : PathFromUtf8(v);
    } else if (a == "--icons") {
      o.icons = true;
    } else if (a == "--json") {
      o.json = true;
    } else if (a == "--pack") {
      o.pack = true;
    } else if (a == "--quiet" || a == "-q") {
      o.quiet = true;
    } else if (a == "--list") {
      o.list = PathFromUtf8(value(i, a));
    } else if (a == "--bases") {
      o.bases = true;
    } else if (a == "--all-bases") {
      o.all_bases = true;
    } else {
      throw UsageError("unknown option " + a);
    }
  }
  // Returning here lets "--help" succeed even when no file is given or the options conflict.
  if (o.help) return o;
  // --list keeps its own path in o.list, so any other file argument is a conflict.
  if (o.list && !o.files.empty()) throw UsageError("--list takes one FILE and no others");
  // Listing registered bases is its own mode and excludes every check and listing mode.
  if (o.bases && (o.list || o.all_bases || !o.files.empty()))
    throw UsageError("--bases takes no FILE and no --list or --all-bases");
  if (o.all_bases && (o.list || !o.files.empty())) throw UsageError("--all-bases takes no FILE and no --list");
  // At least one mode is required; with no arguments at all, this is the error raised.
  if (!o.list && !o.bases && !o.all_bases && o.files.empty()) throw UsageError("no configuration file given");
  // JSON already stores each icon, so the "[N] " prefixes would have no place in the output.
  if (o.json && o.icons) throw UsageError("--icons has no meaning with --json (the JSON holds the icons)");
  return o;
}

}  // namespace qw::cli
