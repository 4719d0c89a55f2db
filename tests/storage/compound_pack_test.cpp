// Protects packing, the only step that writes to a user's configuration.
//
// A packed file must hold exactly the original's tree (every storage and stream, the class
// identifiers, state bits and times of the root and of each storage, the content of every stream),
// in the original's format version, compactly, with the original's permission bits and owner. And
// packing must never lose the original: when the file is held by another program, cannot be
// written, when the disk fills up during the write, when the copy read back differs, or when
// anything fails between writing the copy and replacing the original, the original stays byte for
// byte as it was and no temporary file is left in its folder.
#include <gtest/gtest.h>

#ifndef _WIN32
#include <fcntl.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <cerrno>
#include <cstring>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>

#include "storage/compound_pack.h"
#include "storage/compound_storage.h"
#include "storage/cp1251.h"
#include "storage/messages.h"
#include "support/fixture_builder.h"

namespace qw {
namespace {

using test::ReadBytes;
using test::WriteBytes;

using test::DirField;
using test::Fixture;

// Names in fixtures are Windows-1251.
std::string W(const char* utf8) { return Utf8ToCp1251(utf8); }

std::set<std::string> FolderEntries(const std::filesystem::path& dir) {
  std::set<std::string> out;
  for (const auto& e : std::filesystem::directory_iterator(dir)) out.insert(e.path().filename().string());
  return out;
}

std::string Hex(uint64_t v) {
  char buf[24];
  std::snprintf(buf, sizeof buf, "%llx", static_cast<unsigned long long>(v));
  return buf;
}

std::string Attributes(const EntryInfo& info) {
  std::string clsid;
  for (uint8_t b : info.clsid) clsid += Hex(b) + ".";
  return " clsid=" + clsid + " state=" + Hex(info.state_bits) + " created=" + Hex(info.creation_time) +
         " modified=" + Hex(info.modified_time);
}

// Everything the reader sees of a file, one line per element, depth first in enumeration order; the
// root's attributes first and the format version last.
std::vector<std::string> Describe(const std::filesystem::path& file) {
  TRootStorage root = TRootStorage::Open(file);
  std::vector<std::string> out = {"root" + Attributes(root.Info())};
  struct Pending {
    TStorage parent;
    EntryInfo info;
    std::string path;
  };
  std::vector<Pending> stack;
  auto push = [&](const TStorage& s, const std::string& path) {
    const auto kids = s.List();
    for (auto it = kids.rbegin(); it != kids.rend(); ++it) stack.push_back({s, *it, path + "\\" + it->name});
  };
  push(root, "");
  while (!stack.empty()) {
    Pending p = std::move(stack.back());
    stack.pop_back();
    if (p.info.kind == EntryKind::Storage) {
      out.push_back("D " + Cp1251ToUtf8(p.path) + Attributes(p.info));
      push(p.parent.OpenStorage(p.info.name), p.path);
    } else {
      const std::string data = p.parent.OpenStream(p.info.name).ReadAll();
      out.push_back("S " + Cp1251ToUtf8(p.path) + Attributes(p.info) + " size=" + std::to_string(p.info.size) +
                    " data=" + std::to_string(std::hash<std::string>()(data)));
    }
  }
  out.push_back("version " + std::to_string(root.MajorVersion()));
  return out;
}

Clsid MakeClsid(uint8_t seed) {
  Clsid c{};
  for (size_t i = 0; i < c.size(); ++i) c[i] = static_cast<uint8_t>(seed + i * 7);
  return c;
}

// A configuration-like tree with every attribute the packing must keep set somewhere, and streams on
// both sides of the mini-stream cut-off.
test::FixtureBuilder RichTree(uint16_t version) {
  test::FixtureBuilder b = test::ParseFixture(R"(
    S MetaData/Main MetaData Stream size 9000
    S UserDef/Page.1/Container.Contents = {"Container.Contents",{"UsersInterfaceType","Page.2","Админ",""}}
    S UserDef/Page.1/Page.2/Page.1 size 700
    D UserDef/Page.1/Empty
    S Документы/Накладная/Модуль size 4095
    S Документы/Накладная/Диалог size 4096
    S Пусто =
    S Одинокий = x
  )");
  b.Version(version);
  b.Node("").clsid = MakeClsid(1);
  b.Node("").state_bits = 0x11;
  b.Node("").creation_time = 0x01D0000000000001ull;
  b.Node("").modified_time = 0x01D6000000000002ull;
  b.Node("UserDef").clsid = MakeClsid(40);
  b.Node("UserDef/Page.1").state_bits = 0xA5A5;
  b.Node(W("Документы/Накладная")).creation_time = 0x01C0000000000003ull;
  b.Node(W("Документы/Накладная")).modified_time = 0x01C5000000000004ull;
  b.Node(W("Документы/Накладная")).clsid = MakeClsid(90);
  return b;
}

// Sectors the FAT knows nothing of, appended after the last one: free space a packed file drops.
std::string WithSlack(const Fixture& f, size_t sectors) {
  return f.bytes + std::string(sectors * f.layout.sector_size, '\x5A');
}

class PackTest : public ::testing::Test {
 protected:
  // Writes the original, remembers its bytes and the folder's content.
  std::filesystem::path Original(const std::string& bytes, std::string_view name = "1Cv7.MD") {
    const auto p = dir.File(name);
    WriteBytes(p, bytes);
    original_bytes = bytes;
    entries_before = FolderEntries(dir.path());
    return p;
  }
  // The original must be as it was, and nothing else in its folder.
  void ExpectUntouched(const std::filesystem::path& p) {
    EXPECT_TRUE(ReadBytes(p) == original_bytes) << "the original changed";
    EXPECT_EQ(FolderEntries(dir.path()), entries_before) << "a temporary file was left behind";
  }

  test::TempDir dir;
  std::string original_bytes;
  std::set<std::string> entries_before;
};

// The message of the StorageError a call throws; fails the test when it throws none.
std::string FailureOf(const std::function<void()>& call) {
  try {
    call();
  } catch (const StorageError& e) {
    return Cp1251ToUtf8(e.what());
  }
  ADD_FAILURE() << "no StorageError was thrown";
  return {};
}

TEST_F(PackTest, KeepsTheWholeTreeAndVersionAndDropsFreeSpace) {
  for (uint16_t version : {3, 4}) {
    SCOPED_TRACE("version " + std::to_string(version));
    const Fixture f = RichTree(version).Build();
    const auto file = Original(WithSlack(f, 6), "v" + std::to_string(version) + ".md");
#ifndef _WIN32
    ::chmod(file.c_str(), 0640);
#endif
    const std::vector<std::string> before = Describe(file);
#ifndef _WIN32
    struct stat old_stat {};
    ::stat(file.c_str(), &old_stat);
#endif

    PackCompoundDoc(file);

    EXPECT_EQ(Describe(file), before);
    // Our writer made the original from the same tree: packing gives back exactly its compact bytes.
    EXPECT_TRUE(ReadBytes(file) == f.bytes);
#ifndef _WIN32
    struct stat new_stat {};
    ::stat(file.c_str(), &new_stat);
    EXPECT_NE(new_stat.st_ino, old_stat.st_ino) << "the original was to be replaced, not rewritten";
    EXPECT_EQ(new_stat.st_mode & 07777, 0640u);
#endif
    EXPECT_EQ(FolderEntries(dir.path()), entries_before);
    // The lock is gone with the call.
    EXPECT_NO_THROW(TRootStorage::Open(file));
  }
}

#ifndef _WIN32
// Owners and symbolic links as POSIX has them.
TEST_F(PackTest, KeepsTheOwnerAndPacksTheTargetOfALink) {
  const Fixture f = RichTree(3).Build();
  const auto file = Original(WithSlack(f, 2), "target.md");
  const auto link = dir.File("link.md");
  std::filesystem::create_symlink(file, link);
  const bool root = ::geteuid() == 0;
  if (root) {
    ASSERT_EQ(::chown(file.c_str(), 65534, 65534), 0);
  }

  PackCompoundDoc(link);

  EXPECT_TRUE(std::filesystem::is_symlink(link)) << "the link itself was replaced";
  EXPECT_TRUE(ReadBytes(file) == f.bytes);
  struct stat st {};
  ::stat(file.c_str(), &st);
  if (root) {
    EXPECT_EQ(st.st_uid, 65534u);
    EXPECT_EQ(st.st_gid, 65534u);
  }
}
#endif

// Files that packing refuses before it writes anything.
TEST_F(PackTest, RefusalsLeaveTheOriginalAsItWas) {
  struct Case {
    const char* what;
    std::function<std::string()> make;            // the original's bytes
    std::function<void(const std::filesystem::path&)> prepare;  // after writing it
    const char* message;                          // the failure's message begins with this (UTF-8)
  };
  const Fixture plain = RichTree(3).Build();
  std::unique_ptr<TRootStorage> holder;
  const Case cases[] = {
      {"held by another program", [&] { return plain.bytes; },
       [&](const std::filesystem::path& p) { holder = std::make_unique<TRootStorage>(TRootStorage::Open(p)); },
       "Невозможно открыть корневое хранилище: файл занят другой программой"},
      {"not a compound file", [] { return std::string(2048, 'x'); }, nullptr,
       "Не является файлом хранилища: файл не начинается с подписи"},
      {"a second name (hard link)", [&] { return plain.bytes; },
       [&](const std::filesystem::path& p) { std::filesystem::create_hard_link(p, dir.File("other-name.md")); },
       "Невозможно открыть корневое хранилище: у файла 2 жестких ссылок"},
      {"a name without a Windows-1251 form",
       [&] {
         // The first character of the stream name "Одинокий" becomes U+4E00, which Windows-1251 lacks.
         Fixture f = plain;
         f.Put16(f.layout.DirectoryEntryOffset(f.Entry(W("Одинокий"))), 0x4E00);
         return f.bytes;
       },
       nullptr, "Ошибка операции CopyTo: имя элемента \"\\?динокий\" содержит символы"},
      {"a stream whose chain ends early",
       [&] {
         Fixture f = plain;
         f.SetFatEntry(f.StreamSector("MetaData/Main MetaData Stream", 2), cfb::ENDOFCHAIN);
         return f.bytes;
       },
       nullptr, "Ошибка операции CopyTo: "},
      {"a damaged sibling tree",
       [&] {
         Fixture f = plain;
         f.SetDirField(W("Документы"), DirField::Child, 5000);
         return f.bytes;
       },
       nullptr, "Ошибка операции CopyTo: запись каталога"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto file = Original(c.make(), "refused.md");
    if (c.prepare) c.prepare(file);
    entries_before = FolderEntries(dir.path());
    const std::string message = FailureOf([&] { PackCompoundDoc(file); });
    EXPECT_EQ(message.rfind(c.message, 0), 0u) << message;
    holder.reset();
    ExpectUntouched(file);
    std::filesystem::remove(dir.File("other-name.md"));
  }
  EXPECT_EQ(FailureOf([&] { PackCompoundDoc(dir.File("missing.md")); }),
            "Невозможно открыть корневое хранилище: файл не найден");
}

// Failures between the steps, injected through the hook, and damage done to the copy before it is
// checked: each must stop packing with the original intact and the copy removed.
TEST_F(PackTest, FailuresAfterTheCopyWasWrittenKeepTheOriginal) {
  const Fixture f = RichTree(3).Build();
  struct Case {
    const char* what;
    PackStep step;
    std::function<void(Fixture&)> damage;  // applied to the copy's bytes; null: the hook throws
    const char* message;
  };
  const Case cases[] = {
      {"failure after reading", PackStep::OriginalRead, nullptr, nullptr},
      {"failure after writing", PackStep::CopyWritten, nullptr, nullptr},
      {"failure after checking, before replacing", PackStep::CopyVerified, nullptr, nullptr},
      {"copy unreadable", PackStep::CopyWritten,
       [](Fixture& c) { c.SetHeader16(test::header_field::kByteOrder, 0x1234); },
       "Невозможно получить CLSID: упакованную копию не удалось прочитать для проверки: "},
      {"one byte of content differs", PackStep::CopyWritten,
       [](Fixture& c) {
         const uint64_t at = c.StreamOffset(W("Документы/Накладная/Диалог")) + 17;
         c.Put8(at, c.Get8(at) ^ 1);
       },
       "Ошибка операции CopyTo: упакованная копия не совпадает с исходным файлом: элемент "
       "\"\\Документы\\Накладная\\Диалог\" отличается (содержимое)"},
      {"a class identifier differs", PackStep::CopyWritten,
       [](Fixture& c) { c.Put8(c.layout.DirectoryEntryOffset(c.Entry(W("Документы/Накладная"))) + 80, 0xEE); },
       "Невозможно установить CLSID: класс (CLSID) элемента \"\\Документы\\Накладная\" в упакованной копии "
       "отличается от исходного"},
      {"the root's class identifier differs", PackStep::CopyWritten,
       [](Fixture& c) { c.Put8(c.layout.DirectoryEntryOffset(0) + 85, 0xEE); },
       "Невозможно установить CLSID: класс (CLSID) элемента \"\\\" в упакованной копии отличается от исходного"},
      {"state bits differ", PackStep::CopyWritten,
       [](Fixture& c) { c.SetDirField("UserDef/Page.1", DirField::StateBits, 0); },
       "Ошибка операции CopyTo: упакованная копия не совпадает с исходным файлом: элемент \"\\UserDef\\Page.1\" "
       "отличается (биты состояния)"},
      {"a modification time differs", PackStep::CopyWritten,
       [](Fixture& c) { c.Put8(c.layout.DirectoryEntryOffset(c.Entry(W("Документы/Накладная"))) + 108, 0); },
       "Ошибка операции CopyTo: упакованная копия не совпадает с исходным файлом: элемент "
       "\"\\Документы\\Накладная\" отличается (время изменения)"},
      {"a size differs", PackStep::CopyWritten,
       [](Fixture& c) { c.SetDirField(W("Одинокий"), DirField::Size, 0); },
       "Ошибка операции CopyTo: упакованная копия не совпадает с исходным файлом: элемент \"\\Одинокий\" "
       "отличается (размер)"},
      {"a stream is missing", PackStep::CopyWritten,
       // The only child of its storage: without the storage's link to it, it is gone.
       [](Fixture& c) { c.SetDirField("UserDef/Page.1/Page.2", DirField::Child, cfb::NOSTREAM); },
       "Ошибка операции CopyTo: упакованная копия не совпадает с исходным файлом: в ней нет элемента "
       "\"\\UserDef\\Page.1\\Page.2\\Page.1\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto file = Original(WithSlack(f, 3), "hooked.md");
    bool reached = false;
    const std::string message = FailureOf([&] {
      PackCompoundDoc(file, [&](PackStep step, const std::filesystem::path& at) {
        if (step != c.step) return;
        reached = true;
        if (!c.damage) throw StorageError(StorageErrorKind::IoError, "injected");
        Fixture copy = f;
        copy.bytes = ReadBytes(at);
        ASSERT_TRUE(copy.bytes == f.bytes) << "the copy is not the writer's output for the same tree";
        c.damage(copy);
        WriteBytes(at, copy.bytes);
      });
    });
    EXPECT_TRUE(reached);
    // The unreadable copy's message goes on with the reader's own cause; the others end here.
    EXPECT_EQ(message.rfind(c.message ? c.message : "injected", 0), 0u) << message;
    ExpectUntouched(file);
  }
}

#ifndef _WIN32
// Permission bits, identities, file size limits and mounts are POSIX's; the Windows refusals (the
// read-only attribute, a file another program holds) are tested in windows_file_access_test.cpp.

// Runs `work` in a child process (for limits and identities that must not touch the test process)
// and gives what it printed; the child's exit status must be 0.
std::string InChild(const std::function<std::string()>& work) {
  int fds[2];
  if (::pipe(fds) != 0) return "pipe failed";
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(fds[0]);
    const std::string out = work();
    if (::write(fds[1], out.data(), out.size()) < 0) ::_exit(3);
    ::_exit(0);
  }
  ::close(fds[1]);
  std::string out;
  char buf[512];
  for (ssize_t n; (n = ::read(fds[0], buf, sizeof buf)) > 0;) out.append(buf, static_cast<size_t>(n));
  ::close(fds[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "child status " << status;
  return out;
}

std::string PackMessage(const std::filesystem::path& file) {
  try {
    PackCompoundDoc(file);
  } catch (const StorageError& e) {
    return Cp1251ToUtf8(e.what());
  }
  return "packed";
}

TEST_F(PackTest, AFolderWithoutWritePermissionKeepsTheOriginal) {
  const Fixture f = RichTree(3).Build();
  const auto file = Original(WithSlack(f, 3));
  const std::string expected = "Невозможно создать корневое хранилище: не удалось создать временный файл в папке \"" +
                               dir.path().string() + "\": Permission denied";
  if (::geteuid() != 0) {
    ::chmod(dir.path().c_str(), 0555);
    const std::string message = PackMessage(file);
    ::chmod(dir.path().c_str(), 0755);
    EXPECT_EQ(message, expected);
  } else {
    // Permission bits do not stop root: the packing runs as an ordinary user who owns the file but
    // not the folder.
    ASSERT_EQ(::chown(file.c_str(), 65534, 65534), 0);
    ::chmod(dir.path().c_str(), 0755);
    const std::string message = InChild([&] {
      if (::setgid(65534) != 0 || ::setuid(65534) != 0) return std::string("cannot drop privileges");
      return PackMessage(file);
    });
    if (message == "cannot drop privileges") GTEST_SKIP() << message;
    EXPECT_EQ(message, expected);
  }
  ExpectUntouched(file);
}

TEST_F(PackTest, AFileSizeLimitReachedDuringTheWriteKeepsTheOriginal) {
  // Larger than the limit below, so the copy's write fails part way.
  const Fixture f = test::ParseFixture("S Big size 60000\nS Small = 1\n").Build();
  const auto file = Original(WithSlack(f, 4));
  const std::string message = InChild([&] {
    ::signal(SIGXFSZ, SIG_IGN);  // the write then fails with EFBIG instead of killing the process
    const rlimit limit{16384, 16384};
    if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) return std::string("setrlimit failed");
    return PackMessage(file);
  });
  EXPECT_EQ(message.rfind("Невозможно создать корневое хранилище: не удалось записать временный файл \"" +
                              dir.path().string() + "/.1Cv7.MD.qwpack-",
                          0),
            0u)
      << message;
  EXPECT_NE(message.find("\": File too large"), std::string::npos) << message;
  ExpectUntouched(file);
}

TEST_F(PackTest, ADiskThatFillsUpDuringTheWriteKeepsTheOriginal) {
  // A 64 KiB file system holding a 40 KiB original has no room for a second copy.
  const auto mount_point = dir.File("small-disk");
  std::filesystem::create_directory(mount_point);
  if (::mount("tmpfs", mount_point.c_str(), "tmpfs", 0, "size=64k") != 0)
    GTEST_SKIP() << "cannot mount a small tmpfs here (needs root): " << std::strerror(errno);
  struct Unmount {
    std::filesystem::path at;
    ~Unmount() { ::umount(at.c_str()); }
  } unmount{mount_point};

  const Fixture f = test::ParseFixture("S Big size 40000\nS Small = 1\n").Build();
  const auto file = mount_point / "1Cv7.MD";
  WriteBytes(file, f.bytes);
  const std::set<std::string> before = FolderEntries(mount_point);
  const std::string message = PackMessage(file);
  EXPECT_EQ(message.rfind("Невозможно создать корневое хранилище: не удалось записать временный файл", 0), 0u)
      << message;
  EXPECT_NE(message.find("No space left on device"), std::string::npos) << message;
  EXPECT_TRUE(ReadBytes(file) == f.bytes);
  EXPECT_EQ(FolderEntries(mount_point), before);
}
#endif

}  // namespace
}  // namespace qw
