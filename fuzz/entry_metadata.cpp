// The metadata checksum check and the metadata lookup.
#include <exception>
#include <string>
#include <string_view>

#include "content/level_digits.h"
#include "content/metadata_crc.h"
#include "content/metadata_lookup.h"
#include "engine/check_context.h"
#include "fuzz/entries.h"
#include "fuzz/national_chars.h"

namespace qw::fuzz {
namespace {

// Names as the walker asks for them: storage paths, stream paths, bare element names.
constexpr std::string_view kNames[] = {"\\Document\\Document123", "Document77", "\\UserDef\\Page.1",
                                       "MetaData", "123", ""};

void Lookups(std::string_view metadata) {
  for (std::string_view name : kNames) {
    (void)DescribeObject(metadata, name);
    (void)IsObjectIdInMetadata(metadata, name);
  }
}

}  // namespace

void MetadataCrcInput(Bytes data) {
  std::string text(reinterpret_cast<const char*>(data.data()), data.size());
  (void)ComputeMetadataChecksum(text);

  ReportTree tree;
  CheckOptions options;
  RunObserver observer;
  CheckContext ctx(tree, options, observer);
  ctx.national_chars = RussianNationalChars();
  ReportNode& node = tree.AddConfigurationNode("fuzz");
  try {
    CheckMetadataCrc(ctx, text, node);
  } catch (const std::exception&) {
    // MetadataError: the check run puts it behind its "cannot read the metadata" line.
  }
  // What the check run does next: the level digits, then the walk's lookups on the result.
  RewriteWithLevelDigits(text, MetadataTextStart(text));
  Lookups(text);
}

void MetadataLookupInput(Bytes data) {
  Bytes rest;
  const Bytes namePart = TakePart(data, rest);
  const std::string_view name(reinterpret_cast<const char*>(namePart.data()), namePart.size());
  std::string metadata(reinterpret_cast<const char*>(rest.data()), rest.size());

  for (int pass = 0; pass < 2; ++pass) {
    (void)QuoteObjectId(name);
    (void)IsObjectIdInMetadata(metadata, name);
    (void)DescribeObject(metadata, name);
    Lookups(metadata);
    RewriteWithLevelDigits(metadata);  // the second pass reads the level-digit form
  }
}

}  // namespace qw::fuzz
