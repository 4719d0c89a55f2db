// Protects the lookup of a configuration's path by its title: the first entry with exactly the title
// and "|" wins, case counts, and an unknown title gives "?".
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/configuration_path.h"

namespace qw {
namespace {

TEST(ConfigurationPath, Table) {
  const std::vector<std::string> entries = {
      "Trade|C:\\Bases\\Trade\\",
      "Trade 2|D:\\Trade2\\",
      "Trade|C:\\Other\\",         // a later entry of the same title is never reached
      "Salary|\\\\server\\share|x",  // the path runs from the first "|" to the end
      "Empty|",
      "a|b|C:\\pipe\\",            // a title "a|b": the path is still after the entry's first "|"
  };
  struct Case {
    const char* title;
    const char* expected;
  };
  const Case cases[] = {
      {"Trade", "C:\\Bases\\Trade\\"},
      {"Trade 2", "D:\\Trade2\\"},
      {"trade", "?"},     // letter case heeded
      {"Trad", "?"},      // a prefix of a title is not the title
      {"Trade ", "?"},
      {"Salary", "\\\\server\\share|x"},
      {"Empty", ""},
      {"", "?"},          // no entry begins with "|"
      {"a|b", "b|C:\\pipe\\"},
      {"Missing", "?"},
  };
  for (const Case& c : cases) EXPECT_EQ(ConfigurationPath(entries, c.title), c.expected) << c.title;
  EXPECT_EQ(ConfigurationPath({}, "Trade"), "?");
  EXPECT_EQ(ConfigurationPath({"|C:\\x"}, ""), "C:\\x");
}

}  // namespace
}  // namespace qw
