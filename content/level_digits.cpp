#include "content/level_digits.h"

#include <cstdint>

namespace qw {

void RewriteWithLevelDigits(std::string& text, size_t from) {
  // The level only ever shows modulo 256, but it is kept whole so that closing braces after more than
  // 255 open ones still lower it to the right value.
  uint64_t level = 0;
  // The bytes through a plain pointer and a size held aside: a write through the string's own
  // element reference may alias its size and pointer, which the compiler would then reload at every
  // byte of a text of megabytes.
  char* bytes = text.data();
  const size_t size = text.size();
  for (size_t p = from; p < size; ++p) {
    const char c = bytes[p];
    if (c == '{') {
      ++level;
      bytes[p] = static_cast<char>(static_cast<uint8_t>(0x30 + level));
    } else if (c == '}') {
      if (level > 0) --level;
    }
  }
}

}  // namespace qw
