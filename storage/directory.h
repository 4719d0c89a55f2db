// The directory: every entry of the file, and for every storage reachable from the root the list of
// its children in the file's own order (in-order walk of the storage's sibling tree).
//
// Built once when the root is opened, with explicit stacks (some writers store thousands of children
// as one long right-sibling chain, and storages may nest thousands deep). An entry may be reached
// only once in the whole file: a sibling tree that comes back to an entry, or an entry claimed by two
// storages, marks that storage as damaged. A damaged storage keeps its cause; it fails only its own
// listing and lookups, never the root or the other storages.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "storage/directory_entry.h"
#include "storage/storage_error.h"

namespace qw::cfb {

struct StorageChildren {
  std::vector<uint32_t> children;  // entry numbers in enumeration order
  std::optional<StorageErrorKind> error_kind;
  std::string error_cause;  // Windows-1251
  // Upper-cased name -> entry, built at the first lookup in a storage of many children (the first of
  // equal names wins); a storage of a few children is searched child by child.
  mutable std::unique_ptr<std::unordered_map<std::u16string, uint32_t>> index;
};

class Directory {
 public:
  // entries[0] must be the root entry (checked by the caller).
  // names: the characters the entries' names point into.
  Directory(std::vector<DirEntry> entries, std::vector<char16_t> names);

  const DirEntry& Entry(uint32_t id) const { return entries_[id]; }
  size_t Size() const { return entries_.size(); }

  // The children of a storage reached from the root; throws StorageError (cause alone) if damaged.
  const std::vector<uint32_t>& Children(uint32_t storage) const;
  // The child of that name, compared as the format compares names (upper case); NOSTREAM if none.
  uint32_t Find(uint32_t storage, const std::u16string& name) const;
  // The entry's name in Windows-1251: every name is converted at the first call and kept, one after
  // another in one buffer (a walk lists every storage's children several times).
  std::string_view NameCp1251(uint32_t id) const;

 private:
  void Build();
  const StorageChildren& Slot(uint32_t storage) const;

  std::vector<char16_t> names_;
  std::vector<DirEntry> entries_;
  std::unordered_map<uint32_t, StorageChildren> storages_;
  mutable std::string names_cp1251_;           // every entry's name, one after another
  mutable std::vector<size_t> name_offsets_;    // entry i's name: [offsets[i], offsets[i + 1])
};

std::u16string UpperName(std::u16string_view name);

}  // namespace qw::cfb
