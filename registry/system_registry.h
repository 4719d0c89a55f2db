// The registry of the machine the program runs on, and how the folders the platform registered
// become files the program can open.
//
// On Windows: the real registry, and folders are used as they are. On Linux: the settings in the
// program's registry file (settings_location.h), the platform's list read from the user.reg of the
// Wine prefix, and its folders mapped through the prefix's drives (wine_paths.h).
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "registry/registry.h"
#include "registry/settings_location.h"

namespace qw {

// A Windows path text (Windows-1251) as registered by the platform to the text of the file to open.
using PathMapper = std::function<std::string(const std::string& windows_path)>;

struct SystemRegistry {
  std::unique_ptr<Registry> registry;
  PathMapper map_path;
};

SystemRegistry OpenSystemRegistry(const EnvLookup& getenv = SystemGetenv);

// The Linux backends over explicit files (the program passes the ones OpenSystemRegistry finds;
// tests pass their own).
SystemRegistry OpenLinuxRegistry(const std::filesystem::path& settings_file, const std::filesystem::path& wine_prefix);

// The text of a Linux path as the program's Windows-1251 texts hold it.
std::string PathToText(const std::filesystem::path& path);

// Paths mapped through the prefix's drives; a text that cannot be mapped is given back unchanged (it
// then names no file and is reported missing where a file is needed).
PathMapper WinePathMapper(std::filesystem::path prefix);

}  // namespace qw
