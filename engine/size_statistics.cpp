/*
 * Reads a configuration file's size through the compound-file byte source. The size is reported
 * against the total of stream bytes the walk counted.
 */
#include "engine/size_statistics.h"

#include <algorithm>
#include <exception>

#include "engine/format_size.h"
#include "engine/messages.h"
#include "storage/byte_source.h"

namespace qw {

int32_t ReadFileSize(const std::filesystem::path& path) {
  try {
    const uint64_t size = cfb::OpenFileSource(path)->Size();
    // The size is clamped before the cast: a 3 GiB file gives INT32_MAX, never a negative count.
    return static_cast<int32_t>(std::min<uint64_t>(size, INT32_MAX));
  } catch (const std::exception&) {
    // Any standard exception from opening or sizing the file maps to -1.
    return -1;
  }
}

int32_t ReportSizeStatistics(CheckContext& ctx, const std::filesystem::path& path, ReportNode& node) {
  // The stream total line is added first, even when the file then cannot be opened.
  ctx.tree.AddFinding(node, msg::kStreamsTotal + FormatSize(ctx.total_stream_size), Icon::Info);
  const int32_t size = ReadFileSize(path);
  if (size < 0) {
    ctx.tree.AddFinding(node, msg::kCannotOpenFile, Icon::RedCross);
    // Passing -1 on tells the caller that no size was read.
    return size;
  }
  ctx.tree.AddFinding(node, msg::kFileSize + FormatSize(size), Icon::Info);
  // The difference in 32 bits as the counters hold it; FormatSize shows a negative one with its sign.
  const int32_t difference =
      static_cast<int32_t>(static_cast<uint32_t>(size) - static_cast<uint32_t>(ctx.total_stream_size));
  ctx.tree.AddFinding(node,
                      msg::kSizeDifference + FormatSize(difference) + ", " +
                          FormatPercent(size, ctx.total_stream_size) + msg::kSizeDifferenceTail,
                      Icon::Info);
  return size;
}

}  // namespace qw
