// Protects the alphabetical order of titles without regard to case: a title in small letters stands
// among the capitals of its letter, digits before letters, Latin before Cyrillic, ё after е, hyphens
// count only on a tie, and the case only breaks ties.
#include <gtest/gtest.h>

#include <algorithm>

#include "registry/text_collation.h"
#include "storage/cp1251.h"

namespace qw {
namespace {

[[maybe_unused]] std::vector<std::string> Cp(std::initializer_list<const char*> utf8) {
  std::vector<std::string> out;
  for (const char* s : utf8) out.push_back(Utf8ToCp1251(s));
  return out;
}

// The built-in order; on Windows the user's locale decides.
#ifndef _WIN32
TEST(TextCollation, SortedOrder) {
  // Each list is in the expected order; it is shuffled and sorted back.
  const std::vector<std::vector<std::string>> lists = {
      Cp({"Бухгалтерия", "бухгалтерия 2", "БУХГАЛТЕРИЯ 3", "Зарплата"}),
      Cp({"Торговля", "ТОРГОВЛЯ 3", "торговля и склад", "Торговля-2"}),  // word sort: "-" passed over
      Cp({" Пробел", "1 База", "10 База", "9 База"}),  // blanks first; digits one by one
      Cp({"Alpha", "beta", "Zeta", "Альфа"}),
      Cp({"ель", "Ель", "Ёлка", "Ж"}),
      Cp({"Гараж", "Ґанок", "Дом"}),
      Cp({"coop", "co-op"}),  // a tie without the hyphen: then the text without it first
      Cp({"a", "A", "b"}),    // case only breaks the tie, small first
  };
  for (const auto& expected : lists) {
    std::vector<std::string> v = expected;
    std::reverse(v.begin(), v.end());
    std::stable_sort(v.begin(), v.end(), TextLess);
    EXPECT_EQ(v, expected) << Cp1251ToUtf8(expected.front());
  }
}

#endif  // _WIN32

TEST(TextCollation, Equality) {
  EXPECT_EQ(CompareText("", ""), 0);
  EXPECT_LT(CompareText("", "a"), 0);
  EXPECT_EQ(CompareText(Utf8ToCp1251("Торговля"), Utf8ToCp1251("Торговля")), 0);
#ifndef _WIN32
  EXPECT_NE(CompareText("a", "A"), 0);  // the case breaks the tie
#endif
  EXPECT_TRUE(SameTextIgnoringCase(Utf8ToCp1251("ТоРгОвЛя Ё"), Utf8ToCp1251("торговля ё")));
  EXPECT_FALSE(SameTextIgnoringCase(Utf8ToCp1251("Е"), Utf8ToCp1251("Ё")));
  EXPECT_FALSE(SameTextIgnoringCase("co-op", "coop"));
}

}  // namespace
}  // namespace qw
