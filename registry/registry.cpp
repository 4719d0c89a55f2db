/*
 * Builds typed values and reads and writes the settings' booleans and strings through any
 * RegistryKey backend. A value of the wrong type reads as nothing rather than as a default.
 */
#include "registry/registry.h"

#include "storage/cp1251.h"

namespace qw {

RegistryValue RegistryValue::String(std::string text) {
  RegistryValue v;
  v.type = reg_type::kString;
  v.text = std::move(text);
  return v;
}

RegistryValue RegistryValue::Dword(uint32_t number) {
  RegistryValue v;
  v.type = reg_type::kDword;
  v.number = number;
  return v;
}

std::optional<bool> ReadBool(RegistryKey& key, std::string_view name) {
  const std::optional<RegistryValue> v = key.ReadValue(name);
  // A DWORD of 7 reads as true, but a string "1" reads as nothing, not as true.
  if (!v || v->type != reg_type::kDword) return std::nullopt;
  return v->number != 0;
}

std::optional<std::string> ReadString(RegistryKey& key, std::string_view name) {
  const std::optional<RegistryValue> v = key.ReadValue(name);
  // A missing value gives empty text while a stored DWORD gives nothing, so callers can tell an
  // unset string from one of the wrong type.
  if (!v) return std::string();
  if (!v->IsString()) return std::nullopt;
  return v->text;
}

void WriteBool(RegistryKey& key, std::string_view name, bool value) {
  key.WriteValue(name, RegistryValue::Dword(value ? 1 : 0));
}

void WriteString(RegistryKey& key, std::string_view name, std::string_view text) {
  key.WriteValue(name, RegistryValue::String(std::string(text)));
}

bool SameRegistryName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (LowerCp1251(static_cast<unsigned char>(a[i])) != LowerCp1251(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

}  // namespace qw
