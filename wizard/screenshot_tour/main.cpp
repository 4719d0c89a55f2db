// quorvane-wizard-screenshots: walks a real window of the wizard through its five pages and saves a
// picture of each, for the documentation. Run by scripts/wizard-screenshots.sh under Xvfb, with the
// settings registry and the Wine prefix that the script prepares (QUORVANE_WIZARD_REGISTRY,
// WINEPREFIX). The pictures are taken from the X server's screen, so they show what a user sees.
//
// Usage: quorvane-wizard-screenshots OUT_DIR HAND_FILE REPORT_DIR
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QEventLoop>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QTreeView>
#include <cstdio>

#include "content/national_symbols.h"
#include "registry/system_registry.h"
#include "wizard/form1.h"
#include "wizard/qt_text.h"
#include "wizard/report_icons.h"
#include "wizard/report_tree_model.h"
#include "wizard/wizard_dialogs.h"

namespace {

// Answers the dialogs as a user would in the tour; warnings are printed.
class TourDialogs : public qw::WizardDialogs {
 public:
  QString hand_file, report_dir;
  void Warning(QWidget*, const QString& text) override { std::fprintf(stderr, "warning: %s\n", qPrintable(text)); }
  void Error(QWidget*, const QString& text) override { std::fprintf(stderr, "error: %s\n", qPrintable(text)); }
  bool ConfirmClose(QWidget*) override { return true; }
  std::optional<QString> OpenConfigurationFile(QWidget*) override { return hand_file; }
  std::optional<QString> ChooseReportFolder(QWidget*) override { return report_dir; }
};

void Wait(int ms) {
  QEventLoop loop;
  QTimer::singleShot(ms, &loop, &QEventLoop::quit);
  loop.exec();
}

bool Shot(QWidget& window, const QString& file) {
  Wait(300);
  QPixmap picture = window.screen()->grabWindow(window.winId());
  const bool ok = picture.save(file);
  std::fprintf(stderr, "%s %s\n", ok ? "saved" : "FAILED", qPrintable(file));
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  if (argc != 4) {
    std::fprintf(stderr, "usage: quorvane-wizard-screenshots OUT_DIR HAND_FILE REPORT_DIR\n");
    return 2;
  }
  const QString out = QString::fromLocal8Bit(argv[1]);
  TourDialogs dialogs;
  dialogs.hand_file = QString::fromLocal8Bit(argv[2]);
  dialogs.report_dir = QString::fromLocal8Bit(argv[3]);
  QApplication::setApplicationName("quorvane-wizard");
  QApplication::setWindowIcon(qw::ProgramIcon());

  qw::SystemRegistry system = qw::OpenSystemRegistry();
  qw::WizardServices services;
  services.registry = system.registry.get();
  services.map_path = system.map_path;
  services.dialogs = &dialogs;
  services.symbol_folders = qw::ProgramDataFolders();
  services.app_path = qw::PathTextFromDialog(QApplication::applicationFilePath());
  qw::TForm1 form(std::move(services));
  form.show();
  Wait(500);
  bool ok = Shot(form, out + "/1-welcome.png");

  form.NextClick();  // the configuration page: the platform's list from the Wine prefix
  // Three registered bases (the first item, "Архив 2001", has lost its file), and one file by hand.
  form.AvalableConfs->setCurrentRow(1);
  for (int row : {1, 3, 4}) form.AvalableConfs->item(row)->setSelected(true);
  form.Add->click();
  form.AddManually->click();
  form.ConfsToTest->setCurrentRow(0);
  ok = Shot(form, out + "/2-configurations.png") && ok;

  form.NextClick();  // the settings page
  form.OptionsList->item(21)->setCheckState(Qt::Unchecked);  // no statistics: a shorter report
  form.SaveReport->setChecked(true);
  form.Button1->click();
  ok = Shot(form, out + "/3-settings.png") && ok;
  form.OptionsList->item(21)->setCheckState(Qt::Checked);

  form.NextClick();  // "ready"
  ok = Shot(form, out + "/4-ready.png") && ok;

  // The progress group is shown only while the check runs: a timer fires from one of its repaint
  // points and takes the picture then.
  QTimer::singleShot(30, &form, [&] {
    QPixmap picture = form.screen()->grabWindow(form.winId());
    picture.save(out + "/4-running.png");
    std::fprintf(stderr, "saved %s\n", qPrintable(out + "/4-running.png"));
  });
  form.NextClick();  // the run, then the results
  Wait(200);
  // Open the first finding branch of every configuration so the tree shows findings with their icons.
  qw::ReportTreeModel* model = form.TreeModel;
  for (int i = 0; i < model->rowCount(); ++i) {
    const QModelIndex conf = model->index(i, 0);
    for (int j = 0; j < model->rowCount(conf); ++j) {
      const QModelIndex child = model->index(j, 0, conf);
      if (model->rowCount(child) > 0) {
        form.TreeView1->expand(child);
        break;
      }
    }
  }
  form.TreeView1->setCurrentIndex(model->index(0, 0));
  ok = Shot(form, out + "/5-results.png") && ok;
  form.close();
  return ok ? 0 : 1;
}
