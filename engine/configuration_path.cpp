#include "engine/configuration_path.h"

namespace qw {

std::string ConfigurationPath(const std::vector<std::string>& entries, std::string_view title) {
  for (const std::string& entry : entries) {
    std::string_view text(entry);
    // The title itself may hold "|"; it must be followed by one, and the path starts after the
    // entry's first "|" all the same.
    if (text.size() > title.size() && text.starts_with(title) && text[title.size()] == '|')
      return std::string(text.substr(text.find('|') + 1));
  }
  return "?";
}

}  // namespace qw
