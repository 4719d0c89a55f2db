// Standard output and standard error made ready for the program's bytes.
//
// On Windows: standard output in binary mode, since the report's lines carry their own CR LF (text
// mode would make them CR CR LF) and the listings and JSON keep the same bytes as on every other
// system; and each of the two streams that is a console gets its text as characters, decoded from
// the stream's encoding (ConsoleTextDecoder), whatever code page the console has. A file or a pipe
// gets the bytes as they are. Elsewhere nothing changes: a terminal reads the bytes itself.
#pragma once

#include "cli/cli_options.h"

namespace qw::cli {

// report_encoding: what standard output carries; standard error always carries UTF-8.
void PrepareStandardStreams(Encoding report_encoding);

// Whether standard error is shown to a person: a terminal, or on Windows a console (the NUL device,
// which the C library also calls a terminal there, is not one).
bool StandardErrorIsTerminal();

}  // namespace qw::cli
