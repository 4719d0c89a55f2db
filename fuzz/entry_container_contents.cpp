// The Container.Contents reader over a storage with a few streams and sub-storages, and its splitter.
#include <exception>
#include <string>
#include <vector>

#include "content/level_digits.h"
#include "engine/check_context.h"
#include "fuzz/entries.h"
#include "fuzz/national_chars.h"
#include "storage/compound_storage.h"
#include "storage/compound_writer.h"
#include "walk/container_contents.h"
#include "walk/name_collation.h"

namespace qw::fuzz {
namespace {

// Copies the span's bytes unchanged, zero bytes included; nothing checks them against any
// encoding.
std::string Text(Bytes bytes) { return std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size()); }

}  // namespace

void ContainerContentsInput(Bytes data) {
  if (data.empty()) return;
  // Flag bits: 1 bad characters, 2 contents format, 4 contents elements, 8 storage names, 16
  // rewrites the metadata into the level-digit form.
  const uint8_t flags = data[0];
  Bytes rest;
  const std::string contents = Text(TakePart(data.subspan(1), rest));
  std::string metadata = Text(rest);

  // The pure steps alone, on the raw bytes as well as on the contents text.
  (void)SplitContentsItems(ReplaceRecordStarts(ContentsText(contents)));
  (void)SplitContentsItems(contents);

  // The contents stream gets sibling streams and empty storages, so names listed in the contents
  // can either match a real element or miss one.
  std::vector<WriterNode> children;
  children.push_back(WriterNode::Stream("Container.Contents", contents));
  children.push_back(WriterNode::Stream("Dialog Stream", "\x05{}"));
  children.push_back(WriterNode::Stream("Page.1", "MOXCEL"));
  children.push_back(WriterNode::Storage("Document123"));
  children.push_back(WriterNode::Storage("WorkBook"));
  children.push_back(WriterNode::Storage("Doc77"));
  std::vector<WriterNode> top;
  top.push_back(WriterNode::Storage("Document", std::move(children)));
  // The tree is wrapped in an unnamed root storage and built into one in-memory compound file,
  // which the reader then opens below.
  const std::string file = BuildCompoundFile(WriterNode::Storage("", std::move(top)));

  ReportTree tree;
  CheckOptions options;
  options.SetChecked(kOptBadCharacters, flags & 1);
  options.SetChecked(kOptContentsFormat, flags & 2);
  options.SetChecked(kOptContentsElements, flags & 4);
  options.SetChecked(kOptStorageNames, flags & 8);
  RunObserver observer;
  CheckContext ctx(tree, options, observer);
  ctx.national_chars = RussianNationalChars();
  // The rewrite runs before the copy into ctx, so the check sees the rewritten text.
  if (flags & 16) RewriteWithLevelDigits(metadata);
  ctx.metadata = metadata;
  ReportNode& parent = tree.AddConfigurationNode("fuzz");

  const TRootStorage root =
      TRootStorage::OpenMemory({reinterpret_cast<const uint8_t*>(file.data()), file.size()});
  const TStorage storage = root.OpenStorage("Document");
  // The visit gets the Document storage's stream names, sorted by SortNames.
  std::vector<std::string> streams = storage.ListStreams();
  SortNames(streams);
  TStorageStream stream = storage.OpenStream("Container.Contents");
  const std::string name = "Container.Contents";
  const std::string storagePath = "\\Document";
  const std::string streamPath = "\\\\Document\\Container.Contents";
  ReportNode* streamNode = nullptr;
  StreamVisit visit{ctx, stream, name, storage, storagePath, streamPath, parent, streamNode, streams};
  // Exceptions from the reader are swallowed, so only crashes and aborts end a fuzz run.
  try {
    ReadContainerContents(visit);
  } catch (const std::exception&) {
    // The walker counts a stream whose check fails without a message as one that cannot be opened.
  }
}

}  // namespace qw::fuzz
