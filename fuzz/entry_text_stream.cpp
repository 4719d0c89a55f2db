// The text-stream checker, under varying check options.
#include <string_view>

#include "content/text_stream_checker.h"
#include "engine/check_context.h"
#include "fuzz/entries.h"
#include "fuzz/national_chars.h"
#include "fuzz/sample_metadata.h"

namespace qw::fuzz {

void TextStreamInput(Bytes data) {
  if (data.empty()) return;
  const uint8_t flags = data[0];
  const std::string_view text(reinterpret_cast<const char*>(data.data()) + 1, data.size() - 1);

  ReportTree tree;
  CheckOptions options;
  options.SetChecked(kOptBadCharacters, flags & 1);
  options.SetChecked(kOptBraces, flags & 2);
  options.SetChecked(kOptQuotes, flags & 4);
  RunObserver observer;
  CheckContext ctx(tree, options, observer);
  if (flags & 8) ctx.national_chars = RussianNationalChars();
  if (flags & 16) ctx.metadata = SampleMetadata();
  ReportNode& parent = tree.AddConfigurationNode("fuzz");
  ReportNode* streamNode = nullptr;
  // A node already in the slot: findings go under it and nothing more is counted.
  if (flags & 32) streamNode = &tree.AddFinding(parent, "stream", Icon::RedCross);
  CheckTextStream(ctx, text, streamNode, parent, "\\\\Document\\Document123\\Dialog Stream",
                  "\\Document\\Document123");
}

}  // namespace qw::fuzz
