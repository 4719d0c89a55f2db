// Names metadata objects in messages: storage and stream names carry an object's numeric identifier,
// and the metadata text tells the object's kind, parent and name.
//
// All three operations only read the metadata text (a contiguous byte buffer, possibly empty).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace qw {

struct CheckContext;

// A double quote, the first run of decimal digits in the name, a double quote ("\"\"" without digits).
std::string QuoteObjectId(std::string_view name);
// True when the quoted identifier of the name occurs anywhere in the metadata text.
bool IsObjectIdInMetadata(std::string_view metadata, std::string_view name);
// Kind.Name, Kind.Parent.Name, or "<нет данных>" (Windows-1251) when the object is not found.
std::string DescribeObject(std::string_view metadata, std::string_view name);

// The same three questions asked many times of one metadata text (a check asks once per finding, and
// a damaged configuration gives a hundred thousand): answered by binary search instead of a scan of
// the whole text each time, with exactly the answers of the functions above. The indexes (about 16
// bytes per object record) are built at the first question that needs them.
//
// The text must outlive the index and must not change while the index is used: the check run makes
// one after the level-digit rewriting and drops it when the walk ends.
class MetadataIndex {
 public:
  explicit MetadataIndex(std::string_view metadata);

  std::string DescribeObject(std::string_view name) const;
  bool IsObjectIdInMetadata(std::string_view name) const;
  std::string_view Text() const { return md_; }

 private:
  void BuildRecords() const;
  void BuildQuoted() const;

  std::string_view md_;
  mutable bool records_built_ = false;
  mutable std::vector<std::pair<uint64_t, size_t>> records_;  // identifier code -> first record, by code
  mutable std::vector<size_t> headers_;                        // every section header line start, in order
  mutable std::vector<const std::string*> header_kind_;        // kind the scan back from each header finds
  mutable std::vector<size_t> header_at_;                      // where that kind's header stands (0: none)
  mutable std::vector<size_t> parents_;                        // every level-3 record line start, in order
  mutable bool quoted_built_ = false;
  mutable std::vector<uint64_t> short_quoted_;                 // bit per code of the short digit values
  mutable std::vector<uint64_t> quoted_;                       // codes of the longer digit values, sorted
};

// The lookups of a check: through the context's index when the check run has made one for the
// context's metadata text, by scanning the text otherwise (the checksum check runs before it exists).
std::string DescribeObject(const CheckContext& ctx, std::string_view name);
bool IsObjectIdInMetadata(const CheckContext& ctx, std::string_view name);

}  // namespace qw
