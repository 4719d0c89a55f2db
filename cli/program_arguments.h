// The command line's arguments as UTF-8 text, and the file names they give.
//
// On Windows the narrow argv has passed through the ANSI code page, which loses every character the
// page lacks (a Cyrillic folder on an English Windows, a Greek one on a Russian Windows); the wide
// command line the system keeps has them all. Elsewhere argv is taken as it is (UTF-8 by convention).
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace qw::cli {

// The arguments without the program's name.
std::vector<std::string> ProgramArguments(int argc, char** argv);

// The file an argument names: UTF-8 text to the system's form of names (UTF-16 on Windows; the
// bytes unchanged elsewhere, so that a name that is not valid UTF-8 still reaches its file).
std::filesystem::path PathFromUtf8(std::string_view utf8);

}  // namespace qw::cli
