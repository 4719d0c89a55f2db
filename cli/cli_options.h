// The command line of quorvane-check.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "engine/check_options.h"

namespace qw::cli {

enum class Encoding { Utf8, Cp1251 };

struct CliOptions {
  std::vector<std::filesystem::path> files;
  Encoding encoding = Encoding::Utf8;
  std::optional<std::filesystem::path> report_dir;
  CheckOptions options;  // all on unless --options says otherwise
  // The allowed-symbols file: unset means the bundled Russian file; an empty path means none.
  std::optional<std::filesystem::path> symbols;
  bool icons = false;
  bool json = false;
  bool quiet = false;
  bool pack = false;  // pack every configuration in which no error was counted
  bool help = false;
  std::optional<std::filesystem::path> list;
  bool bases = false;      // print the platform's registered information bases
  bool all_bases = false;  // check every registered base whose file exists
};

// Parses the arguments (without the program name). Throws UsageError with a message on bad usage.
struct UsageError : std::runtime_error {
  using std::runtime_error::runtime_error;
};
CliOptions ParseCommandLine(const std::vector<std::string>& args);

// The usage text printed by --help and after a usage error.
const char* UsageText();

}  // namespace qw::cli
