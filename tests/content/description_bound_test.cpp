// Protects the bound on what an object description takes from the metadata text: a name (or a
// parent's name) whose closing double quote is missing runs to the end of the text, and without the
// bound every report line naming the object would carry the rest of the text. The scanning lookup
// and the indexed one cut at the same length.
#include <gtest/gtest.h>

#include <string>

#include "content/metadata_lookup.h"
#include "engine/check_limits.h"
#include "storage/cp1251.h"

namespace qw {
namespace {

TEST(DescriptionBound, NamesWithoutClosingQuoteAreCut) {
  const std::string runaway(100000, 'x');
  const std::string cut(kMaxDescribedNameLength, 'x');
  const std::string document = Utf8ToCp1251("ДОКУМЕНТ");
  struct Case {
    const char* what;
    std::string metadata;
    std::string name;
    std::string description;
  } cases[] = {
      {"the object's own name", "1\r\n2\"Documents\",\r\n3\"12\",\"" + runaway, "\\Doc12", document + "." + cut},
      {"a closed name at the bound is whole", "1\r\n2\"Documents\",\r\n3\"12\",\"" + cut + "\"", "\\Doc12",
       document + "." + cut},
      {"the parent's name", "1\r\n2\"Documents\",\r\n3\"12\",\"" + runaway.substr(0, 300) + "\r\n4\"13\",\"Amount\"",
       "\\Doc13", document + "." + cut + ".Amount"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(DescribeObject(c.metadata, c.name), c.description);
    EXPECT_EQ(MetadataIndex(c.metadata).DescribeObject(c.name), c.description);
  }
}

}  // namespace
}  // namespace qw
