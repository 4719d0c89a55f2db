// The check of a table stream (a stream whose name begins with "page."): the first six bytes must
// be the marker "MOXCEL", letter case counting. The rest of the stream is not looked at.
//
// Tables under a "\UserDef" storage (user interfaces) are exempt: the platform writes other data
// there under the same names.
#pragma once

#include "walk/stream_visit.h"

namespace qw {

void CheckTableStream(StreamVisit& visit);

}  // namespace qw
