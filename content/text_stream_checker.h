// Checks a text in the platform's brace notation for characters outside the allowed set, braces that
// do not balance and double quotes that do not pair, under one report node per stream.
#pragma once

#include <string_view>

#include "engine/check_context.h"
#include "engine/report_tree.h"

namespace qw {

// streamNode is the slot of the stream's node, shared with the caller: created here on the first
// finding (and the error counter increased once); when it already holds a node on entry, findings go
// under it and nothing is counted for it. shownName goes in parentheses after the description of
// objectName (DescribeObject on ctx.metadata).
void CheckTextStream(CheckContext& ctx, std::string_view text, ReportNode*& streamNode, ReportNode& parentNode,
                     std::string_view shownName, std::string_view objectName);

}  // namespace qw
