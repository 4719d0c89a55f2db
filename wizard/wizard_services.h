// What the window gets from outside: the registry, the mapping of the platform's folders, the dialogs,
// where the allowed-symbols files lie, the program's path and the clock of the report's times.
// The program passes the system's (main.cpp); tests pass a registry in a temporary folder and
// scripted dialogs.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "engine/check_time.h"
#include "registry/registry.h"
#include "registry/system_registry.h"

namespace qw {

class WizardDialogs;

struct WizardServices {
  Registry* registry = nullptr;  // the settings key and the platform's list
  PathMapper map_path = [](const std::string& p) { return p; };
  WizardDialogs* dialogs = nullptr;
  std::vector<std::filesystem::path> symbol_folders;  // searched for *.sbl, in order
  std::string app_path;                               // "AppPath", Windows-1251
  LocalTimeSource clock = LocalNow;
};

}  // namespace qw
