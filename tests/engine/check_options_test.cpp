// Protects the check options: the items' roles as their texts give them, the grouping rule of a user
// toggle (a header sets the members that follow it, nothing else changes), the programmatic set that
// skips the rule, and the count behind "nothing checked".
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "engine/check_options.h"
#include "engine/messages.h"
#include "storage/cp1251.h"

namespace qw {
namespace {

std::set<int> Unchecked(const CheckOptions& options) {
  std::set<int> out;
  for (int i = 0; i < CheckOptions::kCount; ++i)
    if (!options.IsChecked(i)) out.insert(i);
  return out;
}

TEST(CheckOptions, RolesFollowFromTheTexts) {
  const std::set<int> members = {1, 2, 4, 5, 6, 8, 10, 11, 12, 14, 16, 18, 20};
  for (int i = 0; i < CheckOptions::kCount; ++i) EXPECT_EQ(CheckOptions::IsMember(i), members.count(i) == 1) << i;
  // Items 11 and 20 share their text and differ by index only.
  EXPECT_EQ(CheckOptions::Text(11), CheckOptions::Text(20));
  // The list's own wording, spelling included.
  EXPECT_EQ(Cp1251ToUtf8(CheckOptions::Text(3)), "Ошибки потока \"dialog stream\" и \"Container.Contents\":");
  EXPECT_EQ(Cp1251ToUtf8(CheckOptions::Text(12)),
            "...  Проверка сооответствия содержания с реальным присутствием необходимых хранилищ и потоков.");
  EXPECT_EQ(Cp1251ToUtf8(CheckOptions::Text(15)), "Ошибки потока \"Md Programm text\":");
  EXPECT_EQ(Cp1251ToUtf8(CheckOptions::Text(21)), "Отображать статистику по размерам потоков.");
  EXPECT_THROW(CheckOptions::Text(22), std::out_of_range);
  EXPECT_THROW(CheckOptions::Text(-1), std::out_of_range);
}

TEST(CheckOptions, UserToggleOffFromAllChecked) {
  struct Case {
    int toggled;
    std::set<int> unchecked_after;
  };
  const Case cases[] = {
      {0, {0, 1, 2}},           // item 3, the next header, stays
      {3, {3, 4, 5, 6}},
      {7, {7, 8}},
      {9, {9, 10, 11, 12}},
      {13, {13, 14}},
      {15, {15, 16}},
      {17, {17, 18}},
      {19, {19, 20}},           // the last group stops before the standalone item
      {21, {21}},               // standalone: nothing follows
      {1, {1}},                 // members change only themselves
      {12, {12}},
      {20, {20}},
  };
  for (const Case& c : cases) {
    CheckOptions options;
    options.UserToggle(c.toggled, false);
    EXPECT_EQ(Unchecked(options), c.unchecked_after) << "toggled " << c.toggled;
  }
}

TEST(CheckOptions, HeaderIsNeverDerivedFromItsMembers) {
  CheckOptions options;
  options.UserToggle(10, false);
  options.UserToggle(11, false);
  options.UserToggle(12, false);
  EXPECT_TRUE(options.IsChecked(9));  // all members off, header still on

  options.UserToggle(9, false);
  EXPECT_EQ(Unchecked(options), (std::set<int>{9, 10, 11, 12}));
  options.UserToggle(11, true);  // checking a member does not check its header
  EXPECT_FALSE(options.IsChecked(9));
  options.UserToggle(9, true);  // the header sets every member to its new state
  EXPECT_TRUE(Unchecked(options).empty());
}

TEST(CheckOptions, ProgrammaticSetSkipsTheGroupingRule) {
  CheckOptions options;
  options.SetChecked(14, false);
  options.SetChecked(13, true);
  options.SetChecked(0, false);
  EXPECT_EQ(Unchecked(options), (std::set<int>{0, 14}));
}

TEST(CheckOptions, CheckedCountCountsHeadersToo) {
  CheckOptions options;
  EXPECT_EQ(options.CheckedCount(), 22);
  for (int i = 0; i < CheckOptions::kCount; ++i) options.SetChecked(i, false);
  EXPECT_EQ(options.CheckedCount(), 0);
  options.SetChecked(13, true);  // one header alone is enough for the check run to start
  EXPECT_EQ(options.CheckedCount(), 1);
  EXPECT_EQ(Cp1251ToUtf8(msg::kNoOptionChecked), "Не выбрано ни одной ошибки для проверки!");
}

}  // namespace
}  // namespace qw
