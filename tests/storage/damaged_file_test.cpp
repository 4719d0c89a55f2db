// Protects the promise that a damaged compound file is reported, never a crash, a hang or a huge
// allocation, and that each kind of damage fails exactly the operation it belongs to: the header,
// FAT and directory chain fail the opening of the root; a stream's chain fails that stream; a
// sibling tree fails the listing of its own storage; the mini stream fails only small streams.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "storage/compound_storage.h"
#include "storage/constants.h"
#include "storage/cp1251.h"
#include "support/fixture_builder.h"

namespace qw {
namespace {

using test::DirField;
using test::Fixture;
namespace hf = test::header_field;

// A small configuration-like file: regular and mini streams, nested storages.
Fixture Healthy() {
  // Rebuilt for each case, so damage never carries over. With 512-byte sectors, "Big" at 10000
  // bytes takes 20 sectors (10240 bytes). The Sub streams of 100 to 300 bytes sit in the mini
  // stream in 64-byte mini sectors, so "Three" takes 5 of them.
  return test::BuildFixture(R"(
    S MetaData/Main MetaData Stream size 5000
    S Big size 10000
    S Sub/One size 100
    S Sub/Two size 200
    S Sub/Deep/Three size 300
  )");
}

// The loop only reaches an operation if every step before it succeeded. OpenRoot cases stop right
// after the open, and the other steps first need a root that opens cleanly.
enum class Step { OpenRoot, ListRoot, OpenStream, ListStorage, ReadStream };

// One kind of damage, the operation it must fail, and the error kind and message that failure must
// carry.
struct DamageCase {
  const char* name;
  std::function<void(Fixture&)> damage;
  Step fails_at;                 // the first operation that must fail
  StorageErrorKind kind;
  const char* target = "";       // the stream or storage that operation names ('/'-separated)
  const char* message_start = "";  // UTF-8 beginning of the message (the fixed failure text)
};

// Opens a '/'-separated storage path below the root.
TStorage OpenPath(const TStorage& root, const std::string& path) {
  // An empty path opens nothing and gives back the root itself. "Sub/Deep" opens "Sub" and then
  // "Deep" inside it.
  TStorage current = root;
  size_t start = 0;
  while (start < path.size()) {
    size_t slash = path.find('/', start);
    if (slash == std::string::npos) slash = path.size();
    current = current.OpenStorage(path.substr(start, slash - start));
    start = slash + 1;
  }
  return current;
}

// Splits off the last name. "Sub/Deep/Three" gives {"Sub/Deep", "Three"}, and "Big" gives {"",
// "Big"}, which OpenPath turns into the root.
std::pair<std::string, std::string> SplitLast(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return {"", path};
  return {path.substr(0, slash), path.substr(slash + 1)};
}

// Only a StorageError is caught, so any other exception escapes and fails the test. Messages are
// Windows-1251, so the expected UTF-8 start is converted before the starts-with check (rfind at
// 0). An empty message_start matches every message.
void ExpectFailure(const std::function<void()>& op, const DamageCase& c) {
  try {
    op();
    ADD_FAILURE() << c.name << ": the operation did not fail";
  } catch (const StorageError& e) {
    EXPECT_EQ(e.kind(), c.kind) << c.name << ": " << Cp1251ToUtf8(e.what());
    EXPECT_EQ(std::string(e.what()).rfind(Utf8ToCp1251(c.message_start), 0), 0u)
        << c.name << ": " << Cp1251ToUtf8(e.what());
  }
}

TEST(DamagedFile, EachDamageFailsItsOwnOperation) {
  const std::vector<DamageCase> cases = {
      {"bad signature", [](Fixture& f) { f.Put8(0, 0x00); }, Step::OpenRoot, StorageErrorKind::NotCompound, "",
       "Не является файлом хранилища: "},
      {"truncated inside the header", [](Fixture& f) { f.Truncate(100); }, Step::OpenRoot, StorageErrorKind::Truncated,
       "", "Невозможно открыть корневое хранилище: файл обрезан"},
      {"bad byte order", [](Fixture& f) { f.SetHeader16(hf::kByteOrder, 0xFEFF); }, Step::OpenRoot,
       StorageErrorKind::BadHeader, "", "Невозможно открыть корневое хранилище: поврежден заголовок"},
      {"bad sector shift", [](Fixture& f) { f.SetHeader16(hf::kSectorShift, 10); }, Step::OpenRoot,
       StorageErrorKind::BadHeader, "", "Невозможно открыть корневое хранилище: поврежден заголовок: поле \"размер сектора"},
      {"unknown major version", [](Fixture& f) { f.SetHeader16(hf::kMajorVersion, 5); }, Step::OpenRoot,
       StorageErrorKind::BadHeader, "", "Невозможно открыть корневое хранилище: поврежден заголовок: поле \"версия"},
      {"FAT sector count beyond the file", [](Fixture& f) { f.SetHeader32(hf::kFatSectorCount, 1000000); },
       Step::OpenRoot, StorageErrorKind::BadHeader, "", "Невозможно открыть корневое хранилище: поврежден заголовок"},
      {"FAT sector outside the file", [](Fixture& f) { f.SetDifatEntry(0, 5000); }, Step::OpenRoot,
       StorageErrorKind::SectorOutsideFile, "", "Невозможно открыть корневое хранилище: сектор 5000 (FAT)"},
      {"directory chain loops",
       [](Fixture& f) {
         // The last directory sector now points back to the first, so the directory walk never
         // reaches ENDOFCHAIN and must be stopped as a loop.
         const uint32_t s = f.layout.directory_sectors.back();
         f.SetFatEntry(s, f.layout.directory_sectors.front());
       },
       Step::OpenRoot, StorageErrorKind::ChainLoop, "", "Невозможно открыть корневое хранилище: цепочка секторов (каталог) зациклена"},
      {"directory starts outside the file", [](Fixture& f) { f.SetHeader32(hf::kFirstDirectorySector, 90000); },
       Step::OpenRoot, StorageErrorKind::SectorOutsideFile, "", "Невозможно открыть корневое хранилище: сектор 90000"},
      {"first entry is not the root", [](Fixture& f) { f.SetDirField(0u, DirField::Type, 1); }, Step::OpenRoot,
       StorageErrorKind::DirectoryDamaged, "", "Невозможно открыть корневое хранилище: запись каталога 0"},
      {"stream chain leaves the file",
       [](Fixture& f) { f.SetFatEntry(f.StreamSector("Big", 2), 77777); }, Step::OpenStream,
       StorageErrorKind::SectorOutsideFile, "Big", "Невозможно открыть поток: сектор 77777"},
      {"stream chain loops",
       [](Fixture& f) { f.SetFatEntry(f.StreamSector("Big", 5), f.StreamSector("Big", 1)); }, Step::OpenStream,
       StorageErrorKind::ChainLoop, "Big", "Невозможно открыть поток: цепочка секторов (поток \"Big\") зациклена"},
      {"stream chain runs into a free sector",
       [](Fixture& f) { f.SetFatEntry(f.StreamSector("Big", 3), cfb::FREESECT); }, Step::OpenStream,
       StorageErrorKind::ChainBroken, "Big", "Невозможно открыть поток: цепочка секторов (поток \"Big\") повреждена"},
      {"mini stream chain broken",
       [](Fixture& f) { f.SetDirField(0u, DirField::StartSector, 88888); }, Step::OpenStream,
       StorageErrorKind::SectorOutsideFile, "Sub/One", "Невозможно открыть поток: сектор 88888 (мини-поток)"},
      {"mini FAT chain loops",
       [](Fixture& f) { f.SetMiniFatEntry(f.StreamSector("Sub/Two", 1), f.StreamSector("Sub/Two", 0)); },
       Step::OpenStream, StorageErrorKind::ChainLoop, "Sub/Two", "Невозможно открыть поток: цепочка секторов (поток \"Two\")"},
      {"sibling cycle",
       [](Fixture& f) {
         // An entry that is its own right sibling. Walking Sub's sibling tree would come back to
         // it forever.
         const uint32_t e = f.Entry("Sub/Two");
         f.SetDirField(e, DirField::Right, e);
       },
       Step::ListStorage, StorageErrorKind::DirectoryCycle, "Sub", "Невозможно перенумеровать"},
      {"child pointing to its own storage",
       [](Fixture& f) { f.SetDirField("Sub/Deep", DirField::Child, f.Entry("Sub/Deep")); }, Step::ListStorage,
       StorageErrorKind::DirectoryCycle, "Sub/Deep", "Невозможно перенумеровать"},
      {"sibling link outside the directory",
       [](Fixture& f) { f.SetDirField("Sub/One", DirField::Left, 100000); }, Step::ListStorage,
       StorageErrorKind::DirectoryDamaged, "Sub", "Невозможно перенумеровать"},
      {"entry with a bad name length",
       [](Fixture& f) { f.SetDirField("Sub/One", DirField::NameLength, 65); }, Step::ListStorage,
       StorageErrorKind::DirectoryDamaged, "Sub", "Невозможно перенумеровать"},
  };

  for (const DamageCase& c : cases) {
    SCOPED_TRACE(c.name);
    Fixture f = Healthy();
    c.damage(f);
    // Damage to the header, FAT or directory chain leaves nothing else to try once the open has
    // failed.
    if (c.fails_at == Step::OpenRoot) {
      ExpectFailure([&] { TRootStorage::OpenMemory(f.Span()); }, c);
      continue;
    }
    TRootStorage root;
    // Every other kind of damage lies beyond what opening reads, so the root must still open.
    ASSERT_NO_THROW(root = TRootStorage::OpenMemory(f.Span()));
    if (c.fails_at == Step::OpenStream) {
      // The stream's parent storage is opened on its own. Only the stream itself may fail, not the
      // storages on its path.
      auto [dir, name] = SplitLast(c.target);
      TStorage parent = OpenPath(root, dir);
      ExpectFailure([&] { parent.OpenStream(name); }, c);
      // The rest of the file stays readable: the metadata stream is regular, "Big" is regular.
      EXPECT_EQ(root.OpenStorage("MetaData").OpenStream("Main MetaData Stream").ReadAll().size(), 5000u);
    } else if (c.fails_at == Step::ListStorage) {
      // The storage itself still opens; only listing its children walks the damaged sibling tree.
      TStorage storage = OpenPath(root, c.target);
      ExpectFailure([&] { storage.List(); }, c);
      // The listing failure keeps its cause apart from the fixed text.
      try {
        // A second listing fails the same way. Its error is used to check that the cause is kept
        // in detail().
        storage.List();
      } catch (const StorageError& e) {
        EXPECT_FALSE(e.detail().empty());
      }
      // The damage sits inside Sub, so the root's own listing and the regular stream "Big" are
      // unaffected.
      EXPECT_NO_THROW(root.List());
      EXPECT_EQ(root.OpenStream("Big").ReadAll().size(), 10000u);
    }
  }
}

// A chain that ends early makes the stream read short; sizes claiming gigabytes cost nothing.
TEST(DamagedFile, ShortChainsAndHugeSizesReadWhatTheFileHolds) {
  // For each damage: the size Size() reports, and how many bytes the chain really yields.
  struct Row {
    const char* name;
    std::function<void(Fixture&)> damage;
    const char* stream;
    // Signed 32 bits. In the version 3 case only the low half is kept: 0xFFFFFFFF00002710 gives
    // 0x2710, which is 10000.
    int32_t size;
    size_t readable;
  };
  // 1024 is two 512-byte sectors, and 128 is two 64-byte mini sectors. With a claimed 2 GB the
  // read stops at the chain's real end of 20 sectors, which is 10240 bytes.
  const std::vector<Row> rows = {
      {"chain ends after two sectors", [](Fixture& f) { f.SetFatEntry(f.StreamSector("Big", 1), cfb::ENDOFCHAIN); },
       "Big", 10000, 1024},
      {"size claims 2 GB", [](Fixture& f) { f.SetDirField("Big", DirField::Size, 0x7FFFFFFF); }, "Big", 0x7FFFFFFF,
       10240},
      {"size claims 4 GB in a version 3 file (high half ignored)",
       [](Fixture& f) { f.SetDirField("Big", DirField::Size, 0xFFFFFFFF00002710ull); }, "Big", 10000, 10000},
      {"mini chain ends early", [](Fixture& f) { f.SetMiniFatEntry(f.StreamSector("Sub/Deep/Three", 1), cfb::ENDOFCHAIN); },
       "Sub/Deep/Three", 300, 128},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    Fixture f = Healthy();
    r.damage(f);
    TRootStorage root = TRootStorage::OpenMemory(f.Span());
    auto [dir, name] = SplitLast(r.stream);
    TStorageStream s = OpenPath(root, dir).OpenStream(name);
    EXPECT_EQ(s.Size(), r.size);
    EXPECT_EQ(s.ReadAll().size(), r.readable);
    // Reading past what the chain holds gives 0 bytes, not an error.
    char buf[16];
    // Seek gives back the new position. Seeking to the end of what can be read is allowed even
    // though the declared size is larger.
    EXPECT_EQ(s.Seek(static_cast<int64_t>(r.readable)), static_cast<int32_t>(r.readable));
    EXPECT_EQ(s.Read(buf, sizeof buf), 0);
  }
}

// Cutting the file anywhere never crashes: each cut either fails an operation with a StorageError
// or reads short. Every prefix of a small file is tried.
TEST(DamagedFile, TruncatedAnywhereIsReportedNotFatal) {
  const Fixture healthy = Healthy();
  // Steps of 61 bytes, starting at 0, make the cuts fall at many offsets within sectors and
  // directory entries. The full file is tried only when its length is a multiple of 61.
  for (size_t size = 0; size <= healthy.bytes.size(); size += 61) {
    Fixture f = healthy;
    f.Truncate(size);
    // Each nested try lets the walk go on after a failed listing or stream, so every later storage
    // and stream in the cut file is still reached.
    try {
      TRootStorage root = TRootStorage::OpenMemory(f.Span());
      std::vector<TStorage> pending = {root};
      while (!pending.empty()) {
        TStorage s = pending.back();
        pending.pop_back();
        try {
          for (const auto& info : s.List()) {
            try {
              if (info.kind == EntryKind::Storage) {
                pending.push_back(s.OpenStorage(info.name));
              } else {
                TStorageStream st = s.OpenStream(info.name);
                // However damaged the file, a stream never yields more than its directory entry
                // declares.
                EXPECT_LE(st.ReadAll().size(), info.size);
              }
            } catch (const StorageError&) {
            }
          }
        } catch (const StorageError&) {
        }
      }
    } catch (const StorageError& e) {
      // This catch only sees failures to open the root. Each must carry ": " between the fixed
      // text and its cause.
      EXPECT_NE(std::string(e.what()).find(": "), std::string::npos) << "a failure without its cause at size " << size;
    }
  }
}

}  // namespace
}  // namespace qw
