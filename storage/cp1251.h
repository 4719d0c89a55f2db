// Windows-1251 text, the program's own character set, to and from UTF-16 and UTF-8.
//
// Names in a compound file are UTF-16; the program and its reports work in Windows-1251. The table is
// our own; a character that has no Windows-1251 form becomes "?", as the Windows conversion does.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace qw {

std::u16string Cp1251ToUtf16(std::string_view text);
std::string Utf16ToCp1251(std::u16string_view text);

std::string Cp1251ToUtf8(std::string_view text);
// Characters without a Windows-1251 form, and malformed UTF-8 sequences, become "?".
std::string Utf8ToCp1251(std::string_view text);

// Letter case as compound files compare names: each character mapped to upper case, Cyrillic included.
char16_t UpperUtf16(char16_t c);
// Lower-case Windows-1251 byte (Latin and Cyrillic letters; everything else unchanged).
unsigned char LowerCp1251(unsigned char c);
unsigned char UpperCp1251(unsigned char c);

}  // namespace qw
