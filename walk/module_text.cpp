#include "walk/module_text.h"

#include <zlib.h>

#include <exception>
#include <memory>
#include <new>

#include "walk/messages.h"
#include "walk/stream_buffer.h"
#include "walk/stream_node.h"

namespace qw {

bool InflateFindsDataError(std::string_view data, unsigned char* scratch) {
  z_stream zs{};  // zalloc, zfree and opaque null: zlib's own memory functions
  zs.next_in = Z_NULL;
  zs.avail_in = 0;
  zs.next_out = scratch;
  zs.avail_out = static_cast<uInt>(kModuleUnpackBufferSize);
  // Negative window bits: raw deflate data with a 32 KB window. A failed set-up is not reported.
  if (inflateInit2(&zs, -MAX_WBITS) != Z_OK) return false;
  // zlib does not write through next_in; a stream is below 2 GB, so its size fits avail_in.
  zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  zs.avail_in = static_cast<uInt>(data.size());

  bool damaged = false;
  while (true) {
    const int rc = inflate(&zs, Z_NO_FLUSH);
    zs.next_out = scratch;  // what was unpacked is dropped
    zs.avail_out = static_cast<uInt>(kModuleUnpackBufferSize);
    if (rc == Z_DATA_ERROR) {
      damaged = true;
      break;
    }
    // All input taken: a text cut short is not reported, nor bytes after the end of the data.
    if (zs.avail_in == 0 || rc == Z_STREAM_END) break;
    // Z_BUF_ERROR, Z_MEM_ERROR, Z_NEED_DICT and Z_STREAM_ERROR mean that nothing was or can be done:
    // calling again would give the same, with the input unchanged, for ever. Z_OK always means
    // progress, and a finite input unpacks to a finite output, so the loop ends.
    if (rc != Z_OK) break;
  }
  (void)inflate(&zs, Z_FINISH);  // what the data holds after this point does not matter
  inflateEnd(&zs);
  return damaged;
}

void TestUnpackModuleText(StreamVisit& visit) {
  CheckContext& ctx = visit.ctx;
  if (!ctx.Option(kOptModuleUnpack)) return;

  try {
    // Both buffers, or neither: without them the text cannot be tried. Not counted as an error of
    // the configuration, since the file is not at fault.
    std::unique_ptr<unsigned char[]> scratch(new (std::nothrow) unsigned char[kModuleUnpackBufferSize]);
    StreamBuffer input;
    if (scratch) input = ReadStreamBuffer(visit.stream, visit.scratch);
    if (!scratch || !input.obtained) {
      ReportNode& node =
          ctx.tree.AddFinding(visit.parent, StreamNodeText(ctx, visit.storage_path, visit.stream_path), Icon::RedCross);
      ctx.tree.AddFinding(node, msg::kNoMemoryForUnpacking, Icon::GreenLight);
      return;
    }
    if (InflateFindsDataError(input.bytes, scratch.get())) {
      ctx.tree.AddFinding(EnsureStreamNode(visit), msg::kModuleTextDamaged, Icon::YellowLight);
    }
  } catch (const std::exception& e) {
    // A failure with a message is shown, uncounted; one without is left to the walker.
    const std::string message = e.what();
    if (message.empty()) throw;
    ctx.tree.AddFinding(visit.parent, message, Icon::RedCross);
  }
}

}  // namespace qw
