// A registry held in memory as a registry file lists it: keys by full path, each with its values.
//
// Both text formats (Windows registry exports, Wine's registry files) read into this and the
// settings file is written from it. Keys are flat, as in the files: a key's parents need no section of
// their own. Paths and names are Windows-1251 and found without regard to letter case; the first
// spelling stays.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "registry/registry.h"

namespace qw {

struct RegistryDocumentKey {
  std::string path;  // backslash-separated, without leading or trailing backslash
  std::vector<std::pair<std::string, RegistryValue>> values;  // in creation order

  RegistryValue* Find(std::string_view name);
  const RegistryValue* Find(std::string_view name) const;
  void Set(std::string_view name, RegistryValue value);  // replaces in place or appends
  void Erase(std::string_view name);
};

struct RegistryDocument {
  std::vector<RegistryDocumentKey> keys;

  RegistryDocumentKey* FindKey(std::string_view path);
  const RegistryDocumentKey* FindKey(std::string_view path) const;
  // The key, appended when missing.
  RegistryDocumentKey& EnsureKey(std::string_view path);
  // True when the key exists, or is the parent of a key that exists (Windows lists such keys too).
  bool HasKey(std::string_view path) const;
};

// A key path in the form the document keeps: backslashes runs folded to one, none at either end.
std::string NormalizeKeyPath(std::string_view path);

}  // namespace qw
