/*
 * Implements the registry interface over the Win32 wide-character API. Each WindowsRegistryKey
 * owns one open handle, closes it in its destructor, and converts names and string data between
 * Windows-1251 and UTF-16 at every call. Reads turn raw bytes into a RegistryValue by type, and
 * writes build the bytes back. Failures other than a missing value become RegistryError carrying
 * the system's message. Keys are opened by the static Open, which both WindowsRegistry::OpenKey
 * and OpenSubKey use.
 */
#include "registry/windows_registry.h"

#ifdef _WIN32

#include <windows.h>

#include <string>
#include <vector>

#include "registry/messages.h"
#include "storage/cp1251.h"

namespace qw {
namespace {

std::wstring Wide(std::string_view cp1251) {
  const std::u16string u = Cp1251ToUtf16(cp1251);
  return std::wstring(u.begin(), u.end());
}

std::string Narrow(const wchar_t* text, size_t length) {
  return Utf16ToCp1251(std::u16string(reinterpret_cast<const char16_t*>(text), length));
}

// The system's text for an error code, in Windows-1251.
std::string SystemMessage(LONG code) {
  wchar_t* buffer = nullptr;
  const DWORD n = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                                 nullptr, static_cast<DWORD>(code), 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
  // n counts wide characters, not bytes; a code without system text becomes "error " followed by
  // its number.
  std::string text = n ? Narrow(buffer, n) : "error " + std::to_string(code);
  if (buffer) LocalFree(buffer);
  while (!text.empty() && (text.back() == '\r' || text.back() == '\n' || text.back() == ' ')) text.pop_back();
  return text;
}

class WindowsRegistryKey : public RegistryKey {
 public:
  explicit WindowsRegistryKey(HKEY key) : key_(key) {}
  ~WindowsRegistryKey() override { RegCloseKey(key_); }
  WindowsRegistryKey(const WindowsRegistryKey&) = delete;
  // Copying is deleted because two copies would close one handle twice.
  WindowsRegistryKey& operator=(const WindowsRegistryKey&) = delete;

  std::vector<std::string> ValueNames() override {
    DWORD count = 0, longest = 0;
    LONG rc = RegQueryInfoKeyW(key_, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &count, &longest, nullptr,
                               nullptr, nullptr);
    if (rc != ERROR_SUCCESS) throw RegistryError(SystemMessage(rc));
    std::vector<std::string> names;
    // longest excludes the closing NUL, hence the extra element.
    std::vector<wchar_t> buffer(longest + 1);
    for (DWORD i = 0;; ++i) {
      DWORD length = static_cast<DWORD>(buffer.size());
      rc = RegEnumValueW(key_, i, buffer.data(), &length, nullptr, nullptr, nullptr, nullptr);
      if (rc == ERROR_NO_MORE_ITEMS) break;
      if (rc == ERROR_MORE_DATA) {  // a value added since the size was asked
        buffer.resize(buffer.size() * 2 + 256);
        // i is unsigned, so at 0 it wraps and the loop's ++i brings it back to 0; the same index
        // is then retried with the larger buffer.
        --i;
        continue;
      }
      if (rc != ERROR_SUCCESS) throw RegistryError(SystemMessage(rc));
      names.push_back(Narrow(buffer.data(), length));
    }
    return names;
  }

  std::optional<RegistryValue> ReadValue(std::string_view name) override {
    const std::wstring wname = Wide(name);
    DWORD type = 0, size = 0;
    // This first call only learns the size; with no buffer it returns ERROR_SUCCESS.
    LONG rc = RegQueryValueExW(key_, wname.c_str(), nullptr, &type, nullptr, &size);
    if (rc == ERROR_FILE_NOT_FOUND) return std::nullopt;
    std::vector<BYTE> data;
    // Retried while the value grows between calls, since ERROR_MORE_DATA updates size. Any other
    // code leaves the loop and is reported below.
    while (rc == ERROR_SUCCESS || rc == ERROR_MORE_DATA) {
      data.resize(size);
      rc = RegQueryValueExW(key_, wname.c_str(), nullptr, &type, data.data(), &size);
      if (rc == ERROR_SUCCESS) break;
    }
    if (rc == ERROR_FILE_NOT_FOUND) return std::nullopt;
    if (rc != ERROR_SUCCESS) throw RegistryError(msg::kFailedToGetData + std::string(name) + "': " + SystemMessage(rc));
    // size now holds the bytes actually written, which may be fewer than the buffer holds.
    data.resize(size);
    RegistryValue v;
    v.type = type;
    if (type == REG_SZ || type == REG_EXPAND_SZ) {
      std::u16string units(data.size() / 2, u'\0');
      // The units are little-endian. An odd last byte is dropped, and trailing NULs (the
      // terminator, or several) are stripped.
      for (size_t i = 0; i < units.size(); ++i) units[i] = static_cast<char16_t>(data[2 * i] | (data[2 * i + 1] << 8));
      while (!units.empty() && units.back() == 0) units.pop_back();
      v.text = Utf16ToCp1251(units);
    } else if (type == REG_DWORD && data.size() == 4) {
      v.number = data[0] | (data[1] << 8) | (data[2] << 16) | (static_cast<uint32_t>(data[3]) << 24);
    } else {
      // A REG_DWORD whose data is not exactly four bytes is kept as binary, so number is never
      // read from a short buffer.
      if (type == REG_DWORD) v.type = reg_type::kBinary;
      v.bytes.assign(data.begin(), data.end());
    }
    return v;
  }

  void WriteValue(std::string_view name, const RegistryValue& value) override {
    std::vector<BYTE> data;
    if (value.IsString()) {
      std::u16string units = Cp1251ToUtf16(value.text);
      // The stored string carries its closing NUL.
      units += u'\0';
      for (char16_t u : units) {
        data.push_back(static_cast<BYTE>(u & 0xFF));
        data.push_back(static_cast<BYTE>(u >> 8));
      }
    } else if (value.type == reg_type::kDword) {
      for (int i = 0; i < 4; ++i) data.push_back(static_cast<BYTE>(value.number >> (8 * i)));
    } else {
      data.assign(value.bytes.begin(), value.bytes.end());
    }
    // value.type goes through unchanged, so kExpandString is written as REG_EXPAND_SZ and other
    // types as their raw bytes.
    const LONG rc = RegSetValueExW(key_, Wide(name).c_str(), 0, value.type, data.data(), static_cast<DWORD>(data.size()));
    if (rc != ERROR_SUCCESS) throw RegistryError(msg::kFailedToSetData + std::string(name) + "': " + SystemMessage(rc));
  }

  void DeleteValue(std::string_view name) override {
    const LONG rc = RegDeleteValueW(key_, Wide(name).c_str());
    if (rc != ERROR_SUCCESS && rc != ERROR_FILE_NOT_FOUND)
      throw RegistryError(msg::kFailedToDelete + std::string(name) + "': " + SystemMessage(rc));
  }

  std::unique_ptr<RegistryKey> OpenSubKey(std::string_view name, bool create) override {
    return Open(key_, name, create);
  }

  static std::unique_ptr<RegistryKey> Open(HKEY parent, std::string_view path, bool create) {
    const std::wstring wpath = Wide(path);
    HKEY key = nullptr;
    LONG rc;
    if (create) {
      rc = RegCreateKeyExW(parent, wpath.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr, &key,
                           nullptr);
    } else {
      rc = RegOpenKeyExW(parent, wpath.c_str(), 0, KEY_ALL_ACCESS, &key);
      // This fallback applies only without create; a create request that lacks rights fails and
      // returns null.
      if (rc == ERROR_ACCESS_DENIED) rc = RegOpenKeyExW(parent, wpath.c_str(), 0, KEY_READ, &key);
    }
    if (rc != ERROR_SUCCESS) return nullptr;
    return std::make_unique<WindowsRegistryKey>(key);
  }

 private:
  HKEY key_;
};

}  // namespace

std::unique_ptr<RegistryKey> WindowsRegistry::OpenKey(Hive hive, std::string_view path, bool create) {
  return WindowsRegistryKey::Open(hive == Hive::LocalMachine ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER, path, create);
}

}  // namespace qw

#endif  // _WIN32
