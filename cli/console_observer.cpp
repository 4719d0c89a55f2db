#include "cli/console_observer.h"

#include "storage/cp1251.h"

namespace qw::cli {

void ConsoleObserver::SetCaption(Caption caption, const std::string& text) {
  // The configuration and its path are what a person at a terminal wants to see; the finer steps
  // (every stream) would only scroll past.
  if (!show_progress_) return;
  if (caption == Caption::ConfBeingTesting || caption == Caption::PathToConf) err_ << Cp1251ToUtf8(text) << std::endl;
}

void ConsoleObserver::Warning(const std::string& text) { err_ << "warning: " << Cp1251ToUtf8(text) << std::endl; }

}  // namespace qw::cli
