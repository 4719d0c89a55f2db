// Protects what only Windows has in the compound-file access and in packing: names in any script
// through the wide-character interface (not the ANSI code page), the exclusive opening (share mode
// 0) that no handle of another program shares in either direction, the read-only attribute that
// packing respects, and packing that replaces the original by one move, keeping its attributes and
// leaving no copy behind. Compiled on Windows only; the POSIX counterparts are in the other files.
#ifdef _WIN32

#include <gtest/gtest.h>
#include <windows.h>

#include <fstream>
#include <functional>
#include <memory>
#include <set>
#include <sstream>

#include "storage/compound_pack.h"
#include "storage/compound_storage.h"
#include "storage/cp1251.h"
#include "storage/storage_error.h"
#include "support/fixture_builder.h"

namespace qw {
namespace {

using test::ReadBytes;
using test::WriteBytes;

std::set<std::wstring> FolderEntries(const std::filesystem::path& dir) {
  std::set<std::wstring> out;
  for (const auto& e : std::filesystem::directory_iterator(dir)) out.insert(e.path().filename().wstring());
  return out;
}

// A handle of "another program": it opens the file as an ordinary reader does, sharing it with
// readers and writers.
struct OtherProgramHandle {
  explicit OtherProgramHandle(const std::filesystem::path& p, DWORD share = FILE_SHARE_READ | FILE_SHARE_WRITE)
      : handle(CreateFileW(p.c_str(), GENERIC_READ, share, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr)),
        error(handle == INVALID_HANDLE_VALUE ? GetLastError() : 0) {}
  ~OtherProgramHandle() {
    if (handle != INVALID_HANDLE_VALUE) CloseHandle(handle);
  }
  HANDLE handle;
  DWORD error;
};

std::string FailureOf(const std::function<void()>& call) {
  try {
    call();
  } catch (const StorageError& e) {
    return Cp1251ToUtf8(e.what());
  }
  ADD_FAILURE() << "no StorageError was thrown";
  return {};
}

// A configuration with free space at its end, which packing drops; the writer's output is compact.
struct Sample {
  test::Fixture compact = test::BuildFixture("S MetaData/Main MetaData Stream = {abc}\nS Big size 3000\n");
  std::string with_slack = compact.bytes + std::string(4 * 512, 'Z');
};

TEST(WindowsFileAccess, NamesOutsideTheAnsiCodePage) {
  // Cyrillic, Greek and Chinese in one folder name: no single ANSI code page has them all.
  test::TempDir dir;
  const auto folder = dir.File("Склад Ωμέγα 倉庫");
  std::filesystem::create_directory(folder);
  const Sample sample;
  const auto file = folder / std::filesystem::path(u8"Конфигурация.MD");
  WriteBytes(file, sample.with_slack);
  ASSERT_TRUE(std::filesystem::exists(file));

  EXPECT_TRUE(FileIsCompoundDoc(file));
  {
    TRootStorage root = TRootStorage::Open(file);
    EXPECT_EQ(root.OpenStorage("MetaData").OpenStream("Main MetaData Stream").ReadAll(), "{abc}");
  }
  PackCompoundDoc(file);
  EXPECT_TRUE(ReadBytes(file) == sample.compact.bytes);
  EXPECT_EQ(FolderEntries(folder), (std::set<std::wstring>{L"Конфигурация.MD"}));
}

TEST(WindowsFileAccess, TheOpenFileIsSharedWithNobody) {
  test::TempDir dir;
  const auto file = Sample().compact.WriteTo(dir, "held.md");
  {
    TRootStorage root = TRootStorage::Open(file);
    // Not even a reader that shares everything gets in, and the file cannot be deleted or renamed.
    const OtherProgramHandle reader(file, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE);
    EXPECT_EQ(reader.handle, INVALID_HANDLE_VALUE);
    EXPECT_EQ(reader.error, static_cast<DWORD>(ERROR_SHARING_VIOLATION));
    EXPECT_FALSE(DeleteFileW(file.c_str()));
    EXPECT_FALSE(MoveFileW(file.c_str(), dir.File("moved.md").c_str()));
  }
  // Another program reading the file, however generously it shares it, keeps us out.
  for (DWORD share : {DWORD{FILE_SHARE_READ}, DWORD{FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE}}) {
    SCOPED_TRACE(share);
    const OtherProgramHandle reader(file, share);
    ASSERT_NE(reader.handle, INVALID_HANDLE_VALUE);
    try {
      TRootStorage::Open(file);
      ADD_FAILURE() << "opened a file another program holds";
    } catch (const StorageError& e) {
      EXPECT_EQ(e.kind(), StorageErrorKind::Locked);
      EXPECT_EQ(Cp1251ToUtf8(e.what()), "Невозможно открыть корневое хранилище: файл занят другой программой");
    }
  }
  EXPECT_NO_THROW(TRootStorage::Open(file));
}

TEST(WindowsPacking, RefusalsLeaveTheOriginalAsItWas) {
  const Sample sample;
  struct Case {
    const char* what;
    std::function<void(const std::filesystem::path&)> prepare;  // after the original is written
    const char* message;
  };
  std::unique_ptr<OtherProgramHandle> reader;
  const Case cases[] = {
      {"marked read-only",
       [](const std::filesystem::path& p) { ASSERT_TRUE(SetFileAttributesW(p.c_str(), FILE_ATTRIBUTE_READONLY)); },
       "Невозможно открыть корневое хранилище: файл доступен только для чтения"},
      {"read by another program",
       [&](const std::filesystem::path& p) { reader = std::make_unique<OtherProgramHandle>(p); },
       "Невозможно открыть корневое хранилище: файл занят другой программой"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    test::TempDir dir;
    const auto file = dir.File("1Cv7.MD");
    WriteBytes(file, sample.with_slack);
    c.prepare(file);
    const std::set<std::wstring> before = FolderEntries(dir.path());
    EXPECT_EQ(FailureOf([&] { PackCompoundDoc(file); }), c.message);
    reader.reset();
    EXPECT_TRUE(ReadBytes(file) == sample.with_slack) << "the original changed";
    EXPECT_EQ(FolderEntries(dir.path()), before) << "a temporary file was left behind";
    SetFileAttributesW(file.c_str(), FILE_ATTRIBUTE_NORMAL);  // so that the folder can be removed
  }
}

// The packed copy takes the original's place by a move: a new file under the old name, with the
// original's attributes (hidden, archive), and the copy's own name gone.
TEST(WindowsPacking, TheCopyReplacesTheOriginalKeepingItsAttributes) {
  test::TempDir dir;
  const Sample sample;
  const auto file = dir.File("Бухгалтерия.MD");
  WriteBytes(file, sample.with_slack);
  ASSERT_TRUE(SetFileAttributesW(file.c_str(), FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE));
  auto identity = [&] {
    const OtherProgramHandle h(file, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE);
    BY_HANDLE_FILE_INFORMATION info{};
    EXPECT_TRUE(GetFileInformationByHandle(h.handle, &info));
    return (uint64_t{info.nFileIndexHigh} << 32) | info.nFileIndexLow;
  };
  const uint64_t before = identity();
  std::vector<PackStep> steps;
  PackCompoundDoc(file, [&](PackStep step, const std::filesystem::path&) { steps.push_back(step); });

  EXPECT_EQ(steps, (std::vector<PackStep>{PackStep::OriginalRead, PackStep::CopyWritten, PackStep::CopyVerified,
                                          PackStep::Replaced}));
  EXPECT_TRUE(ReadBytes(file) == sample.compact.bytes);
  EXPECT_NE(identity(), before) << "the original was to be replaced, not rewritten";
  const DWORD attributes = GetFileAttributesW(file.c_str());
  EXPECT_EQ(attributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_READONLY),
            static_cast<DWORD>(FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE));
  EXPECT_EQ(FolderEntries(dir.path()), (std::set<std::wstring>{L"Бухгалтерия.MD"}));
  EXPECT_NO_THROW(TRootStorage::Open(file));  // nothing holds it any more
}

}  // namespace
}  // namespace qw

#endif  // _WIN32
