// What a check run shows while it works, told to whoever presents it (the window or the command line).
//
// The run never knows about windows: it names the controls of the progress group and reports
// captions, list selections, progress positions, repaint points and warning boxes here. Texts are
// Windows-1251. Every method has an empty default so a front end implements what it shows.
#pragma once

#include <string>
#include <vector>

#include "engine/report_tree.h"

namespace qw {

enum class Caption { ConfBeingTesting, PathToConf, Label13, LErrors };
enum class ProgressBar { ProgressBar1, ProgressBar2 };

class RunObserver : public ClearObserver {
 public:
  virtual void SetCaption(Caption caption, const std::string& text) { (void)caption; (void)text; }
  // ListBox1: filled with the titles, then item i made current and selected (earlier ones stay selected).
  virtual void FillList(const std::vector<std::string>& titles) { (void)titles; }
  virtual void SelectListItem(int index) { (void)index; }
  virtual void SetProgressRange(ProgressBar bar, int min, int max) { (void)bar; (void)min; (void)max; }
  virtual void SetProgress(ProgressBar bar, int position) { (void)bar; (void)position; }
  // Repaint point: bring the window to the front and repaint at once, without processing input.
  virtual void Repaint() {}
  // A modal message box with a warning icon and OK.
  virtual void Warning(const std::string& text) { (void)text; }
};

}  // namespace qw
