#include "cli/configuration_title.h"

#include <set>

#include "storage/cp1251.h"
#include "walk/name_collation.h"

namespace qw::cli {
namespace {

std::string Utf8Of(const std::filesystem::path& p) {
  const std::u8string s = p.u8string();
  return std::string(s.begin(), s.end());
}

}  // namespace

std::string ConfigurationTitle(const std::filesystem::path& file) {
  const std::filesystem::path absolute = std::filesystem::absolute(file).lexically_normal();
  if (LowerName(Utf8ToCp1251(Utf8Of(absolute.filename()))) == "1cv7.md") {
    const std::string folder = Utf8Of(absolute.parent_path().filename());
    if (!folder.empty()) return folder;
  }
  return Utf8Of(absolute.stem());
}

std::vector<std::string> UniqueTitles(const std::vector<std::filesystem::path>& files) {
  std::vector<std::string> titles;
  std::set<std::string> used;
  for (const auto& f : files) {
    // "|" separates a title from its path in the configuration entry list: it cannot stand in a title.
    std::string base = ConfigurationTitle(f);
    for (char& c : base)
      if (c == '|') c = '_';
    std::string title = base;
    // Compared as the report holds them: two names may differ only in characters Windows-1251 lacks.
    for (int n = 2; used.count(Utf8ToCp1251(title)); ++n) title = base + " #" + std::to_string(n);
    used.insert(Utf8ToCp1251(title));
    titles.push_back(title);
  }
  return titles;
}

}  // namespace qw::cli
