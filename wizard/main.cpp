// quorvane-wizard: the window that leads the user through the check of 1C:Enterprise 7.7
// configurations.
#include <QApplication>

#include "content/national_symbols.h"
#include "registry/system_registry.h"
#include "wizard/form1.h"
#include "wizard/qt_text.h"
#include "wizard/report_icons.h"
#include "wizard/wizard_dialogs.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName("quorvane-wizard");
  QApplication::setWindowIcon(qw::ProgramIcon());
  // Lets the desktop match the window to quorvane-wizard.desktop (its icon in panels and docks).
  QGuiApplication::setDesktopFileName("quorvane-wizard");

  qw::SystemRegistry system = qw::OpenSystemRegistry();
  qw::QtWizardDialogs dialogs;
  qw::WizardServices services;
  services.registry = system.registry.get();
  services.map_path = system.map_path;
  services.dialogs = &dialogs;
  services.symbol_folders = qw::ProgramDataFolders();
  services.app_path = qw::PathTextFromDialog(QApplication::applicationFilePath());

  qw::TForm1 form(std::move(services));
  form.show();
  return app.exec();
}
