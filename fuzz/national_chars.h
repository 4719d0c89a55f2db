// The national characters of the bundled Russian allowed-symbols file, read once per process.
#pragma once

#include <string>

namespace qw::fuzz {

const std::string& RussianNationalChars();

}  // namespace qw::fuzz
