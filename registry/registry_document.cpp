/*
 * Searches and edits the in-memory registry by linear, case-insensitive scans. Keys and values
 * keep their insertion order, and replacing a value overwrites only its data, so the first stored
 * spelling of a name stays.
 */
#include "registry/registry_document.h"

namespace qw {

RegistryValue* RegistryDocumentKey::Find(std::string_view name) {
  for (auto& [n, v] : values)
    if (SameRegistryName(n, name)) return &v;
  return nullptr;
}

const RegistryValue* RegistryDocumentKey::Find(std::string_view name) const {
  return const_cast<RegistryDocumentKey*>(this)->Find(name);
}

void RegistryDocumentKey::Set(std::string_view name, RegistryValue value) {
  if (RegistryValue* v = Find(name)) {
    *v = std::move(value);
    return;
  }
  values.emplace_back(std::string(name), std::move(value));
}

void RegistryDocumentKey::Erase(std::string_view name) {
  for (auto it = values.begin(); it != values.end(); ++it) {
    if (SameRegistryName(it->first, name)) {
      values.erase(it);
      return;
    }
  }
}

RegistryDocumentKey* RegistryDocument::FindKey(std::string_view path) {
  const std::string normal = NormalizeKeyPath(path);
  for (auto& k : keys)
    if (SameRegistryName(k.path, normal)) return &k;
  return nullptr;
}

const RegistryDocumentKey* RegistryDocument::FindKey(std::string_view path) const {
  return const_cast<RegistryDocument*>(this)->FindKey(path);
}

RegistryDocumentKey& RegistryDocument::EnsureKey(std::string_view path) {
  if (RegistryDocumentKey* k = FindKey(path)) return *k;
  // push_back may reallocate, so pointers and references from earlier FindKey or EnsureKey calls
  // become invalid once a key is added.
  keys.push_back({NormalizeKeyPath(path), {}});
  return keys.back();
}

bool RegistryDocument::HasKey(std::string_view path) const {
  const std::string normal = NormalizeKeyPath(path);
  for (const auto& k : keys) {
    if (SameRegistryName(k.path, normal)) return true;
    // A prefix counts only at a backslash boundary: "Software\A" is found through "Software\A\B"
    // but not through "Software\AB".
    if (k.path.size() > normal.size() && k.path[normal.size()] == '\\' &&
        SameRegistryName(std::string_view(k.path).substr(0, normal.size()), normal))
      return true;
  }
  return false;
}

std::string NormalizeKeyPath(std::string_view path) {
  std::string out;
  for (char c : path) {
    // Drops leading backslashes and every backslash that follows another, then the trailing one
    // below: "\Software\\A\" gives "Software\A".
    if (c == '\\' && (out.empty() || out.back() == '\\')) continue;
    out += c;
  }
  if (!out.empty() && out.back() == '\\') out.pop_back();
  return out;
}

}  // namespace qw
