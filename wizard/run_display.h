// What the window shows of a check run and of the clearing of the report tree: the engine reports
// captions, list selections, progress and repaint points here, and this puts them into the controls of
// the progress group on the "ready" page (and into Label7 while the tree is cleared).
//
// The run stays on the window's thread, as the engine's run is written for one thread and the window
// must accept no input while it lasts. A repaint point repaints the window at once and lets Qt handle
// its pending events (exposure, the window manager's "are you alive" pings) so that the desktop never
// takes the window for frozen; the window's input is dropped meanwhile by TForm1's event filter.
// Repaint points come as often as every stream (tens of thousands in a large configuration), so the
// repainting is limited to one every kRepaintInterval; a label changed in between is painted with the
// next one, which to the eye is the same.
#pragma once

#include <QElapsedTimer>
#include <string>
#include <vector>

#include "engine/run_observer.h"

namespace qw {

class TForm1;

class RunDisplay : public RunObserver {
 public:
  static constexpr int kRepaintIntervalMs = 40;

  explicit RunDisplay(TForm1& form) : form_(form) {}

  void SetCaption(Caption caption, const std::string& text) override;
  void FillList(const std::vector<std::string>& titles) override;
  void SelectListItem(int index) override;
  void SetProgressRange(ProgressBar bar, int min, int max) override;
  void SetProgress(ProgressBar bar, int position) override;
  void Repaint() override;
  void Warning(const std::string& text) override;

  void ClearStarted() override;
  void ClearProgress(const std::string& caption, int64_t remaining) override;
  void ClearFinished() override;

  // Repaints now, whatever the time since the last one.
  void RepaintNow();
  int RepaintCount() const { return repaints_; }

 private:
  TForm1& form_;
  QElapsedTimer since_repaint_;
  int repaints_ = 0;
};

}  // namespace qw
