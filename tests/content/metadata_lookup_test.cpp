// Protects the naming of metadata objects in messages: the identifier taken from a storage or stream
// name, its search in the metadata text, and the kind, parent and name read from the level-digit form
// (what counts as a record, which section gives the kind, how far back a parent is searched).
#include <gtest/gtest.h>

#include <string>

#include "content/metadata_lookup.h"
#include "storage/cp1251.h"

namespace qw {
namespace {

std::string W(std::string_view utf8) { return Utf8ToCp1251(utf8); }
std::string U(std::string_view cp1251) { return Cp1251ToUtf8(cp1251); }
std::string NoData() { return W("<нет данных>"); }

TEST(QuoteObjectId, TakesTheFirstRunOfDigits) {
  struct Case {
    std::string name;
    std::string quoted;
  } cases[] = {
      {"", "\"\""},
      {"Metadata", "\"\""},                                     // no digit at all
      {"Document\\Document_Number123\\WorkBook", "\"123\""},    // the usual storage path
      {"Document_Number123\\Page.4", "\"123\""},                // later runs are not looked at
      {"12.3", "\"12\""},                                       // a full stop ends the run
      {"007x", "\"007\""},                                      // leading zeros stay: the text is searched as is
      {"\xB9\xC0" "45", "\"45\""},                              // bytes from 0x80 up are never digits
  };
  for (const Case& c : cases) EXPECT_EQ(QuoteObjectId(c.name), c.quoted) << c.name;
}

TEST(IsObjectIdInMetadata, FindsTheQuotedIdentifierAnywhere) {
  const std::string md = "1\r\n2\"Documents\",\r\n3\"123\",\"Name\",\"\"},\r\n3\"7\",\"X\",\"8\",\"\"}}";
  struct Case {
    std::string metadata;
    std::string name;
    bool found;
  } cases[] = {
      {md, "Document_Number123", true},
      {md, "Document_Number8", true},    // only a value in the middle of a line: still found
      {md, "Document_Number12", false},  // a prefix of an identifier is not the identifier
      {md, "Document_Number23", false},
      {md, "Metadata", true},            // "" stands in the text as an empty value
      {"{\"a\",\"b\"}", "Metadata", false},
      {"", "Document_Number123", false},
      {"", "", false},
  };
  for (const Case& c : cases) EXPECT_EQ(IsObjectIdInMetadata(c.metadata, c.name), c.found) << c.name;
}

// A metadata text in the level-digit form, as the check run leaves it before the walk (written here
// in UTF-8; the tests convert it).
const char* const kMetadata =
    "1\r\n"
    "2\"MainDataContDef\",\"16\",\"10011\",\"7120\"},\r\n"
    "2\"Consts\",\r\n"
    "3\"5\",\"Курс\",\"\"}},\r\n"
    "2\"SbCnts\",\r\n"
    "3\"7\",\"Товары\",\"\",\r\n"
    "4\"8\",\"Цена\",\"\"}},\r\n"
    "2\"Documents\",\r\n"
    "3\"123\",\"Счет\",\"\",\"8\",\"\",\r\n"  // mentions 8 in the middle of a line
    "4\"0\",\"\",\"\",\r\n"
    "5\"456\",\"Сумма\",\"\"}},\r\n"
    "3\"124\",\"  Накладная \",\"\",\r\n"
    "4\"125\",\" Кол \",\"\"}},\r\n"
    "2\"Journalisters\",\r\n"
    "3\"13\",\"Общий\",\"\"}},\r\n"
    "2\"EnumList\",\r\n"
    "3\"20\",\"Виды\",\"\",\r\n"
    "4\"21\",\"Опт\",\"\"}},\r\n"
    "2\"CJX\",\r\n"                           // not the section CJ: its name goes on
    "3\"30\",\"Расчеты\",\"\"}},\r\n"
    "2\"40\",\"Level2\"},\r\n"                // a level-2 record with an identifier: not a header
    "3\"41\",\"Отчет1\",\"\"}},\r\n"
    "2\"CalcVars\",\r\n"
    "3\"50\",\"Обработка1\",\"\"}},\r\n"
    "2\"Accounts\",\r\n"
    "4\"60\",\"Субсчет\",\"\"}},\r\n"         // level 4 with no level-3 record in its own section
    "2\"CRC\",\"1\"}}";

TEST(DescribeObject, NamesKindParentAndObject) {
  const std::string md = W(kMetadata);
  struct Case {
    std::string name;
    std::string description;  // UTF-8
  } cases[] = {
      {"Document\\Document_Number123", "ДОКУМЕНТ.Счет"},
      {"Document\\Document_Number123.1\\WorkBook", "ДОКУМЕНТ.Счет"},  // any name whose first digits are 123
      {"456", "ДОКУМЕНТ.Счет.Сумма"},                                  // level 5 under a level-3 record
      {"125", "ДОКУМЕНТ.Накладная. Кол "},                             // the parent is trimmed, the name is not
      {"8", "СПРАВОЧНИК.Товары.Цена"},                                 // the first accepted match, not the mid-line one
      {"7", "СПРАВОЧНИК.Товары"},
      {"13", "ЖУРНАЛ.Общий"},
      {"5", "<Неизвестный тип>.Курс"},   // Consts has no kind and no named section stands before it
      {"20", "ЖУРНАЛ.Виды"},             // EnumList takes the kind of the nearest named section before it
      {"21", "ЖУРНАЛ.Виды.Опт"},
      {"30", "ЖУРНАЛ.Расчеты"},          // "CJX" is not "CJ"
      {"41", "ЖУРНАЛ.Отчет1"},           // a header beginning with a digit is skipped
      {"50", "ОБРАБОТКА.Обработка1"},
      // Accounts has no kind: the kind comes from CalcVars, and so the search for a parent reaches back
      // into CalcVars as well.
      {"60", "ОБРАБОТКА.Обработка1.Субсчет"},
      {"16", "<нет данных>"},            // a value of a level-2 line is no object record
      {"999", "<нет данных>"},
      {"Metadata", "<нет данных>"},      // no digits: the pattern "",\" never starts a record line here
      {"", "<нет данных>"},
  };
  for (const Case& c : cases) EXPECT_EQ(U(DescribeObject(md, c.name)), c.description) << c.name;
}

TEST(DescribeObject, AcceptsOnlyRecordsAtALineStartAboveLevelTwo) {
  struct Case {
    std::string metadata;  // UTF-8
    std::string description;
  } cases[] = {
      {"", "<нет данных>"},
      {"\"5\",\"X\"", "<нет данных>"},                  // nothing before the match
      {"\n3\"5\",\"X\"", "<нет данных>"},               // two bytes before it are not enough
      {"a\r\n2\"5\",\"X\"", "<нет данных>"},            // level 2 is a section's line
      {"a\n\n3\"5\",\"X\"", "<нет данных>"},            // LF LF is no line start
      {"a\r\n3x\"5\",\"X\"", "<нет данных>"},           // something between the level and the identifier
      {"a\r\n3\"5\", \"X\"", "<нет данных>"},           // the name must follow the comma at once
      {"a\r\n3\"15\",\"X\"", "<нет данных>"},           // 5 is not 15
      {"{\r\n{\"5\",\"Склад\",\"\"}}", "<Неизвестный тип>.Склад"},  // text as stored: the brace passes as a level
      {"a\r\n3\"5\",\"X\",\"Y\"\r\n3\"5\",\"Z\"", "<Неизвестный тип>.X"},  // the first accepted record
      {"a\r\n\"5\",\"Q\",\r\n3\"5\",\"Z\"", "<Неизвестный тип>.Z"},   // a rejected match does not stop the search
      {"a\r\n3\"5\",\"Незакрытое", "<Неизвестный тип>.Незакрытое"},  // the name runs to the end of the text
      {"a\r\n3\"5\",\"", "<Неизвестный тип>."},                         // and may be empty
  };
  for (const Case& c : cases) EXPECT_EQ(U(DescribeObject(W(c.metadata), "Number5")), c.description) << c.metadata;
}

// A byte from 0x80 up in the level's place never makes a record: the level is compared as a signed byte.
TEST(DescribeObject, HighByteIsNoLevel) {
  const std::string md = "a\r\n\xE0\"5\",\"X\"";
  EXPECT_EQ(U(DescribeObject(md, "5")), "<нет данных>");
}

TEST(DescribeObject, ParentIsSearchedOnlyBackToTheKindsHeader) {
  struct Case {
    std::string metadata;  // UTF-8
    std::string description;
  } cases[] = {
      // The level-3 record stands before the header that gave the kind: it is another section's object.
      {"a\r\n2\"Documents\",\r\n3\"1\",\"P\"},\r\n2\"SbCnts\",\r\n4\"2\",\"Q\"", "СПРАВОЧНИК.Q"},
      // Without any kind header the search runs back to the start, position 0 itself excluded.
      {"\r\n3\"1\",\"P\",\r\n4\"2\",\"Q\"", "<Неизвестный тип>.Q"},
      {"a\r\n3\"1\",\"P\",\r\n4\"2\",\"Q\"", "<Неизвестный тип>.P.Q"},
      // A level-3 object has no parent even when another level-3 record stands before it.
      {"a\r\n2\"Documents\",\r\n3\"1\",\"P\"},\r\n3\"2\",\"Q\"", "ДОКУМЕНТ.Q"},
      // A parent whose name is empty after trimming still shows as an empty part.
      {"a\r\n2\"Documents\",\r\n3\"1\",\" \r\n\",\r\n4\"2\",\"Q\"", "ДОКУМЕНТ..Q"},
      // A header at the very start of the text counts.
      {"\r\n2\"Documents\",\r\n3\"2\",\"Q\"", "ДОКУМЕНТ.Q"},
      // A header that the name's own closing quote ends, or that the end of the text cuts, names no
      // section (the name's bytes may hold a line break).
      {"a\r\n3\"2\",\"Q\r\n2\"", "<Неизвестный тип>.Q\r\n2"},
      {"a\r\n3\"2\",\"Q\r\n2\"Documents", "<Неизвестный тип>.Q\r\n2"},
  };
  for (const Case& c : cases) EXPECT_EQ(U(DescribeObject(W(c.metadata), "2")), c.description) << c.metadata;
}

// Every section with a kind of its own, and the six without one, which take the earlier kind.
TEST(DescribeObject, SectionKinds) {
  struct Case {
    const char* section;
    const char* kind;  // UTF-8; empty: no kind of its own
  } cases[] = {
      {"Consts", ""}, {"SbCnts", "СПРАВОЧНИК"}, {"Documents", "ДОКУМЕНТ"}, {"Journalisters", "ЖУРНАЛ"},
      {"EnumList", ""}, {"Plans", "ПЛАН СЧЕТОВ"}, {"CJ", "ЖУРНАЛ РАССЧЕТОВ"}, {"Calendars", "КАЛЕНДАРЬ"},
      {"Algorithms", "ВИД РАССЧЕТОВ"}, {"RecalcRules", "ПРАВИЛО РАССЧЕТА"}, {"ReportList", "ОТЧЕТ"},
      {"SbKind", ""}, {"TypOpersDef", ""}, {"CorrProvsDef", "КОРРЕКТНЫЕ ПРОВОДКИ"}, {"ProvHardFldDef", ""},
      {"OperJournal", "ЖУРНАЛ ОПЕРАЦИЙ"}, {"CalcVars", "ОБРАБОТКА"}, {"Accounts", ""},
      {"Registers", ""},  // not in the list at all
  };
  for (const Case& c : cases) {
    const std::string md = W(std::string("x\r\n2\"Calendars\"},\r\n2\"") + c.section + "\",\r\n3\"9\",\"N\"");
    const std::string expected = std::string(*c.kind ? c.kind : "КАЛЕНДАРЬ") + ".N";
    EXPECT_EQ(U(DescribeObject(md, "9")), expected) << c.section;
  }
}

// A text of over a megabyte whose only named section header stands at its start: the kind is found
// megabytes back, through many windows of the backward search, and the parent of a record in a later
// section without a kind is the last level-3 record before it.
TEST(DescribeObject, LargeTextWithTheHeaderFarBack) {
  std::string md = "1\r\n2\"Documents\",\r\n";
  for (int id = 1; id <= 20000; ++id) {
    md += "3\"" + std::to_string(id) + "\",\"Doc" + std::to_string(id) + "\",\"\",\"" + std::to_string(id + 1) +
          "\",\"0\",\"0\",\"0\",\"0\",\"0\",\"0\",\"0\",\"0\"},\r\n";
  }
  md += "2\"EnumList\",\r\n4\"99999\",\"Attr\"}}";
  ASSERT_GT(md.size(), 1000000u);
  const std::string kind = W("ДОКУМЕНТ.");
  for (int id = 20000; id > 0; id -= 667) {
    EXPECT_EQ(DescribeObject(md, "Document_Number" + std::to_string(id)), kind + "Doc" + std::to_string(id));
  }
  EXPECT_EQ(DescribeObject(md, "99999"), kind + "Doc20000.Attr");
  EXPECT_EQ(DescribeObject(md, "20001"), NoData());
}

}  // namespace
}  // namespace qw
