// The allowed-symbols file parser.
#include <string_view>

#include "content/national_symbols.h"
#include "fuzz/entries.h"

namespace qw::fuzz {

// The raw text always goes through SplitTextLines; SymbolsHeader runs only when ParseSymbolsFile
// returns a file.
void SymbolsFileInput(Bytes data) {
  const std::string_view text(reinterpret_cast<const char*>(data.data()), data.size());
  (void)SplitTextLines(text);
  if (const std::optional<SymbolsFile> file = ParseSymbolsFile(text)) (void)SymbolsHeader(*file);
}

}  // namespace qw::fuzz
