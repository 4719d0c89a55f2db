// Fixed values of the compound file format, under the format's own names.
#pragma once

#include <array>
#include <cstdint>

namespace qw::cfb {

// Special sector numbers of the allocation tables.
inline constexpr uint32_t MAXREGSECT = 0xFFFFFFFA;  // largest ordinary sector number
inline constexpr uint32_t DIFSECT = 0xFFFFFFFC;     // sector holds DIFAT entries
inline constexpr uint32_t FATSECT = 0xFFFFFFFD;     // sector holds FAT entries
inline constexpr uint32_t ENDOFCHAIN = 0xFFFFFFFE;  // last sector of a chain
inline constexpr uint32_t FREESECT = 0xFFFFFFFF;    // unallocated sector

// Special directory entry numbers.
inline constexpr uint32_t MAXREGSID = 0xFFFFFFFA;
inline constexpr uint32_t NOSTREAM = 0xFFFFFFFF;

inline constexpr std::array<uint8_t, 8> kSignature = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};

inline constexpr uint32_t kHeaderSize = 512;
inline constexpr uint32_t kHeaderDifatEntries = 109;  // DIFAT entries held in the header itself
inline constexpr uint32_t kDirEntrySize = 128;
inline constexpr uint32_t kMiniSectorSize = 64;
inline constexpr uint32_t kMiniStreamCutoff = 4096;  // streams smaller than this live in the mini stream
inline constexpr uint32_t kMaxNameUnits = 32;        // UTF-16 code units of a name, terminator included

// Object types of a directory entry.
enum class ObjectType : uint8_t { Unknown = 0, Storage = 1, Stream = 2, Root = 5 };

// Colours of the red-black sibling tree; readers do not rely on them.
enum class Color : uint8_t { Red = 0, Black = 1 };

}  // namespace qw::cfb
