// A window of the wizard for tests: a settings registry file and a Wine prefix in a temporary folder,
// allowed-symbols files in a program folder of its own, and dialogs that the test answers. Any box or
// dialog the test did not script fails the test instead of waiting for a click; at the end no window
// may be left open.
#pragma once

#include <gtest/gtest.h>

#include <QString>
#include <deque>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "registry/system_registry.h"
#include "support/fixture_builder.h"
#include "wizard/form1.h"
#include "wizard/wizard_dialogs.h"

namespace qw::test {

class ScriptedDialogs : public WizardDialogs {
 public:
  void Warning(QWidget*, const QString& text) override { warnings.push_back(text.toStdString()); }
  void Error(QWidget*, const QString& text) override { errors.push_back(text.toStdString()); }
  bool ConfirmClose(QWidget*) override;
  std::optional<QString> OpenConfigurationFile(QWidget*) override;
  std::optional<QString> ChooseReportFolder(QWidget*) override;

  // The warnings and errors shown so far (UTF-8), emptied by Take().
  std::vector<std::string> warnings, errors;
  std::vector<std::string> TakeWarnings();
  // Answers, used in order; a question without an answer left fails the test.
  std::deque<bool> close_answers;
  std::deque<std::optional<QString>> files, folders;
  int close_questions = 0;
};

class WizardTest : public ::testing::Test {
 protected:
  WizardTest();
  ~WizardTest() override;

  // A window as the program makes it, shown (offscreen).
  TForm1& OpenForm();
  void CloseForm();  // destroys the window without the close question
  TForm1& form() { return *form_; }

  // Registers a base in the Wine prefix's user.reg (the folder as Windows writes it, "C:\\..." with
  // its closing backslash); writes the whole file with Wine's escapes.
  void RegisterBase(const std::string& windows_folder_utf8, const std::string& title_utf8);
  // The Linux folder of "C:\\<sub>", created.
  std::filesystem::path DriveC(const std::string& sub_utf8);
  // A small valid configuration written as `file`.
  static void WriteConfiguration(const std::filesystem::path& file);

  // The user's steps.
  void ClickNext();
  void ClickBack();
  int Page();
  std::vector<std::string> Items(const char* list_name);  // UTF-8 texts of a list widget
  void SelectSymbols(const std::string& name);

  TempDir dir_;
  std::filesystem::path settings_file_, prefix_, program_;
  SystemRegistry system_;
  ScriptedDialogs dialogs_;
  std::vector<std::pair<std::string, std::string>> bases_;
  std::unique_ptr<TForm1> form_;
  Registry* registry_override_ = nullptr;  // used instead of system_.registry when set
};

std::filesystem::path U8Path(const std::string& utf8);
std::string Utf8Of(const std::filesystem::path& p);

}  // namespace qw::test
