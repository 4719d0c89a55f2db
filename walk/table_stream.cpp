#include "walk/table_stream.h"

#include <cstring>
#include <string>

#include "engine/format_size.h"
#include "walk/messages.h"
#include "walk/stream_buffer.h"
#include "walk/stream_node.h"

namespace qw {
namespace {

constexpr char kMarker[] = "MOXCEL";
constexpr size_t kMarkerLength = sizeof kMarker - 1;
// Storages below this path segment (byte for byte, case counting) keep streams named "Page.N" that
// are not tables: the user interfaces' list is one of them.
constexpr char kExemptSegment[] = "\\UserDef";

}  // namespace

void CheckTableStream(StreamVisit& visit) {
  CheckContext& ctx = visit.ctx;
  StreamBuffer buffer = ReadStreamBuffer(visit.stream, visit.scratch);
  if (!buffer.obtained) {
    ctx.tree.AddFinding(EnsureStreamNode(visit),
                        msg::kNoMemoryTable + FormatSize(visit.stream.Size()) + msg::kNoMemoryTableTail,
                        Icon::YellowLight);
    return;
  }
  // Only the bytes that were read are compared; a byte the stream lacks is the first difference,
  // so a stream shorter than the marker is a format error like a wrong marker.
  const std::string& bytes = buffer.bytes;
  bool differs = false;
  for (size_t i = 0; i < kMarkerLength && !differs; ++i) differs = i >= bytes.size() || bytes[i] != kMarker[i];
  if (!differs) return;
  if (visit.storage_path.find(kExemptSegment) != std::string::npos) return;
  // The node carries the stream node's text but is not the stream node: this finding alone leaves
  // the error counter unchanged.
  ReportNode& node = ctx.tree.AddFinding(
      visit.parent, StreamNodeText(ctx, visit.storage_path, visit.stream_path), Icon::RedCross);
  ctx.tree.AddFinding(node, msg::kTableFormatError, Icon::YellowLight);
}

}  // namespace qw
