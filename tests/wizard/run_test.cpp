// Protects the whole road from the welcome page to the results: two configurations chosen from the
// platform's list (one file removed before the run), the tree as the run builds it in list order, the
// progress group reset afterwards, the report files written into the chosen folder, and a second run
// from the results page (Back, Next) that replaces the tree instead of adding to it.
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QTreeView>
#include <fstream>

#include "engine/messages.h"
#include "storage/cp1251.h"
#include "wizard/report_tree_model.h"
#include "wizard_fixture.h"

namespace qw::test {
namespace {

namespace fs = std::filesystem;

std::string ReadFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

TEST_F(WizardTest, FullRunOverTwoConfigurationsOneMissing) {
  // The bases as the platform registered them; the files as a user copied them (other letter case).
  RegisterBase("C:\\1C\\Trade\\", "Торговля");
  RegisterBase("C:\\1C\\Salary\\", "Зарплата");
  const fs::path trade = DriveC("1c/trade") / "1CV7.MD";
  const fs::path salary = DriveC("1c/salary") / "1Cv7.MD";
  WriteConfiguration(trade);
  WriteConfiguration(salary);
  const fs::path reports = dir_.path() / "reports";
  fs::create_directories(reports);

  TForm1& f = OpenForm();
  ClickNext();
  ASSERT_EQ(Items("AvalableConfs"), (std::vector<std::string>{"Зарплата", "Торговля"}));
  f.AvalableConfs->setCurrentRow(0);
  f.AvalableConfs->item(0)->setSelected(true);
  f.AvalableConfs->item(1)->setSelected(true);
  f.Add->click();
  EXPECT_EQ(Items("ConfsToTest"), (std::vector<std::string>{"Зарплата", "Торговля"}));
  ClickNext();
  SelectSymbols("Russian.sbl");
  f.SaveReport->setChecked(true);
  dialogs_.folders = {QString::fromStdString(Utf8Of(reports))};
  f.Button1->click();
  ClickNext();
  ASSERT_EQ(Page(), TForm1::kGetReady);

  fs::remove(salary);  // gone between the choice and the run
  ClickNext();
  ASSERT_EQ(Page(), TForm1::kResultTab);
  EXPECT_FALSE(f.Next->isEnabled());
  EXPECT_TRUE(f.Back->isEnabled());
  EXPECT_TRUE(f.GroupBox2->isHidden());
  EXPECT_FALSE(f.Label3->isHidden());
  EXPECT_EQ(f.ProgressBar1->value(), 0);
  EXPECT_EQ(f.ProgressBar2->value(), 0);
  EXPECT_EQ(Items("ListBox1"), (std::vector<std::string>{"Зарплата", "Торговля"}));
  EXPECT_EQ(f.ListBox1->selectedItems().size(), 2) << "every configuration of the run stays selected";
  EXPECT_TRUE(dialogs_.warnings.empty());

  const fs::path drive_c = fs::canonical(prefix_ / "drive_c");
  const ReportTree& tree = f.Tree();
  ASSERT_EQ(tree.TopLevelCount(), 2u);
  const ReportNode& first = tree.TopLevel(0);
  EXPECT_EQ(Cp1251ToUtf8(first.Text()), "Зарплата (" + Utf8Of(drive_c / "1c" / "salary" / "1Cv7.MD") + ")");
  ASSERT_EQ(first.ChildCount(), 1u) << "a missing file: the not-compound line only, no times";
  EXPECT_EQ(first.Child(0).Text(), msg::kNotCompound);
  EXPECT_EQ(first.Child(0).GetIcon(), Icon::RedLight);
  const ReportNode& second = tree.TopLevel(1);
  EXPECT_EQ(Cp1251ToUtf8(second.Text()), "Торговля (" + Utf8Of(drive_c / "1c" / "trade" / "1CV7.MD") + ")");
  EXPECT_EQ(second.GetIcon(), Icon::Documents);
  ASSERT_GE(second.ChildCount(), 2u);
  // The times come from the window's clock (the month's name follows the user's locale).
  const std::string start = Cp1251ToUtf8(second.Child(0).Text());
  const std::string end = Cp1251ToUtf8(second.Child(second.ChildCount() - 1).Text());
  EXPECT_TRUE(start.starts_with("Начало проверки: 05") && start.ends_with("2002 14:07:09")) << start;
  EXPECT_TRUE(end.starts_with("Окончание проверки: 05") && end.ends_with("2002 14:07:09")) << end;

  // The view shows the tree, the configuration lines opened.
  EXPECT_EQ(f.TreeView1->model()->rowCount(), 2);
  EXPECT_TRUE(f.TreeView1->isExpanded(f.TreeModel->index(1, 0)));
  EXPECT_FALSE(f.TreeView1->isHidden());
  EXPECT_TRUE(f.Label7->isHidden());

  // One report file per configuration, named after its title.
  const std::string header = msg::kReportHeaderLead + "Quorvane Wizard 1.03.3";
  for (const char* title : {"Зарплата", "Торговля"}) {
    const fs::path file = reports / U8Path(std::string(title) + ".log");
    ASSERT_TRUE(fs::exists(file)) << title;
    EXPECT_TRUE(ReadFile(file).starts_with(header)) << title;
  }
  EXPECT_NE(ReadFile(reports / U8Path("Зарплата.log")).find("\r\n\t" + msg::kNotCompound + "\r\n"), std::string::npos);

  // Back and Next again: a new run over the same choices replaces the tree.
  ClickBack();
  EXPECT_EQ(Page(), TForm1::kGetReady);
  EXPECT_TRUE(f.Next->isEnabled());
  WriteConfiguration(salary);
  ClickNext();
  ASSERT_EQ(Page(), TForm1::kResultTab);
  ASSERT_EQ(f.Tree().TopLevelCount(), 2u);
  EXPECT_GT(f.Tree().TopLevel(0).ChildCount(), 1u) << "the file is back and checked";
}

TEST_F(WizardTest, ReportFolderThatIsGone) {
  const fs::path hand = dir_.path() / "hand.md";
  WriteConfiguration(hand);
  TForm1& f = OpenForm();
  ClickNext();
  dialogs_.files = {QString::fromStdString(Utf8Of(hand))};
  f.AddManually->click();
  ClickNext();
  SelectSymbols("Russian.sbl");
  f.SaveReport->setChecked(true);
  dialogs_.folders = {QString::fromStdString(Utf8Of(dir_.path() / "gone"))};
  f.Button1->click();
  ClickNext();
  ClickNext();
  // One warning for the first file that cannot be created; the results page all the same.
  const std::vector<std::string> warnings = dialogs_.TakeWarnings();
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_TRUE(warnings[0].starts_with("Cannot create file ")) << warnings[0];
  EXPECT_EQ(Page(), TForm1::kResultTab);
  EXPECT_EQ(f.Tree().TopLevelCount(), 1u);
}

}  // namespace
}  // namespace qw::test
