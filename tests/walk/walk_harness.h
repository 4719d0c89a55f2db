// A check context with a recording observer, for running the walk and the stream checks on fixtures
// and reading back what they reported and showed.
#pragma once

#include <string>
#include <vector>

#include "engine/check_context.h"
#include "engine/check_options.h"
#include "engine/report_tree.h"
#include "engine/run_observer.h"
#include "storage/compound_storage.h"
#include "storage/cp1251.h"
#include "support/fixture_builder.h"
#include "walk/storage_walker.h"

namespace qw::test {

// Everything the walk tells the display, in order, as UTF-8 lines:
//   "Label13: <text>", "LErrors: <text>", "Repaint", "Range1: <min>..<max>", "Pos1: <n>" (and "2" for
//   the second bar).
class RecordingObserver : public RunObserver {
 public:
  void SetCaption(Caption caption, const std::string& text) override {
    const char* name = caption == Caption::Label13 ? "Label13" : caption == Caption::LErrors ? "LErrors" : "Other";
    events.push_back(std::string(name) + ": " + Cp1251ToUtf8(text));
  }
  void SetProgressRange(ProgressBar bar, int min, int max) override {
    events.push_back(std::string("Range") + BarDigit(bar) + ": " + std::to_string(min) + ".." + std::to_string(max));
  }
  void SetProgress(ProgressBar bar, int position) override {
    events.push_back(std::string("Pos") + BarDigit(bar) + ": " + std::to_string(position));
  }
  void Repaint() override { events.push_back("Repaint"); }

  // The events that begin with one of the prefixes, in order.
  std::vector<std::string> Only(std::initializer_list<std::string_view> prefixes) const {
    std::vector<std::string> out;
    for (const std::string& e : events)
      for (std::string_view p : prefixes)
        if (e.starts_with(p)) {
          out.push_back(e);
          break;
        }
    return out;
  }

  std::vector<std::string> events;

 private:
  static const char* BarDigit(ProgressBar bar) { return bar == ProgressBar::ProgressBar1 ? "1" : "2"; }
};

// One configuration's turn, reduced to the walk: a tree with the configuration node, all options on,
// counters at zero, no metadata and no national characters unless a test sets them.
struct WalkRun {
  ReportTree tree;
  CheckOptions options;
  RecordingObserver observer;
  CheckContext ctx{tree, options, observer};
  ReportNode& node = tree.AddConfigurationNode("1Cv7.MD");

  bool Walk(const Fixture& fixture, const std::string& path = {}) {
    TRootStorage root = TRootStorage::OpenMemory(fixture.Span());
    return WalkStorage(ctx, root, path, node);
  }

  // The findings under the configuration node, depth first, as UTF-8 lines "<icon> <text>", each
  // level below the first indented by two spaces.
  std::vector<std::string> Lines() const {
    std::vector<std::string> out;
    std::vector<std::pair<const ReportNode*, int>> pending;
    for (size_t i = node.ChildCount(); i-- > 0;) pending.push_back({&node.Child(i), 0});
    while (!pending.empty()) {
      auto [n, depth] = pending.back();
      pending.pop_back();
      out.push_back(std::string(2 * depth, ' ') + std::to_string(static_cast<int>(n->GetIcon())) + " " +
                    Cp1251ToUtf8(n->Text()));
      for (size_t i = n->ChildCount(); i-- > 0;) pending.push_back({&n->Child(i), depth + 1});
    }
    return out;
  }
};

// UTF-8 test text to the Windows-1251 bytes names and streams hold.
inline std::string W(std::string_view utf8) { return Utf8ToCp1251(utf8); }

}  // namespace qw::test
