// Protects the report of a real configuration with a few planted faults: a copy of a file the
// platform wrote, rebuilt with the fixture builder, with one form stream's size record wrong, text
// damage in another form, a table stream with a wrong marker, a stream whose chain loops and a
// storage whose elements cannot be listed. Each fault must give exactly its own lines, named after
// the objects of the file's metadata, and nothing else may be reported.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "content/level_digits.h"
#include "content/metadata_crc.h"
#include "content/national_symbols.h"
#include "storage/compound_storage.h"
#include "storage/constants.h"
#include "support/real_corpus.h"
#include "walk_harness.h"

namespace qw {
namespace {

using test::DirField;
using test::Fixture;
using test::FixtureBuilder;
using Lines = std::vector<std::string>;

// Every storage and stream of a file into a builder, '/'-separated paths, depth first with an
// explicit stack.
FixtureBuilder CopyOf(const TRootStorage& root) {
  FixtureBuilder b;
  std::vector<std::pair<TStorage, std::string>> pending;
  pending.emplace_back(root, std::string());
  while (!pending.empty()) {
    auto [storage, path] = std::move(pending.back());
    pending.pop_back();
    for (const EntryInfo& info : storage.List()) {
      const std::string child = path.empty() ? info.name : path + "/" + info.name;
      if (info.kind == EntryKind::Stream) {
        b.Stream(child, storage.OpenStream(info.name).ReadAll());
      } else {
        b.Storage(child, info.clsid);
        pending.emplace_back(storage.OpenStorage(info.name), child);
      }
    }
  }
  return b;
}

TEST(DamagedRealCopy, EachFaultGivesItsOwnLines) {
  const std::filesystem::path file = test::RealCorpusDir() / "plugin-v77.MD";
  if (!std::filesystem::exists(file)) GTEST_SKIP() << "no " << file;
  FixtureBuilder b = CopyOf(TRootStorage::Open(file));

  // A long-form form stream whose size record is one too big.
  const std::string form = "Document/Document_Number27/WorkBook/Dialog Stream";
  std::string& formBytes = b.Node(form).data;
  formBytes[1] = static_cast<char>(formBytes[1] + 1);
  // Another form: a control byte at stream offset 10, and its last closing brace gone.
  const std::string text = "SubList/SubList_Number13/WorkBook/Dialog Stream";
  std::string& textBytes = b.Node(text).data;
  textBytes[10] = '\x01';
  textBytes[textBytes.rfind('}')] = ' ';
  // A table of a report that does not begin with "MOXCEL".
  const std::string table = "Report/Report_Number33/WorkBook/Page.2";
  b.Node(table).data[0] = 'm';

  Fixture f = b.Build();
  // The picture gallery's chain comes back to its first sector.
  f.SetFatEntry(f.StreamSector("Picture/Gallery", 3), f.StreamSector("Picture/Gallery", 0));
  // The calculation's storage leads back to itself: nothing in it can be listed.
  f.SetDirField("CalcVar/CalcVar_Number34", DirField::Child, f.Entry("CalcVar/CalcVar_Number34"));

  test::WalkRun run;
  const auto symbols = ReadSymbolsFile(std::filesystem::path(QW_SOURCE_DIR) / "data" / "Russian.sbl");
  ASSERT_TRUE(symbols.file.has_value());
  run.ctx.national_chars = symbols.file->characters;
  TRootStorage root = TRootStorage::OpenMemory(f.Span());
  {
    TStorageStream stream = root.OpenStorage("MetaData").OpenStream("Main MetaData Stream");
    run.ctx.metadata = stream.ReadAll();
    RewriteWithLevelDigits(run.ctx.metadata, MetadataTextStart(run.ctx.metadata));
  }
  EXPECT_TRUE(WalkStorage(run.ctx, root, std::string(), run.node));

  // Root storages in listed order: Report, CalcVar, Picture, SubList, Document. The table finding is
  // the one not counted.
  const Lines expected = {
      "3 ОТЧЕТ.Тест_MXL (\\\\Report\\Report_Number33\\WorkBook\\Page.2)",
      "  1 Ошибка формата потока.",
      // The node names the storage being walked; "CalcVar" carries no identifier.
      "1 Ошибка открытия хранилища <нет данных> (\\\\CalcVar)",
      "1 Не удалось открыть поток <нет данных> (\\\\Picture\\Gallery)",
      // Identifier 13 is the list form of the catalog "Номенклатура". Long form: the address of a
      // byte is its offset in the stream.
      "3 СПРАВОЧНИК.Номенклатура.ФормаСписка (\\\\SubList\\SubList_Number13\\WorkBook\\Dialog Stream)",
      "  1 Обнаружен недопустимый символ по адресу 10(000Ah), код символа 1(01h).",
      "  1 Отсутствуют(ет) 1 закрывающих(ая) скобок(ка).",
      "3 ДОКУМЕНТ.Тестовый (\\\\Document\\Document_Number27\\WorkBook\\Dialog Stream)",
      "  1 Размер потока не соответствует заявленному.",
  };
  EXPECT_EQ(run.Lines(), expected);
  EXPECT_EQ(run.ctx.error_count, 4);
}

}  // namespace
}  // namespace qw
