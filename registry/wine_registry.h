// The current user's registry of a Wine prefix, read only: how the wizard on Linux finds the
// information bases that 1C:Enterprise 7.7, running under Wine, has registered.
//
// Wine keeps HKEY_CURRENT_USER in the text file user.reg of the prefix (wine_reg_format.h). The file
// is read when a key is opened; Wine writes it back some seconds after a change, so a base registered
// a moment ago may show only at the next entry of the page, as it would after a refresh.
#pragma once

#include <filesystem>
#include <memory>

#include "registry/registry.h"

namespace qw {

class WineRegistry : public Registry {
 public:
  explicit WineRegistry(std::filesystem::path user_reg) : user_reg_(std::move(user_reg)) {}

  // HKEY_CURRENT_USER only, and never created: null for another hive, a missing key, with create
  // set, or when the file is missing or cannot be read. Writes to the key throw RegistryError.
  std::unique_ptr<RegistryKey> OpenKey(Hive hive, std::string_view path, bool create) override;

 private:
  std::filesystem::path user_reg_;
};

}  // namespace qw
