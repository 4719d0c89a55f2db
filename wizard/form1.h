// TForm1, the wizard's one window: five pages in a stack without tabs (welcome, configurations,
// settings, "ready", results), the Next, Back and Exit buttons below them, a picture on the left.
//
// Every control bears its name as its Qt object name (Next, ConfsToTest, Options, LErrors, ...), so
// tests and screenshots find it by name. The window owns the report tree, the configuration selection
// and the settings; the registry, the dialogs and the folders of the allowed-symbols files come from
// outside (wizard_services.h), so the same window runs against a test registry with scripted
// answers.
//
// The code is split by concern:
//   form1_layout.cpp      controls, captions, hints, start states, geometry
//   form1_navigation.cpp  Next, Back, the page-entered steps, the close request
//   form1_configs.cpp     the configuration page
//   form1_settings.cpp    the check options, the allowed-symbols list, packing and the report folder
//   form1_run.cpp         the check run with its progress display, and the report files
#pragma once

#include <QWidget>
#include <memory>
#include <string>
#include <vector>

#include "content/national_symbols.h"
#include "engine/report_tree.h"
#include "registry/configuration_selection.h"
#include "registry/wizard_settings.h"
#include "wizard/wizard_services.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QListWidget;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QStackedWidget;
class QTreeView;

namespace qw {

class ReportTreeModel;
class RunDisplay;

class TForm1 : public QWidget, private SelectionHost {
  Q_OBJECT

 public:
  // The page indices of PageControl1.
  enum Page { kWellcome = 0, kConfigs = 1, kSettingsTab = 2, kGetReady = 3, kResultTab = 4 };

  explicit TForm1(WizardServices services, QWidget* parent = nullptr);
  ~TForm1() override;

  // What a test reads besides the controls.
  const ReportTree& Tree() const { return tree_; }
  const ConfigurationSelection& Selection() const { return selection_; }
  const CheckOptions& Options() const { return settings_.options; }
  bool Running() const { return running_; }

  // The handlers, under the window's names.
  void NextClick();
  void BackClick();
  void ExitClick();
  void PageControl1Change();

 protected:
  void closeEvent(QCloseEvent* event) override;
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  friend class RunDisplay;

  // form1_layout.cpp
  void BuildWindow();
  QWidget* BuildWellcome();
  QWidget* BuildConfigs();
  QWidget* BuildSettingsTab();
  QWidget* BuildGetReady();
  QWidget* BuildResultTab();
  void ConnectHandlers();

  // form1_configs.cpp
  void LoadAvailableConfs();
  void RestoreConfsToTest();
  void SyncAvailable();
  void SyncConfsToTest();
  void AvalableConfsClick();
  void AvalableConfsDblClick();
  void AddClick();
  void ConfsToTestClick();
  void ConfsToTestDblClick();
  void DeleteClick();
  void AddManuallyClick();
  void AfterRemoval();
  // SelectionHost
  bool FileExists(const std::string& path) override;
  void Warning(const std::string& text) override;
  void ClickAvailable(size_t index) override;

  // form1_settings.cpp
  void ApplyLoadedSettings();
  void ShowOptions();
  void OptionsClickCheck(int index, bool checked);
  void ListSymbolFiles();
  void SymbolsFilesChange();
  void Button1Click();
  void SaveReportClick();
  WizardSettings CurrentSettings() const;
  std::string SelectedSymbolsName() const;

  // form1_run.cpp
  void RunAndReport();
  void RepaintNow();

  WizardServices services_;
  ReportTree tree_;
  ConfigurationSelection selection_;
  WizardSettings settings_;          // the start values, then what LoadSettings read
  std::vector<SymbolFileEntry> symbol_files_;  // the items of SymbolsFiles
  std::unique_ptr<RunDisplay> display_;
  bool running_ = false;
  bool closing_ = false;
  bool syncing_ = false;  // lists being refilled by the program: their signals are not the user's
  bool shown_once_ = false;

 public:
  // The controls (owned by Qt's parent chain).
  QLabel* Image1 = nullptr;
  QLabel* Label7 = nullptr;
  QLabel* Contact = nullptr;
  QStackedWidget* PageControl1 = nullptr;
  QPushButton* Exit = nullptr;
  QPushButton* Back = nullptr;
  QPushButton* Next = nullptr;
  // Page 0.
  QLabel* Start = nullptr;
  QPlainTextEdit* Memo2 = nullptr;
  QLabel* Label10 = nullptr;
  QPlainTextEdit* Memo1 = nullptr;
  // Page 1.
  QLabel* Label11 = nullptr;
  QLabel* Label12 = nullptr;
  QListWidget* AvalableConfs = nullptr;
  QLabel* Path = nullptr;
  QPushButton* Add = nullptr;
  QPushButton* Delete = nullptr;
  QLabel* Label1 = nullptr;
  QListWidget* ConfsToTest = nullptr;
  QLabel* Path2 = nullptr;
  QPushButton* AddManually = nullptr;
  // Page 2.
  QLabel* Label2 = nullptr;
  QGroupBox* GroupBox1 = nullptr;
  QListWidget* OptionsList = nullptr;  // object name "Options"
  QLabel* Label4 = nullptr;
  QComboBox* SymbolsFiles = nullptr;
  QLabel* Symbols = nullptr;
  QCheckBox* PackConf = nullptr;
  QCheckBox* SaveReport = nullptr;
  QPushButton* Button1 = nullptr;
  QLabel* ReportPath = nullptr;
  // Page 3.
  QLabel* Label3 = nullptr;
  QGroupBox* GroupBox2 = nullptr;
  QLabel* Label9 = nullptr;
  QListWidget* ListBox1 = nullptr;
  QProgressBar* ProgressBar2 = nullptr;
  QLabel* ConfBeingTesting = nullptr;
  QLabel* PathToConf = nullptr;
  QLabel* Label13 = nullptr;
  QProgressBar* ProgressBar1 = nullptr;
  QLabel* LErrors = nullptr;
  // Page 4.
  QLabel* Label5 = nullptr;
  QTreeView* TreeView1 = nullptr;
  ReportTreeModel* TreeModel = nullptr;
};

}  // namespace qw
