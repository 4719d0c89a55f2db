// The entry points the fuzz targets drive, one per parser of outside input, and the table of them.
//
// Each entry takes arbitrary bytes and runs one parser (or the whole check of a file) on them, with
// the report discarded. They are a library of their own so that the ordinary test build replays the
// inputs the fuzzers found (tests/data/regression/<target>/) through exactly the same code. An entry
// only returns: every failure the parser may signal is caught here as the program's own callers catch
// it, so a crash, a sanitizer report or a hang is always a fault of the code under test.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace qw::fuzz {

using Bytes = std::span<const uint8_t>;

// The whole check of a configuration file: the bytes are written to a file in a private temporary
// folder (in memory where the system has /dev/shm) and checked by RunCheck with every check option,
// the Russian allowed-symbols file and packing on.
void CheckRunInput(Bytes data);
// The compound-file reader from memory: open, every storage listed and every stream read in pieces,
// then the metadata checks and the storage walk as the check run calls them, and the interface sizes.
void StorageWalkInput(Bytes data);
// The text-stream checker. Byte 0 selects the check options, the rest is the text.
void TextStreamInput(Bytes data);
// The Container.Contents reader and its item splitter. Byte 0 selects options, a 16-bit length then
// the contents text, the rest is the metadata text (see TakePart).
void ContainerContentsInput(Bytes data);
// The metadata checksum check, then the level-digit rewriting and lookups on the result.
void MetadataCrcInput(Bytes data);
// The metadata lookup: a 16-bit length and the object name, the rest is the metadata text.
void MetadataLookupInput(Bytes data);
// The trial unpacking of a compressed module text.
void ModuleTextInput(Bytes data);
// The allowed-symbols file parser.
void SymbolsFileInput(Bytes data);
// The Windows registry export (.reg) parser and the writer fed with what it read.
void RegFileInput(Bytes data);
// Wine's registry file parser and its string unescaping.
void WineRegistryInput(Bytes data);

struct Entry {
  std::string_view name;  // the target's name: fuzz_<name>, fuzz/corpus/<name>, tests/data/regression/<name>
  void (*run)(Bytes data);
};
const std::vector<Entry>& Entries();

// Splits off the first part of an input: a 16-bit little-endian length, then that many bytes (fewer
// when the input ends first). `rest` is what follows. Lets one input carry two texts.
Bytes TakePart(Bytes data, Bytes& rest);

// The bundled Russian allowed-symbols file (the national characters every entry checks against).
const char* RussianSymbolsFile();

}  // namespace qw::fuzz
