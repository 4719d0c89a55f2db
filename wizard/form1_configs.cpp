// The configuration page: the platform's list, the configurations to check, the hand choice.
//
// The lists only show ConfigurationSelection (registry/configuration_selection.h), which keeps the
// rules; after each change the list widgets are refilled from it, keeping the user's selection.
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <set>

#include "registry/platform_bases.h"
#include "wizard/form1.h"
#include "wizard/qt_text.h"
#include "wizard/wizard_dialogs.h"

namespace qw {

bool TForm1::FileExists(const std::string& path) { return ConfigurationFileExists(path); }

void TForm1::Warning(const std::string& text) { services_.dialogs->Warning(this, FromCp1251(text)); }

// Lets the selection act as if the user clicked a row: the row becomes current without changing
// the selection, then its path is shown.
void TForm1::ClickAvailable(size_t index) {
  AvalableConfs->setCurrentRow(static_cast<int>(index), QItemSelectionModel::NoUpdate);
  AvalableConfsClick();
}

void TForm1::SyncAvailable() {
  // syncing_ makes the currentRowChanged handlers ignore the row changes that clear and addItem
  // cause.
  syncing_ = true;
  AvalableConfs->clear();
  for (const std::string& title : selection_.Available()) AvalableConfs->addItem(FromCp1251(title));
  syncing_ = false;
}

void TForm1::SyncConfsToTest() {
  // Refilled from the selection; the titles that were selected, and the current one, stay so.
  std::set<QString> selected;
  for (QListWidgetItem* item : ConfsToTest->selectedItems()) selected.insert(item->text());
  const QString current = ConfsToTest->currentItem() ? ConfsToTest->currentItem()->text() : QString();
  syncing_ = true;
  ConfsToTest->clear();
  for (const std::string& title : selection_.ConfsToTest()) {
    auto* item = new QListWidgetItem(FromCp1251(title), ConfsToTest);
    // NoUpdate keeps the change of current item from touching the selection, which the next line
    // sets from the saved titles; equal titles are all restored alike.
    if (item->text() == current) ConfsToTest->setCurrentItem(item, QItemSelectionModel::NoUpdate);
    item->setSelected(selected.count(item->text()) > 0);
  }
  syncing_ = false;
}

void TForm1::LoadAvailableConfs() {
  const PlatformBases bases = ReadPlatformBases(*services_.registry, services_.map_path);
  selection_.LoadAvailableConfs(bases);
  SyncAvailable();
  // The list is refilled even when reading failed; the warning comes after.
  if (bases.status == PlatformBases::Status::Failed) Warning(bases.failure);
}

void TForm1::RestoreConfsToTest() {
  // The window passes itself as the SelectionHost, through which the selection checks files and
  // warns.
  selection_.RestoreConfsToTest(ReadStoredConfs(*services_.registry), *this);
  SyncConfsToTest();
}

void TForm1::AvalableConfsClick() {
  const int row = AvalableConfs->currentRow();
  // currentRow is -1 when no row is current.
  if (row < 0) return;
  Path->setText(FromCp1251(selection_.AvailablePath(static_cast<size_t>(row))));
  Add->setEnabled(true);
}

void TForm1::AvalableConfsDblClick() {
  const int row = AvalableConfs->currentRow();
  if (row < 0) return;
  selection_.AddAvailable(static_cast<size_t>(row), true, *this);
  SyncConfsToTest();
}

void TForm1::AddClick() {
  std::vector<int> rows;
  // Selected rows are collected in list order and added one by one.
  for (int i = 0; i < AvalableConfs->count(); ++i)
    if (AvalableConfs->item(i)->isSelected()) rows.push_back(i);
  for (int row : rows) selection_.AddAvailable(static_cast<size_t>(row), true, *this);
  SyncConfsToTest();
}

void TForm1::ConfsToTestClick() {
  // Delete is enabled even before a row is current; DeleteClick acts on the selected rows only.
  Delete->setEnabled(true);
  const int row = ConfsToTest->currentRow();
  if (row < 0) return;
  // The row indexes ConfsToTest() directly, which is valid because SyncConfsToTest fills the
  // widget from it in the same order.
  Path2->setText(FromCp1251(selection_.PathOf(selection_.ConfsToTest()[static_cast<size_t>(row)])));
}

void TForm1::AfterRemoval() {
  SyncConfsToTest();
  if (selection_.ConfsToTest().empty()) {
    Delete->setEnabled(false);
    // "?" is the text the path labels start with.
    Path2->setText("?");
  }
}

void TForm1::DeleteClick() {
  std::vector<size_t> rows;
  // All selected rows go in one call, ascending, so every index refers to the list as it was
  // before removal.
  for (int i = 0; i < ConfsToTest->count(); ++i)
    if (ConfsToTest->item(i)->isSelected()) rows.push_back(static_cast<size_t>(i));
  selection_.RemoveConfsToTest(rows);
  AfterRemoval();
}

void TForm1::ConfsToTestDblClick() {
  const int row = ConfsToTest->currentRow();
  if (row < 0) return;
  selection_.RemoveConfsToTest({static_cast<size_t>(row)});
  AfterRemoval();
}

void TForm1::AddManuallyClick() {
  const std::optional<QString> file = services_.dialogs->OpenConfigurationFile(this);
  // Cancelling the dialog changes nothing.
  if (!file) return;
  selection_.AddConfigurationFile(PathTextFromDialog(*file), true, *this);
  SyncConfsToTest();
}

}  // namespace qw
