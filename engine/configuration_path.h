// The path of a configuration from the configuration entry list.
//
// Each entry of the list is title + "|" + path, one per configuration the user can choose.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace qw {

// The text after the first "|" of the first entry that begins with exactly title + "|" (bytes
// compared, letter case heeded), or "?" when no entry does.
std::string ConfigurationPath(const std::vector<std::string>& entries, std::string_view title);

}  // namespace qw
