// Protects the stored settings: a first run creates the key and keeps every start value; a second run
// brings back what was saved; a missing boolean or a value of the wrong type ends the reading there;
// the list of configurations is replaced as a whole ("0" alone after deleting all but one); values
// of the key the program does not know are left alone.
#include <gtest/gtest.h>

#include <functional>

#include "registry/file_registry.h"
#include "registry/wizard_settings.h"
#include "storage/cp1251.h"
#include "support/fixture_builder.h"

namespace qw {
namespace {

class SettingsTest : public ::testing::Test {
 protected:
  SettingsTest() : reg_(dir_.File("registry.reg")) {}
  std::unique_ptr<RegistryKey> Key() { return reg_.OpenKey(Hive::LocalMachine, SettingsKeyPath(), false); }

  test::TempDir dir_;
  FileRegistry reg_;
};

TEST_F(SettingsTest, FirstRunThenSecondRun) {
  EXPECT_EQ(SettingsKeyPath(), "Software\\Kvellin\\Quorvane Wizard");
  WizardSettings first;
  ASSERT_TRUE(LoadSettings(reg_, first, "/usr/bin/quorvane-wizard"));
  for (int i = 0; i < CheckOptions::kCount; ++i) EXPECT_TRUE(first.options.IsChecked(i)) << i;
  EXPECT_EQ(first.national_symbols, "");
  EXPECT_EQ(first.report_path, "?");
  EXPECT_FALSE(first.save_report);
  EXPECT_FALSE(first.pack_conf);
  EXPECT_EQ(Key()->ValueNames(), (std::vector<std::string>{"VerId", "AppPath"}));
  EXPECT_EQ(ReadString(*Key(), "VerId"), std::optional<std::string>("1.03.3"));

  // The user's choices, saved on leaving the settings page.
  first.options.SetChecked(0, false);
  first.options.SetChecked(14, false);
  first.report_path = Utf8ToCp1251("/home/admin/Отчеты/");
  first.save_report = true;
  first.pack_conf = true;
  ASSERT_TRUE(SaveSettings(reg_, first, "Russian.SBL"));
  std::vector<std::string> names = Key()->ValueNames();
  EXPECT_EQ(names.size(), 2u + 22u + 4u) << "every value of the table exists";

  WizardSettings second;
  ASSERT_TRUE(LoadSettings(reg_, second, "/usr/bin/quorvane-wizard"));
  for (int i = 0; i < CheckOptions::kCount; ++i) EXPECT_EQ(second.options.IsChecked(i), i != 0 && i != 14) << i;
  EXPECT_EQ(second.national_symbols, "russian.sbl") << "remembered in lower case";
  EXPECT_EQ(second.report_path, Utf8ToCp1251("/home/admin/Отчеты/"));
  EXPECT_TRUE(second.save_report);
  EXPECT_TRUE(second.pack_conf);
  EXPECT_EQ(ReadString(*Key(), "NationalSymbols"), std::optional<std::string>("Russian.SBL")) << "stored as listed";
}

TEST_F(SettingsTest, ReadingEndsAtAMissingOrWrongValue) {
  WizardSettings saved;
  saved.options = CheckOptions();
  for (int i = 0; i < CheckOptions::kCount; ++i) saved.options.SetChecked(i, false);
  saved.report_path = "/r/";
  saved.save_report = true;
  saved.pack_conf = true;
  WizardSettings start;
  LoadSettings(reg_, start, "app");  // creates the key

  struct Case {
    const char* what;
    std::function<void(RegistryKey&)> damage;
    int options_read;  // options 0 .. options_read-1 come back unchecked; the rest keep the start value
    const char* symbols;
    const char* report_path;
    bool save_report, pack_conf;
  };
  const Case cases[] = {
      {"nothing damaged", [](RegistryKey&) {}, 22, "a.sbl", "/r/", true, true},
      {"Options5 missing", [](RegistryKey& k) { k.DeleteValue("Options5"); }, 5, "", "?", false, false},
      {"Options0 a string", [](RegistryKey& k) { WriteString(k, "Options0", "0"); }, 0, "", "?", false, false},
      {"NationalSymbols a DWORD", [](RegistryKey& k) { WriteBool(k, "NationalSymbols", true); }, 22, "", "?", false, false},
      {"NationalSymbols missing", [](RegistryKey& k) { k.DeleteValue("NationalSymbols"); }, 22, "", "/r/", true, true},
      {"ReportPath missing", [](RegistryKey& k) { k.DeleteValue("ReportPath"); }, 22, "a.sbl", "", true, true},
      {"SaveReport a string", [](RegistryKey& k) { WriteString(k, "SaveReport", "1"); }, 22, "a.sbl", "/r/", false, false},
      {"PackConf missing", [](RegistryKey& k) { k.DeleteValue("PackConf"); }, 22, "a.sbl", "/r/", true, false},
  };
  for (const Case& c : cases) {
    SaveSettings(reg_, saved, "A.sbl");
    c.damage(*Key());
    WizardSettings s;
    ASSERT_TRUE(LoadSettings(reg_, s, "app"));
    for (int i = 0; i < CheckOptions::kCount; ++i) EXPECT_EQ(s.options.IsChecked(i), i >= c.options_read) << c.what << " " << i;
    EXPECT_EQ(s.national_symbols, c.symbols) << c.what;
    EXPECT_EQ(s.report_path, c.report_path) << c.what;
    EXPECT_EQ(s.save_report, c.save_report) << c.what;
    EXPECT_EQ(s.pack_conf, c.pack_conf) << c.what;
  }
}

TEST_F(SettingsTest, NoKeyNoSettings) {
  // A registry that cannot create the key: start values, and nothing saved.
  FileRegistry broken(dir_.path());  // a folder where the file should be
  WizardSettings s;
  EXPECT_FALSE(LoadSettings(broken, s, "app"));
  EXPECT_TRUE(s.options.IsChecked(0));
  EXPECT_FALSE(SaveSettings(broken, s, "a.sbl"));
  EXPECT_FALSE(SaveConfsToTest(broken, {"/a"}));
  EXPECT_TRUE(ReadStoredConfs(broken).empty());
  // SaveSettings and SaveConfsToTest only open the key, never create it.
  EXPECT_FALSE(SaveSettings(reg_, s, "a.sbl"));
  EXPECT_FALSE(SaveConfsToTest(reg_, {"/a"}));
  EXPECT_EQ(Key(), nullptr);
}

TEST_F(SettingsTest, ConfsToTestList) {
  WizardSettings s;
  LoadSettings(reg_, s, "app");
  EXPECT_TRUE(ReadStoredConfs(reg_).empty()) << "no subkey yet";
  ASSERT_TRUE(SaveConfsToTest(reg_, {"/b/1.md", "?", Utf8ToCp1251("/b/Торговля/1Cv7.MD")}));
  EXPECT_EQ(ReadStoredConfs(reg_), (std::vector<std::string>{"/b/1.md", "?", Utf8ToCp1251("/b/Торговля/1Cv7.MD")}));
  ASSERT_TRUE(SaveConfsToTest(reg_, {"/b/only.md"}));
  auto sub = Key()->OpenSubKey("ConfsToTest", false);
  ASSERT_NE(sub, nullptr);
  EXPECT_EQ(sub->ValueNames(), (std::vector<std::string>{"0"})) << "exactly the value 0 is left";
  EXPECT_EQ(ReadStoredConfs(reg_), (std::vector<std::string>{"/b/only.md"}));

  // Written by hand: names out of order, a gap and a DWORD. As many values as there are are read, by
  // the names 0, 1, ...; a missing or non-string one reads as empty text.
  for (const auto& n : sub->ValueNames()) sub->DeleteValue(n);
  WriteString(*sub, "2", "/c");
  WriteString(*sub, "0", "/a");
  WriteBool(*sub, "1", true);
  WriteString(*sub, "5", "/never read");
  EXPECT_EQ(ReadStoredConfs(reg_), (std::vector<std::string>{"/a", "", "/c", ""}));

  // Other values of the key are left alone by every write.
  WriteString(*Key(), "SomethingElse", "kept");
  SaveSettings(reg_, s, "a.sbl");
  SaveConfsToTest(reg_, {});
  EXPECT_EQ(ReadString(*Key(), "SomethingElse"), std::optional<std::string>("kept"));
  EXPECT_TRUE(Key()->OpenSubKey("ConfsToTest", false)->ValueNames().empty());
}

}  // namespace
}  // namespace qw
