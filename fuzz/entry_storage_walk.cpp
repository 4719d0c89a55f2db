// The compound-file reader from memory, through every operation the checks use, then the check run's
// own sequence (metadata, walk, interfaces) without the file system.
#include <exception>
#include <string>
#include <vector>

#include "content/level_digits.h"
#include "content/metadata_crc.h"
#include "engine/check_context.h"
#include "engine/interface_sizes.h"
#include "engine/messages.h"
#include "fuzz/entries.h"
#include "fuzz/national_chars.h"
#include "storage/compound_storage.h"
#include "walk/storage_walker.h"

namespace qw::fuzz {
namespace {

// Every storage listed and every stream read: whole, then in odd-sized pieces from odd positions, so
// that reads crossing sector and mini-sector edges are tried. Storages are kept on an explicit stack
// (a file may nest them thousands deep); a listing or open that fails is what damage looks like.
void ReadEverything(const TRootStorage& root) {
  std::vector<TStorage> pending = {root};
  while (!pending.empty()) {
    TStorage storage = std::move(pending.back());
    pending.pop_back();
    std::vector<EntryInfo> children;
    try {
      children = storage.List();
    } catch (const StorageError&) {
      continue;
    }
    for (const EntryInfo& info : children) {
      try {
        if (info.kind == EntryKind::Storage) {
          pending.push_back(storage.OpenStorage(info.name));
          continue;
        }
        TStorageStream stream = storage.OpenStream(info.name);
        const std::string whole = stream.ReadAll();
        if (whole.size() > stream.Available()) std::abort();  // never more than the chain holds
        char piece[777];
        stream.Seek(13);
        while (stream.Read(piece, sizeof piece) > 0) {
        }
        stream.Seek(-1, TStorageStream::Origin::End);
        (void)stream.Read(piece, sizeof piece);
      } catch (const StorageError&) {
      }
    }
  }
}

}  // namespace

void StorageWalkInput(Bytes data) {
  TRootStorage root;
  try {
    root = TRootStorage::OpenMemory(data);
  } catch (const StorageError&) {
    return;
  }
  ReadEverything(root);

  ReportTree tree;
  CheckOptions options;
  RunObserver observer;
  CheckContext ctx(tree, options, observer);
  ctx.national_chars = RussianNationalChars();
  ReportNode& node = tree.AddConfigurationNode("fuzz");
  try {
    TStorage metadata = root.OpenStorage(msg::kMetadataStorage);
    ctx.metadata = metadata.OpenStream(msg::kMetadataStream).ReadAll();
    CheckMetadataCrc(ctx, ctx.metadata, node);
  } catch (const std::exception&) {
    // The check run reports these under its "cannot read the metadata" line and goes on.
  }
  RewriteWithLevelDigits(ctx.metadata, MetadataTextStart(ctx.metadata));
  try {
    WalkStorage(ctx, root, std::string(), node);
  } catch (const std::exception&) {
    // A failure that escapes the walk ends the run; the check run swallows it.
  }
  ReportInterfaces(ctx, root, node);
}

}  // namespace qw::fuzz
