// The trial unpacking of a compressed module text.
#include <memory>
#include <string_view>

#include "fuzz/entries.h"
#include "walk/module_text.h"

namespace qw::fuzz {

void ModuleTextInput(Bytes data) {
  static const std::unique_ptr<unsigned char[]> scratch(new unsigned char[kModuleUnpackBufferSize]);
  (void)InflateFindsDataError(std::string_view(reinterpret_cast<const char*>(data.data()), data.size()),
                              scratch.get());
}

}  // namespace qw::fuzz
