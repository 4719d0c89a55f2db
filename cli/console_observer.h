// Shows a check run on the console: progress on standard error when asked, warnings always.
#pragma once

#include <ostream>

#include "engine/run_observer.h"

namespace qw::cli {

class ConsoleObserver : public RunObserver {
 public:
  ConsoleObserver(std::ostream& err, bool show_progress) : err_(err), show_progress_(show_progress) {}

  void SetCaption(Caption caption, const std::string& text) override;
  void Warning(const std::string& text) override;

 private:
  std::ostream& err_;
  bool show_progress_;
};

}  // namespace qw::cli
