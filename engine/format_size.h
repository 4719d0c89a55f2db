// The texts of every size and percentage in the report.
//
// Both work on 32-bit signed counts as the report's counters hold them, and compute in 64 bits so that
// no input, INT32_MIN included, overflows.
#pragma once

#include <cstdint>
#include <string>

namespace qw {

// "<n> Байт(<whole>.<hh> КБ)", or "... МБ)" from 1001 * 1024 bytes up (Windows-1251). The whole part
// and the hundredths are truncated toward zero; the hundredths show the last two digits of their
// magnitude, so -500 gives "-500 Байт(0.48 КБ)".
std::string FormatSize(int32_t bytes);

// The share of (file_size - streams_size) in file_size, in per cent with two decimals and no "%" sign,
// computed against the file size in whole hundreds of bytes (truncated). For a file size below 100
// bytes that divisor is 0 and the result is "0.00"; a compound file is never that small.
std::string FormatPercent(int32_t file_size, int32_t streams_size);

}  // namespace qw
