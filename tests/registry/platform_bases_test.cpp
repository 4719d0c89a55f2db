// Protects the reading of the platform's list of information bases: sorted by title and folder
// without regard to case, each path the folder + "1Cv7.MD" passed through the mapping, a missing key
// told apart from an empty one, and a value of the wrong type failing the whole read with a message.
#include <gtest/gtest.h>

#include "registry/file_registry.h"
#include "registry/platform_bases.h"
#include "storage/cp1251.h"
#include "support/fixture_builder.h"

namespace qw {
namespace {

class PlatformBasesTest : public ::testing::Test {
 protected:
  PlatformBasesTest() : reg_(dir_.File("registry.reg")) {}

  std::unique_ptr<RegistryKey> Titles() { return reg_.OpenKey(Hive::CurrentUser, kPlatformTitlesKey, true); }
  void Register(const char* folder_utf8, const char* title_utf8) {
    WriteString(*Titles(), Utf8ToCp1251(folder_utf8), Utf8ToCp1251(title_utf8));
  }

  test::TempDir dir_;
  FileRegistry reg_;
  PathMapper identity_ = [](const std::string& p) { return p; };
};

TEST_F(PlatformBasesTest, SortedAndMapped) {
  Register("C:\\Bases\\Z\\", "Зарплата");
  Register("C:\\Bases\\T2\\", "торговля");  // small letters: among the capitals, not after them
  Register("C:\\Bases\\T1\\", "Торговля");
  Register("C:\\Bases\\B\\", "Бухгалтерия");
  Register("D:\\Old", "Архив|2001");        // no closing backslash; a "|" in the title
  std::vector<std::string> mapped;
  const PlatformBases read = ReadPlatformBases(reg_, [&](const std::string& p) {
    mapped.push_back(p);
    return "/mnt" + p;
  });
  ASSERT_EQ(read.status, PlatformBases::Status::Read);
  std::vector<std::string> titles, paths;
  for (const auto& b : read.bases) {
    titles.push_back(Cp1251ToUtf8(b.title));
    paths.push_back(b.path);
  }
  EXPECT_EQ(titles, (std::vector<std::string>{"Архив_2001", "Бухгалтерия", "Зарплата", "Торговля", "торговля"}));
  EXPECT_EQ(paths, (std::vector<std::string>{"/mntD:\\Old\\1Cv7.MD", "/mntC:\\Bases\\B\\1Cv7.MD",
                                             "/mntC:\\Bases\\Z\\1Cv7.MD", "/mntC:\\Bases\\T1\\1Cv7.MD",
                                             "/mntC:\\Bases\\T2\\1Cv7.MD"}));
  EXPECT_EQ(mapped.size(), 5u);
  EXPECT_EQ(read.bases[3].folder, "C:\\Bases\\T1\\");
}

TEST_F(PlatformBasesTest, EqualTitlesSortByFolder) {
  Register("C:\\B\\", "Торговля");
  Register("C:\\A\\", "Торговля");
  const PlatformBases read = ReadPlatformBases(reg_, identity_);
  ASSERT_EQ(read.bases.size(), 2u);
  EXPECT_EQ(read.bases[0].path, "C:\\A\\1Cv7.MD");
  EXPECT_EQ(read.bases[1].path, "C:\\B\\1Cv7.MD");
}

TEST_F(PlatformBasesTest, MissingEmptyAndWrongType) {
  EXPECT_EQ(ReadPlatformBases(reg_, identity_).status, PlatformBases::Status::KeyMissing);
  Titles();
  PlatformBases read = ReadPlatformBases(reg_, identity_);
  EXPECT_EQ(read.status, PlatformBases::Status::Read);
  EXPECT_TRUE(read.bases.empty());

  Register("C:\\A\\", "A");
  WriteBool(*Titles(), "C:\\B\\", true);
  read = ReadPlatformBases(reg_, identity_);
  EXPECT_EQ(read.status, PlatformBases::Status::Failed);
  EXPECT_TRUE(read.bases.empty());
  EXPECT_EQ(read.failure, "Invalid data type for 'C:\\B\\'");
}

}  // namespace
}  // namespace qw
