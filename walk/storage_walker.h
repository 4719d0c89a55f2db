// The walk over every storage and stream of one configuration, with the structural checks.
//
// For each storage, depth first: its streams in case-insensitive name order (each opened, handed by
// its lower-case name to the check for its kind, its size added to the total), then its sub-storages
// in the order the file lists them. Every finding of every depth is added under the one parent node,
// so a configuration's report stays flat. Storages may be nested as deep as a damaged file makes
// them: the walk keeps its own stack of storages and never recurses, and goes no deeper than
// kMaxStorageDepth (engine/check_limits.h). A storage at that depth that has sub-storages is
// reported ("Вложенность хранилищ глубже 64 уровней, ...") and counted as one error; its streams
// are checked, its sub-storages are not opened.
//
// Counting: a storage without "Container.Contents" (check option 10), a stream that cannot be opened
// or whose check fails, and a sub-storage that cannot be opened or listed each count one error;
// check options 1 and 2 only decide whether the last two are shown.
#pragma once

#include <string>

#include "engine/check_context.h"
#include "engine/report_tree.h"
#include "storage/compound_storage.h"

namespace qw {

// storagePath is "" for the root and "\A\B" below it. False only when the storage's streams cannot
// be listed (the caller reports that); failures in listing sub-storages escape as StorageError.
bool WalkStorage(CheckContext& ctx, const TStorage& storage, const std::string& storagePath, ReportNode& parent);

}  // namespace qw
