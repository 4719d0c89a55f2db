// Limits the check puts on what a damaged or hostile configuration can make it do, each with its
// reason. Everything else is bounded by the file itself (a chain by the file's sector count, a buffer
// by the bytes a chain really holds); these are the few bounds that the file cannot give.
#pragma once

#include <cstddef>

namespace qw {

// Storages below this nesting depth are not walked (the root is depth 0, "\A" depth 1). Every report
// line about a storage or stream carries its full path, so a file of N storages nested in a chain
// would make a report of N * N path bytes: 10,000 levels of 31-character names, a file of 1.3 MB,
// would ask for 1.6 GB of report. Configurations the platform writes nest 4 or 5 deep; at 64 levels
// a path stays within 2 KB (31 characters and a backslash per level), so the report stays within a
// small multiple of the file's size. The storage whose sub-storages are left out is reported.
inline constexpr size_t kMaxStorageDepth = 64;

// The most bytes of an object's name, and of its parent's, that an object description takes from
// the metadata text. A name runs to its closing double quote; when that quote is missing it runs to
// the end of the text, and every report line naming the object would carry the rest of the text:
// 2,000 storages of such an object under a 500 KB metadata text would make a 1 GB report. The
// platform's identifiers are a few dozen characters long, far below this bound.
inline constexpr size_t kMaxDescribedNameLength = 255;

}  // namespace qw
