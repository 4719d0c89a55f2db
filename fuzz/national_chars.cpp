/*
 * Loads the national characters of the bundled Russian symbols file on the first call, reporting
 * to a default RunObserver, and returns that same string afterwards.
 */
#include "fuzz/national_chars.h"

#include "content/national_symbols.h"
#include "engine/run_observer.h"
#include "fuzz/entries.h"

namespace qw::fuzz {

const std::string& RussianNationalChars() {
  static const std::string chars = [] {
    RunObserver quiet;
    return LoadNationalCharacters(RussianSymbolsFile(), quiet);
  }();
  return chars;
}

}  // namespace qw::fuzz
