// A small metadata text in the level-digit form, so that the lookups of the checks find objects.
#pragma once

#include <string>

namespace qw::fuzz {

// Documents 123 "Invoice" (with attribute 124 "Amount") and catalog 77 "Goods".
const std::string& SampleMetadata();

}  // namespace qw::fuzz
