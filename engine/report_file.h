// Report files: one text file per configuration of the last check run, in the report folder.
//
// A file holds a header line, the configuration node's text and every node below it in pre-order, a
// node at depth d (the configuration's children have depth 1) after 2*d - 1 tab characters. Lines end
// in CR LF; the bytes are the nodes' Windows-1251 text as is, with no byte-order mark.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include "engine/program_info.h"
#include "engine/report_tree.h"

namespace qw {

// Shows a warning box with the given Windows-1251 text.
using WarningSink = std::function<void(const std::string& text)>;

// The file name (without folder and ".log") made from a configuration node's text: the text before
// its last "(" with blanks and control characters trimmed at both ends (the whole text, untrimmed,
// when there is no "("), then without any ":" and any double quote.
std::string ReportFileName(std::string_view node_text);

// Writes "<folder>/<name>.log" for every top-level node in order, replacing files of that name. The
// first file that cannot be written ends the pass with one warning (the file operation's message with
// the file's full name); files already written stay. A name that would leave the folder (it holds a
// path separator, or is "." or "..") or holds a NUL byte counts as a file that cannot be created.
void WriteReportFiles(const ReportTree& tree, const std::filesystem::path& folder, const WarningSink& warn,
                      std::string_view title = kProgramTitle, std::string_view version = kProgramVersion);

}  // namespace qw
