// The check run: one pass over all configurations the user chose.
//
// The run knows nothing of windows: it takes its inputs from a RunRequest and shows what it does
// through a RunObserver. For each title, in order, it adds the configuration's node, opens the file
// read-only and exclusive, loads the metadata text and checks its checksum, walks every storage and
// stream, and closes the report with the summary and the time stamps.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "engine/check_options.h"
#include "engine/check_time.h"
#include "engine/report_tree.h"
#include "engine/run_observer.h"

namespace qw {

struct RunRequest {
  std::vector<std::string> titles;   // the configurations to check, in order (Windows-1251)
  std::vector<std::string> entries;  // the configuration entry list: title + "|" + path (Windows-1251)
  CheckOptions options;
  std::filesystem::path symbols_file;  // the chosen allowed-symbols file; empty: none chosen
  bool pack = false;                   // pack error-free configurations
  LocalTimeSource clock = LocalNow;    // where the start and end times come from
  // The regional settings the times are written under: the user's, unless a caller (a test) fixes
  // them; on Windows they come from the system, which a process cannot change for itself.
  std::function<DateTimeSettings()> regional_settings = UserDateTimeSettings;
};

// What one configuration's turn left behind, for front ends that need more than the tree.
struct ConfigurationOutcome {
  std::string title;
  bool opened = false;      // the root storage could be opened
  int32_t error_count = 0;  // errors counted in the walk (0 when not opened)
};

// Clears the tree, then checks every title. A failure that escapes the storage walk ends the whole
// run at once (the tree keeps what was added); it is swallowed here, as the window does.
std::vector<ConfigurationOutcome> RunCheck(const RunRequest& request, ReportTree& tree, RunObserver& observer);

// A configuration path text as the file system names it (Windows-1251 text to the native form).
std::filesystem::path PathFromText(const std::string& text);

}  // namespace qw
