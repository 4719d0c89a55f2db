// The lines of one configuration's report as the report files hold them: the configuration node's
// text, then every node below it in pre-order, a node at depth d after 2*d - 1 tabs, each line ended
// by CR LF. Texts are written as they are (Windows-1251).
#pragma once

#include <functional>
#include <ostream>
#include <string_view>

#include "engine/report_tree.h"

namespace qw {

// Calls line(depth, node) for the top node (depth 0) and every node below it, in pre-order.
// Iterative: reports of damaged files can be thousands of levels deep.
void VisitReportLines(const ReportNode& top, const std::function<void(size_t depth, const ReportNode& node)>& line);

// Writes the lines; stops early when the stream fails.
void WriteReportLines(const ReportNode& top, std::ostream& out);

inline constexpr std::string_view kReportLineEnd = "\r\n";

}  // namespace qw
