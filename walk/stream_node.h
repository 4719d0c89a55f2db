// The node that names one stream in the report, under which the findings about the stream hang.
//
// One per visit of a stream, held in the visit's slot and created by whichever check makes the
// first finding; creating it counts one error, findings under it count nothing more.
#pragma once

#include <string>
#include <string_view>

#include "engine/check_context.h"
#include "engine/report_tree.h"
#include "walk/stream_visit.h"

namespace qw {

// D(storagePath) + " (" + shownPath + ")": the object the storage belongs to, then the place.
std::string StreamNodeText(const CheckContext& ctx, std::string_view storagePath, std::string_view shownPath);

// The stream node of the visit: created under the parent with the red cross and counted when the
// slot is empty; otherwise the node already there.
ReportNode& EnsureStreamNode(StreamVisit& visit);

}  // namespace qw
