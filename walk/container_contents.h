// The reader of "Container.Contents", the stream in which a storage lists its own elements.
//
// The text is a list of records {"<type>","<element name>","<title>","<extra>"} behind a head item;
// the reader runs the text-stream checker over it, checks that every sub-storage is named in it or
// described in the metadata, that it holds at least one item, and that every element it names exists.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "walk/stream_visit.h"

namespace qw {

// The checks of one "Container.Contents" stream; findings go into the report. A failure while reading
// or checking becomes a node with its message under the parent (not counted) and ends the call.
void ReadContainerContents(StreamVisit& visit);

// The contents text: the bytes read as lines (ended by CR, LF or CR LF) up to the first zero byte,
// each line followed by CR LF, the last one too. Empty for an empty stream or a leading zero byte.
std::string ContentsText(std::string_view bytes);

// Every ",{" (the start of a record) replaced by CR LF, from the left; quotes are not respected.
std::string ReplaceRecordStarts(std::string_view text);

// The comma-separated items of a text, read up to the end or the first zero byte. Bytes 0x01 to 0x20
// are blanks and separate items too; an item in double quotes holds the bytes up to the closing quote
// (a doubled quote stands for one) and runs to the end of the text, its last byte included, when the
// closing quote is missing. A blank text gives no item; a comma always introduces one more item,
// which may be empty.
std::vector<std::string> SplitContentsItems(std::string_view text);

}  // namespace qw
