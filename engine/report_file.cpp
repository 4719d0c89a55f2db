#include "engine/report_file.h"

#include <fstream>
#include <vector>

#include "engine/messages.h"
#include "storage/cp1251.h"

namespace qw {

namespace {

constexpr std::string_view kLineEnd = "\r\n";

// Blanks and control characters as the trimming of a title sees them: every byte up to the blank.
bool IsTrimmed(char c) { return static_cast<unsigned char>(c) <= 0x20; }

// The name is made from the configuration's title; what the title holds must not choose another
// folder. Separators would lead out of the report folder (or, leading, replace it), and a NUL byte
// would cut the name short at the system call, writing a file of another name.
bool NameStaysInFolder(const std::string& name) { return name.find_first_of(std::string("/\\\0", 3)) == std::string::npos; }

// The full file name for messages, in Windows-1251 as the user sees names.
std::string DisplayName(const std::filesystem::path& file) {
  try {
    return Utf16ToCp1251(file.u16string());
  } catch (...) {
    return file.string();  // a folder name that is not valid text: show its bytes
  }
}

std::string CannotCreate(const std::filesystem::path& file) {
  std::string text = msg::kCannotCreateFile;
  text.replace(text.find("%s"), 2, DisplayName(file));
  return text;
}

// Writes one configuration's report; returns the warning text, empty when the file was written.
std::string WriteOneReport(const ReportNode& top, const std::filesystem::path& file, const std::string& header) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  if (!out.is_open()) return CannotCreate(file);

  out << header << kLineEnd << top.Text() << kLineEnd;
  // Pre-order with an explicit stack: reports of damaged files can be thousands of levels deep.
  struct Frame {
    const ReportNode* node;
    size_t next;   // index of the next child to write
    size_t tabs;   // tabs before each child's line: 2 * depth - 1 for children at that depth
  };
  std::vector<Frame> stack{{&top, 0, 1}};
  std::string tabs;
  while (!stack.empty() && out) {
    Frame& frame = stack.back();
    if (frame.next == frame.node->ChildCount()) {
      stack.pop_back();
      continue;
    }
    const ReportNode& child = frame.node->Child(frame.next++);
    if (tabs.size() < frame.tabs) tabs.resize(frame.tabs, '\t');
    out.write(tabs.data(), static_cast<std::streamsize>(frame.tabs));
    out << child.Text() << kLineEnd;
    if (child.ChildCount() > 0) stack.push_back({&child, 0, frame.tabs + 2});  // invalidates frame
  }
  out.close();
  if (out.fail()) return msg::kStreamWriteError;
  return {};
}

}  // namespace

std::string ReportFileName(std::string_view node_text) {
  std::string name;
  const size_t open = node_text.rfind('(');
  if (open == std::string_view::npos) {
    name = node_text;
  } else {
    std::string_view before = node_text.substr(0, open);
    while (!before.empty() && IsTrimmed(before.front())) before.remove_prefix(1);
    while (!before.empty() && IsTrimmed(before.back())) before.remove_suffix(1);
    name = before;
  }
  std::erase(name, ':');
  std::erase(name, '"');
  return name;
}

void WriteReportFiles(const ReportTree& tree, const std::filesystem::path& folder, const WarningSink& warn,
                      std::string_view title, std::string_view version) {
  const std::string header = msg::kReportHeaderLead + std::string(title) + " " + std::string(version) +
                             msg::kReportHeaderNotice;
  for (const auto& top : tree.TopLevelNodes()) {
    const std::string name = ReportFileName(top->Text());
    std::string warning;
    try {
      // The name is Windows-1251; the file system gets it as Unicode (UTF-8 names on POSIX).
      const std::filesystem::path file = folder / std::filesystem::path(Cp1251ToUtf16(name + ".log"));
      warning = NameStaysInFolder(name) ? WriteOneReport(*top, file, header) : CannotCreate(file);
    } catch (const std::exception&) {
      warning = msg::kStreamWriteError;  // anything else the file layer throws ends the pass the same way
    }
    if (!warning.empty()) {
      if (warn) warn(warning);
      return;
    }
  }
}

}  // namespace qw
