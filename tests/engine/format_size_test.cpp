// Protects the size and percentage texts of the report: unit switch at 1001 KB, truncation toward
// zero, two-digit hundredths of the magnitude, and no overflow anywhere in the 32-bit range.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "engine/format_size.h"
#include "storage/cp1251.h"

namespace qw {
namespace {

constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
constexpr int32_t kMax = std::numeric_limits<int32_t>::max();

TEST(FormatSize, Table) {
  struct Case {
    int32_t bytes;
    const char* expected;  // UTF-8
  };
  const Case cases[] = {
      {0, "0 Байт(0.00 КБ)"},
      {60, "60 Байт(0.05 КБ)"},
      {1000, "1000 Байт(0.97 КБ)"},
      {1001, "1001 Байт(0.97 КБ)"},
      {2048, "2048 Байт(2.00 КБ)"},
      {1001 * 1024 - 1, "1025023 Байт(1000.99 КБ)"},
      {1001 * 1024, "1025024 Байт(0.97 МБ)"},
      {1048576, "1048576 Байт(1.00 МБ)"},
      {-5000, "-5000 Байт(-4.88 КБ)"},
      {-500, "-500 Байт(0.48 КБ)"},
      {-1024, "-1024 Байт(-1.00 КБ)"},
      // Negative sizes never switch to megabytes.
      {-2000000, "-2000000 Байт(-1953.12 КБ)"},
      {kMax, "2147483647 Байт(2047.99 МБ)"},
      {kMin, "-2147483648 Байт(-2097152.00 КБ)"},
  };
  for (const Case& c : cases) EXPECT_EQ(Cp1251ToUtf8(FormatSize(c.bytes)), c.expected) << "bytes = " << c.bytes;
}

TEST(FormatPercent, Table) {
  struct Case {
    int32_t file_size;
    int32_t streams_size;
    const char* expected;
  };
  const Case cases[] = {
      {1234567, 1000000, "19.00"},
      {1000000, 999700, "0.03"},
      {1000000, 1000000, "0.00"},
      {51200, 40000, "21.87"},
      // Streams larger than the file: the sign goes on the whole part only when it is not zero.
      {1000000, 1000300, "0.03"},
      {1000000, 1100000, "-10.00"},
      // The divisor is the file size in whole hundreds: 199 bytes count as 100.
      {199, 0, "199.00"},
      {512, 0, "102.40"},
      // Below 100 bytes there is no divisor.
      {99, 0, "0.00"},
      {0, 0, "0.00"},
      {-99, 5, "0.00"},
      // Extremes: a - b and (a - b) * 100 leave the 32-bit range.
      {kMax, kMin, "200.00"},
      {kMax, kMax, "0.00"},
      {kMin, kMax, "200.00"},
      {kMin, 0, "100.00"},
      {100, kMin, "2147483748.00"},
      {100, kMax, "-2147483547.00"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(FormatPercent(c.file_size, c.streams_size), c.expected)
        << "a = " << c.file_size << ", b = " << c.streams_size;
}

}  // namespace
}  // namespace qw
