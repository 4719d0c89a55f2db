/*
 * Packs a configuration file in place and reports the outcome under the configuration's node.
 * Packing runs first, then the file is reopened for its new size. With statistics on, that size
 * and the decrease are added as info lines. Any thrown failure becomes a single red-cross line.
 */
#include "engine/packing.h"

#include <exception>

#include "engine/check_options.h"
#include "engine/check_run.h"
#include "engine/format_size.h"
#include "engine/messages.h"
#include "engine/size_statistics.h"

namespace qw {

void PackConfiguration(CheckContext& ctx, const std::string& path_text, ReportNode& node, int32_t size_before,
                       const PackHook& hook) {
  try {
    ctx.ShowStep(msg::kPackingLead + path_text);
    const std::filesystem::path file = PathFromText(path_text);
    PackCompoundDoc(file, hook);
    const int32_t after = ReadFileSize(file);
    // When the packed file cannot be opened, only the red cross is added and the statistics option
    // is never consulted.
    if (after < 0) {
      ctx.tree.AddFinding(node, msg::kCannotOpenFile, Icon::RedCross);
      return;
    }
    if (ctx.Option(kOptStatistics)) {
      ctx.tree.AddFinding(node, msg::kSizeAfterPacking + FormatSize(after), Icon::Info);
      if (size_before >= 0) {
        // The subtraction is done in 32 bits and cast back, so growth shows as a negative
        // decrease: 1000 before and 1200 after gives -200.
        const int32_t decrease =
            static_cast<int32_t>(static_cast<uint32_t>(size_before) - static_cast<uint32_t>(after));
        ctx.tree.AddFinding(node, msg::kSizeDecrease + FormatSize(decrease), Icon::Info);
      }
    }
  } catch (const std::exception&) {
    // Packing leaves the original untouched when it fails; the cause is not part of the report line.
    ctx.tree.AddFinding(node, msg::kPackingFailed, Icon::RedCross);
  }
}

}  // namespace qw
