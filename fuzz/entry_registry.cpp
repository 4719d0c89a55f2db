// The registry file parsers: Windows exports (.reg) and Wine's registry files.
#include <string>
#include <string_view>

#include "fuzz/entries.h"
#include "registry/reg_file_format.h"
#include "registry/wine_reg_format.h"

namespace qw::fuzz {

void RegFileInput(Bytes data) {
  const std::string_view text(reinterpret_cast<const char*>(data.data()), data.size());
  const RegFileRead read = ParseRegFile(text);
  // What was read is written back as the settings file is, and must read again as a whole.
  const std::string written = FormatRegFile(read.document);
  (void)ParseRegFile(written);
}

void WineRegistryInput(Bytes data) {
  const std::string_view text(reinterpret_cast<const char*>(data.data()), data.size());
  (void)ParseWineRegistry(text);
  (void)UnescapeWineString(text);
}

}  // namespace qw::fuzz
