// One 128-byte directory entry, as stored.
//
// Parsing never fails: what is wrong with an entry is kept in `damage` and reported only when the
// entry is reached (an unused entry nobody points at is no damage).
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "storage/constants.h"

namespace qw::cfb {

// What makes an entry unusable, found when it is parsed.
enum class EntryDamage : uint8_t { None, BadNameLength, BadType };

// Fields are ordered largest first: a directory of 100,000 entries is held whole, and padding
// between mixed sizes would cost megabytes.
struct DirEntry {
  std::u16string_view name;  // without the terminator; the characters are kept by the directory
  std::array<uint8_t, 16> clsid{};
  uint64_t creation_time = 0;
  uint64_t modified_time = 0;
  uint64_t size = 0;  // version 3 files: the low 32 bits only, as the format tells readers to do
  uint32_t left = NOSTREAM;
  uint32_t right = NOSTREAM;
  uint32_t child = NOSTREAM;
  uint32_t state_bits = 0;
  uint32_t start_sector = ENDOFCHAIN;
  uint16_t stored_name_length = 0;  // bytes, terminator included, as stored
  uint8_t type = 0;                 // ObjectType value as stored (may be anything)
  EntryDamage damage = EntryDamage::None;

  bool IsStorage() const { return type == static_cast<uint8_t>(ObjectType::Storage); }
  bool IsStream() const { return type == static_cast<uint8_t>(ObjectType::Stream); }
  bool IsRoot() const { return type == static_cast<uint8_t>(ObjectType::Root); }
  bool Damaged() const { return damage != EntryDamage::None; }
  // The Windows-1251 cause of the damage; empty if the entry is sound. Made only when reported.
  std::string DamageCause() const;
};

// The name's code units are appended to names; `name` is left empty for the caller to point into
// names once it has stopped growing (one buffer for all names instead of one allocation for each).
DirEntry ParseDirEntry(std::span<const uint8_t, kDirEntrySize> bytes, uint16_t major_version,
                       std::vector<char16_t>& names);

}  // namespace qw::cfb
