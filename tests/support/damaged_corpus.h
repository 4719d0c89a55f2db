// The damaged-file corpus: a small configuration that every check passes, and that file broken in
// every way the compound-file format can break, each with the report lines the damage must give.
//
// Everything is generated with the fixture builder at run time (no committed binaries): damage is
// put at the offsets the writer reports for the structure it names. The corpus is shared by the
// test that bounds the time and memory of checking each file and by the test that proves checking
// never writes to a file.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "support/fixture_builder.h"

namespace qw::test {

// Paths of the healthy configuration ('/'-separated, as the fixture names them).
namespace healthy {
inline constexpr const char* kMetadata = "Metadata/Main MetaData Stream";
inline constexpr const char* kWorkBook = "Document/Document_Number12/WorkBook";
inline constexpr const char* kForm = "Document/Document_Number12/WorkBook/Dialog Stream";
inline constexpr const char* kModule = "Document/Document_Number12/WorkBook/MD Programm text";
inline constexpr const char* kTable = "Document/Document_Number12/WorkBook/Page.1";
inline constexpr const char* kGallery = "Picture/Gallery";
}  // namespace healthy

// A small configuration every check passes: metadata with its checksum record, a document with a
// form (long layout, in the mini stream), a module text and a table, the user interfaces, a picture
// gallery big enough for two FAT sectors, and a "Container.Contents" in every storage naming all
// its elements. Its report has "Ошибок не обнаружено.".
Fixture HealthyConfiguration();

struct DamagedFile {
  std::string name;  // what is damaged, for failure messages
  std::string bytes;
  // Report lines (UTF-8, without icon, at any depth of the configuration's branch) that the damage
  // must give. Empty: the damage may be harmless, the file only has to be checked within bounds.
  std::vector<std::string> expected;
  // The damage counts as an error of the configuration (no "Ошибок не обнаружено."). False for the
  // few damages the checks do not look at (a size field of a stream no check reads).
  bool counted = true;
};

// One file per kind of damage, each with the lines that name it precisely: loops in the FAT, the
// mini FAT, the DIFAT, the directory chain and sibling links; sizes claiming gigabytes; storages
// nested thousands deep; 100,000 children in one storage; chains shared by many streams; header
// fields out of range.
std::vector<DamagedFile> NamedDamages();

// The healthy file cut at every structure boundary (the header, the first and last byte of every
// FAT, directory and mini FAT sector, every sector of the mini stream and of each stream) and in the
// middle of each such sector. The expected line follows from the first structure the cut reaches.
std::vector<DamagedFile> Truncations();

// Single bits flipped in the header fields, in the FAT entries of every chain and in the link, type,
// name-length, start and size fields of every directory entry. Mostly without expected lines: a flip
// may be harmless (a sector number pointing at a free sector of the same content).
std::vector<DamagedFile> BitFlips();

// The file of storages nested `depth` deep, each named with 31 characters, the innermost holding a
// form stream too small to be valid.
std::string DeeplyNested(int depth);

}  // namespace qw::test
