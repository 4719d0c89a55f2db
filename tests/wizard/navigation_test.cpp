// Protects the window's frame and its navigation: the start states of every control, the validations
// of Next in their order with their messages, Back and Next enabling on every page, the close
// question (No keeps everything, Yes closes and empties the tree; Esc and Exit ask it too), and that
// during a check run the window takes no input and cannot be closed while it keeps handling events.
#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <filesystem>

#include "engine/check_options.h"
#include "wizard/qt_text.h"
#include "wizard/run_display.h"
#include "wizard_fixture.h"

namespace qw::test {
namespace {

std::string Text(const QLabel* l) { return l->text().toStdString(); }
std::string Text(const QAbstractButton* b) { return b->text().toStdString(); }

TEST_F(WizardTest, StartStates) {
  TForm1& f = OpenForm();
  EXPECT_EQ(f.windowTitle().toStdString(), "Quorvane Wizard v1.03.3.");
  EXPECT_EQ(f.size(), QSize(939, 672));
  EXPECT_EQ(f.minimumSize(), f.maximumSize()) << "fixed size";
  EXPECT_FALSE(f.windowFlags() & Qt::WindowMaximizeButtonHint);
  EXPECT_TRUE(f.windowFlags() & Qt::WindowMinimizeButtonHint);

  std::vector<std::string> pages, tabs;
  for (int i = 0; i < f.PageControl1->count(); ++i) {
    pages.push_back(f.PageControl1->widget(i)->objectName().toStdString());
    tabs.push_back(f.PageControl1->widget(i)->windowTitle().toStdString());
  }
  EXPECT_EQ(pages, (std::vector<std::string>{"Wellcome", "Configs", "SettingsTab", "GetReady", "ResultTab"}));
  EXPECT_EQ(tabs, (std::vector<std::string>{"Приветствие", "Конфигурации", "Установки", "GetReady", "ResultTab"}));
  EXPECT_EQ(Page(), 0);

  EXPECT_EQ(Text(f.Exit), "&Выход");
  EXPECT_EQ(Text(f.Back), "&<< Назад");
  EXPECT_EQ(Text(f.Next), "Далее &>>");
  EXPECT_FALSE(f.Back->isEnabled());
  EXPECT_TRUE(f.Next->isEnabled());
  EXPECT_EQ(f.focusWidget(), f.Exit) << "Exit has the focus when the window opens";

  EXPECT_EQ(Text(f.Start), "Вас приветствует Quorvane Wizard v1.03.3.");
  EXPECT_EQ(Text(f.Label10), "Внимание, нажав на кнопку \"Далее\", вы соглашаетесь с нижеследующим:");
  const QString terms = f.Memo1->toPlainText();
  EXPECT_TRUE(terms.section('\n', 0, 0).endsWith(" Quorvane Wizard")) << terms.section('\n', 0, 0).toStdString();
  EXPECT_TRUE(f.Memo1->isReadOnly());
  EXPECT_TRUE(f.Memo2->isReadOnly());
  EXPECT_EQ(f.Memo2->focusPolicy(), Qt::NoFocus);
  EXPECT_EQ(f.Image1->width(), f.PageControl1->x() - 4);
  EXPECT_FALSE(f.Label7->isVisible());

  EXPECT_FALSE(f.Add->isEnabled());
  EXPECT_FALSE(f.Delete->isEnabled());
  EXPECT_EQ(Text(f.Add), " &Добавить");
  EXPECT_EQ(f.Add->toolTip().toStdString(), "Добавить из доступных конфигураций в конфигурации для проверки");
  EXPECT_EQ(f.Delete->toolTip().toStdString(), "Удалить из конфигураций для проверки");
  EXPECT_EQ(f.AddManually->toolTip().toStdString(), "Открыть окно выбора конфигурации вручную");
  EXPECT_EQ(Text(f.Path), "?");
  EXPECT_EQ(Text(f.Path2), "?");

  ASSERT_EQ(f.OptionsList->count(), CheckOptions::kCount);
  for (int i = 0; i < CheckOptions::kCount; ++i) {
    EXPECT_EQ(f.OptionsList->item(i)->checkState(), Qt::Checked) << i;
    EXPECT_EQ(ToCp1251(f.OptionsList->item(i)->text()), CheckOptions::Text(i)) << i;
  }
  EXPECT_EQ(f.GroupBox1->title().toStdString(), " Поиск ошибок ");
  EXPECT_FALSE(f.SymbolsFiles->isEditable());
  EXPECT_EQ(f.SymbolsFiles->count(), 0) << "filled when the settings page is entered";
  EXPECT_EQ(Text(f.Symbols), "?");
  EXPECT_EQ(Text(f.PackConf), "&Упаковывать конфигурацию, если не будет ошибок");
  EXPECT_EQ(Text(f.SaveReport), "&Сохранить отчеты в каталог:");
  EXPECT_FALSE(f.PackConf->isChecked());
  EXPECT_FALSE(f.SaveReport->isChecked());
  EXPECT_FALSE(f.Button1->isEnabled());
  EXPECT_FALSE(f.ReportPath->isEnabled());
  EXPECT_EQ(Text(f.ReportPath), "?");
  EXPECT_TRUE(f.GroupBox2->isHidden());
  EXPECT_EQ(f.GroupBox2->title().toStdString(), " Процесс проверки ");
  EXPECT_EQ(Text(f.Label5), "Результаты проверки:");
}

TEST_F(WizardTest, ValidationsInTheirOrder) {
  RegisterBase("C:\\1C\\Trade\\", "Торговля");
  WriteConfiguration(DriveC("1C/Trade") / "1Cv7.MD");
  TForm1& f = OpenForm();

  ClickNext();  // the welcome page asks nothing
  EXPECT_EQ(Page(), TForm1::kConfigs);
  EXPECT_TRUE(f.Back->isEnabled());
  EXPECT_TRUE(dialogs_.warnings.empty());

  ClickNext();
  EXPECT_EQ(Page(), TForm1::kConfigs);
  EXPECT_EQ(dialogs_.TakeWarnings(), (std::vector<std::string>{"Не выбрано ни одной конфигурации для проверки!"}));

  f.AvalableConfs->setCurrentRow(0);
  emit f.AvalableConfs->itemDoubleClicked(f.AvalableConfs->item(0));
  ClickNext();
  EXPECT_EQ(Page(), TForm1::kSettingsTab);

  // Every item off (the headers take their members along), and no allowed-symbols file chosen.
  for (int header : {0, 3, 7, 9, 13, 15, 17, 19, 21}) f.OptionsList->item(header)->setCheckState(Qt::Unchecked);
  EXPECT_EQ(f.Options().CheckedCount(), 0);
  EXPECT_EQ(f.SymbolsFiles->currentIndex(), -1);
  ClickNext();
  EXPECT_EQ(dialogs_.TakeWarnings(), (std::vector<std::string>{"Не выбрано ни одной ошибки для проверки!"}))
      << "only the first refusal is shown";

  f.OptionsList->item(13)->setCheckState(Qt::Checked);
  ClickNext();
  EXPECT_EQ(dialogs_.TakeWarnings(), (std::vector<std::string>{"Не выбран файл допустимых национальных символов."}));

  SelectSymbols("Russian.sbl");
  EXPECT_EQ(Text(f.Symbols), "Русский алфавит (Windows-1251), Версия 1.0, Copyright (C) Quorvane Wizard");
  f.SaveReport->setChecked(true);
  EXPECT_TRUE(f.Button1->isEnabled());
  EXPECT_TRUE(f.ReportPath->isEnabled());
  ClickNext();
  EXPECT_EQ(dialogs_.TakeWarnings(), (std::vector<std::string>{"Не выбрано имя файла для сохранения отчета."}));
  EXPECT_EQ(Page(), TForm1::kSettingsTab);

  f.SaveReport->setChecked(false);  // the folder is then not looked at
  EXPECT_FALSE(f.Button1->isEnabled());
  ClickNext();
  EXPECT_EQ(Page(), TForm1::kGetReady);
  EXPECT_TRUE(dialogs_.warnings.empty());

  // Back, then Next again: the same titles, Back disabled only on the first page.
  ClickBack();
  ClickBack();
  EXPECT_EQ(Page(), TForm1::kConfigs);
  EXPECT_EQ(Items("ConfsToTest"), (std::vector<std::string>{"Торговля"}));
  ClickNext();
  ClickBack();
  EXPECT_EQ(Items("ConfsToTest"), (std::vector<std::string>{"Торговля"}));
  ClickBack();
  EXPECT_EQ(Page(), TForm1::kWellcome);
  EXPECT_FALSE(f.Back->isEnabled());
  ClickBack();  // nothing to go back to
  EXPECT_EQ(Page(), TForm1::kWellcome);
  EXPECT_TRUE(f.Next->isEnabled());
}

TEST_F(WizardTest, CloseQuestion) {
  TForm1& f = OpenForm();
  ClickNext();
  f.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&f));

  dialogs_.close_answers = {false, false, false};
  EXPECT_FALSE(f.close());
  QTest::keyClick(&f, Qt::Key_Escape);  // Esc presses Exit
  f.Exit->click();
  EXPECT_EQ(dialogs_.close_questions, 3);
  EXPECT_TRUE(f.isVisible());
  EXPECT_EQ(Page(), TForm1::kConfigs) << "No keeps the page";
  EXPECT_TRUE(f.isEnabled());

  dialogs_.close_answers = {true};
  f.Exit->click();
  EXPECT_EQ(dialogs_.close_questions, 4);
  EXPECT_FALSE(f.isVisible());
  EXPECT_TRUE(f.Tree().Empty());
}

TEST_F(WizardTest, ClosingClearsTheTreeWithProgress) {
  // Thirteen configurations whose files are gone by the run: 26 nodes, so the clearing shows its
  // progress in Label7 once (at 25 nodes left), with the tree view hidden meanwhile.
  TForm1& f = OpenForm();
  ClickNext();
  std::vector<std::filesystem::path> files;
  for (int i = 0; i < 13; ++i) {
    files.push_back(dir_.path() / ("c" + std::to_string(i) + ".md"));
    WriteConfiguration(files.back());
    dialogs_.files = {QString::fromStdString(Utf8Of(files.back()))};
    f.AddManually->click();
  }
  ClickNext();
  SelectSymbols("Russian.sbl");
  ClickNext();
  for (const auto& file : files) std::filesystem::remove(file);
  ClickNext();
  ASSERT_EQ(f.Tree().NodeCount(), 26);

  bool tree_hidden_meanwhile = false;
  dialogs_.close_answers = {true};
  QTest::qWait(RunDisplay::kRepaintIntervalMs + 20);  // the user reads the report a moment
  // The progress repaint handles pending events: a zero timer sees the state in the middle.
  QTimer::singleShot(0, &f, [&] { tree_hidden_meanwhile = f.TreeView1->isHidden() && f.Label7->isVisible(); });
  EXPECT_TRUE(f.close());
  EXPECT_TRUE(tree_hidden_meanwhile);
  EXPECT_EQ(f.Label7->text().toStdString(), "Рубим ветки у дерева отчета: 25");
  EXPECT_TRUE(f.Label7->isHidden());
  EXPECT_FALSE(f.TreeView1->isHidden());
  EXPECT_TRUE(f.Tree().Empty());
}

TEST_F(WizardTest, NoInputDuringTheRun) {
  RegisterBase("C:\\1C\\Trade\\", "Торговля");
  WriteConfiguration(DriveC("1C/Trade") / "1Cv7.MD");
  TForm1& f = OpenForm();
  ClickNext();
  f.AvalableConfs->setCurrentRow(0);
  f.Add->click();
  ClickNext();
  SelectSymbols("Russian.sbl");
  ClickNext();
  ASSERT_EQ(Page(), TForm1::kGetReady);

  // Fires from the run's first repaint point: the window handles its events, but a click on Back,
  // the Esc key and a close request change nothing.
  bool fired = false, running = false;
  QSignalSpy back_clicks(f.Back, &QPushButton::clicked);
  QSignalSpy exit_clicks(f.Exit, &QPushButton::clicked);
  QTimer::singleShot(0, &f, [&] {
    fired = true;
    running = f.Running();
    EXPECT_TRUE(f.GroupBox2->isVisible());
    QTest::mouseClick(f.Back, Qt::LeftButton);
    QTest::keyClick(&f, Qt::Key_Escape);
    EXPECT_FALSE(f.close());
  });
  ClickNext();
  EXPECT_TRUE(fired) << "events are handled during the run: the window does not freeze";
  EXPECT_TRUE(running);
  EXPECT_EQ(back_clicks.count(), 0) << "the click was dropped";
  EXPECT_EQ(exit_clicks.count(), 0) << "Esc was dropped";
  EXPECT_EQ(dialogs_.close_questions, 0);
  EXPECT_EQ(Page(), TForm1::kResultTab);
  EXPECT_TRUE(f.isVisible());
  EXPECT_FALSE(f.Running());
  QApplication::processEvents();  // nothing was queued either
  EXPECT_EQ(back_clicks.count(), 0);
  EXPECT_EQ(Page(), TForm1::kResultTab);
}

}  // namespace
}  // namespace qw::test
