// Protects the configuration page as the user works it: the platform's list sorted without regard to
// case, the path of the clicked item, adding twice adds once (double-click, Enter, Add), files chosen
// by hand numbered "Конфигурация №", the file of a registered base chosen by hand keeping the
// platform's title, missing files reported only when the user asked, the delete rules, and the list
// stored on Next ("0" alone after deleting all but one) and brought back after every page change.
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <fstream>

#include "registry/registry.h"
#include "registry/wizard_settings.h"
#include "storage/cp1251.h"
#include "wizard_fixture.h"

namespace qw::test {
namespace {

namespace fs = std::filesystem;

class ConfigsPageTest : public WizardTest {
 protected:
  void SetUp() override {
    RegisterBase("C:\\1C\\Z\\", "Зарплата");
    RegisterBase("C:\\1C\\T2\\", "торговля 2");  // small letters: among the capitals of its letter
    // (sorted by title, "|" and folder: the blank of "торговля 2" comes before the "|" of "Торговля|")
    RegisterBase("C:\\1C\\T1\\", "Торговля");
    RegisterBase("C:\\1C\\B\\", "Бухгалтерия");
    RegisterBase("C:\\1C\\Gone\\", "Архив");     // its file is gone
    for (const char* sub : {"1C/Z", "1C/T2", "1C/T1", "1C/B"}) WriteConfiguration(DriveC(sub) / "1Cv7.MD");
    hand1_ = dir_.path() / "hand" / "one.MD";
    hand2_ = dir_.path() / "hand" / "two.md";
    fs::create_directories(hand1_.parent_path());
    WriteConfiguration(hand1_);
    WriteConfiguration(hand2_);
  }
  std::string Mapped(const std::string& sub) { return Utf8Of(fs::canonical(prefix_ / "drive_c") / U8Path(sub)); }
  void ChooseByHand(const fs::path& file) {
    dialogs_.files = {QString::fromStdString(Utf8Of(file))};
    form().AddManually->click();
  }
  void DoubleClick(int row) {
    QListWidget* list = form().AvalableConfs;
    list->setCurrentRow(row);
    const QRect r = list->visualItemRect(list->item(row));
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, r.center());
  }
  std::vector<std::string> Stored() {
    std::vector<std::string> out;
    for (const std::string& p : ReadStoredConfs(*system_.registry)) out.push_back(Cp1251ToUtf8(p));
    return out;
  }
  fs::path hand1_, hand2_;
};

TEST_F(ConfigsPageTest, PlatformListAndAdding) {
  TForm1& f = OpenForm();
  ClickNext();
  EXPECT_EQ(Items("AvalableConfs"), (std::vector<std::string>{"Архив", "Бухгалтерия", "Зарплата", "торговля 2", "Торговля"}));
  EXPECT_FALSE(f.Add->isEnabled());

  f.AvalableConfs->setCurrentRow(4);  // a click
  EXPECT_EQ(f.Path->text().toStdString(), Mapped("1C/T1/1Cv7.MD"));
  EXPECT_TRUE(f.Add->isEnabled());

  DoubleClick(4);
  DoubleClick(4);
  EXPECT_EQ(Items("ConfsToTest"), (std::vector<std::string>{"Торговля"})) << "double-clicking twice adds once";

  f.AvalableConfs->setCurrentRow(0);
  QTest::keyClick(f.AvalableConfs, Qt::Key_Return);  // Enter adds the current item
  EXPECT_EQ(dialogs_.TakeWarnings(),
            (std::vector<std::string>{"Файл конфигурации " + Mapped("1C/Gone/1Cv7.MD") + " не найден."}));
  f.AvalableConfs->setCurrentRow(3);
  QTest::keyClick(f.AvalableConfs, Qt::Key_Enter);
  EXPECT_EQ(Items("ConfsToTest"), (std::vector<std::string>{"Торговля", "торговля 2"}));

  // Add takes every selected item in list order.
  f.AvalableConfs->clearSelection();
  for (int row : {1, 2, 4}) f.AvalableConfs->item(row)->setSelected(true);
  f.Add->click();
  EXPECT_EQ(Items("ConfsToTest"), (std::vector<std::string>{"Бухгалтерия", "Зарплата", "Торговля", "торговля 2"}));
  EXPECT_TRUE(dialogs_.warnings.empty());
}

TEST_F(ConfigsPageTest, FilesChosenByHand) {
  TForm1& f = OpenForm();
  ClickNext();
  ChooseByHand(hand1_);
  ChooseByHand(hand2_);
  ChooseByHand(hand1_);  // again: nothing
  EXPECT_EQ(Items("ConfsToTest"), (std::vector<std::string>{"Конфигурация №1", "Конфигурация №2"}));
  ChooseByHand(dir_.path() / "hand" / "missing.md");
  EXPECT_EQ(dialogs_.TakeWarnings(),
            (std::vector<std::string>{"Файл конфигурации " + Utf8Of(dir_.path() / "hand" / "missing.md") + " не найден."}));
  dialogs_.files = {std::nullopt};  // cancelled
  f.AddManually->click();
  EXPECT_EQ(f.ConfsToTest->count(), 2);

  // The file of a registered base keeps the platform's title; its item becomes current as if clicked.
  ChooseByHand(fs::canonical(prefix_ / "drive_c") / "1C" / "B" / "1Cv7.MD");
  EXPECT_EQ(Items("ConfsToTest"), (std::vector<std::string>{"Бухгалтерия", "Конфигурация №1", "Конфигурация №2"}));
  EXPECT_EQ(f.AvalableConfs->currentRow(), 1);
  EXPECT_EQ(f.Path->text().toStdString(), Mapped("1C/B/1Cv7.MD"));
  EXPECT_TRUE(f.Add->isEnabled());

  f.ConfsToTest->setCurrentRow(2);  // a click shows the path
  EXPECT_EQ(f.Path2->text().toStdString(), Utf8Of(hand2_));
  EXPECT_TRUE(f.Delete->isEnabled());
}

TEST_F(ConfigsPageTest, RemovingAndTheStoredList) {
  TForm1& f = OpenForm();
  ClickNext();
  for (int row : {1, 2, 4}) f.AvalableConfs->item(row)->setSelected(true);
  f.AvalableConfs->setCurrentRow(1, QItemSelectionModel::NoUpdate);
  f.Add->click();
  ChooseByHand(hand1_);
  ASSERT_EQ(f.ConfsToTest->count(), 4);

  // Removed by Back before Next stored the change: the restore after the page change brings it back.
  ClickNext();
  EXPECT_EQ(Stored(), (std::vector<std::string>{Mapped("1C/B/1Cv7.MD"), Mapped("1C/Z/1Cv7.MD"), Utf8Of(hand1_),
                                                Mapped("1C/T1/1Cv7.MD")}));
  ClickBack();
  f.ConfsToTest->setCurrentRow(0);
  emit f.ConfsToTest->itemDoubleClicked(f.ConfsToTest->item(0));  // removes "Бухгалтерия"
  EXPECT_EQ(f.ConfsToTest->count(), 3);
  ClickBack();
  ClickNext();
  EXPECT_EQ(Items("ConfsToTest"), (std::vector<std::string>{"Бухгалтерия", "Зарплата", "Конфигурация №1", "Торговля"}));

  // Delete removes the selected ones; the last removal disables Delete and shows "?".
  f.ConfsToTest->clearSelection();
  for (int row : {0, 1, 2}) f.ConfsToTest->item(row)->setSelected(true);
  f.ConfsToTest->setCurrentRow(3, QItemSelectionModel::NoUpdate);
  f.Delete->click();
  EXPECT_EQ(Items("ConfsToTest"), (std::vector<std::string>{"Торговля"}));
  EXPECT_TRUE(f.Delete->isEnabled());
  ClickNext();
  auto sub = system_.registry->OpenKey(Hive::LocalMachine, SettingsKeyPath() + "\\ConfsToTest", false);
  ASSERT_NE(sub, nullptr);
  EXPECT_EQ(sub->ValueNames(), (std::vector<std::string>{"0"})) << "exactly the value 0 is left";
  ClickBack();
  f.ConfsToTest->setCurrentRow(0);
  emit f.ConfsToTest->itemDoubleClicked(f.ConfsToTest->item(0));
  EXPECT_EQ(f.ConfsToTest->count(), 0);
  EXPECT_FALSE(f.Delete->isEnabled());
  EXPECT_EQ(f.Path2->text().toStdString(), "?");

  // The next start of the program brings the stored list back; a stored file that is gone is
  // dropped without a word, and hand titles are numbered afresh.
  CloseForm();
  ASSERT_TRUE(SaveConfsToTest(*system_.registry, {Utf8ToCp1251(Utf8Of(hand2_)), Utf8ToCp1251(Mapped("1C/Gone/1Cv7.MD")),
                                                  Utf8ToCp1251(Utf8Of(hand1_))}));
  OpenForm();
  ClickNext();
  EXPECT_EQ(Items("ConfsToTest"), (std::vector<std::string>{"Конфигурация №1", "Конфигурация №2"}));
  EXPECT_TRUE(dialogs_.warnings.empty());
  form().ConfsToTest->setCurrentRow(0);
  EXPECT_EQ(form().Path2->text().toStdString(), Utf8Of(hand2_));
}

TEST_F(WizardTest, NoPlatformList) {
  const fs::path hand = dir_.path() / "only.md";
  WriteConfiguration(hand);
  TForm1& f = OpenForm();
  ClickNext();
  EXPECT_EQ(f.AvalableConfs->count(), 0);
  dialogs_.files = {QString::fromStdString(Utf8Of(hand))};
  f.AddManually->click();
  EXPECT_EQ(Items("ConfsToTest"), (std::vector<std::string>{"Конфигурация №1"}));
  ClickNext();
  EXPECT_EQ(Page(), TForm1::kSettingsTab);
}

TEST_F(WizardTest, PlatformListThatCannotBeRead) {
  RegisterBase("C:\\1C\\A\\", "A");
  std::ofstream(prefix_ / "user.reg", std::ios::app) << "\"C:\\\\1C\\\\Bad\\\\\"=dword:00000005\n";
  TForm1& f = OpenForm();
  ClickNext();
  EXPECT_EQ(dialogs_.TakeWarnings(), (std::vector<std::string>{"Invalid data type for 'C:\\1C\\Bad\\'"}));
  EXPECT_EQ(f.AvalableConfs->count(), 0);
  EXPECT_EQ(Page(), TForm1::kConfigs);
}

}  // namespace
}  // namespace qw::test
