#include "engine/format_size.h"

#include "engine/messages.h"

namespace qw {

namespace {

// "<whole>.<hh>" for value / divisor (divisor != 0): both parts truncated toward zero; the whole part
// keeps its sign (so a magnitude below one divisor shows as "0", without "-"), the hundredths are the
// last two digits of |value * 100 / divisor|.
std::string DecimalRatio(int64_t value, int64_t divisor) {
  const int64_t whole = value / divisor;
  int64_t hundredths = (value * 100) / divisor;  // |value| < 2^33, so value * 100 fits easily
  if (hundredths < 0) hundredths = -hundredths;
  hundredths %= 100;
  std::string text = std::to_string(whole);
  text += '.';
  text += static_cast<char>('0' + hundredths / 10);
  text += static_cast<char>('0' + hundredths % 10);
  return text;
}

}  // namespace

std::string FormatSize(int32_t bytes) {
  const int64_t n = bytes;
  // Megabytes only when the kilobyte figure would pass 1000: a size of 1001 KB shows as 0.97 MB.
  const bool megabytes = n > 1000 && n / 1024 > 1000;
  const int64_t unit = megabytes ? 1048576 : 1024;
  return std::to_string(n) + msg::kBytesUnit + "(" + DecimalRatio(n, unit) +
         (megabytes ? msg::kMegabytesClose : msg::kKilobytesClose);
}

std::string FormatPercent(int32_t file_size, int32_t streams_size) {
  const int64_t divisor = int64_t{file_size} / 100;
  if (divisor == 0) return "0.00";
  const int64_t rest = int64_t{file_size} - int64_t{streams_size};
  return DecimalRatio(rest, divisor);
}

}  // namespace qw
