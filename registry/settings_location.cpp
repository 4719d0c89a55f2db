/*
 * Resolves the home folder, the settings registry file and the Wine prefix from an injectable
 * environment lookup. Each prefers a non-empty variable and otherwise falls back to a path under
 * home.
 */
#include "registry/settings_location.h"

#include <cstdlib>

#ifndef _WIN32
#include <pwd.h>
#include <unistd.h>

#include <vector>
#endif

namespace qw {
namespace {

// Unset and empty variables are treated alike.
bool Set(const char* value) { return value != nullptr && *value != '\0'; }

}  // namespace

const char* SystemGetenv(const char* name) { return std::getenv(name); }

std::filesystem::path HomeFolder(const EnvLookup& getenv) {
  if (const char* home = getenv("HOME"); Set(home)) return home;
#ifdef _WIN32
  if (const char* profile = getenv("USERPROFILE"); Set(profile)) return profile;
  return {};
#else
  // A service started without HOME (cron, systemd units) still has a home in the password database.
  long size = sysconf(_SC_GETPW_R_SIZE_MAX);
  // sysconf gives -1 when the system sets no limit, and a fixed 16384-byte buffer is used then.
  std::vector<char> buffer(size > 0 ? static_cast<size_t>(size) : 16384);
  passwd entry{};
  passwd* found = nullptr;
  if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr &&
      Set(found->pw_dir))
    return found->pw_dir;
  // An empty path here makes the callers' results relative, e.g.
  // ".config/quorvane-wizard/registry.reg".
  return {};
#endif
}

std::filesystem::path SettingsRegistryFile(const EnvLookup& getenv) {
  if (const char* file = getenv(kRegistryFileVariable); Set(file)) return file;
  std::filesystem::path config;
  if (const char* xdg = getenv("XDG_CONFIG_HOME"); Set(xdg) && std::filesystem::path(xdg).is_absolute())
    config = xdg;
  else
    config = HomeFolder(getenv) / ".config";
  // With HOME=/home/u and no XDG_CONFIG_HOME, this gives
  // /home/u/.config/quorvane-wizard/registry.reg.
  return config / "quorvane-wizard" / "registry.reg";
}

std::filesystem::path WinePrefix(const EnvLookup& getenv) {
  if (const char* prefix = getenv("WINEPREFIX"); Set(prefix)) return prefix;
  return HomeFolder(getenv) / ".wine";
}

}  // namespace qw
