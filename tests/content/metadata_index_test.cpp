// Protects the metadata index, which answers the object lookups of a walk by binary search: for every
// name it must give exactly what DescribeObject and IsObjectIdInMetadata give by scanning the text,
// on the real configurations' metadata (level-digit form and as stored) and on made texts full of the
// shapes the scan's rules turn on: identifiers in mid-line and at level 2, the first of two records
// winning, section headers with and without a kind, parents, a name or a value left unclosed,
// identifiers longer than the index holds, empty identifiers. Also the lookups through a check
// context, which use the index only when it belongs to the context's text.
#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "content/level_digits.h"
#include "content/metadata_lookup.h"
#include "engine/check_context.h"
#include "engine/check_options.h"
#include "engine/report_tree.h"
#include "engine/run_observer.h"
#include "storage/compound_storage.h"
#include "storage/cp1251.h"
#include "support/real_corpus.h"

namespace qw {
namespace {

// Names to ask about: every digit run of the text (found or not as records), numbers around them,
// and the odd shapes.
std::vector<std::string> NamesFor(const std::string& md) {
  std::vector<std::string> names = {"", "NoDigits", "\\Metadata", "12.3", "\\A\\B7\\C8", "0", "00",
                                    "1234567890123456789", "12345678901234567890123", "Document_Number"};
  for (size_t i = 0; i < md.size();) {
    if (md[i] < '0' || md[i] > '9') {
      ++i;
      continue;
    }
    size_t j = i;
    while (j < md.size() && md[j] >= '0' && md[j] <= '9') ++j;
    const std::string run = md.substr(i, j - i);
    names.push_back("\\Document\\Document_Number" + run + "\\WorkBook");
    names.push_back("Page." + run);
    names.push_back(run + "1");
    i = j;
  }
  return names;
}

void ExpectSameAnswers(const std::string& md, const std::string& what) {
  const MetadataIndex index(md);
  for (const std::string& name : NamesFor(md)) {
    ASSERT_EQ(index.DescribeObject(name), DescribeObject(md, name)) << what << ", name " << Cp1251ToUtf8(name);
    ASSERT_EQ(index.IsObjectIdInMetadata(name), IsObjectIdInMetadata(md, name)) << what << ", name " << Cp1251ToUtf8(name);
  }
}

TEST(MetadataIndex, AnswersAsTheScanOnRealMetadata) {
  const std::filesystem::path dir = test::RealCorpusDir();
  int checked = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    if (entry.path().extension() != ".MD") continue;
    TRootStorage root = TRootStorage::Open(entry.path());
    std::string md = root.OpenStorage("MetaData").OpenStream("Main MetaData Stream").ReadAll();
    ExpectSameAnswers(md, entry.path().filename().string() + " as stored");
    RewriteWithLevelDigits(md, 3);
    ExpectSameAnswers(md, entry.path().filename().string() + " with level digits");
    ++checked;
  }
  EXPECT_GE(checked, 4);
}

TEST(MetadataIndex, AnswersAsTheScanOnTheShapesTheRulesTurnOn) {
  const std::vector<std::string> texts = {
      // Kinds, parents, a section without a kind between, the first of two records winning.
      Utf8ToCp1251("1\r\n2\"Documents\",\r\n3\"123\",\"Счет\",\"\",\r\n4\"Head Fields\",\r\n5\"456\",\"Сумма\"},\r\n"
                   "2\"EnumList\",\r\n3\"77\",\"Виды\"},\r\n2\"SbCnts\",\r\n3\"13\",\"  Районы \",\r\n4\"Form\",\r\n"
                   "5\"14\",\"ФормаСписка\"},\r\n3\"123\",\"Второй\"}}"),
      // Identifiers in mid-line, at level 2, after a level byte from 0x80 up; a header whose name is a digit.
      "1\r\n2\"9\",\"L2\",{\"9\",\"mid\"},\r\n\xB3\"9\",\"high\",\r\n2\"5\"\r\n3\"9\",\"ok\"}",
      // No section at all; a name and a value that run to the end of the text.
      "{\r\n{\"1\",\"a\"},\r\n{\"2\",\"b\"},\r\n3\"5\",\"unclosed",
      // Empty identifiers and quoted values; an identifier longer than the index holds.
      "1\r\n3\"\",\"empty\",\"\",\r\n3\"12345678901234567890123\",\"long\",\r\n3\"1234567890123456789\",\"n19\"}",
      // Record at the very start (no CR LF before it), CR LF at the very end.
      "3\"8\",\"start\"\r\n",
      "",
  };
  for (size_t i = 0; i < texts.size(); ++i) ExpectSameAnswers(texts[i], "text " + std::to_string(i));
}

TEST(MetadataIndex, AnswersAsTheScanOnRandomTexts) {
  std::mt19937 rng(42);
  static const char* kPieces[] = {"\r\n", "3\"", "4\"", "2\"", "2\"Documents\"", "2\"CJ\"", "2\"SbCnts\"", "\",\"",
                                  "\"", ",", "{", "}", "1", "12", "7", "x", " ", "\r", "\n", "5\""};
  for (int n = 0; n < 300; ++n) {
    std::string md;
    const int pieces = static_cast<int>(rng() % 200);
    for (int p = 0; p < pieces; ++p) md += kPieces[rng() % (sizeof kPieces / sizeof *kPieces)];
    ExpectSameAnswers(md, "random " + std::to_string(n));
  }
}

TEST(MetadataIndex, ContextLookupsUseTheIndexOnlyForTheContextsText) {
  ReportTree tree;
  CheckOptions options;
  RunObserver observer;
  CheckContext ctx(tree, options, observer);
  ctx.metadata = Utf8ToCp1251("1\r\n2\"Documents\",\r\n3\"123\",\"Счет\"}");
  const std::string expected = DescribeObject(ctx.metadata, "Document_Number123");
  EXPECT_EQ(Cp1251ToUtf8(expected), "ДОКУМЕНТ.Счет");

  // An index of another text is not used: the answers come from the context's own text.
  const std::string other = "1\r\n2\"Documents\",\r\n3\"123\",\"Other\"}";
  const MetadataIndex foreign(other);
  ctx.metadata_index = &foreign;
  EXPECT_EQ(DescribeObject(ctx, "Document_Number123"), expected);

  const MetadataIndex own(ctx.metadata);
  ctx.metadata_index = &own;
  EXPECT_EQ(DescribeObject(ctx, "Document_Number123"), expected);
  EXPECT_TRUE(IsObjectIdInMetadata(ctx, "x123"));
  EXPECT_FALSE(IsObjectIdInMetadata(ctx, "x124"));
}

}  // namespace
}  // namespace qw
