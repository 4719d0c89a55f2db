// The level-digit form of the metadata text, which the metadata lookup reads.
//
// Every opening brace becomes the digit of its nesting level (the outermost "1", the groups directly
// inside it "2", ...), so that a line start tells the level of the group it opens: "\r\n2\"Documents\""
// is a section header, "\r\n3\"123\",\"Name\"" an object record of level 3.
#pragma once

#include <cstddef>
#include <string>

namespace qw {

// Rewrites text in place from position `from` to the end, with the level counted from 0 at `from`:
// "{" raises the level and becomes the byte 0x30 + level taken modulo 256 (level 10 gives ':', level
// 208 the byte 0x00); "}" lowers the level when it is above 0 and stays; all other bytes stay. Double quotes are not looked at: braces inside quoted values count like all others.
void RewriteWithLevelDigits(std::string& text, size_t from = 0);

}  // namespace qw
