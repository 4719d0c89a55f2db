// The order of stream and storage names: case-insensitive, the same for sorting and for searching.
//
// Names are compared by their Windows-1251 lower-case bytes as unsigned numbers, so the order does
// not depend on the machine's locale and every front end walks a file in the same order.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace qw {

std::string LowerName(std::string_view name);
// Negative, zero or positive, like strcmp, over the lower-case bytes.
int CompareNames(std::string_view a, std::string_view b);
inline bool CollationLess(std::string_view a, std::string_view b) { return CompareNames(a, b) < 0; }

void SortNames(std::vector<std::string>& names);
// Binary search in a list sorted by SortNames; true when a name compares equal.
bool ContainsName(const std::vector<std::string>& sorted, std::string_view name);

}  // namespace qw
