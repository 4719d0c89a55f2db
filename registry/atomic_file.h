// Replacing a file's contents so that a reader sees either the old or the new file, never a part.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace qw {

// Writes the bytes to a temporary file in the same folder, flushes it to the disk and renames it over
// the target (missing parent folders are created, private to the user on POSIX). Returns an empty
// text on success, otherwise the system's message for the failed step; the temporary file is removed
// on every failure, and the old file stays as it was.
std::string WriteFileAtomically(const std::filesystem::path& target, std::string_view bytes);

// The whole file, or nothing when it does not exist; throws std::runtime_error with the system's
// message when it exists but cannot be read.
std::optional<std::string> ReadWholeFile(const std::filesystem::path& file);

}  // namespace qw
