/*
 * Checks the signature of the first 512 bytes, reads each little-endian field at its fixed offset,
 * then rejects a header whose byte order, version and sector shift pair, mini sector shift, mini
 * cut-off or first directory sector breaks the format. Each rejection throws BadHeader naming the
 * field, the value found and the value expected.
 */
#include "storage/header.h"

#include <algorithm>

#include "storage/messages.h"
#include "storage/storage_error.h"

namespace qw::cfb {

// Shorter input gives false rather than a read past the span, so Document::Open can pass only the
// bytes it got.
bool HasSignature(std::span<const uint8_t> bytes) {
  return bytes.size() >= kSignature.size() && std::equal(kSignature.begin(), kSignature.end(), bytes.begin());
}

Header ParseHeader(std::span<const uint8_t, kHeaderSize> bytes) {
  const uint8_t* p = bytes.data();
  if (!HasSignature(bytes)) throw StorageError(StorageErrorKind::NotCompound, cause::NoSignature());

  // Throws every time, so no check after a failed one runs.
  auto bad = [](const char* field, uint64_t found, const char* expected) {
    throw StorageError(StorageErrorKind::BadHeader, cause::BadHeaderField(field, found, expected));
  };

  Header h;
  std::copy(p + 8, p + 24, h.clsid.begin());
  h.minor_version = Le16(p + 24);
  h.major_version = Le16(p + 26);
  const uint16_t byte_order = Le16(p + 28);
  h.sector_shift = Le16(p + 30);
  const uint16_t mini_shift = Le16(p + 32);
  h.num_dir_sectors = Le32(p + 40);
  h.num_fat_sectors = Le32(p + 44);
  h.first_dir_sector = Le32(p + 48);
  h.mini_cutoff = Le32(p + 56);
  h.first_minifat_sector = Le32(p + 60);
  h.num_minifat_sectors = Le32(p + 64);
  h.first_difat_sector = Le32(p + 68);
  h.num_difat_sectors = Le32(p + 72);
  for (uint32_t i = 0; i < kHeaderDifatEntries; ++i) h.difat[i] = Le32(p + 76 + 4 * i);

  // The minor version (0x3E in every writer we know) and the reserved bytes are not checked: readers
  // of the platform ignore them, and so do we.
  if (byte_order != 0xFFFE) bad("порядок байтов", byte_order, "65534 (FFFEh)");
  if (h.major_version == 3) {
    if (h.sector_shift != 9) bad("размер сектора (степень двойки)", h.sector_shift, "9 для версии 3");
  } else if (h.major_version == 4) {
    if (h.sector_shift != 12) bad("размер сектора (степень двойки)", h.sector_shift, "12 для версии 4");
  } else {
    bad("версия формата", h.major_version, "3 или 4");
  }
  // Reached only with shift 9 or 12, giving 512 or 4096.
  h.sector_size = 1u << h.sector_shift;
  if (mini_shift != 6) bad("размер мини-сектора (степень двойки)", mini_shift, "6");
  if (h.mini_cutoff != kMiniStreamCutoff) bad("граница мини-потока", h.mini_cutoff, "4096");
  // Only the range is checked here; whether the sector lies in the file is left to the chain
  // walker.
  if (h.first_dir_sector > MAXREGSECT) bad("первый сектор каталога", h.first_dir_sector, "номер сектора");
  return h;
}

}  // namespace qw::cfb
