// Small reads of a file served from a few blocks read whole, when reads keep landing near each other.
//
// A configuration's small streams (forms' lists, profiles, empty modules) lie together in the mini
// stream and next to each other, and a walk reads them one after another: tens of thousands of reads
// of a few hundred bytes, each a system call that costs more than copying a whole block. Reads of
// 16 KB and more go straight to the file. Smaller ones are served from four 64 KB blocks, each read
// whole at the first read inside it; when the blocks stop paying (fewer than half of the small reads
// hit), small reads go straight to the file for a while, so a file whose small streams are strewn
// about costs no more than it would without the cache.
//
// What is read is what the file holds at the time: the file is open exclusively, nobody changes it.
// A block whose read fails is not kept; the read asked for is then made on its own, so a failure is
// told only for bytes that were asked for.
#pragma once

#include <memory>

#include "storage/byte_source.h"

namespace qw::cfb {

std::unique_ptr<ByteSource> WithReadCache(std::unique_ptr<ByteSource> source);

}  // namespace qw::cfb
