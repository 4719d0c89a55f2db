#include "registry/text_collation.h"

#include <algorithm>
#include <array>
#include <cstdint>

#include "storage/cp1251.h"

#ifdef _WIN32
#include <windows.h>

#include <string>
#endif

namespace qw {

bool SameTextIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (LowerCp1251(static_cast<unsigned char>(a[i])) != LowerCp1251(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

#ifdef _WIN32

int CompareText(std::string_view a, std::string_view b) {
  const std::u16string ua = Cp1251ToUtf16(a), ub = Cp1251ToUtf16(b);
  const int r = CompareStringW(LOCALE_USER_DEFAULT, NORM_IGNORECASE, reinterpret_cast<const wchar_t*>(ua.data()),
                               static_cast<int>(ua.size()), reinterpret_cast<const wchar_t*>(ub.data()),
                               static_cast<int>(ub.size()));
  return r - CSTR_EQUAL;
}

#else

namespace {

// Small Cyrillic letters of Windows-1251 in alphabet order, the letters of other Slavic alphabets
// after the Russian letter they follow.
constexpr unsigned char kCyrillicOrder[] = {
    0xE0,              // а
    0xE1, 0xE2, 0xE3,  // б в г
    0xB4,              // ґ
    0xE4,              // д
    0x90,              // ђ
    0xE5, 0xB8, 0xBA,  // е ё є
    0xE6, 0xE7,        // ж з
    0xBE,              // ѕ
    0xE8, 0xB3, 0xBF,  // и і ї
    0xE9,              // й
    0xBC,              // ј
    0xEA, 0xEB,        // к л
    0x9A,              // љ
    0xEC, 0xED,        // м н
    0x9C,              // њ
    0xEE, 0xEF, 0xF0, 0xF1, 0xF2,  // о п р с т
    0x9E, 0x9D,        // ћ ќ
    0xF3, 0xA2,        // у ў
    0xF4, 0xF5, 0xF6, 0xF7,  // ф х ц ч
    0x9F,              // џ
    0xF8, 0xF9, 0xFA, 0xFB, 0xFC, 0xFD, 0xFE, 0xFF,  // ш щ ъ ы ь э ю я
    0x83,              // ѓ
};

// Primary weight of every byte; 0 marks the characters that word sort passes over.
constexpr std::array<uint32_t, 256> BuildWeights() {
  std::array<uint32_t, 256> w{};
  for (int c = 0; c < 256; ++c) w[c] = 0x1000 + static_cast<uint32_t>(c);  // punctuation and symbols
  for (int c = 0; c < 0x20; ++c) w[c] = 0;
  w['-'] = 0;
  w['\''] = 0;
  w[0xAD] = 0;  // soft hyphen
  for (int c = '0'; c <= '9'; ++c) w[c] = 0x2000 + static_cast<uint32_t>(c - '0');
  for (int c = 'a'; c <= 'z'; ++c) w[c] = w[c - 32] = 0x3000 + static_cast<uint32_t>(c - 'a');
  for (size_t i = 0; i < sizeof kCyrillicOrder; ++i) w[kCyrillicOrder[i]] = 0x4000 + static_cast<uint32_t>(i);
  return w;
}

constexpr std::array<uint32_t, 256> kWeights = BuildWeights();

uint32_t PrimaryOf(unsigned char c) {
  const unsigned char lower = LowerCp1251(c);
  return kWeights[lower];
}

// Compares the primary weights, passing over the ignorable characters when skip is set.
int ComparePrimary(std::string_view a, std::string_view b, bool skip) {
  size_t i = 0, j = 0;
  for (;;) {
    if (skip) {
      while (i < a.size() && PrimaryOf(static_cast<unsigned char>(a[i])) == 0) ++i;
      while (j < b.size() && PrimaryOf(static_cast<unsigned char>(b[j])) == 0) ++j;
    }
    if (i == a.size() || j == b.size()) return (i == a.size() ? 0 : 1) - (j == b.size() ? 0 : 1);
    uint32_t x = PrimaryOf(static_cast<unsigned char>(a[i]));
    uint32_t y = PrimaryOf(static_cast<unsigned char>(b[j]));
    if (!skip) {  // the ignorable ones now count, after everything else
      if (x == 0) x = 0x10000 + static_cast<unsigned char>(a[i]);
      if (y == 0) y = 0x10000 + static_cast<unsigned char>(b[j]);
    }
    if (x != y) return x < y ? -1 : 1;
    ++i, ++j;
  }
}

}  // namespace

int CompareText(std::string_view a, std::string_view b) {
  if (int r = ComparePrimary(a, b, true)) return r;
  if (int r = ComparePrimary(a, b, false)) return r;
  // Same letters: the first difference in case decides, the small letter first.
  for (size_t i = 0; i < std::min(a.size(), b.size()); ++i) {
    const unsigned char x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
    if (x == y) continue;
    const bool x_small = LowerCp1251(x) == x, y_small = LowerCp1251(y) == y;
    if (x_small != y_small) return x_small ? -1 : 1;
    return x < y ? -1 : 1;
  }
  return a.size() < b.size() ? -1 : a.size() > b.size() ? 1 : 0;
}

#endif

}  // namespace qw
