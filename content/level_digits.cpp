#include "content/level_digits.h"

#include <cstdint>

namespace qw {

void RewriteWithLevelDigits(std::string& text, size_t from) {
  // The level only ever shows modulo 256, but it is kept whole so that closing braces after more than
  // 255 open ones still lower it to the right value.
  uint64_t level = 0;
  for (size_t p = from; p < text.size(); ++p) {
    char& c = text[p];
    if (c == '{') {
      ++level;
      c = static_cast<char>(static_cast<uint8_t>(0x30 + level));
    } else if (c == '}') {
      if (level > 0) --level;
    }
  }
}

}  // namespace qw
