// One registry made of two: each hive served by its own backend. On Linux the settings key
// (HKEY_LOCAL_MACHINE) lives in the program's registry file and the platform's list
// (HKEY_CURRENT_USER) in Wine's user.reg.
#pragma once

#include <memory>

#include "registry/registry.h"

namespace qw {

class CombinedRegistry : public Registry {
 public:
  CombinedRegistry(std::unique_ptr<Registry> local_machine, std::unique_ptr<Registry> current_user)
      : local_machine_(std::move(local_machine)), current_user_(std::move(current_user)) {}

  std::unique_ptr<RegistryKey> OpenKey(Hive hive, std::string_view path, bool create) override {
    Registry* r = hive == Hive::LocalMachine ? local_machine_.get() : current_user_.get();
    return r ? r->OpenKey(hive, path, create) : nullptr;
  }

 private:
  std::unique_ptr<Registry> local_machine_;
  std::unique_ptr<Registry> current_user_;
};

}  // namespace qw
