#include "content/national_symbols.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <memory>
#include <system_error>

#include "content/messages.h"
#include "storage/cp1251.h"

#ifdef _WIN32
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#endif

namespace qw {
namespace fs = std::filesystem;

namespace {

constexpr size_t kSymbolsFileLines = 4;

std::string PathUtf8(const fs::path& p) {
  std::u8string s = p.u8string();
  return std::string(s.begin(), s.end());
}

// Windows-1251 form of a UTF-8 file name with every letter mapped by `fold`.
template <typename Fold>
std::string FoldName(std::string_view utf8, Fold fold) {
  std::string s = Utf8ToCp1251(utf8);
  for (char& c : s) c = static_cast<char>(fold(static_cast<unsigned char>(c)));
  return s;
}

// "*.sbl" as a Windows search matches it: the name ends in ".sbl" in any letter case (".sbl" alone too).
bool HasSblExtension(std::string_view name) {
  if (name.size() < 4) return false;
  std::string_view ext = name.substr(name.size() - 4);
  static constexpr std::string_view kExt = ".sbl";
  for (size_t i = 0; i < 4; ++i) {
    char c = ext[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != kExt[i]) return false;
  }
  return true;
}

struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};

std::string CannotRead(const fs::path& path, const std::string& cause) {
  return msg::kSymbolsCannotRead + "\"" + Utf8ToCp1251(PathUtf8(path)) + "\": " + cause;
}

std::string CauseOf(int err) {
  if (err == ENOENT) return msg::kCauseFileNotFound;
  if (err == EACCES || err == EPERM) return msg::kCauseAccessDenied;
  return msg::kCauseReadFailed + std::to_string(err);
}

// The whole file, or the warning text when it cannot be read.
bool ReadWholeFile(const fs::path& path, std::string& bytes, std::string& warning) {
  std::error_code ec;
  fs::file_status st = fs::status(path, ec);
  if (ec || !fs::exists(st)) {
    warning = CannotRead(path, msg::kCauseFileNotFound);
    return false;
  }
  if (!fs::is_regular_file(st)) {
    warning = CannotRead(path, msg::kCauseNotAFile);
    return false;
  }
  errno = 0;
#ifdef _WIN32
  std::unique_ptr<std::FILE, FileCloser> f(_wfopen(path.c_str(), L"rb"));
#else
  std::unique_ptr<std::FILE, FileCloser> f(std::fopen(path.c_str(), "rb"));
#endif
  if (!f) {
    warning = CannotRead(path, CauseOf(errno));
    return false;
  }
  // Read what is there rather than trust a size asked for beforehand: the file may change meanwhile.
  char buffer[4096];
  size_t n;
  bytes.clear();
  while ((n = std::fread(buffer, 1, sizeof buffer, f.get())) > 0) bytes.append(buffer, n);
  if (std::ferror(f.get())) {
    warning = CannotRead(path, CauseOf(errno));
    return false;
  }
  return true;
}

fs::path ExecutablePath() {
#ifdef _WIN32
  std::wstring buffer(MAX_PATH, L'\0');
  while (true) {
    DWORD n = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    if (n == 0) return {};
    if (n < buffer.size()) {
      buffer.resize(n);
      return fs::path(buffer);
    }
    // Truncated: the path is longer than the buffer (long-path systems); grow within reason.
    if (buffer.size() >= 32768) return {};
    buffer.resize(buffer.size() * 2);
  }
#else
  std::error_code ec;
  fs::path p = fs::read_symlink("/proc/self/exe", ec);
  return ec ? fs::path() : p;
#endif
}

void AddFolderIfNew(std::vector<fs::path>& folders, const fs::path& folder) {
  std::error_code ec;
  if (!fs::is_directory(folder, ec)) return;
  fs::path canonical = fs::weakly_canonical(folder, ec);
  if (ec) canonical = folder.lexically_normal();
  for (const fs::path& f : folders) {
    std::error_code ec2;
    if (fs::equivalent(f, canonical, ec2)) return;
  }
  folders.push_back(canonical);
}

}  // namespace

std::vector<std::string> SplitTextLines(std::string_view text) {
  std::vector<std::string> lines;
  size_t pos = 0;
  while (pos < text.size()) {
    size_t end = text.find_first_of("\r\n", pos);
    if (end == std::string_view::npos) {
      lines.emplace_back(text.substr(pos));
      break;
    }
    lines.emplace_back(text.substr(pos, end - pos));
    // CR LF is one break; a lone CR or LF is one too, so LF CR makes two.
    pos = (text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n') ? end + 2 : end + 1;
  }
  return lines;
}

std::optional<SymbolsFile> ParseSymbolsFile(std::string_view bytes) {
  std::vector<std::string> lines = SplitTextLines(bytes);
  if (lines.size() != kSymbolsFileLines) return std::nullopt;
  return SymbolsFile{std::move(lines[0]), std::move(lines[1]), std::move(lines[2]), std::move(lines[3])};
}

SymbolsFileRead ReadSymbolsFile(const fs::path& path) {
  SymbolsFileRead result;
  std::string bytes;
  if (!ReadWholeFile(path, bytes, result.warning)) return result;
  result.file = ParseSymbolsFile(bytes);
  if (!result.file) result.warning = msg::kSymbolsUnknownFormat;
  return result;
}

std::string SymbolsHeader(const SymbolsFile& file) {
  return file.title + msg::kSymbolsVersion + file.version + msg::kSymbolsCopyright + file.rights;
}

std::vector<SymbolFileEntry> ListSymbolFiles(const std::vector<fs::path>& folders) {
  std::vector<SymbolFileEntry> all;
  for (const fs::path& folder : folders) {
    std::vector<SymbolFileEntry> found;
    std::error_code ec;
    fs::directory_iterator it(folder, ec);
    if (ec) continue;
    for (; it != fs::directory_iterator(); it.increment(ec)) {
      std::error_code typeEc;
      // A regular file, or a link to one: a folder or device named *.sbl cannot be read as lines.
      std::string name = PathUtf8(it->path().filename());
      if (!HasSblExtension(name) || !it->is_regular_file(typeEc)) continue;
      found.push_back({std::move(name), it->path()});
    }
    // A Windows listing is ordered by the upper-case form of the names; byte order breaks ties (two
    // names that differ in case only can stand side by side on Linux).
    std::sort(found.begin(), found.end(), [](const SymbolFileEntry& a, const SymbolFileEntry& b) {
      std::string ka = FoldName(a.name, UpperCp1251), kb = FoldName(b.name, UpperCp1251);
      return ka != kb ? ka < kb : a.name < b.name;
    });
    MergeSymbolFiles(all, found);
  }
  return all;
}

void MergeSymbolFiles(std::vector<SymbolFileEntry>& list, const std::vector<SymbolFileEntry>& found) {
  for (const SymbolFileEntry& e : found) {
    bool present = std::any_of(list.begin(), list.end(), [&](const SymbolFileEntry& x) { return x.name == e.name; });
    if (!present) list.push_back(e);
  }
}

int FindSymbolFile(const std::vector<SymbolFileEntry>& list, std::string_view rememberedUtf8) {
  if (rememberedUtf8.empty()) return -1;
  const std::string key = FoldName(rememberedUtf8, LowerCp1251);
  for (size_t i = 0; i < list.size(); ++i) {
    if (list[i].name == rememberedUtf8 || FoldName(list[i].name, LowerCp1251) == key) return static_cast<int>(i);
  }
  return -1;
}

std::string LoadNationalCharacters(const fs::path& file, RunObserver& observer) {
  if (file.empty()) return {};
  SymbolsFileRead read = ReadSymbolsFile(file);
  if (!read.file) {
    observer.Warning(read.warning);
    return {};
  }
  return std::move(read.file->characters);
}

void LoadNationalCharacters(CheckContext& ctx, const fs::path& file) {
  ctx.national_chars.clear();
  ctx.national_chars = LoadNationalCharacters(file, ctx.observer);
}

std::vector<fs::path> ProgramDataFolders() {
  std::vector<fs::path> folders;
  fs::path exe = ExecutablePath();
  if (!exe.empty()) {
    fs::path bin = exe.parent_path();
    AddFolderIfNew(folders, bin);
    AddFolderIfNew(folders, bin.parent_path() / "share" / "quorvane-wizard");
  }
#ifdef QW_DATA_DIR
  AddFolderIfNew(folders, fs::path(QW_DATA_DIR));
#endif
  return folders;
}

}  // namespace qw
