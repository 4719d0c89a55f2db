// The libFuzzer entry of one target; QW_FUZZ_ENTRY names the entry point (fuzz/entries.h) it drives.
#include <cstddef>
#include <cstdint>

#include "fuzz/entries.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  qw::fuzz::QW_FUZZ_ENTRY(qw::fuzz::Bytes(data, size));
  return 0;
}
