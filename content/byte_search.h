// Substring search over large byte texts (the metadata text runs to megabytes and is searched for
// every storage and stream of a configuration), forwards and backwards.
#pragma once

#include <cstddef>
#include <string_view>

namespace qw {

// The first position >= from at which needle occurs in text, or npos. An empty needle is found at from.
// Uses the C library's memmem where there is one: it does not slow down on frequent first bytes.
size_t FindBytes(std::string_view text, std::string_view needle, size_t from = 0);

// The last position <= upTo at which needle occurs in text (the needle may run past upTo), or npos.
// An empty needle is found at min(upTo, text.size()). Fastest when the needle's first byte is rare in
// the text, as the CR of a line start is; the work grows with the distance searched back.
size_t FindLastBytes(std::string_view text, std::string_view needle, size_t upTo = std::string_view::npos);

}  // namespace qw
