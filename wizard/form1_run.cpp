// The check run started by Next on the "ready" page, and the report files after it.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QTreeView>

#include "engine/check_run.h"
#include "engine/report_file.h"
#include "wizard/form1.h"
#include "wizard/qt_text.h"
#include "wizard/report_tree_model.h"
#include "wizard/run_display.h"
#include "wizard/wizard_dialogs.h"

namespace qw {
namespace {

// While it lives the window takes no input and cannot be closed, the tree model shows nothing (the
// run clears and fills the tree under it), and the window is in front.
class RunScope {
 public:
  explicit RunScope(TForm1& form, bool& running, ReportTreeModel& model) : form_(form), running_(running), model_(model) {
    running_ = true;
    model_.Detach();
    qApp->installEventFilter(&form_);
    form_.raise();
  }
  ~RunScope() {
    qApp->removeEventFilter(&form_);
    running_ = false;
    model_.Attach();
  }
  RunScope(const RunScope&) = delete;
  RunScope& operator=(const RunScope&) = delete;

 private:
  TForm1& form_;
  bool& running_;
  ReportTreeModel& model_;
};

}  // namespace

void TForm1::RepaintNow() { display_->RepaintNow(); }

void TForm1::RunAndReport() {
  {
    // From the first repaint on, the window takes no input until the progress group is hidden again.
    RunScope scope(*this, running_, *TreeModel);
    GroupBox2->show();
    Label3->hide();
    for (QLabel* l : {ConfBeingTesting, PathToConf, Label13, LErrors}) l->setText("?");
    RepaintNow();

    RunRequest request;
    request.titles = selection_.ConfsToTest();
    request.entries = selection_.Entries();
    request.options = settings_.options;
    const int symbols = SymbolsFiles->currentIndex();
    if (symbols >= 0 && static_cast<size_t>(symbols) < symbol_files_.size())
      request.symbols_file = symbol_files_[static_cast<size_t>(symbols)].path;
    request.pack = PackConf->isChecked();
    request.clock = services_.clock;
    try {
      RunCheck(request, tree_, *display_);
    } catch (...) {
      // Whatever escapes the run is ignored: the tree keeps what it holds and is shown.
    }
    ProgressBar1->setValue(0);
    ProgressBar2->setValue(0);
    Label3->show();
    GroupBox2->hide();
    RepaintNow();
  }
  // The configuration lines open, so the findings are in sight.
  for (int i = 0; i < TreeModel->rowCount(); ++i) TreeView1->expand(TreeModel->index(i, 0));

  if (SaveReport->isChecked()) {
    WriteReportFiles(tree_, PathFromText(ToCp1251(ReportPath->text())),
                     [this](const std::string& text) { Warning(text); });
  }
}

}  // namespace qw
