/*
 * Reads one 128-byte directory entry into a DirEntry from fixed little-endian offsets and, later,
 * turns its recorded damage into message text. ParseDirEntry never fails: a bad name length or
 * unknown type is stored in `damage`, and only sound entries append their name's code units to the
 * shared names buffer.
 */
#include "storage/directory_entry.h"

#include <algorithm>

#include "storage/header.h"
#include "storage/messages.h"

namespace qw::cfb {

DirEntry ParseDirEntry(std::span<const uint8_t, kDirEntrySize> bytes, uint16_t major_version,
                       std::vector<char16_t>& names) {
  const uint8_t* p = bytes.data();
  DirEntry e;
  const uint16_t name_len = Le16(p + 64);  // bytes, terminator included
  e.stored_name_length = name_len;
  e.type = p[66];
  e.left = Le32(p + 68);
  e.right = Le32(p + 72);
  e.child = Le32(p + 76);
  std::copy(p + 80, p + 96, e.clsid.begin());
  e.state_bits = Le32(p + 96);
  e.creation_time = Le64(p + 100);
  e.modified_time = Le64(p + 108);
  e.start_sector = Le32(p + 116);
  e.size = Le64(p + 120);
  // Version 3 writers may leave garbage in the high half of the size; the format says to ignore it.
  if (major_version == 3) e.size &= 0xFFFFFFFFu;

  const bool known_type = e.type == 1 || e.type == 2 || e.type == 5;
  if (e.type != 0) {
    // A valid length is even and holds at least the two-byte terminator; 64 bytes is 31 units plus
    // the terminator.
    if (name_len < 2 || name_len > 64 || name_len % 2 != 0) {
      e.damage = EntryDamage::BadNameLength;
    } else if (!known_type) {
      e.damage = EntryDamage::BadType;
    }
  }
  // Type 0 entries skip the damage checks, so an unused entry with a valid length still adds its
  // units.
  if (!e.Damaged() && name_len >= 2 && name_len <= 64) {
    // The terminator is dropped: a stored length of 10 bytes gives 4 code units.
    const size_t units = name_len / 2 - 1;
    for (size_t i = 0; i < units; ++i) names.push_back(static_cast<char16_t>(Le16(p + 2 * i)));
  }
  return e;
}

std::string DirEntry::DamageCause() const {
  switch (damage) {
    case EntryDamage::BadNameLength:
      return cause::EntryBadNameLength(stored_name_length);
    case EntryDamage::BadType:
      return cause::EntryBadType(type);
    case EntryDamage::None:
      break;
  }
  return {};
}

}  // namespace qw::cfb
