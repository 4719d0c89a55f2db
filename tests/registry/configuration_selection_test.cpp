// Protects the choice of configurations behind the configuration page: adding a registered base twice
// adds it once; files chosen by hand get "Конфигурация №" with the next free number and keep it when
// chosen again; the file of a registered base chosen by hand keeps the platform's title; missing
// files are reported only when the user asked; hand entries survive the reload of the registry part;
// removing titles keeps their entries; and the chosen list stays sorted without regard to case.
#include <gtest/gtest.h>

#include <set>

#include "registry/configuration_selection.h"
#include "storage/cp1251.h"

namespace qw {
namespace {

class FakeHost : public SelectionHost {
 public:
  bool FileExists(const std::string& path) override { return files.count(path) > 0; }
  void Warning(const std::string& text) override { warnings.push_back(Cp1251ToUtf8(text)); }
  void ClickAvailable(size_t index) override { clicks.push_back(index); }

  std::set<std::string> files;
  std::vector<std::string> warnings;
  std::vector<size_t> clicks;
};

PlatformBases Bases(std::initializer_list<std::pair<const char*, const char*>> title_path_utf8) {
  PlatformBases b;
  b.status = PlatformBases::Status::Read;
  for (const auto& [title, path] : title_path_utf8) b.bases.push_back({Utf8ToCp1251(title), "", path});
  return b;
}

std::vector<std::string> Utf8(const std::vector<std::string>& cp) {
  std::vector<std::string> out;
  for (const auto& s : cp) out.push_back(Cp1251ToUtf8(s));
  return out;
}

class SelectionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    host_.files = {"/b/trade/1Cv7.MD", "/b/salary/1Cv7.MD", "/hand/one.md", "/hand/two.md", "/hand/three.md"};
    sel_.LoadAvailableConfs(Bases({{"Зарплата", "/b/salary/1Cv7.MD"},
                                   {"Склад", "/b/store/1Cv7.MD"},  // its file is gone
                                   {"Торговля", "/b/trade/1Cv7.MD"}}));
  }
  FakeHost host_;
  ConfigurationSelection sel_;
};

TEST_F(SelectionTest, AvailableItemsAddedOnceAndOnlyWithTheirFile) {
  EXPECT_EQ(sel_.AvailablePath(2), "/b/trade/1Cv7.MD");
  EXPECT_TRUE(sel_.AddAvailable(2, true, host_));
  EXPECT_FALSE(sel_.AddAvailable(2, true, host_)) << "double-click twice adds once";
  EXPECT_FALSE(sel_.AddAvailable(1, true, host_));
  EXPECT_FALSE(sel_.AddAvailable(1, false, host_));
  EXPECT_TRUE(sel_.AddAvailable(0, true, host_));
  EXPECT_EQ(Utf8(sel_.ConfsToTest()), (std::vector<std::string>{"Зарплата", "Торговля"}));
  EXPECT_EQ(host_.warnings, (std::vector<std::string>{"Файл конфигурации /b/store/1Cv7.MD не найден."}))
      << "only the interactive adding reports the missing file";
  EXPECT_EQ(sel_.PathOf(Utf8ToCp1251("Торговля")), "/b/trade/1Cv7.MD");
  EXPECT_EQ(sel_.PathOf(Utf8ToCp1251("Склад")), "/b/store/1Cv7.MD");
  EXPECT_EQ(sel_.PathOf("Unknown"), "?");
}

TEST_F(SelectionTest, HandChosenFiles) {
  sel_.AddConfigurationFile("/hand/one.md", true, host_);
  sel_.AddConfigurationFile("/hand/two.md", true, host_);
  sel_.AddConfigurationFile("/hand/one.md", true, host_);  // again: nothing
  sel_.AddConfigurationFile("/hand/missing.md", true, host_);
  sel_.AddConfigurationFile("/hand/missing2.md", false, host_);
  EXPECT_EQ(Utf8(sel_.ConfsToTest()), (std::vector<std::string>{"Конфигурация №1", "Конфигурация №2"}));
  EXPECT_EQ(host_.warnings, (std::vector<std::string>{"Файл конфигурации /hand/missing.md не найден."}));
  EXPECT_EQ(sel_.PathOf(Utf8ToCp1251("Конфигурация №2")), "/hand/two.md");
  EXPECT_EQ(sel_.Entries().size(), 5u);

  // Removed, then chosen again: the entry is still there, so the title comes back unchanged.
  sel_.RemoveConfsToTest({0});
  sel_.AddConfigurationFile("/hand/one.md", true, host_);
  EXPECT_EQ(Utf8(sel_.ConfsToTest()), (std::vector<std::string>{"Конфигурация №2"}))
      << "a known hand entry is not added again";
  EXPECT_EQ(sel_.Entries().size(), 5u);
}

TEST_F(SelectionTest, HandNumbersSkipTakenTitles) {
  // A registered base already titled "Конфигурация №2" counts, and its number is skipped too.
  sel_.LoadAvailableConfs(Bases({{"Конфигурация №2", "/b/trade/1Cv7.MD"}}));
  sel_.AddConfigurationFile("/hand/one.md", false, host_);
  sel_.AddConfigurationFile("/hand/two.md", false, host_);
  EXPECT_EQ(sel_.PathOf(Utf8ToCp1251("Конфигурация №3")), "/hand/one.md");
  EXPECT_EQ(sel_.PathOf(Utf8ToCp1251("Конфигурация №4")), "/hand/two.md");
}

TEST_F(SelectionTest, RegisteredFileChosenByHandKeepsItsTitle) {
  sel_.AddConfigurationFile("/b/trade/1Cv7.MD", true, host_);
  EXPECT_EQ(Utf8(sel_.ConfsToTest()), (std::vector<std::string>{"Торговля"}));
  EXPECT_EQ(host_.clicks, (std::vector<size_t>{2})) << "the item is made current as a click would";
  sel_.AddConfigurationFile("/b/trade/1Cv7.MD", true, host_);
  EXPECT_EQ(host_.clicks.size(), 1u) << "already chosen: no click";
#ifndef _WIN32
  // Linux file names heed case: another spelling is another file, added by hand.
  host_.files.insert("/b/TRADE/1Cv7.MD");
  sel_.AddConfigurationFile("/b/TRADE/1Cv7.MD", true, host_);
  EXPECT_EQ(Utf8(sel_.ConfsToTest()), (std::vector<std::string>{"Конфигурация №1", "Торговля"}));
#endif
}

TEST_F(SelectionTest, HandEntriesSurviveTheReload) {
  sel_.AddConfigurationFile("/hand/one.md", false, host_);
  sel_.AddAvailable(2, false, host_);
  // The platform's list changed meanwhile: one base more, one less.
  sel_.LoadAvailableConfs(Bases({{"Аптека", "/b/pharmacy/1Cv7.MD"}, {"Торговля", "/b/trade/1Cv7.MD"}}));
  EXPECT_EQ(Utf8(sel_.Available()), (std::vector<std::string>{"Аптека", "Торговля"}));
  EXPECT_EQ(Utf8(sel_.Entries()), (std::vector<std::string>{"Аптека|/b/pharmacy/1Cv7.MD", "Торговля|/b/trade/1Cv7.MD",
                                                             "Конфигурация №1|/hand/one.md"}));
  EXPECT_EQ(sel_.PathOf(Utf8ToCp1251("Конфигурация №1")), "/hand/one.md");
  // The hand entry is no registry entry: choosing its file again does not click an available item.
  sel_.RemoveConfsToTest({0});
  sel_.AddConfigurationFile("/hand/one.md", true, host_);
  EXPECT_TRUE(host_.clicks.empty());

  // A missing key changes nothing; a failed read empties the registry part only.
  sel_.LoadAvailableConfs(PlatformBases{});
  EXPECT_EQ(sel_.Available().size(), 2u);
  PlatformBases failed;
  failed.status = PlatformBases::Status::Failed;
  sel_.LoadAvailableConfs(failed);
  EXPECT_TRUE(sel_.Available().empty());
  EXPECT_EQ(Utf8(sel_.Entries()), (std::vector<std::string>{"Торговля|/b/trade/1Cv7.MD", "Конфигурация №1|/hand/one.md"}))
      << "a chosen base that the list lost keeps its entry behind the registry part";
  EXPECT_EQ(sel_.PathOf(Utf8ToCp1251("Торговля")), "/b/trade/1Cv7.MD");
  // Once it is no longer chosen, the next reload drops it.
  sel_.RemoveConfsToTest({0});
  sel_.LoadAvailableConfs(Bases({{"Аптека", "/b/pharmacy/1Cv7.MD"}}));
  EXPECT_EQ(Utf8(sel_.Entries()), (std::vector<std::string>{"Аптека|/b/pharmacy/1Cv7.MD", "Конфигурация №1|/hand/one.md"}));
}

TEST_F(SelectionTest, RestoreAndRemove) {
  // Stored paths come back in order; gone files and empty names are dropped without a word.
  sel_.RestoreConfsToTest({"/hand/two.md", "", "/b/trade/1Cv7.MD", "/hand/gone.md", "/hand/one.md", "?"}, host_);
  EXPECT_TRUE(host_.warnings.empty());
  EXPECT_EQ(Utf8(sel_.ConfsToTest()), (std::vector<std::string>{"Конфигурация №1", "Конфигурация №2", "Торговля"}));
  EXPECT_EQ(sel_.PathOf(Utf8ToCp1251("Конфигурация №1")), "/hand/two.md");
  EXPECT_EQ(sel_.ConfsToTestPaths(), (std::vector<std::string>{"/hand/two.md", "/hand/one.md", "/b/trade/1Cv7.MD"}));
  // Restoring again (every page change does) adds nothing twice.
  sel_.RestoreConfsToTest({"/hand/two.md", "/b/trade/1Cv7.MD", "/hand/one.md"}, host_);
  EXPECT_EQ(sel_.ConfsToTest().size(), 3u);

  sel_.RemoveConfsToTest({2, 0, 2, 7});
  EXPECT_EQ(Utf8(sel_.ConfsToTest()), (std::vector<std::string>{"Конфигурация №2"}));
  sel_.RemoveConfsToTest({0});
  EXPECT_TRUE(sel_.ConfsToTest().empty());
  EXPECT_EQ(sel_.Entries().size(), 5u) << "removing titles keeps their entries";
  // A removed base comes back with the next restore; a removed hand title does not, while its entry
  // is still known (the restore finds the path and keeps the title, but only registry items are added).
  sel_.RestoreConfsToTest({"/b/trade/1Cv7.MD", "/hand/one.md"}, host_);
  EXPECT_EQ(Utf8(sel_.ConfsToTest()), (std::vector<std::string>{"Торговля"}));
}

TEST_F(SelectionTest, SortedWithoutRegardToCase) {
  sel_.LoadAvailableConfs(Bases({{"бета", "/hand/one.md"}, {"Альфа", "/hand/two.md"}, {"БЕТА 2", "/hand/three.md"}}));
  sel_.AddAvailable(2, false, host_);
  sel_.AddAvailable(0, false, host_);
  sel_.AddAvailable(1, false, host_);
  EXPECT_EQ(Utf8(sel_.ConfsToTest()), (std::vector<std::string>{"Альфа", "бета", "БЕТА 2"}));
  EXPECT_TRUE(sel_.HoldsConfToTest(Utf8ToCp1251("БЕТА")));
}

}  // namespace
}  // namespace qw
