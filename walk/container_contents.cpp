#include "walk/container_contents.h"

#include <algorithm>
#include <exception>
#include <string_view>
#include <vector>

#include "content/byte_search.h"
#include "content/metadata_lookup.h"
#include "content/text_stream_checker.h"
#include "walk/messages.h"
#include "walk/name_collation.h"
#include "walk/stream_node.h"

namespace qw {
namespace {

constexpr char kBackslash = '\\';
// Items per record; the element's name is the second of them.
constexpr size_t kItemsPerRecord = 5;
constexpr size_t kNameItem = 1;

bool IsBlank(char c) { return c >= 0x01 && c <= 0x20; }

// The items of a contents text, read one at a time; an item's value is made only when it is asked for
// (a kind storage's list holds tens of thousands of items, of which the check wants one in five).
// The rules are those of SplitContentsItems.
class ContentsItems {
 public:
  explicit ContentsItems(std::string_view text) : text_(text.substr(0, std::min(text.find('\0'), text.size()))) {
    SkipBlanks();
    more_ = p_ < text_.size();
  }

  // Moves to the next item; false when there is none.
  bool Next() {
    if (!more_) return false;
    const size_t end = text_.size();
    start_ = p_;
    // A comma at the very end introduces an empty item: p_ may stand at the end here.
    quoted_ = p_ < end && text_[p_] == '"';
    if (quoted_) {
      // Up to the next quote that is not doubled; without one, to the end of the text.
      ++p_;
      while (p_ < end) {
        p_ = std::min(text_.find('"', p_), end);
        if (p_ == end) break;
        if (p_ + 1 < end && text_[p_ + 1] == '"') {
          p_ += 2;
          continue;
        }
        ++p_;
        break;
      }
    } else {
      while (p_ < end && !IsBlank(text_[p_]) && text_[p_] != ',') ++p_;
    }
    stop_ = p_;
    SkipBlanks();
    if (p_ < end && text_[p_] == ',') {
      ++p_;
      SkipBlanks();
      more_ = true;  // the next item begins, even an empty one at the end
    } else {
      more_ = p_ < end;
    }
    return true;
  }

  // The value of the current item: a quoted item without its quotes, a doubled quote as one.
  std::string Value() const {
    if (!quoted_) return std::string(text_.substr(start_, stop_ - start_));
    std::string value;
    size_t p = start_ + 1;
    while (p < stop_) {
      const size_t quote = std::min(text_.find('"', p), stop_);
      value.append(text_.substr(p, quote - p));
      if (quote + 1 >= stop_ || text_[quote + 1] != '"') break;  // the closing quote, or the end
      value += '"';
      p = quote + 2;
    }
    return value;
  }

 private:
  void SkipBlanks() {
    while (p_ < text_.size() && IsBlank(text_[p_])) ++p_;
  }

  std::string_view text_;
  size_t p_ = 0;
  size_t start_ = 0, stop_ = 0;  // the current item's bytes, quotes included
  bool quoted_ = false;
  bool more_ = false;
};

// Whether a text holds a name between double quotes, asked for many names. A kind storage holds
// thousands of objects and its text names every one: searching the whole text for each name would
// cost the square of the storage's size. A name without a double quote stands between double quotes
// exactly when it is the whole of what lies between one double quote and the next, so those values
// are collected once and searched instead; the answer is the same.
class QuotedValues {
 public:
  explicit QuotedValues(std::string_view text) : text_(text) {}

  bool Holds(const std::string& g) {
    if (g.find('"') != std::string::npos) return FindBytes(text_, '"' + g + '"') != std::string::npos;
    if (!built_) Build();
    return std::binary_search(values_.begin(), values_.end(), std::string_view(g));
  }

 private:
  void Build() {
    built_ = true;
    for (size_t q = text_.find('"'); q != std::string_view::npos;) {
      const size_t next = text_.find('"', q + 1);
      if (next == std::string_view::npos) break;
      values_.push_back(text_.substr(q + 1, next - q - 1));
      q = next;
    }
    std::sort(values_.begin(), values_.end());
  }

  std::string_view text_;
  bool built_ = false;
  std::vector<std::string_view> values_;
};

// Check option 18: every sub-storage must be named in the text between double quotes (letter case
// counts) or described in the metadata; the others could go. The node this check creates names the
// storage, not the stream, since that is what the finding is about.
void CheckStorageNames(StreamVisit& visit, const std::string& text, const std::vector<std::string>& storages) {
  CheckContext& ctx = visit.ctx;
  const std::string& p = visit.storage_path;
  QuotedValues quoted(text);
  for (const std::string& g : storages) {
    // A few names are found faster by searching the text itself than by collecting its values.
    const bool named = storages.size() <= 4 ? FindBytes(text, '"' + g + '"') != std::string::npos : quoted.Holds(g);
    if (named) continue;
    if (IsObjectIdInMetadata(ctx, p + kBackslash + g)) continue;
    if (visit.stream_node == nullptr) {
      visit.stream_node = &ctx.tree.AddFinding(visit.parent, StreamNodeText(ctx, p, kBackslash + p), Icon::RedCross);
      ctx.CountError();
    }
    ctx.tree.AddFinding(*visit.stream_node,
                        msg::kUndescribedStorage + kBackslash + p + kBackslash + g + msg::kUndescribedStorageIn +
                            kBackslash + p + kBackslash + visit.name + msg::kUndescribedStorageTail,
                        Icon::GreenLight);
  }
}

// Check option 12: the element of every record must exist in the storage, as a stream or as a
// sub-storage, whatever its letter case. The record's type item does not tell the two apart reliably
// ("GuidHistoryContainer" names a stream, "WorkPlaceType" a storage), so one lead text serves both.
void CheckNamedElements(StreamVisit& visit, const std::vector<std::string>& names,
                        const std::vector<std::string>& storages) {
  CheckContext& ctx = visit.ctx;
  for (const std::string& e : names) {
    if (ContainsName(visit.streams, e) || ContainsName(storages, e)) continue;
    ReportNode& node = EnsureStreamNode(visit);
    ctx.tree.AddFinding(node, msg::kMissingContainerElement + DescribeObject(ctx, e) + " (" + e + ")",
                        Icon::YellowLight);
  }
}

// Steps after the text is read: everything here may fail with the storage layer's errors.
void CheckContents(StreamVisit& visit, const std::string& text) {
  CheckContext& ctx = visit.ctx;
  std::vector<std::string> storages = visit.storage.ListStorages();
  SortNames(storages);

  CheckTextStream(ctx, text, visit.stream_node, visit.parent, visit.stream_path, visit.storage_path);

  if (ctx.Option(kOptStorageNames)) CheckStorageNames(visit, text, storages);

  // The head item (whatever stands before the first record) is not part of any record; of the items
  // after it, every fifth from the second is an element's name: items 2, 7, 12, ... counted with the
  // head item. Only those are made.
  const bool elements = ctx.Option(kOptContentsElements);
  std::vector<std::string> names;
  size_t count = 0;
  const std::string records = ReplaceRecordStarts(text);
  for (ContentsItems scan(records); scan.Next(); ++count)
    if (elements && count % kItemsPerRecord == kNameItem + 1) names.push_back(scan.Value());
  if (count == 0 && ctx.Option(kOptContentsFormat)) {
    ctx.tree.AddFinding(
        visit.parent,
        msg::kContentsFormatError + visit.name + " - " + StreamNodeText(ctx, visit.storage_path, visit.stream_path),
        Icon::YellowLight);
    ctx.CountError();
  }

  if (elements) CheckNamedElements(visit, names, storages);
}

}  // namespace

std::string ContentsText(std::string_view bytes) {
  std::string text;
  text.reserve(bytes.size() + 2);
  size_t p = 0;
  const size_t end = std::min(bytes.find('\0'), bytes.size());
  while (p < end) {
    size_t lineEnd = p;
    while (lineEnd < end && bytes[lineEnd] != '\r' && bytes[lineEnd] != '\n') ++lineEnd;
    text.append(bytes.substr(p, lineEnd - p));
    text += "\r\n";
    p = lineEnd;
    // CR, LF or the pair CR LF ends a line (LF CR is two line ends).
    if (p < end && bytes[p] == '\r') {
      ++p;
      if (p < end && bytes[p] == '\n') ++p;
    } else if (p < end) {
      ++p;
    }
  }
  return text;
}

std::string ReplaceRecordStarts(std::string_view text) {
  // CR LF holds neither byte of ",{", so one pass from the left leaves none behind.
  std::string out(text);
  for (size_t p = out.find(",{"); p != std::string::npos; p = out.find(",{", p + 2)) {
    out[p] = '\r';
    out[p + 1] = '\n';
  }
  return out;
}

std::vector<std::string> SplitContentsItems(std::string_view text) {
  std::vector<std::string> items;
  for (ContentsItems scan(text); scan.Next();) items.push_back(scan.Value());
  return items;
}

void ReadContainerContents(StreamVisit& visit) {
  // Two guarded parts, reading and checking: a failure in either adds its message under the parent,
  // uncounted, and skips the rest; what was added before it stays. A failure without a message is
  // left to the walker, which counts the stream as one that cannot be opened.
  std::string text;
  try {
    // The raw bytes go into the walk's scratch memory and give it back (when the read fails the
    // memory is simply dropped).
    std::string raw;
    if (visit.scratch != nullptr) raw.swap(*visit.scratch);
    visit.stream.ReadAll(raw);
    text = ContentsText(raw);
    if (visit.scratch != nullptr) visit.scratch->swap(raw);
  } catch (const std::exception& e) {
    const std::string message = e.what();
    if (message.empty()) throw;
    visit.ctx.tree.AddFinding(visit.parent, message, Icon::RedCross);
    return;
  }

  try {
    CheckContents(visit, text);
  } catch (const std::exception& e) {
    const std::string message = e.what();
    if (message.empty()) throw;
    visit.ctx.tree.AddFinding(visit.parent, message, Icon::RedCross);
  }
}

}  // namespace qw
