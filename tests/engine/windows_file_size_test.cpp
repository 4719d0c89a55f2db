// Protects the size statistics' reading of the file size on Windows: the file is opened without
// sharing it (share mode 0), so a file that another program has open, however generously that
// program shares it, gives -1 ("Не удалось открыть файл") and is not read behind its back; names in
// any script reach the file. Compiled on Windows only.
#ifdef _WIN32

#include <gtest/gtest.h>
#include <windows.h>

#include <fstream>

#include "engine/size_statistics.h"
#include "support/fixture_builder.h"

namespace qw {
namespace {

TEST(WindowsReadFileSize, NobodyElseMayHaveTheFileOpen) {
  test::TempDir dir;
  const auto file = dir.File("Склад Ωμέγα.MD");
  std::ofstream(file, std::ios::binary) << std::string(4321, 'x');
  ASSERT_EQ(ReadFileSize(file), 4321);
  for (DWORD share : {DWORD{FILE_SHARE_READ}, DWORD{FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE}}) {
    SCOPED_TRACE(share);
    const HANDLE other =
        CreateFileW(file.c_str(), GENERIC_READ, share, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(other, INVALID_HANDLE_VALUE);
    EXPECT_EQ(ReadFileSize(file), -1);
    CloseHandle(other);
  }
  EXPECT_EQ(ReadFileSize(file), 4321);
}

}  // namespace
}  // namespace qw

#endif  // _WIN32
