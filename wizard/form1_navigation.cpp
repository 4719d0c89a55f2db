// Start-up, Next, Back, the steps run whenever a page is entered, and the close request.
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QStackedWidget>
#include <QTreeView>
#include <exception>

#include "engine/messages.h"
#include "wizard/form1.h"
#include "wizard/messages.h"
#include "wizard/qt_text.h"
#include "wizard/report_tree_model.h"
#include "wizard/run_display.h"
#include "wizard/wizard_dialogs.h"

namespace qw {

TForm1::TForm1(WizardServices services, QWidget* parent) : QWidget(parent), services_(std::move(services)) {
  BuildWindow();
  ConnectHandlers();
  display_ = std::make_unique<RunDisplay>(*this);
  // Every check option starts checked (CheckOptions does so); then the stored settings.
  // A failed read at start-up is silent: whatever was not read keeps its start value.
  try {
    LoadSettings(*services_.registry, settings_, services_.app_path);
  } catch (const std::exception&) {
  }
  ApplyLoadedSettings();
}

TForm1::~TForm1() = default;

void TForm1::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (!shown_once_) {
    shown_once_ = true;
    Exit->setFocus();  // the Exit button has the focus when the window opens
  }
}

void TForm1::NextClick() {
  const int page = PageControl1->currentIndex();
  if (page == kResultTab) return;
  try {
    if (page + 1 == kSettingsTab) {
      if (selection_.ConfsToTest().empty()) {
        Warning(msg::kNoConfigurationChosen);
        return;
      }
      SaveConfsToTest(*services_.registry, selection_.ConfsToTestPaths());
    }
    if (page == kSettingsTab) {
      if (settings_.options.CheckedCount() == 0) {
        Warning(msg::kNoOptionChecked);
        return;
      }
      if (SymbolsFiles->currentIndex() < 0) {
        Warning(msg::kNoSymbolsFile);
        return;
      }
      if (SaveReport->isChecked() && ReportPath->text() == "?") {
        Warning(msg::kNoReportFolder);
        return;
      }
      SaveSettings(*services_.registry, CurrentSettings(), SelectedSymbolsName());
    }
    if (page == kGetReady) RunAndReport();
  } catch (const std::exception& e) {
    // A write the registry refused: the step ends here and the page stays.
    services_.dialogs->Error(this, FromCp1251(e.what()));
    return;
  }
  PageControl1->setCurrentIndex(page + 1);
  PageControl1Change();
  if (PageControl1->currentIndex() == kResultTab) Next->setEnabled(false);
}

void TForm1::BackClick() {
  const int page = PageControl1->currentIndex();
  if (page > kWellcome) {
    PageControl1->setCurrentIndex(page - 1);
    PageControl1Change();
  }
  Next->setEnabled(true);
}

void TForm1::ExitClick() { close(); }

void TForm1::PageControl1Change() {
  const int page = PageControl1->currentIndex();
  Back->setEnabled(page != kWellcome);
  // Each step on its own: a failure is shown and the next step still runs.
  auto guarded = [this](auto&& step) {
    try {
      step();
    } catch (const std::exception& e) {
      services_.dialogs->Error(this, FromCp1251(e.what()));
    }
  };
  if (page == kSettingsTab) guarded([this] { ListSymbolFiles(); });
  if (page == kConfigs) guarded([this] { LoadAvailableConfs(); });
  guarded([this] { RestoreConfsToTest(); });
}

void TForm1::closeEvent(QCloseEvent* event) {
  // Nothing answers during a check run, the close box included.
  if (running_ || closing_) {
    event->ignore();
    return;
  }
  if (!services_.dialogs->ConfirmClose(this)) {
    event->ignore();
    return;
  }
  closing_ = true;
  setEnabled(false);
  // The tree is emptied with its progress shown in Label7, as at the start of a run.
  TreeModel->Detach();
  tree_.ClearReportTree(display_.get());
  event->accept();
}

bool TForm1::eventFilter(QObject* watched, QEvent* event) {
  if (running_) {
    // During a check run the window takes no input: keys, clicks and the wheel aimed at it are
    // dropped (not queued, so nothing fires when the run ends). Boxes the run shows, such as the
    // warning about an allowed-symbols file, are windows of their own and still answer.
    switch (event->type()) {
      case QEvent::KeyPress:
      case QEvent::KeyRelease:
      case QEvent::ShortcutOverride:
      case QEvent::Shortcut:
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonRelease:
      case QEvent::MouseButtonDblClick:
      case QEvent::MouseMove:
      case QEvent::Wheel:
      case QEvent::ContextMenu:
      case QEvent::TouchBegin:
      case QEvent::TouchUpdate:
      case QEvent::TouchEnd: {
        auto* w = qobject_cast<QWidget*>(watched);
        if (w != nullptr && w->window() == this) return true;
        break;
      }
      default:
        break;
    }
    return QWidget::eventFilter(watched, event);
  }
  if (watched == AvalableConfs && event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
      AvalableConfsDblClick();
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

}  // namespace qw
