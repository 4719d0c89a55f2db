/*
 * Carries what the engine reports during a check run or a tree clearing into TForm1's widgets.
 * Caption and list texts are converted from Windows-1251, and progress goes to one of two bars.
 * Repaint points repaint the form and process pending events, at most once per interval. While the
 * tree is cleared, Label7 stands in for the tree view.
 */
#include "wizard/run_display.h"

#include <QApplication>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QTreeView>

#include "wizard/form1.h"
#include "wizard/qt_text.h"
#include "wizard/wizard_dialogs.h"

namespace qw {
namespace {

// Any value other than ProgressBar1 selects ProgressBar2.
QProgressBar* BarOf(TForm1& form, ProgressBar bar) {
  return bar == ProgressBar::ProgressBar1 ? form.ProgressBar1 : form.ProgressBar2;
}

}  // namespace

void RunDisplay::SetCaption(Caption caption, const std::string& text) {
  QLabel* label = nullptr;
  switch (caption) {
    case Caption::ConfBeingTesting: label = form_.ConfBeingTesting; break;
    case Caption::PathToConf: label = form_.PathToConf; break;
    case Caption::Label13: label = form_.Label13; break;
    case Caption::LErrors: label = form_.LErrors; break;
  }
  // A caption outside the switch leaves label null, so nothing changes.
  if (label) label->setText(FromCp1251(text));
}

void RunDisplay::FillList(const std::vector<std::string>& titles) {
  form_.ListBox1->clear();
  for (const std::string& t : titles) form_.ListBox1->addItem(FromCp1251(t));
}

void RunDisplay::SelectListItem(int index) {
  // Out-of-range indexes are ignored, including every index when the list is empty.
  if (index < 0 || index >= form_.ListBox1->count()) return;
  // Made current and selected; the items of earlier turns stay selected.
  form_.ListBox1->setCurrentRow(index, QItemSelectionModel::Select);
  form_.ListBox1->scrollToItem(form_.ListBox1->item(index));
}

void RunDisplay::SetProgressRange(ProgressBar bar, int min, int max) { BarOf(form_, bar)->setRange(min, max); }

void RunDisplay::SetProgress(ProgressBar bar, int position) { BarOf(form_, bar)->setValue(position); }

void RunDisplay::Repaint() {
  // An unstarted timer means no repaint yet, so the first call always paints; later, a call 25 ms
  // after a paint returns, one at 41 ms paints.
  if (since_repaint_.isValid() && since_repaint_.elapsed() < kRepaintIntervalMs) return;
  RepaintNow();
}

void RunDisplay::RepaintNow() {
  // Restarting here makes a forced repaint also count toward the throttle.
  since_repaint_.start();
  ++repaints_;
  form_.repaint();
  // Pending events of every kind but the window's input, which the form's filter drops while a run
  // or a clearing lasts.
  QCoreApplication::processEvents(QEventLoop::AllEvents);
}

void RunDisplay::Warning(const std::string& text) { form_.services_.dialogs->Warning(&form_, FromCp1251(text)); }

void RunDisplay::ClearStarted() {
  form_.TreeView1->hide();
  form_.Label7->show();
}

void RunDisplay::ClearProgress(const std::string& caption, int64_t) {
  form_.Label7->setText(FromCp1251(caption));
  Repaint();
}

void RunDisplay::ClearFinished() {
  form_.Label7->hide();
  form_.TreeView1->show();
}

}  // namespace qw
