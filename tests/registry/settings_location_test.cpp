// Protects where the Linux backends look for their files: the override variable first, XDG's rule for
// the configuration folder (a relative XDG_CONFIG_HOME is ignored), WINEPREFIX or ~/.wine.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "registry/settings_location.h"

namespace qw {
namespace {

EnvLookup Env(std::map<std::string, std::string> vars) {
  return [vars = std::move(vars)](const char* name) -> const char* {
    auto it = vars.find(name);
    return it == vars.end() ? nullptr : it->second.c_str();
  };
}

// The settings file is where Linux keeps the settings, with POSIX paths ("/cfg" is absolute there,
// not on Windows); Windows keeps them in its registry and has no such file.
#ifndef _WIN32
TEST(SettingsLocation, RegistryFile) {
  struct Case {
    std::map<std::string, std::string> env;
    const char* expected;
  };
  const Case cases[] = {
      {{{"HOME", "/home/u"}}, "/home/u/.config/quorvane-wizard/registry.reg"},
      {{{"HOME", "/home/u"}, {"XDG_CONFIG_HOME", "/cfg"}}, "/cfg/quorvane-wizard/registry.reg"},
      {{{"HOME", "/home/u"}, {"XDG_CONFIG_HOME", "cfg"}}, "/home/u/.config/quorvane-wizard/registry.reg"},
      {{{"HOME", "/home/u"}, {"XDG_CONFIG_HOME", ""}}, "/home/u/.config/quorvane-wizard/registry.reg"},
      {{{"HOME", "/home/u"}, {"XDG_CONFIG_HOME", "/cfg"}, {kRegistryFileVariable, "/tmp/r.reg"}}, "/tmp/r.reg"},
      {{{"HOME", "/home/u"}, {kRegistryFileVariable, ""}}, "/home/u/.config/quorvane-wizard/registry.reg"},
  };
  for (const Case& c : cases) EXPECT_EQ(SettingsRegistryFile(Env(c.env)), std::filesystem::path(c.expected)) << c.expected;
}
#endif

TEST(SettingsLocation, WinePrefix) {
  EXPECT_EQ(WinePrefix(Env({{"HOME", "/home/u"}})), std::filesystem::path("/home/u/.wine"));
  EXPECT_EQ(WinePrefix(Env({{"HOME", "/home/u"}, {"WINEPREFIX", "/opt/1c"}})), std::filesystem::path("/opt/1c"));
  EXPECT_EQ(WinePrefix(Env({{"HOME", "/home/u"}, {"WINEPREFIX", ""}})), std::filesystem::path("/home/u/.wine"));
}

#ifndef _WIN32
TEST(SettingsLocation, HomeWithoutTheVariable) {
  // Services started without HOME still get the user's home from the password database.
  const std::filesystem::path home = HomeFolder(Env({}));
  EXPECT_FALSE(home.empty());
  EXPECT_TRUE(home.is_absolute());
}
#endif

}  // namespace
}  // namespace qw
