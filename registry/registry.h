// The registry as the wizard uses it: keys that hold named, typed values.
//
// One interface, three backends: the Windows registry itself (windows_registry.h), and on Linux a
// registry file of the program's own for its settings (file_registry.h) beside a read-only view of
// the current user's registry of the Wine prefix in which 1C:Enterprise runs (wine_registry.h).
// system_registry.h puts the right ones together.
//
// Key paths, value names and string data are Windows-1251 texts, the program's own character set;
// each backend converts at its edge. Key paths and value names are matched without regard to letter
// case, as Windows matches them. A value keeps its type: reading a boolean where a string is stored is
// a different outcome from reading a missing value, and the settings rely on that.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace qw {

// The value types, numbered as Windows numbers them (REG_SZ, REG_EXPAND_SZ, REG_BINARY, REG_DWORD,
// REG_MULTI_SZ, ...). Only String and Dword have typed access; every other type is kept as raw bytes.
namespace reg_type {
inline constexpr uint32_t kNone = 0;
inline constexpr uint32_t kString = 1;
inline constexpr uint32_t kExpandString = 2;
inline constexpr uint32_t kBinary = 3;
inline constexpr uint32_t kDword = 4;
inline constexpr uint32_t kMultiString = 7;
inline constexpr uint32_t kQword = 11;
}  // namespace reg_type

struct RegistryValue {
  uint32_t type = reg_type::kString;
  std::string text;            // kString, kExpandString: Windows-1251, without the closing NUL
  uint32_t number = 0;         // kDword
  std::vector<uint8_t> bytes;  // every other type: the data as stored

  static RegistryValue String(std::string text);
  static RegistryValue Dword(uint32_t number);
  bool IsString() const { return type == reg_type::kString || type == reg_type::kExpandString; }
  friend bool operator==(const RegistryValue&, const RegistryValue&) = default;
};

// A refusal of the registry (a write denied, a file that cannot be replaced). The message is
// Windows-1251 and names the value or key it concerns.
struct RegistryError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

class RegistryKey {
 public:
  virtual ~RegistryKey() = default;

  // The names of all values, in the order the key keeps them (creation order).
  virtual std::vector<std::string> ValueNames() = 0;
  // The value, or nothing when the key has no value of that name.
  virtual std::optional<RegistryValue> ReadValue(std::string_view name) = 0;
  // Creates or replaces a value; throws RegistryError when the registry refuses.
  virtual void WriteValue(std::string_view name, const RegistryValue& value) = 0;
  // Removes a value; a missing value is no failure. Throws RegistryError when refused.
  virtual void DeleteValue(std::string_view name) = 0;
  // The sub-key of that name (one level), created when missing if create is set; null when it is
  // missing and not created, or cannot be opened or created.
  virtual std::unique_ptr<RegistryKey> OpenSubKey(std::string_view name, bool create) = 0;
};

enum class Hive { LocalMachine, CurrentUser };

class Registry {
 public:
  virtual ~Registry() = default;
  // The key at the backslash-separated path under the hive, created with its missing parents if create
  // is set; null when it is missing and not created, or cannot be opened or created (no rights).
  virtual std::unique_ptr<RegistryKey> OpenKey(Hive hive, std::string_view path, bool create) = 0;
};

// Typed reads with the rules of the settings: a boolean is a DWORD (non-zero is true); nothing when
// the value is missing or of another type.
std::optional<bool> ReadBool(RegistryKey& key, std::string_view name);
// A string: empty text when the value is missing, nothing when it has another type.
std::optional<std::string> ReadString(RegistryKey& key, std::string_view name);
void WriteBool(RegistryKey& key, std::string_view name, bool value);
void WriteString(RegistryKey& key, std::string_view name, std::string_view text);

// Letter case as the registry ignores it: Windows-1251 texts compared by their lower-case bytes.
bool SameRegistryName(std::string_view a, std::string_view b);

}  // namespace qw
