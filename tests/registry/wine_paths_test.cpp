// Protects the mapping of the platform's Windows folders to Linux files in a Wine prefix: drive
// letters through dosdevices, every component found without regard to case (Latin and Cyrillic), the
// exact name preferred, UNC names, "." and "..", and the paths that cannot be mapped.
#include <gtest/gtest.h>

#include <fstream>

#include "registry/wine_paths.h"
#include "storage/cp1251.h"
#include "support/fixture_builder.h"

namespace qw {
namespace {

namespace fs = std::filesystem;

[[maybe_unused]] fs::path U8(const char* utf8) { return fs::path(std::u8string(reinterpret_cast<const char8_t*>(utf8))); }

// The prefixes are Linux folders with symbolic links for the drives.
#ifndef _WIN32
class WinePathsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    prefix_ = dir_.path() / "prefix";
    drive_c_ = prefix_ / "drive_c";
    fs::create_directories(prefix_ / "dosdevices");
    fs::create_directories(drive_c_ / "1c" / U8("Базы") / "trade");
    fs::create_directories(drive_c_ / "Data" / "Exact");
    fs::create_directories(drive_c_ / "Data" / "EXACT");
    fs::create_directories(drive_c_ / "Data" / "exact");
    fs::create_directories(dir_.path() / "share" / "Bases");
    fs::create_directory_symlink("../drive_c", prefix_ / "dosdevices" / "c:");
    fs::create_directory_symlink(dir_.path(), prefix_ / "dosdevices" / "z:");
    fs::create_directories(prefix_ / "dosdevices" / "unc" / "server");
    fs::create_directory_symlink(dir_.path() / "share", prefix_ / "dosdevices" / "unc" / "server" / "Share");
    std::ofstream(drive_c_ / "1c" / U8("Базы") / "trade" / "1CV7.MD") << "x";
    std::ofstream(dir_.path() / "share" / "Bases" / "1cv7.md") << "x";
  }

  fs::path Map(const char* windows_utf8) {
    std::optional<fs::path> p = MapWinePath(prefix_, Utf8ToCp1251(windows_utf8));
    return p ? *p : fs::path("<none>");
  }

  test::TempDir dir_;
  fs::path prefix_, drive_c_;
};

TEST_F(WinePathsTest, Table) {
  const fs::path c = fs::canonical(drive_c_);
  const fs::path z = fs::canonical(dir_.path());
  struct Case {
    const char* windows;
    fs::path expected;
  };
  const Case cases[] = {
      {"C:\\1C\\базы\\TRADE\\1Cv7.MD", c / "1c" / U8("Базы") / "trade" / "1CV7.MD"},
      {"c:/1c/БАЗЫ/trade/1cv7.md", c / "1c" / U8("Базы") / "trade" / "1CV7.MD"},  // forward slashes too
      {"\\\\?\\C:\\1C\\Базы\\Trade\\1Cv7.MD", c / "1c" / U8("Базы") / "trade" / "1CV7.MD"},
      {"C:\\Data\\Exact\\", c / "Data" / "Exact"},  // the exact name wins over other spellings
      {"C:\\Data\\eXact", c / "Data" / "EXACT"},    // otherwise the smallest equal name
      {"C:\\1C\\.\\x\\..\\..\\..\\1C\\Базы", c / "1c" / U8("Базы")},  // ".." stops at the drive's root
      {"C:\\1C\\Missing\\Trade\\1Cv7.MD", c / "1c" / "Missing" / "Trade" / "1Cv7.MD"},  // rest as written
      {"Z:\\share\\bases\\1Cv7.MD", z / "share" / "Bases" / "1cv7.md"},
      {"\\\\SERVER\\share\\BASES\\1Cv7.MD", prefix_ / "dosdevices" / "unc" / "server" / "Share" / "Bases" / "1cv7.md"},
      {"C:", c},
      {"D:\\Bases\\1Cv7.MD", "<none>"},  // no such drive in the prefix
      {"relative\\1Cv7.MD", "<none>"},
      {"\\\\server", "<none>"},          // a UNC name needs a share
      {"", "<none>"},
  };
  for (const Case& t : cases) EXPECT_EQ(Map(t.windows), t.expected) << t.windows;
}

TEST_F(WinePathsTest, NoPrefixAtAll) {
  EXPECT_EQ(MapWinePath(dir_.path() / "no-prefix", "C:\\1C\\1Cv7.MD"), std::nullopt);
}

#endif  // _WIN32

TEST(SameFileNameIgnoringCase, Table) {
  EXPECT_TRUE(SameFileNameIgnoringCase("1Cv7.MD", "1cv7.md"));
  EXPECT_TRUE(SameFileNameIgnoringCase("Торговля Ёлка", "ТОРГОВЛЯ ёлка"));
  EXPECT_TRUE(SameFileNameIgnoringCase("Їжак ґ", "їжак Ґ"));
  EXPECT_FALSE(SameFileNameIgnoringCase("1Cv7.MD", "1Cv7.MD "));
  EXPECT_FALSE(SameFileNameIgnoringCase("е", "ё"));
  EXPECT_FALSE(SameFileNameIgnoringCase("\xFF", "?"));  // malformed UTF-8 is no wildcard
}

}  // namespace
}  // namespace qw
