/*
 * Writes the report tree to a stream in two forms. PrintReport walks each top-level node through
 * VisitReportLines, builds each line in Windows-1251 and converts it to UTF-8 when asked.
 * PrintJson builds the whole document in one string with an explicit stack, pairing top-level
 * nodes with outcomes by index, and writes it at the end.
 */
#include "cli/report_output.h"

#include <cstdio>
#include <string>

#include "engine/report_lines.h"
#include "storage/cp1251.h"

namespace qw::cli {
namespace {

void AppendJsonString(std::string& out, std::string_view cp1251) {
  out += '"';
  for (char c : Cp1251ToUtf8(cp1251)) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (static_cast<unsigned char>(c) < 0x20) {
          char buf[8];
          std::snprintf(buf, sizeof buf, "\\u%04x", static_cast<unsigned>(static_cast<unsigned char>(c)));
          out += buf;
        } else {
          out += c;
        }
    }
  }
  out += '"';
}

}  // namespace

void PrintReport(const ReportTree& tree, Encoding encoding, bool icons, std::ostream& out) {
  for (const auto& top : tree.TopLevelNodes()) {
    std::string line;
    VisitReportLines(*top, [&](size_t depth, const ReportNode& node) {
      line.clear();
      if (icons) line += "[" + std::to_string(static_cast<int>(node.GetIcon())) + "] ";
      // Depth d gets 2d - 1 tabs after any icon prefix: depth 1 one tab, depth 2 three.
      if (depth > 0) line.append(2 * depth - 1, '\t');
      line += node.Text();
      out << (encoding == Encoding::Utf8 ? Cp1251ToUtf8(line) : line) << kReportLineEnd;
    });
  }
}

void PrintJson(const ReportTree& tree, const std::vector<ConfigurationOutcome>& outcomes, std::ostream& out) {
  std::string json = "[";
  // Opens a node's object up to its children array; the caller closes it with "]}".
  auto open = [&json](const ReportNode& node, const std::string& extra) {
    json += "{\"text\": ";
    AppendJsonString(json, node.Text());
    json += ", \"icon\": " + std::to_string(static_cast<int>(node.GetIcon())) + extra + ", \"children\": [";
  };
  struct Frame {
    const ReportNode* node;
    size_t next;
  };
  for (size_t i = 0; i < tree.TopLevelCount(); ++i) {
    const ReportNode& top = tree.TopLevel(i);
    json += i > 0 ? ",\n  " : "\n  ";
    std::string extra;
    // A top-level node with no matching outcome gets no "opened" or "errors" keys.
    if (i < outcomes.size()) {
      extra = std::string(", \"opened\": ") + (outcomes[i].opened ? "true" : "false") +
              ", \"errors\": " + std::to_string(outcomes[i].error_count);
    }
    open(top, extra);
    // Iterative: reports of damaged files can be thousands of levels deep.
    std::vector<Frame> stack{{&top, 0}};
    while (!stack.empty()) {
      Frame& frame = stack.back();
      // With all children written, "]}" closes the array and object that open left open.
      if (frame.next == frame.node->ChildCount()) {
        json += "]}";
        stack.pop_back();
        continue;
      }
      // A comma goes before every child but the first.
      if (frame.next > 0) json += ", ";
      const ReportNode& child = frame.node->Child(frame.next++);
      open(child, "");
      stack.push_back({&child, 0});  // invalidates frame
    }
  }
  json += "\n]\n";
  out << json;
}

}  // namespace qw::cli
