#include "engine/interface_sizes.h"

#include <exception>
#include <string>

#include "engine/format_size.h"
#include "engine/messages.h"

namespace qw {
namespace {

// A cursor over the list text. Positions may run one past the end: "past the end" is how a skip that
// found no more delimiters is told apart from one that stopped exactly at the end.
class ListCursor {
 public:
  explicit ListCursor(const std::string& text) : text_(text) {}

  bool AtEnd() const { return p_ >= text_.size(); }

  // n times: move to just after the next `c` at or after the position, or past the end if none.
  void SkipPast(char c, int n) {
    for (int i = 0; i < n; ++i) {
      const size_t at = p_ < text_.size() ? text_.find(c, p_) : std::string::npos;
      p_ = at == std::string::npos ? text_.size() + 1 : at + 1;
    }
  }

  // The bytes up to the next double quote, the position moving just after it; with no quote left the
  // value is empty and the position moves to the end.
  std::string QuotedValue() {
    const size_t at = p_ < text_.size() ? text_.find('"', p_) : std::string::npos;
    if (at == std::string::npos) {
      p_ = text_.size();
      return {};
    }
    std::string value = text_.substr(p_, at - p_);
    p_ = at + 1;
    return value;
  }

 private:
  const std::string& text_;
  size_t p_ = 0;
};

int32_t Add32(int32_t a, int32_t b) {
  return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}

}  // namespace

void ReportInterfaces(CheckContext& ctx, const TStorage& root, ReportNode& node) {
  ReportNode& header = ctx.tree.AddFinding(node, msg::kInterfacesHeader, Icon::Person);
  // Set when the list turned out empty, or when a stream of an interface was opened; cleared by any
  // failure. A failed listing of one interface's streams is forgiven by a later interface whose
  // stream opens: the mark tells whether the last thing read was read.
  bool success = false;
  try {
    TStorage userdef = root.OpenStorage(msg::kUserDefStorage);
    TStorage page = userdef.OpenStorage(msg::kUserDefPageStorage);
    const std::string list = page.OpenStream(msg::kContainerContentsStream).ReadAll();

    ListCursor cursor(list);
    cursor.SkipPast('{', 2);
    if (cursor.AtEnd()) success = true;  // no interface group at all
    int32_t total = 0;
    while (!cursor.AtEnd()) {
      int32_t size = 0;
      cursor.SkipPast('"', 3);
      if (cursor.AtEnd()) break;
      const std::string storage_name = cursor.QuotedValue();
      cursor.SkipPast('"', 1);
      const std::string title = cursor.QuotedValue();
      if (!storage_name.empty() && !title.empty()) {
        TStorage storage = page.OpenStorage(storage_name);
        std::vector<std::string> streams;
        try {
          streams = storage.ListStreams();
        } catch (const std::exception&) {
          success = false;
        }
        for (const std::string& name : streams) {
          TStorageStream stream = storage.OpenStream(name);
          size = Add32(size, stream.Size());
          success = true;
        }
        ctx.tree.AddFinding(header, "\"" + title + "\"" + msg::kInterfaceSizeLead + FormatSize(size), Icon::Info);
      }
      total = Add32(total, size);
      cursor.SkipPast('"', 2);
    }
    ctx.tree.AddFinding(header, total != 0 ? msg::kInterfacesTotal + FormatSize(total) : msg::kNoInterfaces,
                        Icon::Info);
  } catch (const std::exception&) {
    // Every storage and stream opened above is released on the way out of the block.
    success = false;
  }
  if (!success) ctx.tree.AddFinding(header, msg::kInterfacesUnreadable, Icon::RedCross);
}

}  // namespace qw
