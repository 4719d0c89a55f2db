#include "wizard/wizard_dialogs.h"

#include <QFileDialog>
#include <QMessageBox>

#include "wizard/messages.h"
#include "wizard/qt_text.h"

namespace qw {

void QtWizardDialogs::Warning(QWidget* parent, const QString& text) {
  // No caption of our own: the box shows the application's name, the system's default.
  QMessageBox::warning(parent, QString(), text, QMessageBox::Ok);
}

void QtWizardDialogs::Error(QWidget* parent, const QString& text) {
  QMessageBox::critical(parent, QString(), text, QMessageBox::Ok);
}

bool QtWizardDialogs::ConfirmClose(QWidget* parent) {
  QMessageBox box(QMessageBox::Information, FromCp1251(msg::kConfirmCaption), FromCp1251(msg::kConfirmClose),
                  QMessageBox::Yes | QMessageBox::No, parent);
  return box.exec() == QMessageBox::Yes;
}

QStringList QtWizardDialogs::ConfigurationFilters() {
  return {FromCp1251(msg::kSourceFileFilter) + " (*.[mM][dD])", FromCp1251(msg::kAllFilesFilter) + " (*)"};
}

std::optional<QString> QtWizardDialogs::OpenConfigurationFile(QWidget* parent) {
  QFileDialog dialog(parent, FromCp1251(msg::kSourceFileTitle));
  // A typed name of a file that does not exist is accepted here and reported by the page, as the
  // platform's open dialog lets it through.
  dialog.setFileMode(QFileDialog::AnyFile);
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  dialog.setNameFilters(ConfigurationFilters());
  dialog.setDefaultSuffix("md");
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
  return dialog.selectedFiles().front();
}

std::optional<QString> QtWizardDialogs::ChooseReportFolder(QWidget* parent) {
  const QString folder = QFileDialog::getExistingDirectory(parent, FromCp1251(msg::kDirDialogTitle));
  if (folder.isEmpty()) return std::nullopt;
  return folder;
}

}  // namespace qw
