// What a listing tells about one child of a storage.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace qw {

using Clsid = std::array<uint8_t, 16>;

enum class EntryKind { Storage, Stream };

struct EntryInfo {
  std::string name;        // Windows-1251
  EntryKind kind = EntryKind::Stream;
  uint64_t size = 0;       // streams: the size the directory records (version 3 files: low 32 bits)
  Clsid clsid{};           // storages: the class identifier
  uint32_t state_bits = 0;
  uint64_t creation_time = 0;  // FILETIME, as stored
  uint64_t modified_time = 0;
};

}  // namespace qw
