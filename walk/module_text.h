// The trial unpacking of compressed module texts ("MD Programm text" streams).
//
// A module text is stored as raw deflate data (no zlib or gzip header, no trailer). The check unpacks
// it whole through one scratch buffer and reports only data that zlib finds damaged; a text cut short
// or followed by stray bytes is not reported.
#pragma once

#include <cstddef>
#include <string_view>

#include "walk/stream_visit.h"

namespace qw {

// The scratch buffer every unpacking writes into, over and over; never grown.
inline constexpr size_t kModuleUnpackBufferSize = 512000;

// The check of one "MD Programm text" stream (check option 16).
void TestUnpackModuleText(StreamVisit& visit);

// Unpacks raw deflate data on trial through `scratch` (kModuleUnpackBufferSize bytes, its content
// never read) and tells whether zlib found a data error. Ends on every input, also on results that
// consume nothing (a buffer or memory error).
bool InflateFindsDataError(std::string_view data, unsigned char* scratch);

}  // namespace qw
