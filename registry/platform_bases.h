// The information bases the platform has registered for the current user, as the configuration
// page lists them.
//
// The platform keeps them under HKEY_CURRENT_USER in the key Software\1C\1Cv7\7.7\Titles, one string
// value per base: the value's name is the base's folder with a closing backslash, its data the base's
// title. The list is sorted by the text title + "|" + folder, alphabetically without regard to letter
// case (text_collation.h); the configuration file of a base is "1Cv7.MD" in its folder, mapped to the
// file the program can open (system_registry.h). The registry is only read.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "registry/registry.h"
#include "registry/system_registry.h"

namespace qw {

inline constexpr std::string_view kPlatformTitlesKey = "Software\\1C\\1Cv7\\7.7\\Titles";
inline constexpr std::string_view kConfigurationFileName = "1Cv7.MD";

struct RegisteredBase {
  std::string title;   // as the lists show it (Windows-1251)
  std::string folder;  // as registered, with its closing backslash
  std::string path;    // the configuration file to open: folder + "1Cv7.MD", mapped
};

struct PlatformBases {
  enum class Status {
    KeyMissing,  // the key cannot be opened: no list at all (the platform never ran, or no Wine prefix)
    Read,        // bases holds the list, possibly empty
    Failed,      // reading a value failed (for example data that is not a string): failure says why
  };
  Status status = Status::KeyMissing;
  std::vector<RegisteredBase> bases;
  std::string failure;  // Windows-1251
};

// A folder registered without its closing backslash gets one before the file name.
// A "|" in a registered title would end the title early in the configuration entry list and leave
// the base without a usable path, so it becomes "_" in the title shown.
PlatformBases ReadPlatformBases(Registry& registry, const PathMapper& map_path);

}  // namespace qw
