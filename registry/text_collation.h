// Alphabetical order of titles without regard to letter case, as the platform's locale-aware text
// comparison gives it: the order of the list of registered bases and of the list of configurations to
// check.
//
// On Windows the user's locale decides (CompareString with case ignored). Elsewhere the order is the
// one the Russian and English locales of Windows give, built in so it does not depend on which
// locales a Linux machine has: hyphens, apostrophes and control characters count only when all else
// is equal ("word sort"); then blanks and punctuation, digits, Latin letters, Cyrillic letters in
// alphabet order (ё after е, the Ukrainian and Belarusian letters beside their neighbours); case only
// breaks ties, small letters first.
#pragma once

#include <string_view>

namespace qw {

// Negative, zero or positive. Zero only for texts equal byte for byte on Linux.
int CompareText(std::string_view a, std::string_view b);
inline bool TextLess(std::string_view a, std::string_view b) { return CompareText(a, b) < 0; }

// Equal but for letter case (Latin and Cyrillic), compared exactly otherwise.
bool SameTextIgnoringCase(std::string_view a, std::string_view b);

}  // namespace qw
