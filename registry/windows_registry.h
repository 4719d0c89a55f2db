// The Windows registry itself (compiled on Windows only): HKEY_LOCAL_MACHINE for the settings key,
// HKEY_CURRENT_USER for the platform's list. Texts cross the wide-character interface converted from
// and to Windows-1251, so the program sees the same bytes whatever the system's ANSI code page.
#pragma once

#ifdef _WIN32

#include <memory>

#include "registry/registry.h"

namespace qw {

class WindowsRegistry : public Registry {
 public:
  // Settings keys are opened with full access, as the settings need; a key opened without create is
  // tried for reading only when full access is refused, so that an unprivileged user still reads.
  std::unique_ptr<RegistryKey> OpenKey(Hive hive, std::string_view path, bool create) override;
};

}  // namespace qw

#endif  // _WIN32
