// quorvane-check: checks 1C:Enterprise 7.7 configurations from scripts and scheduled jobs, with the
// same engine as the wizard.
#include <algorithm>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "cli/cli_options.h"
#include "cli/configuration_title.h"
#include "cli/console_observer.h"
#include "cli/console_streams.h"
#include "cli/list_command.h"
#include "cli/program_arguments.h"
#include "cli/report_output.h"
#include "content/national_symbols.h"
#include "engine/check_run.h"
#include "engine/report_file.h"
#include "registry/configuration_selection.h"
#include "registry/platform_bases.h"
#include "registry/system_registry.h"
#include "registry/text_collation.h"
#include "storage/cp1251.h"
#include "walk/name_collation.h"

namespace {

using namespace qw;
using namespace qw::cli;

// The bundled Russian allowed-symbols file, looked for where the program keeps its data files.
std::filesystem::path DefaultSymbolsFile() {
  for (const auto& entry : ListSymbolFiles(ProgramDataFolders()))
    if (LowerName(entry.name) == "russian.sbl") return entry.path;
  return {};
}

std::string TextOfPath(const std::filesystem::path& p) {
  const std::u8string s = std::filesystem::absolute(p).lexically_normal().u8string();
  return Utf8ToCp1251(std::string(s.begin(), s.end()));
}

// Checks the configurations of the request (titles and entries already filled).
int Check(const CliOptions& options, RunRequest request);

int Check(const CliOptions& options) {
  RunRequest request;
  const std::vector<std::string> titles = UniqueTitles(options.files);
  for (size_t i = 0; i < options.files.size(); ++i) {
    const std::string title = Utf8ToCp1251(titles[i]);
    request.titles.push_back(title);
    request.entries.push_back(title + "|" + TextOfPath(options.files[i]));
  }
  return Check(options, std::move(request));
}

std::string ForOutput(const std::string& cp1251, Encoding encoding) {
  return encoding == Encoding::Cp1251 ? cp1251 : Cp1251ToUtf8(cp1251);
}

// The platform's list as the wizard's configuration page shows it; nothing when it cannot be read
// (told on standard error). A missing list is told and is empty.
std::optional<std::vector<RegisteredBase>> RegisteredBases() {
  SystemRegistry sys = OpenSystemRegistry();
  PlatformBases read = ReadPlatformBases(*sys.registry, sys.map_path);
  if (read.status == PlatformBases::Status::Failed) {
    std::cerr << "quorvane-check: the list of information bases cannot be read: " << Cp1251ToUtf8(read.failure) << "\n";
    return std::nullopt;
  }
  if (read.status == PlatformBases::Status::KeyMissing)
    std::cerr << "quorvane-check: no information base is registered (HKEY_CURRENT_USER\\" << kPlatformTitlesKey
              << " not found)\n";
  return std::move(read.bases);
}

int ListBases(const CliOptions& options) {
  std::optional<std::vector<RegisteredBase>> bases = RegisteredBases();
  if (!bases) return 1;
  for (const RegisteredBase& b : *bases)
    std::cout << ForOutput(b.title, options.encoding) << '\t' << ForOutput(b.path, options.encoding) << '\n';
  return 0;
}

int CheckAllBases(const CliOptions& options) {
  std::optional<std::vector<RegisteredBase>> bases = RegisteredBases();
  if (!bases) return 1;
  RunRequest request;
  for (const RegisteredBase& b : *bases) {
    if (!ConfigurationFileExists(b.path)) {
      std::cerr << "quorvane-check: skipped " << Cp1251ToUtf8(b.title) << ": " << Cp1251ToUtf8(b.path) << " not found\n";
      continue;
    }
    // The wizard cannot choose two bases of one title (a title's path is its first entry's); here
    // every base is checked, so a title that repeats gets a number.
    std::string title = b.title;
    auto taken = [&](const std::string& t) {
      return std::any_of(request.titles.begin(), request.titles.end(),
                         [&](const std::string& u) { return SameTextIgnoringCase(u, t); });
    };
    for (int n = 2; taken(title); ++n) title = b.title + " #" + std::to_string(n);
    request.titles.push_back(title);
    request.entries.push_back(title + "|" + b.path);
  }
  if (request.titles.empty()) {
    std::cerr << "quorvane-check: no registered information base with an existing configuration file\n";
    return 1;
  }
  return Check(options, std::move(request));
}

int Check(const CliOptions& options, RunRequest request) {
  request.options = options.options;
  request.pack = options.pack;
  const size_t configurations = request.titles.size();
  if (options.symbols) {
    request.symbols_file = *options.symbols;
  } else {
    request.symbols_file = DefaultSymbolsFile();
    if (request.symbols_file.empty())
      std::cerr << "warning: the bundled Russian.sbl was not found; no character from 0x7F up is allowed\n";
  }

  ReportTree tree;
  ConsoleObserver observer(std::cerr, !options.quiet && StandardErrorIsTerminal());
  const std::vector<ConfigurationOutcome> outcomes = RunCheck(request, tree, observer);

  if (options.json) {
    PrintJson(tree, outcomes, std::cout);
  } else {
    PrintReport(tree, options.encoding, options.icons, std::cout);
  }
  std::cout.flush();
  if (options.report_dir) {
    WriteReportFiles(tree, *options.report_dir,
                     [&](const std::string& text) { observer.Warning(text); });
  }

  bool all_clean = outcomes.size() == configurations;
  for (const auto& o : outcomes) all_clean = all_clean && o.opened && o.error_count == 0;
  return all_clean ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args = ProgramArguments(argc, argv);
  CliOptions options;
  try {
    options = ParseCommandLine(args);
  } catch (const UsageError& e) {
    PrepareStandardStreams(Encoding::Utf8);
    std::cerr << "quorvane-check: " << e.what() << "\n\n" << UsageText();
    return 2;
  }
  // The report in the encoding asked for; the listing, JSON and the help are UTF-8 always.
  PrepareStandardStreams(options.json || options.list || options.help ? Encoding::Utf8 : options.encoding);
  if (options.help) {
    std::cout << UsageText();
    return 0;
  }
  if (options.list) return ListCompoundFile(*options.list, std::cout, std::cerr);
  if (options.bases) return ListBases(options);
  if (options.all_bases) return CheckAllBases(options);
  return Check(options);
}
