/*
 * Keeps the selection of configurations to test. entries_ holds "title|path" texts: first the
 * bases of the platform's list (available_ holds their titles at the same indices), then carried_
 * entries kept from the previous list, then entries added by hand. confs_ holds the chosen titles,
 * kept sorted by TextLess. LoadAvailableConfs rebuilds the registry part of entries_ while keeping
 * the chosen and hand-added entries. The Add methods choose a title only after SelectionHost
 * confirms that its file exists, and ConfsToTestPaths maps the chosen titles back to paths through
 * entries_.
 */
#include "registry/configuration_selection.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "engine/check_run.h"
#include "engine/configuration_path.h"
#include "registry/messages.h"
#include "registry/text_collation.h"
#include "walk/name_collation.h"

namespace qw {
namespace {

// The path part is everything after the first bar, later bars included. "A|C:\x" gives "C:\x"; a
// text with no bar gives an empty path.
std::string PathPart(const std::string& entry) {
  const size_t bar = entry.find('|');
  return bar == std::string::npos ? std::string() : entry.substr(bar + 1);
}

// When there is no bar, find returns npos and the whole text is the title.
std::string TitlePart(const std::string& entry) { return entry.substr(0, entry.find('|')); }

// Two path texts naming the same file. Windows file names ignore letter case; Linux ones do not, and
// /bases/a/1Cv7.MD and /bases/A/1Cv7.MD are two configurations there, which must not share a title.
bool SamePathText(const std::string& a, const std::string& b) {
#ifdef _WIN32
  return LowerName(a) == LowerName(b);
#else
  return a == b;
#endif
}

}  // namespace

bool ConfigurationFileExists(const std::string& path) {
  if (path.empty()) return false;
  std::error_code ec;
  const auto status = std::filesystem::status(PathFromText(path), ec);
  // A status error counts as absent, and a directory does not count as a configuration file.
  return !ec && std::filesystem::exists(status) && !std::filesystem::is_directory(status);
}

void ConfigurationSelection::LoadAvailableConfs(const PlatformBases& bases) {
  // A missing key leaves both lists as they are; any other status rebuilds them.
  if (bases.status == PlatformBases::Status::KeyMissing) return;
  // Carried over behind the new registry part: the entries of chosen bases that the new list no longer
  // has (unregistered meanwhile, or the list could not be read), so that every chosen title keeps its
  // path, then the entries added by hand.
  std::vector<std::string> carried;
  // Entries below from_registry came from the old list or were carried; the rest were added by
  // hand. Example: with 3 old bases, 1 carried and 2 hand entries, from_registry is 4 and indices
  // 4 and 5 are the hand entries.
  const size_t from_registry = available_.size() + carried_;
  for (size_t i = 0; i < from_registry; ++i) {
    const std::string title = TitlePart(entries_[i]);
    const bool listed = std::any_of(bases.bases.begin(), bases.bases.end(),
                                    [&](const RegisteredBase& b) { return b.title == title; });
    // The check against the new list compares titles exactly, while the chosen-title check ignores
    // case; only chosen titles that are missing from the new list are kept.
    if (!listed && HoldsConfToTest(title)) carried.push_back(entries_[i]);
  }
  carried_ = carried.size();
  // The hand-added entries follow the carried ones in their old order, so their relative order
  // survives each reload.
  carried.insert(carried.end(), entries_.begin() + static_cast<std::ptrdiff_t>(from_registry), entries_.end());
  available_.clear();
  entries_.clear();
  for (const RegisteredBase& b : bases.bases) {
    available_.push_back(b.title);
    entries_.push_back(b.title + "|" + b.path);
  }
  entries_.insert(entries_.end(), carried.begin(), carried.end());
}

std::string ConfigurationSelection::AvailablePath(size_t index) const {
  // Any index past the registry part, carried and hand entries included, gives "?".
  return index < available_.size() ? PathPart(entries_[index]) : std::string("?");
}

std::string ConfigurationSelection::PathOf(const std::string& title) const { return ConfigurationPath(entries_, title); }

bool ConfigurationSelection::HoldsConfToTest(const std::string& title) const {
  return std::any_of(confs_.begin(), confs_.end(), [&](const std::string& t) { return SameTextIgnoringCase(t, title); });
}

void ConfigurationSelection::InsertConfToTest(const std::string& title) {
  // upper_bound keeps confs_ sorted and places a new title after any equal ones.
  confs_.insert(std::upper_bound(confs_.begin(), confs_.end(), title,
                                 [](const std::string& a, const std::string& b) { return TextLess(a, b); }),
                title);
}

// Returns false when the index is out of range, the title is already chosen or the file is
// missing; the warning is shown only when interactive is set.
bool ConfigurationSelection::AddAvailable(size_t index, bool interactive, SelectionHost& host) {
  if (index >= available_.size()) return false;
  const std::string& title = available_[index];
  if (HoldsConfToTest(title)) return false;
  const std::string path = PathPart(entries_[index]);
  if (!host.FileExists(path)) {
    if (interactive) host.Warning(msg::kConfigurationFileLead + path + msg::kConfigurationFileMissing);
    return false;
  }
  InsertConfToTest(title);
  return true;
}

void ConfigurationSelection::AddConfigurationFile(const std::string& path, bool interactive, SelectionHost& host) {
  if (HoldsConfToTest(path)) return;
  for (size_t j = 0; j < entries_.size(); ++j) {
    // The search covers every entry, and the first match ends the call even when nothing gets
    // added.
    if (!SamePathText(PathPart(entries_[j]), path)) continue;
    // Only registry entries are clicked and added through the host; a matching carried or hand
    // entry adds nothing.
    if (j < available_.size() && !HoldsConfToTest(available_[j])) {
      host.ClickAvailable(j);
      AddAvailable(j, interactive, host);
    }
    return;  // a known path keeps its title
  }
  // Numbering starts at 1 plus the count of entries that begin with the lead, then rises until no
  // title equals it. Example: with hand titles ending in 1 and 3, n starts at 3, which is taken,
  // so the new title ends in 4.
  size_t n = 1 + static_cast<size_t>(std::count_if(entries_.begin(), entries_.end(), [](const std::string& e) {
               return e.starts_with(msg::kHandTitleLead);
             }));
  std::string title;
  for (;;) {
    title = msg::kHandTitleLead + std::to_string(n);
    if (std::none_of(entries_.begin(), entries_.end(), [&](const std::string& e) { return TitlePart(e) == title; }))
      break;
    ++n;
  }
  // The title is worked out before the existence check, but a missing file adds nothing.
  if (!host.FileExists(path)) {
    if (interactive) host.Warning(msg::kConfigurationFileLead + path + msg::kConfigurationFileMissing);
    return;
  }
  if (HoldsConfToTest(title)) return;
  entries_.push_back(title + "|" + path);
  InsertConfToTest(title);
}

void ConfigurationSelection::RestoreConfsToTest(const std::vector<std::string>& paths, SelectionHost& host) {
  // Restoring is not interactive, so missing files are skipped without a warning.
  for (const std::string& p : paths) AddConfigurationFile(p, false, host);
}

void ConfigurationSelection::RemoveConfsToTest(std::vector<size_t> indices) {
  // The indices are sorted, deduplicated and erased from the back, so earlier positions stay
  // valid; out-of-range indices are ignored. Example: {2,0,2} becomes {0,2}, and index 2 is erased
  // before index 0.
  std::sort(indices.begin(), indices.end());
  indices.erase(std::unique(indices.begin(), indices.end()), indices.end());
  for (auto it = indices.rbegin(); it != indices.rend(); ++it)
    if (*it < confs_.size()) confs_.erase(confs_.begin() + static_cast<std::ptrdiff_t>(*it));
}

std::vector<std::string> ConfigurationSelection::ConfsToTestPaths() const {
  std::vector<std::string> paths;
  // Paths follow the sorted order of confs_, each found in entries_ by ConfigurationPath.
  for (const std::string& t : confs_) paths.push_back(PathOf(t));
  return paths;
}

}  // namespace qw
