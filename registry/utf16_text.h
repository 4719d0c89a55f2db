// UTF-8 and UTF-16, for the registry files: Windows registry exports may be UTF-16, Wine writes
// UTF-16 code units as escapes, and Linux file names are UTF-8.
#pragma once

#include <string>
#include <string_view>

namespace qw {

// Malformed sequences (stray continuation bytes, overlong or truncated forms, surrogates encoded in
// UTF-8) become U+FFFD each; characters above U+FFFF become surrogate pairs.
std::u16string Utf8ToUtf16(std::string_view text);
// Unpaired surrogates become U+FFFD.
std::string Utf16ToUtf8(std::u16string_view text);

}  // namespace qw
