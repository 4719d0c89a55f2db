#include "walk/dialog_stream.h"

#include <cstdint>
#include <new>
#include <string>
#include <string_view>

#include "content/metadata_lookup.h"
#include "content/text_stream_checker.h"
#include "engine/check_options.h"
#include "engine/format_size.h"
#include "walk/messages.h"
#include "walk/stream_buffer.h"
#include "walk/stream_node.h"

namespace qw {
namespace {

// Above this size a form stream is suspicious (forms are a few kilobytes); it is still checked.
constexpr int32_t kLargeDialogStream = 256000;
// From this size on only the long layout is allowed.
constexpr int32_t kLongFormFrom = 255;
constexpr unsigned char kStartMarker = 0xFF;
// A long stream whose byte 1 is an opening brace has its text where the size record should be.
constexpr unsigned char kOpeningBrace = '{';

}  // namespace

void CheckDialogStream(StreamVisit& visit) {
  CheckContext& ctx = visit.ctx;
  const int32_t size = visit.stream.Size();

  if (size > kLargeDialogStream) {
    ctx.tree.AddFinding(visit.parent,
                        msg::kLargeStreamWarning + DescribeObject(ctx, visit.storage_path) + " (" +
                            visit.stream_path + msg::kLargeStreamSize + FormatSize(size),
                        Icon::GreenLight);
  }

  StreamBuffer buffer = ReadStreamBuffer(visit.stream, visit.scratch);
  if (!buffer.obtained) {
    ctx.tree.AddFinding(visit.parent, msg::kNoMemoryDialog + FormatSize(size) + msg::kForStream + visit.stream_path,
                        Icon::RedCross);
    return;
  }
  const std::string& bytes = buffer.bytes;
  // Bytes the read did not deliver are absent: they match no marker and no record.
  auto byteAt = [&bytes](size_t i) -> int { return i < bytes.size() ? static_cast<unsigned char>(bytes[i]) : -1; };
  // Layout findings are shown only with check option 8; without it a wrong layout leaves no trace.
  auto layoutFinding = [&](const std::string& text) {
    if (ctx.Option(kOptDialogLength)) ctx.tree.AddFinding(EnsureStreamNode(visit), text, Icon::YellowLight);
  };
  // The layout is right: the text follows from `from`. A stream whose chain ended before its size
  // was read has lost part of its text; checking the part would report braces that are merely cut
  // off, so the stream is reported as not holding the size it declares.
  auto checkText = [&](size_t from) {
    if (bytes.size() < static_cast<size_t>(size)) {
      layoutFinding(msg::kSizeMismatch);
      return;
    }
    CheckTextStream(ctx, std::string_view(bytes).substr(from), visit.stream_node, visit.parent, visit.stream_path,
                    visit.storage_path);
  };

  if (size <= 3) {
    layoutFinding(msg::kStreamTooSmall);
    return;
  }
  if (byteAt(0) == kStartMarker && size >= kLongFormFrom) {
    if (bytes.size() >= 3) {
      const int32_t length = byteAt(1) + 256 * byteAt(2);
      if (size == length + 3) {
        checkText(3);
        return;
      }
    }
    layoutFinding(byteAt(1) == kOpeningBrace ? msg::kNoSizeRecord : msg::kSizeMismatch);
    return;
  }
  if (size < kLongFormFrom && byteAt(0) == size - 1) {
    checkText(1);
    return;
  }
  layoutFinding(msg::kNoStartMarker);
}

}  // namespace qw
