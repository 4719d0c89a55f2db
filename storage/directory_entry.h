// One 128-byte directory entry, as stored.
//
// Parsing never fails: what is wrong with an entry is kept in `damage` and reported only when the
// entry is reached (an unused entry nobody points at is no damage).
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>

#include "storage/constants.h"

namespace qw::cfb {

struct DirEntry {
  std::u16string name;  // without the terminator
  uint8_t type = 0;     // ObjectType value as stored (may be anything)
  uint32_t left = NOSTREAM;
  uint32_t right = NOSTREAM;
  uint32_t child = NOSTREAM;
  std::array<uint8_t, 16> clsid{};
  uint32_t state_bits = 0;
  uint64_t creation_time = 0;
  uint64_t modified_time = 0;
  uint32_t start_sector = ENDOFCHAIN;
  uint64_t size = 0;  // version 3 files: the low 32 bits only, as the format tells readers to do
  std::string damage;  // Windows-1251 cause when the name length or type is not allowed; empty if sound

  bool IsStorage() const { return type == static_cast<uint8_t>(ObjectType::Storage); }
  bool IsStream() const { return type == static_cast<uint8_t>(ObjectType::Stream); }
  bool IsRoot() const { return type == static_cast<uint8_t>(ObjectType::Root); }
};

DirEntry ParseDirEntry(std::span<const uint8_t, kDirEntrySize> bytes, uint16_t major_version);

}  // namespace qw::cfb
