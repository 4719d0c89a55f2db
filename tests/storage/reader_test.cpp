// Protects what every check relies on from the reader: children in the file's own order, names found
// without regard to letter case (Latin and Cyrillic), the exclusive lock, the compound-file test,
// Windows-1251 names, and the failure texts of missing elements.
#include <gtest/gtest.h>

#include <fstream>

#include "storage/compound_storage.h"
#include "storage/cp1251.h"
#include "support/fixture_builder.h"

namespace qw {
namespace {

using test::Fixture;

TEST(Reader, NamesAreFoundWithoutRegardToCase) {
  Fixture f = test::BuildFixture(R"(
    S Metadata/Main MetaData Stream = {"MainDataContDef"}
    S Документ/Диалог = x
  )");
  TRootStorage root = TRootStorage::OpenMemory(f.Span());
  // Real configurations store "Metadata"; the program asks for "MetaData".
  TStorage md = root.OpenStorage("MetaData");
  EXPECT_EQ(md.Name(), "MetaData");
  EXPECT_EQ(md.OpenStream("MAIN METADATA STREAM").ReadAll(), "{\"MainDataContDef\"}");
  EXPECT_EQ(root.OpenStorage(Utf8ToCp1251("ДОКУМЕНТ")).OpenStream(Utf8ToCp1251("диалог")).ReadAll(), "x");
}

TEST(Reader, MissingElementsAndWrongKindsCarryTheirFailureTexts) {
  Fixture f = test::BuildFixture("S Dir/Stream = abc\n");
  TRootStorage root = TRootStorage::OpenMemory(f.Span());
  struct Row {
    std::function<void()> op;
    StorageErrorKind kind;
    const char* message;
  };
  const std::vector<Row> rows = {
      {[&] { root.OpenStorage("Nope"); }, StorageErrorKind::NotFound,
       "Невозможно открыть хранилище: нет элемента с именем \"Nope\""},
      {[&] { root.OpenStream("Dir"); }, StorageErrorKind::NotFound,
       "Невозможно открыть поток: элемент \"Dir\" является хранилищем, а не потоком"},
      {[&] { root.OpenStorage("Dir").OpenStorage("Stream"); }, StorageErrorKind::NotFound,
       "Невозможно открыть хранилище: элемент \"Stream\" является потоком, а не хранилищем"},
      {[&] { root.OpenStorage(""); }, StorageErrorKind::EmptyName, "Не задано имя хранилища"},
      {[&] { root.OpenStream(""); }, StorageErrorKind::EmptyName, "Имя потока не задано"},
  };
  for (const Row& r : rows) {
    try {
      r.op();
      ADD_FAILURE() << r.message;
    } catch (const StorageError& e) {
      EXPECT_EQ(e.kind(), r.kind);
      EXPECT_EQ(Cp1251ToUtf8(e.what()), r.message);
    }
  }
}

TEST(Reader, ChildrenComeInTheFilesOwnOrder) {
  // The writer sorts siblings in the format's order: shorter names first, then by upper case.
  Fixture f = test::BuildFixture("S bb = 1\nS a = 2\nS CCC = 3\nD Z\nS Ab = 4\n");
  TRootStorage root = TRootStorage::OpenMemory(f.Span());
  std::vector<std::string> names;
  for (const auto& info : root.List()) names.push_back(info.name);
  EXPECT_EQ(names, (std::vector<std::string>{"a", "Z", "Ab", "bb", "CCC"}));
  EXPECT_EQ(root.ListStreams(), (std::vector<std::string>{"a", "Ab", "bb", "CCC"}));
  EXPECT_EQ(root.ListStorages(), (std::vector<std::string>{"Z"}));
}

TEST(Reader, NamesWithoutAWindows1251FormBecomeQuestionMarks) {
  Fixture f = test::BuildFixture("S abc = 1\n");
  // Put a character with no Windows-1251 form (U+4E2D) in the middle of the name.
  const uint64_t entry = f.layout.DirectoryEntryOffset(f.Entry("abc"));
  f.Put16(entry + 2, 0x4E2D);
  TRootStorage root = TRootStorage::OpenMemory(f.Span());
  EXPECT_EQ(root.ListStreams(), std::vector<std::string>{"a?c"});
}

TEST(Reader, FileIsCompoundDocLooksAtTheSignatureOnly) {
  test::TempDir dir;
  Fixture f = test::BuildFixture("S x = 1\n");
  const auto good = f.WriteTo(dir, "good.md");
  std::ofstream(dir.File("text.md")) << "not a compound file";
  std::ofstream(dir.File("short.md")) << "\xD0\xCF\x11";
  Fixture damaged = f;
  damaged.SetHeader16(test::header_field::kSectorShift, 3);
  const auto bad_header = damaged.WriteTo(dir, "bad_header.md");

  EXPECT_TRUE(FileIsCompoundDoc(good));
  EXPECT_TRUE(FileIsCompoundDoc(bad_header));  // the damage is reported when the root is opened
  EXPECT_FALSE(FileIsCompoundDoc(dir.File("text.md")));
  EXPECT_FALSE(FileIsCompoundDoc(dir.File("short.md")));
  EXPECT_FALSE(FileIsCompoundDoc(dir.File("missing.md")));
  EXPECT_FALSE(FileIsCompoundDoc(dir.path()));
}

TEST(Reader, OpeningTheRootLocksTheFileUntilTheLastObjectIsReleased) {
  test::TempDir dir;
  const auto path = test::BuildFixture("S Dir/s = 1\n").WriteTo(dir);
  TStorage child;
  {
    TRootStorage root = TRootStorage::Open(path);
    child = root.OpenStorage("Dir");
    try {
      TRootStorage::Open(path);
      ADD_FAILURE() << "a second holder opened the file";
    } catch (const StorageError& e) {
      EXPECT_EQ(e.kind(), StorageErrorKind::Locked);
      EXPECT_EQ(Cp1251ToUtf8(e.what()), "Невозможно открыть корневое хранилище: файл занят другой программой");
    }
  }
  // The child still holds the file.
  EXPECT_THROW(TRootStorage::Open(path), StorageError);
  child.Release();
  EXPECT_NO_THROW(TRootStorage::Open(path));
}

TEST(Reader, OpenFailuresOfTheFileItself) {
  test::TempDir dir;
  try {
    TRootStorage::Open(dir.File("absent.md"));
    ADD_FAILURE();
  } catch (const StorageError& e) {
    EXPECT_EQ(e.kind(), StorageErrorKind::FileNotFound);
    EXPECT_EQ(Cp1251ToUtf8(e.what()), "Невозможно открыть корневое хранилище: файл не найден");
  }
}

TEST(Reader, SeekAndReadFollowThePosition) {
  test::FixtureBuilder builder = test::ParseFixture("S small size 300\nS large size 9000\n");
  Fixture f = builder.Build();
  TRootStorage root = TRootStorage::OpenMemory(f.Span());
  for (const char* name : {"small", "large"}) {
    TStorageStream s = root.OpenStream(name);
    const std::string all = s.ReadAll();
    EXPECT_EQ(all, builder.Node(name).data);
    // Reads across sector boundaries at odd positions give the same bytes as the whole.
    std::string pieces;
    EXPECT_EQ(s.Seek(0), 0);
    char buf[77];
    for (int32_t got; (got = s.Read(buf, sizeof buf)) > 0;) pieces.append(buf, static_cast<size_t>(got));
    EXPECT_EQ(pieces, all);
    EXPECT_EQ(s.Seek(-10, TStorageStream::Origin::End), s.Size() - 10);
    EXPECT_EQ(s.Read(buf, sizeof buf), 10);
    EXPECT_EQ(std::string(buf, 10), all.substr(all.size() - 10));
    EXPECT_EQ(s.Seek(1, TStorageStream::Origin::End), -1);
  }
}

}  // namespace
}  // namespace qw
