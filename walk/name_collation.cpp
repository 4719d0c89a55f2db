#include "walk/name_collation.h"

#include <algorithm>

#include "storage/cp1251.h"

namespace qw {
namespace {

// The lower-case form of every byte, tabled once: names are compared byte by byte many times over
// (every sort of a storage's streams, every search of a Container.Contents element).
struct LowerTable {
  unsigned char of[256];
  LowerTable() {
    for (int c = 0; c < 256; ++c) of[c] = LowerCp1251(static_cast<unsigned char>(c));
  }
};
const LowerTable& Lower() {
  static const LowerTable table;
  return table;
}

}  // namespace

std::string LowerName(std::string_view name) {
  const LowerTable& lower = Lower();
  std::string out(name);
  for (char& c : out) c = static_cast<char>(lower.of[static_cast<unsigned char>(c)]);
  return out;
}

int CompareNames(std::string_view a, std::string_view b) {
  const LowerTable& lower = Lower();
  const size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    const unsigned char x = lower.of[static_cast<unsigned char>(a[i])];
    const unsigned char y = lower.of[static_cast<unsigned char>(b[i])];
    if (x != y) return x < y ? -1 : 1;
  }
  return a.size() < b.size() ? -1 : a.size() > b.size() ? 1 : 0;
}

void SortNames(std::vector<std::string>& names) {
  // Stable, so names equal but for case keep the order in which the storage listed them.
  std::stable_sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) { return CollationLess(a, b); });
}

bool ContainsName(const std::vector<std::string>& sorted, std::string_view name) {
  auto it = std::lower_bound(sorted.begin(), sorted.end(), name,
                             [](const std::string& a, std::string_view b) { return CollationLess(a, b); });
  return it != sorted.end() && CompareNames(*it, name) == 0;
}

}  // namespace qw
