/*
 * Walks one configuration's subtree in pre-order, keeping a stack of (node, next child, child
 * depth) frames instead of recursing. The writer turns each depth into tabs, taken from one buffer
 * that grows as needed.
 */
#include "engine/report_lines.h"

#include <string>
#include <vector>

namespace qw {

void VisitReportLines(const ReportNode& top, const std::function<void(size_t depth, const ReportNode& node)>& line) {
  line(0, top);
  struct Frame {
    const ReportNode* node;
    size_t next;   // index of the next child to visit
    size_t depth;  // depth of the children
  };
  std::vector<Frame> stack{{&top, 0, 1}};
  while (!stack.empty()) {
    Frame& frame = stack.back();
    if (frame.next == frame.node->ChildCount()) {
      stack.pop_back();
      continue;
    }
    const ReportNode& child = frame.node->Child(frame.next++);
    const size_t depth = frame.depth;
    line(depth, child);
    // The next pass fetches stack.back() again, so the reference to the old frame is never used
    // after a reallocation.
    if (child.ChildCount() > 0) stack.push_back({&child, 0, depth + 1});  // invalidates frame
  }
}

void WriteReportLines(const ReportNode& top, std::ostream& out) {
  std::string tabs;
  VisitReportLines(top, [&](size_t depth, const ReportNode& node) {
    // After a failure the walk still visits the remaining nodes, but nothing more is written.
    if (!out) return;
    // For example, depth 0 gets no tab, depth 1 gets one and depth 3 gets five.
    const size_t count = depth == 0 ? 0 : 2 * depth - 1;
    if (tabs.size() < count) tabs.resize(count, '\t');
    out.write(tabs.data(), static_cast<std::streamsize>(count));
    out << node.Text() << kReportLineEnd;
  });
}

}  // namespace qw
