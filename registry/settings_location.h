// Where the Linux backends find their files: the settings registry file and the Wine prefix.
#pragma once

#include <filesystem>
#include <functional>

namespace qw {

// Environment lookup, injectable for tests (std::getenv in the program).
using EnvLookup = std::function<const char*(const char*)>;
const char* SystemGetenv(const char* name);

// Names another settings registry file than the one in the configuration folder (tests and
// administrators who keep settings elsewhere use it).
inline constexpr const char* kRegistryFileVariable = "QUORVANE_WIZARD_REGISTRY";

// The user's home folder: HOME when set and not empty, else the password database's entry.
std::filesystem::path HomeFolder(const EnvLookup& getenv);

// The settings registry file: the file named by kRegistryFileVariable when set and not empty;
// otherwise quorvane-wizard/registry.reg in the user's configuration folder, which is XDG_CONFIG_HOME
// when that is an absolute path (the XDG rule: a relative one is ignored) and ~/.config otherwise.
std::filesystem::path SettingsRegistryFile(const EnvLookup& getenv);

// The Wine prefix in which the platform runs: WINEPREFIX when set and not empty, else ~/.wine, as Wine
// itself chooses.
std::filesystem::path WinePrefix(const EnvLookup& getenv);

}  // namespace qw
