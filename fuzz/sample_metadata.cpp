/*
 * Builds the sample metadata on the first call and rewrites it into the level-digit form before
 * any caller sees it; every later call returns the same string.
 */
#include "fuzz/sample_metadata.h"

#include "content/level_digits.h"

namespace qw::fuzz {

const std::string& SampleMetadata() {
  static const std::string text = [] {
    std::string md =
        "{{\"MainDataContDef\",\"10011\",\"0\",\"1\",\"10011\"},\r\n"
        "{\"SbCnts\",\r\n{\"77\",\"Goods\",\"\",\"\"}},\r\n"
        "{\"Documents\",\r\n{\"123\",\"Invoice\",\"\",\"\",\r\n{\"124\",\"Amount\",\"\",\"\"}}}}";
    RewriteWithLevelDigits(md);
    return md;
  }();
  return text;
}

}  // namespace qw::fuzz
