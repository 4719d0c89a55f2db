// The 22 check options: each item's index is its identity for the checkers and the stored settings.
#pragma once

#include <array>
#include <string>

namespace qw {

// Indices of the items that the checkers read.
enum CheckOption : int {
  kOptStreamsOpen = 1,        // report streams that cannot be opened
  kOptStoragesOpen = 2,       // report storages that cannot be opened
  kOptBadCharacters = 4,      // characters outside the allowed set
  kOptBraces = 5,             // balance of braces
  kOptQuotes = 6,             // pairing of double quotes
  kOptDialogLength = 8,       // length record of "dialog stream"
  kOptContentsPresent = 10,   // storage without "Container.Contents"
  kOptContentsFormat = 11,    // format of "Container.Contents"
  kOptContentsElements = 12,  // elements named in "Container.Contents" exist
  kOptMetadataCrc = 14,       // metadata checksum
  kOptModuleUnpack = 16,      // test unpacking of module texts
  kOptStorageNames = 18,      // sub-storages named or described
  kOptTableFormat = 20,       // format of table streams
  kOptStatistics = 21,        // interface sizes and size statistics
};

class CheckOptions {
 public:
  static constexpr int kCount = 22;

  CheckOptions();  // every item checked, as when the window is created

  static const std::string& Text(int index);  // Windows-1251, exactly as the list shows it
  static bool IsMember(int index);            // text contains "..."

  bool IsChecked(int index) const { return checked_.at(index); }
  // Programmatic set (start-up, restoring the settings): no grouping rule.
  void SetChecked(int index, bool checked) { checked_.at(index) = checked; }
  // The user toggled item index to the given state: stores it, then applies the grouping rule.
  void UserToggle(int index, bool checked);
  int CheckedCount() const;

 private:
  std::array<bool, kCount> checked_;
};

}  // namespace qw
