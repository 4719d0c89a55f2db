// Protects the forward and backward byte search of the metadata lookup against the plain library
// search: occurrences at both ends of the text, across the boundaries of the backward windows, and
// the limits of the start position.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "content/byte_search.h"

namespace qw {
namespace {

constexpr size_t npos = std::string_view::npos;

TEST(ByteSearch, SmallCases) {
  struct Case {
    std::string text, needle;
    size_t from, first;
    size_t upTo, last;
  } cases[] = {
      {"", "a", 0, npos, npos, npos},
      {"abc", "", 1, 1, 2, 2},
      {"abc", "", 5, npos, 5, 3},
      {"abc", "abcd", 0, npos, npos, npos},
      {"abcabc", "abc", 0, 0, npos, 3},
      {"abcabc", "abc", 1, 3, 2, 0},   // the needle may run past upTo
      {"abcabc", "abc", 4, npos, 3, 3},
      {"abcabc", "abc", 6, npos, 0, 0},
      {"aaaa", "aa", 1, 1, 1, 1},
      {std::string("a\0b", 3), std::string("\0b", 2), 0, 1, npos, 1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FindBytes(c.text, c.needle, c.from), c.first) << c.text << "/" << c.needle;
    EXPECT_EQ(FindLastBytes(c.text, c.needle, c.upTo), c.last) << c.text << "/" << c.needle;
  }
}

// One occurrence at every position of a text several backward windows long, searched back from a few
// ends: every way an occurrence can lie across the boundary of two windows is met.
TEST(ByteSearch, SingleOccurrenceAtEveryPosition) {
  const std::string needle = "\r\n2\"";
  for (size_t size : {size_t(2600), size_t(2101)}) {
    for (size_t at = 0; at + needle.size() <= size; ++at) {
      std::string text(size, 'x');
      text.replace(at, needle.size(), needle);
      const std::string_view sv = text;
      for (size_t upTo : {size - 1, size - 300, size_t(1000), size_t(0)}) {
        ASSERT_EQ(FindLastBytes(sv, needle, upTo), sv.rfind(needle, upTo)) << size << " " << at << " " << upTo;
      }
      ASSERT_EQ(FindBytes(sv, needle, at / 2), at);
    }
  }
}

// Dense and sparse occurrences in a text far larger than the largest window: every start position
// must give what the library's own search gives.
TEST(ByteSearch, AgreesWithTheLibraryOnALargeText) {
  std::mt19937 rng(7);
  std::string text(700000, 'x');
  for (size_t i = 0; i < 300000; ++i) text[i] = "xy\r\n2\""[rng() % 6];
  const std::string needle = "\r\n2\"";
  const std::string_view sv = text;
  for (size_t pos = 0; pos < text.size() + 5; pos += 4999) {
    ASSERT_EQ(FindBytes(sv, needle, pos), sv.find(needle, pos)) << pos;
    ASSERT_EQ(FindLastBytes(sv, needle, pos), sv.rfind(needle, pos)) << pos;
  }
  const std::string rare = "\r\n2\"Documents\"";
  text.replace(70000, rare.size(), rare);
  for (size_t pos : {size_t(0), size_t(70000), size_t(70001), size_t(200000), text.size()}) {
    ASSERT_EQ(FindBytes(sv, rare, pos), sv.find(rare, pos)) << pos;
    ASSERT_EQ(FindLastBytes(sv, rare, pos), sv.rfind(rare, pos)) << pos;
  }
}

}  // namespace
}  // namespace qw
