/*
 * Builds the test world the wizard runs in and answers its dialogs. The constructor lays out a
 * temporary Wine prefix, a program folder with the symbol files and the settings registry.
 * OpenForm then hands the registry, the scripted dialogs and a fixed clock to a new window, and
 * the step helpers drive that window. Scripted answers are queues consumed in order; the
 * destructor closes the window first and only then checks that every answer was used and no error
 * box appeared.
 */
#include "wizard_fixture.h"

#include <QApplication>
#include <QComboBox>
#include <QListWidget>
#include <QPushButton>
#include <QStackedWidget>
#include <fstream>

#include "storage/cp1251.h"

namespace qw::test {

namespace fs = std::filesystem;

// Goes through std::u8string so the bytes are taken as UTF-8 whatever the narrow locale is;
// Cyrillic folder and file names depend on this.
fs::path U8Path(const std::string& utf8) { return fs::path(std::u8string(utf8.begin(), utf8.end())); }

std::string Utf8Of(const fs::path& p) {
  const std::u8string s = p.u8string();
  return std::string(s.begin(), s.end());
}

bool ScriptedDialogs::ConfirmClose(QWidget*) {
  ++close_questions;
  // With no answer queued, the test fails and gets a "no" instead of blocking on a real box.
  if (close_answers.empty()) {
    ADD_FAILURE() << "the close question was not expected";
    return false;
  }
  const bool answer = close_answers.front();
  close_answers.pop_front();
  return answer;
}

std::optional<QString> ScriptedDialogs::OpenConfigurationFile(QWidget*) {
  if (files.empty()) {
    ADD_FAILURE() << "the file dialog was not expected";
    return std::nullopt;
  }
  std::optional<QString> answer = files.front();
  files.pop_front();
  return answer;
}

std::optional<QString> ScriptedDialogs::ChooseReportFolder(QWidget*) {
  if (folders.empty()) {
    ADD_FAILURE() << "the folder dialog was not expected";
    return std::nullopt;
  }
  std::optional<QString> answer = folders.front();
  folders.pop_front();
  return answer;
}

std::vector<std::string> ScriptedDialogs::TakeWarnings() {
  std::vector<std::string> out;
  // Swapping hands over the list and leaves the member empty, so later checks see only new
  // warnings.
  out.swap(warnings);
  return out;
}

WizardTest::WizardTest() {
  settings_file_ = dir_.path() / "config" / "registry.reg";
  prefix_ = dir_.path() / "wine";
  program_ = dir_.path() / "program";
  fs::create_directories(prefix_ / "dosdevices");
  fs::create_directories(prefix_ / "drive_c");
  // The link is relative, so the prefix's "c:" device still finds drive_c wherever the temporary
  // folder lies.
  fs::create_directory_symlink("../drive_c", prefix_ / "dosdevices" / "c:");
  fs::create_directories(program_);
  for (const char* name : {"Russian.sbl", "Ukrainian.sbl"})
    fs::copy_file(fs::path(QW_SOURCE_DIR) / "data" / name, program_ / name);
  system_ = OpenLinuxRegistry(settings_file_, prefix_);
}

WizardTest::~WizardTest() {
  // The window goes first, so anything it does while closing is counted before the checks below.
  form_.reset();
  EXPECT_TRUE(dialogs_.files.empty() && dialogs_.folders.empty() && dialogs_.close_answers.empty())
      << "a scripted answer was never asked for";
  // The message after << is built only when the check fails, so front() is read only when errors
  // is not empty.
  EXPECT_TRUE(dialogs_.errors.empty()) << dialogs_.errors.front();
  for (QWidget* w : QApplication::topLevelWidgets()) EXPECT_FALSE(w->isVisible()) << "a window was left open";
}

TForm1& WizardTest::OpenForm() {
  WizardServices s;
  s.registry = registry_override_ ? registry_override_ : system_.registry.get();
  s.map_path = system_.map_path;
  s.dialogs = &dialogs_;
  s.symbol_folders = {program_};
  s.app_path = "/opt/quorvane/bin/quorvane-wizard";
  // tm_year counts from 1900 and tm_mon from zero: 102 and 2 give 5 March 2002, 14:07:09, the time
  // the run tests expect.
  s.clock = [] {
    std::tm t{};
    t.tm_year = 102, t.tm_mon = 2, t.tm_mday = 5, t.tm_hour = 14, t.tm_min = 7, t.tm_sec = 9;
    return t;
  };
  form_ = std::make_unique<TForm1>(std::move(s));
  form_->show();
  return *form_;
}

void WizardTest::CloseForm() { form_.reset(); }

void WizardTest::RegisterBase(const std::string& windows_folder_utf8, const std::string& title_utf8) {
  bases_.emplace_back(windows_folder_utf8, title_utf8);
  // Wine's own form: backslashes and quotes escaped, every UTF-16 unit above 0x7F as \x.
  auto escape = [](const std::string& utf8) {
    // The round trip through CP1251 keeps only the characters that code page can hold, as the
    // platform stores titles.
    const std::u16string units = Cp1251ToUtf16(Utf8ToCp1251(utf8));
    std::string out;
    char buf[16];
    for (size_t i = 0; i < units.size(); ++i) {
      const char16_t u = units[i];
      if (u > 0x7F) {
        // A code followed by an ASCII hex digit is padded to four digits. For example, U+0422
        // before "a" is written as \x0422a, so the "a" is not taken as part of the code.
        const bool hex_next = i + 1 < units.size() && units[i + 1] < 0x80 && std::isxdigit(static_cast<int>(units[i + 1]));
        std::snprintf(buf, sizeof buf, hex_next ? "\\x%04x" : "\\x%x", static_cast<unsigned>(u));
        out += buf;
      } else {
        if (u == '\\' || u == '"') out += '\\';
        out += static_cast<char>(u);
      }
    }
    return out;
  };
  // The file is rewritten from all of bases_ on each call, so registering a second base keeps the
  // first one.
  std::ofstream out(prefix_ / "user.reg", std::ios::binary | std::ios::trunc);
  out << "WINE REGISTRY Version 2\n;; All keys relative to REGISTRY\\\\User\\\\S-1-5-21-0-0-0-1000\n\n#arch=win64\n\n"
      << "[Software\\\\1C\\\\1Cv7\\\\7.7\\\\Titles] 1797368397\n#time=1dd8cd73d9bfebc\n";
  for (const auto& [folder, title] : bases_) out << '"' << escape(folder) << "\"=\"" << escape(title) << "\"\n";
}

fs::path WizardTest::DriveC(const std::string& sub_utf8) {
  const fs::path p = prefix_ / "drive_c" / U8Path(sub_utf8);
  fs::create_directories(p);
  return p;
}

void WizardTest::WriteConfiguration(const fs::path& file) {
  const Fixture f = BuildFixture(R"(
    S MetaData/Main MetaData Stream = {"MainDataContDef"}
    S UserDef/Page.1 size 100
  )");
  std::ofstream out(file, std::ios::binary);
  out.write(f.bytes.data(), static_cast<std::streamsize>(f.bytes.size()));
}

void WizardTest::ClickNext() { form_->Next->click(); }
void WizardTest::ClickBack() { form_->Back->click(); }
int WizardTest::Page() { return form_->PageControl1->currentIndex(); }

std::vector<std::string> WizardTest::Items(const char* list_name) {
  auto* list = form_->findChild<QListWidget*>(list_name);
  EXPECT_NE(list, nullptr) << list_name;
  std::vector<std::string> out;
  if (list)
    for (int i = 0; i < list->count(); ++i) out.push_back(list->item(i)->text().toStdString());
  return out;
}

void WizardTest::SelectSymbols(const std::string& name) {
  const int i = form_->SymbolsFiles->findText(QString::fromStdString(name));
  ASSERT_GE(i, 0) << name;
  form_->SymbolsFiles->setCurrentIndex(i);
  // setCurrentIndex alone does not emit activated, which fires only on a user's pick, so the
  // signal is emitted here to reach the window's handler.
  emit form_->SymbolsFiles->activated(i);  // as the user's pick
}

}  // namespace qw::test
