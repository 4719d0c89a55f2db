// Protects the settings page and what is stored from it: the grouping rule of the options list (a
// header sets its members, a member only itself, a restore applies no rule), the first and the second
// run of the program, the wrong-type rule at start-up, the allowed-symbols file remembered in any
// letter case and the one that has gone, the report folder with one closing separator, and a write
// the registry refuses.
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <fstream>

#include "registry/registry.h"
#include "registry/wizard_settings.h"
#include "storage/cp1251.h"
#include "wizard_fixture.h"

namespace qw::test {
namespace {

namespace fs = std::filesystem;

class SettingsPageTest : public WizardTest {
 protected:
  void SetUp() override {
    hand_ = dir_.path() / "hand.md";
    WriteConfiguration(hand_);
  }
  // Opens the window and walks to the settings page with one configuration chosen.
  TForm1& ToSettings() {
    TForm1& f = OpenForm();
    ClickNext();
    if (f.ConfsToTest->count() == 0) {
      dialogs_.files = {QString::fromStdString(Utf8Of(hand_))};
      f.AddManually->click();
    }
    ClickNext();
    EXPECT_EQ(Page(), TForm1::kSettingsTab);
    return f;
  }
  std::vector<bool> Checks() {
    std::vector<bool> out;
    for (int i = 0; i < form().OptionsList->count(); ++i) out.push_back(form().OptionsList->item(i)->checkState() == Qt::Checked);
    return out;
  }
  std::unique_ptr<RegistryKey> Key() { return system_.registry->OpenKey(Hive::LocalMachine, SettingsKeyPath(), false); }
  fs::path hand_;
};

TEST_F(SettingsPageTest, GroupingRuleInTheList) {
  TForm1& f = ToSettings();
  auto toggle = [&](int i) {
    QListWidgetItem* item = f.OptionsList->item(i);
    item->setCheckState(item->checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
  };
  toggle(0);  // "Физическая целостность конфигурации:" off: items 1 and 2 follow, 3 does not
  std::vector<bool> expected(22, true);
  expected[0] = expected[1] = expected[2] = false;
  EXPECT_EQ(Checks(), expected);
  toggle(5);  // a member changes only itself
  expected[5] = false;
  EXPECT_EQ(Checks(), expected);
  toggle(3);  // its header off, then on: all its members follow
  toggle(3);
  expected[5] = true;
  EXPECT_EQ(Checks(), expected);
  toggle(21);  // standalone
  expected[21] = false;
  EXPECT_EQ(Checks(), expected);
  for (int i = 0; i < 22; ++i) EXPECT_EQ(f.Options().IsChecked(i), expected[static_cast<size_t>(i)]) << i;
}

TEST_F(SettingsPageTest, FirstRunThenSecondRun) {
  TForm1& f = ToSettings();
  // First run: the start values, and only VerId and AppPath stored so far.
  EXPECT_EQ(Checks(), std::vector<bool>(22, true));
  EXPECT_EQ(f.SymbolsFiles->currentIndex(), -1);
  EXPECT_EQ(Key()->ValueNames(), (std::vector<std::string>{"VerId", "AppPath"}));
  EXPECT_EQ(ReadString(*Key(), "AppPath"), std::optional<std::string>("/opt/quorvane/bin/quorvane-wizard"));

  f.OptionsList->item(0)->setCheckState(Qt::Unchecked);
  f.OptionsList->item(14)->setCheckState(Qt::Unchecked);
  SelectSymbols("Ukrainian.sbl");
  f.PackConf->setChecked(true);
  f.SaveReport->setChecked(true);
  dialogs_.folders = {QString::fromStdString(Utf8Of(dir_.path() / "Отчеты"))};
  f.Button1->click();
  const std::string folder = Utf8Of(dir_.path() / "Отчеты") + "/";
  EXPECT_EQ(f.ReportPath->text().toStdString(), folder);
  ClickNext();
  ASSERT_EQ(Page(), TForm1::kGetReady);
  EXPECT_EQ(Key()->ValueNames().size(), 2u + 22u + 4u) << "every value of the table exists";
  EXPECT_EQ(ReadString(*Key(), "NationalSymbols"), std::optional<std::string>("Ukrainian.sbl"));

  // Second run, the file now spelled in other letters: everything comes back.
  CloseForm();
  fs::rename(program_ / "Ukrainian.sbl", program_ / "UKRAINIAN.SBL");
  TForm1& g = OpenForm();
  std::vector<bool> expected(22, true);
  expected[0] = expected[1] = expected[2] = expected[14] = false;
  EXPECT_EQ(Checks(), expected);
  EXPECT_TRUE(g.PackConf->isChecked());
  EXPECT_TRUE(g.SaveReport->isChecked());
  EXPECT_TRUE(g.Button1->isEnabled()) << "a stored tick works as the user's";
  EXPECT_TRUE(g.ReportPath->isEnabled());
  EXPECT_EQ(g.ReportPath->text().toStdString(), folder);
  ClickNext();
  EXPECT_EQ(Items("ConfsToTest"), (std::vector<std::string>{"Конфигурация №1"}));
  ClickNext();
  ASSERT_EQ(Page(), TForm1::kSettingsTab);
  EXPECT_EQ(g.SymbolsFiles->currentText().toStdString(), "UKRAINIAN.SBL");
  EXPECT_TRUE(g.Symbols->text().startsWith(QString::fromUtf8("Украинский"))) << g.Symbols->text().toStdString();

  // Another pick, then Back and Settings again: the name read at start-up is chosen again.
  SelectSymbols("Russian.sbl");
  ClickBack();
  ClickNext();
  EXPECT_EQ(g.SymbolsFiles->currentText().toStdString(), "UKRAINIAN.SBL");
  EXPECT_EQ(g.SymbolsFiles->count(), 2) << "names are listed once";
}

TEST_F(SettingsPageTest, WrongTypeEndsTheReading) {
  {
    WizardSettings s;
    ASSERT_TRUE(LoadSettings(*system_.registry, s, "app"));
    s.report_path = "/r/";
    s.save_report = true;
    s.pack_conf = true;
    ASSERT_TRUE(SaveSettings(*system_.registry, s, "Russian.sbl"));
    WriteBool(*Key(), "Options3", false);   // a member-less pattern: header off, members on
    WriteString(*Key(), "SaveReport", "1");  // the wrong type: the reading ends here
  }
  TForm1& f = OpenForm();
  std::vector<bool> expected(22, true);
  expected[3] = false;
  EXPECT_EQ(Checks(), expected) << "a restore applies no grouping rule";
  EXPECT_EQ(f.ReportPath->text().toStdString(), "/r/");
  EXPECT_FALSE(f.SaveReport->isChecked());
  EXPECT_FALSE(f.Button1->isEnabled());
  EXPECT_FALSE(f.PackConf->isChecked()) << "read after the wrong value: keeps its start value";
}

TEST_F(SettingsPageTest, RememberedFileThatHasGone) {
  {
    WizardSettings s;
    LoadSettings(*system_.registry, s, "app");
    SaveSettings(*system_.registry, s, "Belarusian.sbl");
  }
  TForm1& f = ToSettings();
  EXPECT_EQ(f.SymbolsFiles->currentIndex(), -1);
  EXPECT_EQ(f.Symbols->text().toStdString(), "?");
  ClickNext();
  EXPECT_EQ(dialogs_.TakeWarnings(), (std::vector<std::string>{"Не выбран файл допустимых национальных символов."}));
  EXPECT_EQ(Page(), TForm1::kSettingsTab);
}

TEST_F(SettingsPageTest, UnknownFormatAndFolders) {
  std::ofstream(program_ / "Broken.sbl") << "only\r\nthree\r\nlines\r\n";
  TForm1& f = ToSettings();
  SelectSymbols("Russian.sbl");
  const QString header = f.Symbols->text();
  SelectSymbols("Broken.sbl");
  EXPECT_EQ(dialogs_.TakeWarnings(), (std::vector<std::string>{"Файл имеет неизвестный формат"}));
  EXPECT_EQ(f.Symbols->text(), header) << "the label keeps what it showed";

  f.SaveReport->setChecked(true);
  dialogs_.folders = {QString("/"), QString("/srv/reports/"), std::nullopt};
  f.Button1->click();
  EXPECT_EQ(f.ReportPath->text(), QString("/")) << "a root already ends with the separator";
  f.Button1->click();
  EXPECT_EQ(f.ReportPath->text(), QString("/srv/reports/"));
  f.Button1->click();  // cancelled: unchanged
  EXPECT_EQ(f.ReportPath->text(), QString("/srv/reports/"));
  f.SaveReport->setChecked(false);
  EXPECT_EQ(f.ReportPath->text(), QString("/srv/reports/")) << "unticking keeps the caption";
  EXPECT_FALSE(f.ReportPath->isEnabled());
}

// The registry as a user without rights sees it: keys open, every write is refused.
class RefusingRegistry : public Registry {
 public:
  explicit RefusingRegistry(Registry& inner) : inner_(inner) {}
  bool refuse = false;
  std::unique_ptr<RegistryKey> OpenKey(Hive hive, std::string_view path, bool create) override {
    std::unique_ptr<RegistryKey> key = inner_.OpenKey(hive, path, create);
    return key ? std::make_unique<Key>(std::move(key), refuse) : nullptr;
  }

 private:
  class Key : public RegistryKey {
   public:
    Key(std::unique_ptr<RegistryKey> inner, const bool& refuse) : inner_(std::move(inner)), refuse_(refuse) {}
    std::vector<std::string> ValueNames() override { return inner_->ValueNames(); }
    std::optional<RegistryValue> ReadValue(std::string_view name) override { return inner_->ReadValue(name); }
    void WriteValue(std::string_view name, const RegistryValue& value) override {
      if (refuse_) throw RegistryError("Failed to set data for '" + std::string(name) + "'");
      inner_->WriteValue(name, value);
    }
    void DeleteValue(std::string_view name) override {
      if (refuse_) throw RegistryError("Failed to delete value '" + std::string(name) + "'");
      inner_->DeleteValue(name);
    }
    std::unique_ptr<RegistryKey> OpenSubKey(std::string_view name, bool create) override {
      std::unique_ptr<RegistryKey> sub = inner_->OpenSubKey(name, create);
      return sub ? std::make_unique<Key>(std::move(sub), refuse_) : nullptr;
    }

   private:
    std::unique_ptr<RegistryKey> inner_;
    const bool& refuse_;
  };
  Registry& inner_;
};

TEST_F(SettingsPageTest, WriteRefusedByTheRegistry) {
  RefusingRegistry refusing(*system_.registry);
  registry_override_ = &refusing;
  TForm1& f = OpenForm();
  ClickNext();
  dialogs_.files = {QString::fromStdString(Utf8Of(hand_))};
  f.AddManually->click();
  refusing.refuse = true;
  ClickNext();  // storing the list is refused: the standard error box, and the page stays
  EXPECT_EQ(Page(), TForm1::kConfigs);
  EXPECT_EQ(dialogs_.errors, (std::vector<std::string>{"Failed to set data for '0'"}));
  dialogs_.errors.clear();

  refusing.refuse = false;
  ClickNext();
  SelectSymbols("Russian.sbl");
  refusing.refuse = true;
  ClickNext();
  EXPECT_EQ(Page(), TForm1::kSettingsTab);
  EXPECT_EQ(dialogs_.errors, (std::vector<std::string>{"Failed to set data for 'Options0'"}));
  dialogs_.errors.clear();
  refusing.refuse = false;
  ClickNext();
  EXPECT_EQ(Page(), TForm1::kGetReady);
  CloseForm();
}

}  // namespace
}  // namespace qw::test
