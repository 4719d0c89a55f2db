// Protects the test fixture builder that the damaged-file and walker tests stand on: a description
// must give exactly the tree it says, and each damage helper must hit the field it names (shown by
// what the reader then sees), or every test built on them would break the wrong byte in silence.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <fstream>

#include "storage/compound_storage.h"
#include "storage/constants.h"
#include "storage/cp1251.h"
#include "support/fixture_builder.h"

namespace qw {
namespace {

using test::DirField;
using test::Fixture;

std::string Cp(const char* utf8) { return Utf8ToCp1251(utf8); }

TEST(FixtureBuilder, DescriptionGivesTheTreeItDescribes) {
  const Fixture f = test::BuildFixture(R"(
    # comments and blank lines are skipped

    D Empty
    S Метаданные/Main MetaData Stream = {"Текст"}\r\n\x00\xFF end
    S Метаданные/Deep/Big size 5000
    S Метаданные/Deep/Big2 size 5000
    S Blank =
  )");
  TRootStorage root = TRootStorage::OpenMemory(f.Span());
  ASSERT_EQ(root.ListStorages(), (std::vector<std::string>{"Empty", Cp("Метаданные")}));
  ASSERT_EQ(root.ListStreams(), (std::vector<std::string>{"Blank"}));
  EXPECT_EQ(root.OpenStream("Blank").Size(), 0);
  EXPECT_TRUE(root.OpenStorage("Empty").List().empty());
  TStorage md = root.OpenStorage(Cp("Метаданные"));
  // Text converted from UTF-8 to Windows-1251, escaped bytes kept as they are.
  EXPECT_EQ(md.OpenStream("Main MetaData Stream").ReadAll(),
            Cp("{\"Текст\"}") + std::string("\r\n\x00\xFF end", 8));
  const std::string big = md.OpenStorage("Deep").OpenStream("Big").ReadAll();
  const std::string big2 = md.OpenStorage("Deep").OpenStream("Big2").ReadAll();
  EXPECT_EQ(big.size(), 5000u);
  EXPECT_EQ(big2.size(), 5000u);
  EXPECT_NE(big, big2) << "pattern content is seeded by the path";
  EXPECT_EQ(f.layout.major_version, 3);
  EXPECT_EQ(test::BuildFixture("V 4\nS a = 1\n").layout.sector_size, 4096u);
}

TEST(FixtureBuilder, MalformedDescriptionsFailTheTest) {
  const char* bad[] = {"X thing", "S a", "S a size ten", "S a = \\q", "S a = \\x4", "V 5", "Dname"};
  for (const char* line : bad) {
    SCOPED_TRACE(line);
    EXPECT_NONFATAL_FAILURE(
        {
          try {
            test::ParseFixture(line);
          } catch (const std::invalid_argument&) {
          }
        },
        "fixture description line 1");
  }
}

TEST(FixtureBuilder, BuilderSetsPropertiesAndMakesMissingParents) {
  test::FixtureBuilder b;
  const Clsid id = {7, 7, 7};
  b.Storage("A/B", id).Stream("A/B/C/s", "data").Version(4);
  b.Node("A").modified_time = 42;
  const Fixture f = b.Build();
  EXPECT_EQ(f.layout.major_version, 4);
  TStorage a = TRootStorage::OpenMemory(f.Span()).OpenStorage("A");
  EXPECT_EQ(a.Info().modified_time, 42u);
  TStorage ab = a.OpenStorage("B");
  EXPECT_EQ(ab.GetClsid(), id);
  EXPECT_EQ(ab.OpenStorage("C").OpenStream("s").ReadAll(), "data");
}

// Each helper is shown to land on its field by what the reader sees afterwards.
TEST(FixtureBuilder, DamageHelpersHitTheNamedField) {
  const char* description = "S Big size 2000\nS Big2 size 5000\nS Small size 300\nS D/x = 1\n";

  Fixture size = test::BuildFixture(description);
  size.SetDirField("Small", DirField::Size, 100);
  EXPECT_EQ(TRootStorage::OpenMemory(size.Span()).OpenStream("Small").ReadAll().size(), 100u);

  Fixture fat = test::BuildFixture(description);
  ASSERT_FALSE(fat.Info("Big2").in_mini_stream);
  fat.SetFatEntry(fat.StreamSector("Big2", 0), cfb::ENDOFCHAIN);  // the chain ends after one sector
  EXPECT_EQ(TRootStorage::OpenMemory(fat.Span()).OpenStream("Big2").ReadAll().size(), 512u);

  Fixture mini = test::BuildFixture(description);
  ASSERT_TRUE(mini.Info("Small").in_mini_stream);
  mini.SetMiniFatEntry(mini.StreamSector("Small", 1), cfb::ENDOFCHAIN);  // two mini sectors left
  EXPECT_EQ(TRootStorage::OpenMemory(mini.Span()).OpenStream("Small").ReadAll().size(), 128u);

  Fixture link = test::BuildFixture(description);
  // Hide the whole sibling tree of the root: nothing is listed any more.
  link.SetDirField(0, DirField::Child, cfb::NOSTREAM);
  EXPECT_TRUE(TRootStorage::OpenMemory(link.Span()).List().empty());

  const Fixture plain = test::BuildFixture(description);
  for (const char* name : {"Big2", "Small"}) {
    const std::string content = TRootStorage::OpenMemory(plain.Span()).OpenStream(name).ReadAll();
    EXPECT_EQ(plain.bytes.substr(plain.StreamOffset(name), 64), content.substr(0, 64)) << name;
  }
}

TEST(FixtureBuilder, DifatEntriesReachTheExtensionSectors) {
  // 8 MB: the FAT needs more than the 109 sectors the header lists.
  Fixture f = test::BuildFixture("S Huge size 8000000\n");
  ASSERT_EQ(f.layout.difat_sectors.size(), 1u);
  EXPECT_EQ(f.Get32(f.layout.DifatSlotOffset(0, 0)), f.layout.fat_sectors[109]);
  f.SetDifatEntry(5, 0x12345678);
  EXPECT_EQ(f.Get32(test::header_field::kDifat + 5 * 4), 0x12345678u);
  // The FAT sector listed in the extension no longer covers the stream: reading falls short.
  f.SetDifatEntry(109, cfb::FREESECT);
  bool fails = false;
  try {
    fails = TRootStorage::OpenMemory(f.Span()).OpenStream("Huge").ReadAll().size() != 8000000;
  } catch (const StorageError&) {
    fails = true;
  }
  EXPECT_TRUE(fails);
}

TEST(FixtureBuilder, TempDirHoldsFilesUntilItDies) {
  std::filesystem::path kept;
  {
    test::TempDir dir;
    kept = dir.path();
    const auto file = test::BuildFixture("S a = 1\n").WriteTo(dir);
    EXPECT_TRUE(std::filesystem::exists(file));
    EXPECT_EQ(file.parent_path(), kept);
    test::TempDir other;
    EXPECT_NE(other.path(), kept);
  }
  EXPECT_FALSE(std::filesystem::exists(kept));
}

}  // namespace
}  // namespace qw
