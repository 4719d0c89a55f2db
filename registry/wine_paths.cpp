#include "registry/wine_paths.h"

#include <algorithm>
#include <string>
#include <system_error>
#include <vector>

#include "registry/utf16_text.h"
#include "storage/cp1251.h"

namespace qw {
namespace {

namespace fs = std::filesystem;

fs::path FromUtf8(const std::string& utf8) { return fs::path(std::u8string(utf8.begin(), utf8.end())); }

std::string Utf8Of(const fs::path& p) {
  const std::u8string s = p.u8string();
  return std::string(s.begin(), s.end());
}

bool Exists(const fs::path& p) {
  std::error_code ec;
  return fs::symlink_status(p, ec).type() != fs::file_type::not_found && !ec;
}

// The name in `folder` that equals `name` without regard to case: the exact name first, else the
// smallest such name so that the choice does not depend on the order of the folder's listing.
std::optional<std::string> FindIgnoringCase(const fs::path& folder, const std::string& name) {
  if (Exists(folder / FromUtf8(name))) return name;
  std::error_code ec;
  fs::directory_iterator it(folder, ec);
  if (ec) return std::nullopt;
  std::optional<std::string> best;
  for (; it != fs::directory_iterator(); it.increment(ec)) {
    if (ec) break;
    const std::string candidate = Utf8Of(it->path().filename());
    if (SameFileNameIgnoringCase(candidate, name) && (!best || candidate < *best)) best = candidate;
  }
  return best;
}

std::vector<std::string> SplitComponents(std::u16string_view rest) {
  std::vector<std::string> parts;
  size_t start = 0;
  for (size_t i = 0; i <= rest.size(); ++i) {
    if (i == rest.size() || rest[i] == u'\\') {
      if (i > start) parts.push_back(Utf16ToUtf8(rest.substr(start, i - start)));
      start = i + 1;
    }
  }
  return parts;
}

}  // namespace

bool SameFileNameIgnoringCase(std::string_view a_utf8, std::string_view b_utf8) {
  std::u16string a = Utf8ToUtf16(a_utf8);
  std::u16string b = Utf8ToUtf16(b_utf8);
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (UpperUtf16(a[i]) != UpperUtf16(b[i])) return false;
  return true;
}

std::optional<fs::path> MapWinePath(const fs::path& prefix, std::string_view windows_path) {
  std::u16string text = Cp1251ToUtf16(windows_path);
  std::replace(text.begin(), text.end(), u'/', u'\\');
  // "\\?\C:\..." is the same path without the length limit.
  if (text.starts_with(u"\\\\?\\")) text.erase(0, 4);

  const fs::path devices = prefix / "dosdevices";
  std::vector<std::string> parts;
  size_t fixed = 0;  // components that ".." may not remove (server and share of a UNC name)
  fs::path root;
  if (text.size() >= 2 && text[1] == u':' && ((text[0] | 0x20) >= u'a' && (text[0] | 0x20) <= u'z') &&
      (text.size() == 2 || text[2] == u'\\')) {
    const std::string drive = std::string(1, static_cast<char>(text[0] | 0x20)) + ":";
    std::optional<std::string> link = FindIgnoringCase(devices, drive);
    if (!link) return std::nullopt;
    root = devices / *link;
    // The drive's link resolved once, so that the path reads as the folder it is ("C:" gives
    // ~/.wine/drive_c, "Z:" gives "/").
    std::error_code ec;
    fs::path target = fs::canonical(root, ec);
    if (!ec) root = target;
    parts = SplitComponents(std::u16string_view(text).substr(2));
  } else if (text.starts_with(u"\\\\")) {
    root = devices / "unc";
    parts = SplitComponents(std::u16string_view(text).substr(2));
    if (parts.size() < 2) return std::nullopt;
    fixed = 2;
  } else {
    return std::nullopt;
  }

  std::vector<std::string> kept;
  for (std::string& p : parts) {
    if (p == ".") continue;
    if (p == "..") {
      if (kept.size() > fixed) kept.pop_back();
      continue;
    }
    kept.push_back(std::move(p));
  }

  fs::path out = root;
  bool found = true;
  for (const std::string& name : kept) {
    if (found) {
      std::optional<std::string> real = FindIgnoringCase(out, name);
      if (real) {
        out /= FromUtf8(*real);
        continue;
      }
      found = false;
    }
    out /= FromUtf8(name);
  }
  return out;
}

}  // namespace qw
