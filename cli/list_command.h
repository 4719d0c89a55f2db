// `quorvane-check --list FILE`: the storages and streams of a file as the compound-file layer sees them.
#pragma once

#include <filesystem>
#include <ostream>

namespace qw::cli {

// One line per element, depth first, each storage followed at once by its own children, children in
// the layer's enumeration order: "D" or "S", a tab, the path from the root joined with backslashes
// (starting with one); for a stream a tab, its size, a tab and the CRC-32 of its content (8 lower-case
// hex digits), or a tab and the failure text when it cannot be read whole. Names in UTF-8.
// Gives 0 on success, 1 when the root could not be opened (message on err).
int ListCompoundFile(const std::filesystem::path& path, std::ostream& out, std::ostream& err);

}  // namespace qw::cli
