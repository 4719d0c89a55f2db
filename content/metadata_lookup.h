// Names metadata objects in messages: storage and stream names carry an object's numeric identifier,
// and the metadata text tells the object's kind, parent and name.
//
// All three operations only read the metadata text (a contiguous byte buffer, possibly empty).
#pragma once

#include <string>
#include <string_view>

namespace qw {

// A double quote, the first run of decimal digits in the name, a double quote ("\"\"" without digits).
std::string QuoteObjectId(std::string_view name);
// True when the quoted identifier of the name occurs anywhere in the metadata text.
bool IsObjectIdInMetadata(std::string_view metadata, std::string_view name);
// Kind.Name, Kind.Parent.Name, or "<нет данных>" (Windows-1251) when the object is not found.
std::string DescribeObject(std::string_view metadata, std::string_view name);

}  // namespace qw
