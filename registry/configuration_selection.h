// The choice of configurations to check, without the window: the available list, the list of
// configurations to check and the configuration entry list behind them.
//
// Invariants kept by every operation:
// - Entries() holds the registry part first, one entry title + "|" + path per item of Available() in
//   the same order (entry i belongs to item i), then the entries added by hand.
// - Every title of ConfsToTest() has an entry, so ConfigurationPath() finds its path: titles are only
//   added together with their entry, and removing a title leaves its entry.
// - ConfsToTest() is sorted alphabetically without regard to case (text_collation.h) and never holds
//   two titles that differ only in case.
// - Entries added by hand survive LoadAvailableConfs: they are carried over behind the new registry
//   part, so a position below Available().size() always means a registered base. So are the entries
//   of chosen bases that the new list lacks, or their titles would lose their paths.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "registry/platform_bases.h"

namespace qw {

// What the page does for the selection: the file test, the warning box, and the click on an item of
// the available list (that item made current, its path shown, Add enabled).
class SelectionHost {
 public:
  virtual ~SelectionHost() = default;
  virtual bool FileExists(const std::string& path) = 0;
  virtual void Warning(const std::string& text) = 0;
  virtual void ClickAvailable(size_t index) = 0;
};

// The file test of the program: a file (not a folder) exists at the path text.
bool ConfigurationFileExists(const std::string& path);

class ConfigurationSelection {
 public:
  const std::vector<std::string>& Available() const { return available_; }
  const std::vector<std::string>& Entries() const { return entries_; }
  const std::vector<std::string>& ConfsToTest() const { return confs_; }

  // Rebuilds the available list and the registry part from the platform's list. A missing key leaves
  // everything as it was; a failed read leaves both empty (the hand entries stay) and the caller
  // shows the failure.
  void LoadAvailableConfs(const PlatformBases& bases);

  // The path of entry i of the registry part (the text after its first "|").
  std::string AvailablePath(size_t index) const;
  // ConfigurationPath over the entry list: "?" when no entry has the title.
  std::string PathOf(const std::string& title) const;
  // ConfsToTest holds the title, letter case ignored.
  bool HoldsConfToTest(const std::string& title) const;

  // Adds available item i: nothing when its title is already chosen; otherwise the title is added
  // when its file exists (a missing file is reported when interactive). True when added.
  bool AddAvailable(size_t index, bool interactive, SelectionHost& host);

  // A configuration file chosen by hand (interactive) or restored from the settings. A path already
  // known keeps its title (a registered base is added as the click and double-click would add it); an
  // unknown one gets "Конфигурация №" and the first free number from 1 + the count of such entries.
  void AddConfigurationFile(const std::string& path, bool interactive, SelectionHost& host);

  // The stored paths, in order, each added without interaction.
  void RestoreConfsToTest(const std::vector<std::string>& paths, SelectionHost& host);

  // Removes the titles at these positions of ConfsToTest (any order, duplicates ignored).
  void RemoveConfsToTest(std::vector<size_t> indices);

  // The paths of all chosen titles, in list order, as the settings store them.
  std::vector<std::string> ConfsToTestPaths() const;

 private:
  void InsertConfToTest(const std::string& title);

  size_t carried_ = 0;  // entries of chosen bases the last list lacked, right after the registry part
  std::vector<std::string> available_;
  std::vector<std::string> entries_;
  std::vector<std::string> confs_;
};

}  // namespace qw
