// Titles of configurations named on the command line.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace qw::cli {

// The name of the file's folder when the file is named 1Cv7.MD in any letter case, otherwise the file's
// name without its extension (UTF-8).
std::string ConfigurationTitle(const std::filesystem::path& file);

// Titles for the files in order, each unique: a title that stands earlier in the list gets " #2",
// " #3", ... so that every title maps to its own file; "|" becomes "_".
std::vector<std::string> UniqueTitles(const std::vector<std::filesystem::path>& files);

}  // namespace qw::cli
