/*
 * Maps each fuzz target name to its entry function, and splits one input into two length-prefixed
 * parts.
 */
#include "fuzz/entries.h"

#include <algorithm>

namespace qw::fuzz {

const std::vector<Entry>& Entries() {
  static const std::vector<Entry> entries = {
      {"check_run", CheckRunInput},
      {"storage_walk", StorageWalkInput},
      {"text_stream", TextStreamInput},
      {"container_contents", ContainerContentsInput},
      {"metadata_crc", MetadataCrcInput},
      {"metadata_lookup", MetadataLookupInput},
      {"module_text", ModuleTextInput},
      {"symbols_file", SymbolsFileInput},
      {"reg_file", RegFileInput},
      {"wine_registry", WineRegistryInput},
  };
  return entries;
}

Bytes TakePart(Bytes data, Bytes& rest) {
  if (data.size() < 2) {
    rest = {};
    return {};
  }
  // The length is read low byte first. With 10 bytes starting 0x2C 0x01 (300), the length is cut
  // to 8, leaving rest empty.
  const size_t length = std::min<size_t>(data[0] | (data[1] << 8), data.size() - 2);
  rest = data.subspan(2 + length);
  return data.subspan(2, length);
}

const char* RussianSymbolsFile() { return QW_FUZZ_SYMBOLS_FILE; }

}  // namespace qw::fuzz
