/*
 * Builds the report node naming a stream; the node is created and counted at most once per visit,
 * through the visit's shared slot.
 */
#include "walk/stream_node.h"

#include "content/metadata_lookup.h"

namespace qw {

std::string StreamNodeText(const CheckContext& ctx, std::string_view storagePath, std::string_view shownPath) {
  std::string text = DescribeObject(ctx, storagePath);
  text += " (";
  text += shownPath;
  text += ')';
  return text;
}

ReportNode& EnsureStreamNode(StreamVisit& visit) {
  // Only the first finding creates the node and counts the error; later findings reuse it.
  if (visit.stream_node == nullptr) {
    visit.stream_node = &visit.ctx.tree.AddFinding(
        visit.parent, StreamNodeText(visit.ctx, visit.storage_path, visit.stream_path), Icon::RedCross);
    visit.ctx.CountError();
  }
  return *visit.stream_node;
}

}  // namespace qw
