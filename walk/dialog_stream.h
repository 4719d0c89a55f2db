// The check of a form stream ("dialog stream"): a length record, then a text in brace notation.
//
// Two layouts, chosen by the stream's size:
//   short, 4 to 254 bytes:  byte 0 = size - 1, the text from byte 1;
//   long, 255 bytes and up: byte 0 = 0xFF (start marker), bytes 1-2 = size - 3 (little-endian),
//                           the text from byte 3.
// A long stream can therefore hold at most 65535 bytes of text; a bigger one always fails the size
// record. Layout findings (check option 8) go under the stream node; when the layout is right the
// text goes to the text-stream check, whose own options decide what it reports.
#pragma once

#include "walk/stream_visit.h"

namespace qw {

void CheckDialogStream(StreamVisit& visit);

}  // namespace qw
