// Large buffers backed by huge pages where the system offers them.
//
// Reading a configuration fills a few large buffers at once: the directory entries (18 MB for
// 100,000 streams), the metadata text (megabytes), the mini FAT. Each 4 KB page of fresh memory costs
// a page fault at its first write, and on virtual machines a fault costs 10 to 15 microseconds: the
// faults of those buffers alone took a tenth of a whole check. Backed by 2 MB pages they take a few
// hundred faults instead of thousands. On Linux with transparent huge pages set to "madvise" or
// "always" the whole 2 MB pages inside the buffer are marked before they are first written; elsewhere,
// and for a buffer too small to hold one, nothing happens. The buffer's contents and size do not change.
#pragma once

#include <cstddef>

namespace qw::cfb {

// Call after allocating and before writing the buffer (reserve, then advise, then fill).
void AdviseHugePages(void* data, size_t bytes);

}  // namespace qw::cfb
