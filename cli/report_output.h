// The report tree on standard output: as report-file lines, or as JSON.
#pragma once

#include <ostream>
#include <vector>

#include "cli/cli_options.h"
#include "engine/check_run.h"
#include "engine/report_tree.h"

namespace qw::cli {

// Every configuration's lines (the configuration line, then findings indented by 2*d - 1 tabs), in
// the chosen encoding, optionally each line prefixed by "[icon] ". Lines end as the report files'.
void PrintReport(const ReportTree& tree, Encoding encoding, bool icons, std::ostream& out);

// The tree as JSON: an array of configurations {"text", "icon", "errors", "opened", "children"},
// each child {"text", "icon", "children"}; texts in UTF-8.
void PrintJson(const ReportTree& tree, const std::vector<ConfigurationOutcome>& outcomes, std::ostream& out);

}  // namespace qw::cli
