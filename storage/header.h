// The 512-byte header at the start of every compound file.
//
// Invariants after ParseHeader: the signature and byte order are right; major version is 3 with
// 512-byte sectors or 4 with 4096-byte sectors; mini sectors are 64 bytes; the mini stream cut-off
// is 4096. Counts and sector numbers are NOT yet checked against the file: the allocation table and
// chain layers do that against the real file size.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "storage/constants.h"

namespace qw::cfb {

struct Header {
  uint16_t minor_version = 0;
  uint16_t major_version = 0;
  uint32_t sector_shift = 0;
  uint32_t sector_size = 0;
  uint32_t num_dir_sectors = 0;  // version 4 only; version 3 writes 0
  uint32_t num_fat_sectors = 0;
  uint32_t first_dir_sector = 0;
  uint32_t mini_cutoff = 0;
  uint32_t first_minifat_sector = 0;
  uint32_t num_minifat_sectors = 0;
  uint32_t first_difat_sector = 0;
  uint32_t num_difat_sectors = 0;
  std::array<uint32_t, kHeaderDifatEntries> difat{};
  std::array<uint8_t, 16> clsid{};
};

bool HasSignature(std::span<const uint8_t> bytes);

// Parses the first 512 bytes. Throws StorageError: NotCompound without the signature, BadHeader
// naming the field otherwise.
Header ParseHeader(std::span<const uint8_t, kHeaderSize> bytes);

// Little-endian field readers shared by the parsers of this layer.
inline uint16_t Le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
inline uint32_t Le32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
         (static_cast<uint32_t>(p[3]) << 24);
}
inline uint64_t Le64(const uint8_t* p) { return Le32(p) | (static_cast<uint64_t>(Le32(p + 4)) << 32); }

}  // namespace qw::cfb
