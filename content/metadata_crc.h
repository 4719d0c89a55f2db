// The checksum the platform records in the metadata text, recomputed and compared.
//
// Releases from the 11th on close "Main MetaData Stream" with a record ,\r\n{"CRC","<value>"} that
// holds a 32-bit checksum of the text (not the CRC-32 polynomial code, whatever its name says). The
// check deciphers a text that lacks the plain-text marker, runs the text-stream checker over the
// metadata, reads the release value, recomputes the checksum and reports what does not agree.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "engine/check_context.h"
#include "engine/report_tree.h"

namespace qw {

// A metadata text the check cannot read on: a recorded checksum that is not an integer. what() is
// Windows-1251 text; the check run puts it behind its "cannot read the metadata" lead text.
class MetadataError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Where the metadata text proper begins. The platform writes "Main MetaData Stream" with a length
// prefix, low byte first: the byte 0xFF and the length of the rest in 16 bits (texts below 65,534
// bytes), or 0xFF, 0xFFFF and the length in 32 bits (longer texts). When a stream begins so and the
// length is exactly what follows it, the text begins after the prefix (3 or 7); otherwise at 0.
// The prefix must be skipped before looking for the first opening brace: one of its length bytes is
// itself an opening brace (0x7B) for every text of 0x7B, 0x17B, ... or 0x7B00 to 0x7BFF bytes, and
// for texts of 65,659 (0x1007B) bytes and many longer ones.
size_t MetadataTextStart(std::string_view text);

// The checksum over a metadata text from its first opening brace, and the value its last CRC record
// holds (nullopt without a record; the value as written, possibly empty).
struct MetadataChecksum {
  uint32_t checksum = 0;
  std::optional<std::string> recorded;
};
MetadataChecksum ComputeMetadataChecksum(std::string_view text);

// The whole check of one configuration's metadata text (check option 14). May decipher the text in
// place. Nodes go under configurationNode; only the text-stream checker's stream node is counted.
// Throws MetadataError when the recorded value is not an integer.
void CheckMetadataCrc(CheckContext& ctx, std::string& text, ReportNode& configurationNode);

}  // namespace qw
