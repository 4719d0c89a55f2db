/*
 * Assembles the platform's registry backend with the matching path mapper. On Windows that is the
 * Windows registry, with paths passed through unchanged. On Linux it is the settings file combined
 * with the Wine prefix's user.reg, with paths mapped through the prefix's drives.
 */
#include "registry/system_registry.h"

#include "registry/combined_registry.h"
#include "registry/file_registry.h"
#include "registry/wine_paths.h"
#include "registry/wine_registry.h"
#include "storage/cp1251.h"

#ifdef _WIN32
#include "registry/windows_registry.h"
#endif

namespace qw {

std::string PathToText(const std::filesystem::path& path) {
  const std::u8string s = path.u8string();
  // Goes through UTF-8 so the result does not depend on the system's narrow encoding of paths.
  return Utf8ToCp1251(std::string(s.begin(), s.end()));
}

PathMapper WinePathMapper(std::filesystem::path prefix) {
  // The prefix is moved into the closure, so the mapper stays usable after the caller's path is
  // gone.
  return [prefix = std::move(prefix)](const std::string& windows_path) {
    std::optional<std::filesystem::path> mapped = MapWinePath(prefix, windows_path);
    return mapped ? PathToText(*mapped) : windows_path;
  };
}

SystemRegistry OpenLinuxRegistry(const std::filesystem::path& settings_file, const std::filesystem::path& wine_prefix) {
  SystemRegistry out;
  out.registry = std::make_unique<CombinedRegistry>(std::make_unique<FileRegistry>(settings_file),
                                                    std::make_unique<WineRegistry>(wine_prefix / "user.reg"));
  out.map_path = WinePathMapper(wine_prefix);
  return out;
}

SystemRegistry OpenSystemRegistry(const EnvLookup& getenv) {
#ifdef _WIN32
  (void)getenv;
  SystemRegistry out;
  out.registry = std::make_unique<WindowsRegistry>();
  out.map_path = [](const std::string& path) { return path; };
  return out;
#else
  return OpenLinuxRegistry(SettingsRegistryFile(getenv), WinePrefix(getenv));
#endif
}

}  // namespace qw
