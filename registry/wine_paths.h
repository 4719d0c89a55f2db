// Windows paths of a Wine prefix turned into the Linux files Wine would open for them.
//
// Wine maps each drive letter through a symbolic link in the prefix's dosdevices folder ("c:" to
// ../drive_c, "z:" to /) and UNC names through dosdevices/unc. Windows file names ignore letter case
// and Linux ones do not, so Wine resolves every component of a path by looking for a name in the
// folder that equals it without regard to case: a base registered as C:\1C\Trade\ whose file is
// stored as /.../drive_c/1c/trade/1CV7.MD is still found. The same is done here, so that the check
// opens the file the platform itself uses.
#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

namespace qw {

// The Linux path of a Windows path text (Windows-1251): "X:\..." through dosdevices/x:,
// "\\server\share\..." through dosdevices/unc. Each component is resolved without regard to letter
// case (the exact name first, otherwise the first equal name in sorted order); once a component is
// not found the rest is appended as written, so the result names a file that does not exist. "." is
// skipped and ".." goes up, never above the drive's root. Nothing when the text has neither form or
// the prefix has no mapping for the drive.
std::optional<std::filesystem::path> MapWinePath(const std::filesystem::path& prefix, std::string_view windows_path);

// Two names equal without regard to letter case, as Wine compares them (UTF-8 names, Latin and
// Cyrillic letters folded).
bool SameFileNameIgnoringCase(std::string_view a_utf8, std::string_view b_utf8);

}  // namespace qw
