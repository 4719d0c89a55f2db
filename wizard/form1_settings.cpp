// The settings page: the check options, the allowed-symbols list, packing and the report folder.
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>

#include "wizard/form1.h"
#include "wizard/qt_text.h"
#include "wizard/wizard_dialogs.h"

namespace qw {

void TForm1::ApplyLoadedSettings() {
  ShowOptions();
  ReportPath->setText(FromCp1251(settings_.report_path));
  // Setting the box from the stored value works as the user's tick: Button1 and ReportPath follow.
  SaveReport->setChecked(settings_.save_report);
  SaveReportClick();
  PackConf->setChecked(settings_.pack_conf);
}

void TForm1::ShowOptions() {
  syncing_ = true;
  for (int i = 0; i < CheckOptions::kCount; ++i)
    OptionsList->item(i)->setCheckState(settings_.options.IsChecked(i) ? Qt::Checked : Qt::Unchecked);
  syncing_ = false;
}

void TForm1::OptionsClickCheck(int index, bool checked) {
  if (index < 0 || index >= CheckOptions::kCount) return;
  // The user's toggle: a header sets the members after it.
  settings_.options.UserToggle(index, checked);
  ShowOptions();
}

void TForm1::ListSymbolFiles() {
  MergeSymbolFiles(symbol_files_, qw::ListSymbolFiles(services_.symbol_folders));
  // New names are appended; the list is never emptied and the choice stays where it was.
  const int current = SymbolsFiles->currentIndex();
  syncing_ = true;
  for (int i = SymbolsFiles->count(); i < static_cast<int>(symbol_files_.size()); ++i)
    SymbolsFiles->addItem(QString::fromStdString(symbol_files_[static_cast<size_t>(i)].name));
  SymbolsFiles->setCurrentIndex(current);
  syncing_ = false;
  // The name remembered at start-up is chosen again on every entry of the page.
  const int remembered = FindSymbolFile(symbol_files_, Cp1251ToUtf8(settings_.national_symbols));
  if (remembered >= 0) {
    SymbolsFiles->setCurrentIndex(remembered);
    SymbolsFilesChange();
  }
}

void TForm1::SymbolsFilesChange() {
  const int index = SymbolsFiles->currentIndex();
  if (index < 0 || static_cast<size_t>(index) >= symbol_files_.size()) return;
  const SymbolsFileRead read = ReadSymbolsFile(symbol_files_[static_cast<size_t>(index)].path);
  if (read.file)
    Symbols->setText(FromCp1251(SymbolsHeader(*read.file)));
  else
    Warning(read.warning);  // the label keeps what it showed
}

void TForm1::Button1Click() {
  const std::optional<QString> folder = services_.dialogs->ChooseReportFolder(this);
  if (!folder) return;
  // The folder shown with its closing separator, once: a drive or file-system root already has it.
  QString text = QDir::toNativeSeparators(*folder);
  if (!text.endsWith(QDir::separator())) text += QDir::separator();
  ReportPath->setText(text);
}

void TForm1::SaveReportClick() {
  Button1->setEnabled(SaveReport->isChecked());
  ReportPath->setEnabled(SaveReport->isChecked());
}

WizardSettings TForm1::CurrentSettings() const {
  WizardSettings s;
  s.options = settings_.options;
  s.report_path = ToCp1251(ReportPath->text());
  s.save_report = SaveReport->isChecked();
  s.pack_conf = PackConf->isChecked();
  return s;
}

std::string TForm1::SelectedSymbolsName() const {
  const int index = SymbolsFiles->currentIndex();
  if (index < 0 || static_cast<size_t>(index) >= symbol_files_.size()) return {};
  return Utf8ToCp1251(symbol_files_[static_cast<size_t>(index)].name);
}

}  // namespace qw
