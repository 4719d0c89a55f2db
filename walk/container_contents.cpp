#include "walk/container_contents.h"

#include <algorithm>
#include <exception>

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

// Check option 18: every sub-storage must be named in the text between double quotes (letter case
// counts) or described in the metadata; the others could go. The node this check creates names the
// storage, not the stream, since that is what the finding is about.
void CheckStorageNames(StreamVisit& visit, const std::string& text, const std::vector<std::string>& storages) {
  CheckContext& ctx = visit.ctx;
  const std::string& p = visit.storage_path;
  for (const std::string& g : storages) {
    if (FindBytes(text, '"' + g + '"') != std::string::npos) continue;
    if (IsObjectIdInMetadata(ctx.metadata, p + kBackslash + g)) continue;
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
void CheckNamedElements(StreamVisit& visit, const std::vector<std::string>& items,
                        const std::vector<std::string>& storages) {
  CheckContext& ctx = visit.ctx;
  for (size_t k = kNameItem; k < items.size(); k += kItemsPerRecord) {
    const std::string& e = items[k];
    if (ContainsName(visit.streams, e) || ContainsName(storages, e)) continue;
    ReportNode& node = EnsureStreamNode(visit);
    ctx.tree.AddFinding(node, msg::kMissingContainerElement + DescribeObject(ctx.metadata, e) + " (" + e + ")",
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

  std::vector<std::string> items = SplitContentsItems(ReplaceRecordStarts(text));
  // The head item (whatever stands before the first record) is not part of any record.
  if (!items.empty()) {
    items.erase(items.begin());
  } else if (ctx.Option(kOptContentsFormat)) {
    ctx.tree.AddFinding(
        visit.parent,
        msg::kContentsFormatError + visit.name + " - " + StreamNodeText(ctx, visit.storage_path, visit.stream_path),
        Icon::YellowLight);
    ctx.CountError();
  }

  if (ctx.Option(kOptContentsElements)) CheckNamedElements(visit, items, storages);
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
  text = text.substr(0, std::min(text.find('\0'), text.size()));
  const size_t end = text.size();
  size_t p = 0;
  auto skipBlanks = [&] {
    while (p < end && IsBlank(text[p])) ++p;
  };

  skipBlanks();
  if (p == end) return items;
  while (true) {
    std::string item;
    if (text[p] == '"') {
      // Up to the next quote that is not doubled; without one, to the end of the text.
      ++p;
      while (p < end) {
        if (text[p] == '"') {
          if (p + 1 < end && text[p + 1] == '"') {
            item += '"';
            p += 2;
            continue;
          }
          ++p;
          break;
        }
        item += text[p++];
      }
    } else {
      const size_t start = p;
      while (p < end && !IsBlank(text[p]) && text[p] != ',') ++p;
      item.assign(text.substr(start, p - start));
    }
    items.push_back(std::move(item));

    skipBlanks();
    if (p < end && text[p] == ',') {
      ++p;
      skipBlanks();
      continue;  // the next item begins, even an empty one at the end
    }
    if (p == end) break;
  }
  return items;
}

void ReadContainerContents(StreamVisit& visit) {
  // Two guarded parts, reading and checking: a failure in either adds its message under the parent,
  // uncounted, and skips the rest; what was added before it stays. A failure without a message is
  // left to the walker, which counts the stream as one that cannot be opened.
  std::string text;
  try {
    text = ContentsText(visit.stream.ReadAll());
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
