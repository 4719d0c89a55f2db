// What the storage walker hands to the check of one stream.
#pragma once

#include <string>
#include <vector>

#include "engine/check_context.h"
#include "engine/report_tree.h"
#include "storage/compound_storage.h"

namespace qw {

struct StreamVisit {
  CheckContext& ctx;
  TStorageStream& stream;                  // open, at position 0
  const std::string& name;                 // N: the stream's name as listed
  const TStorage& storage;                 // the storage being walked
  const std::string& storage_path;         // P: "" for the root, "\A\B" below it
  const std::string& stream_path;          // S: "\" + P + "\" + N
  ReportNode& parent;                      // where findings about storages and streams go
  ReportNode*& stream_node;                // the stream's node slot, empty on entry, shared by its checks
  const std::vector<std::string>& streams; // the storage's streams, sorted by CollationLess
  std::string* scratch = nullptr;          // the walk's buffer for stream bytes, reused (null: none)
};

// A check of one kind of stream. Findings go into the report; a failure it does not handle itself
// escapes as an exception and the walker counts the stream as one that cannot be opened.
using StreamCheck = void (*)(StreamVisit& visit);

}  // namespace qw
