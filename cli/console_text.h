// The characters a console is to show, decoded from the bytes the program writes.
//
// The program writes bytes in a known encoding: the report in UTF-8 or Windows-1251 as asked, its own
// messages in UTF-8. A Windows console would read those bytes in its own code page (866 on a Russian
// system) and show them garbled, so on a console the text goes out as characters instead. The bytes
// arrive in pieces, cut anywhere: a UTF-8 sequence cut between two pieces waits for the next one.
#pragma once

#include <string>
#include <string_view>

#include "cli/cli_options.h"

namespace qw::cli {

class ConsoleTextDecoder {
 public:
  explicit ConsoleTextDecoder(Encoding encoding) : encoding_(encoding) {}

  // The characters complete so far; malformed UTF-8 gives U+FFFD for each bad piece.
  std::u16string Decode(std::string_view bytes);
  // What is left at the end: a sequence still incomplete gives U+FFFD.
  std::u16string Finish();

 private:
  Encoding encoding_;
  std::string pending_;  // the start of a UTF-8 sequence whose end has not come yet
};

}  // namespace qw::cli
