// Protects the rule that a sector belongs to one stream: when a damaged directory points several
// streams at the same chain, the first stream opened keeps it and every other fails to open with a
// cause naming the sector, so that checking a file never reads the same sectors once per stream
// (thousands of streams sharing one large chain would otherwise read gigabytes from a small file).
#include <gtest/gtest.h>

#include <string>

#include "storage/compound_storage.h"
#include "storage/cp1251.h"
#include "support/fixture_builder.h"

namespace qw {
namespace {

using test::DirField;

TEST(SharedChain, SecondStreamOnTheSameSectorsFailsToOpen) {
  struct Row {
    const char* name;
    size_t size;  // below 4096: the mini stream; from 4096 on: regular sectors
  };
  for (const Row& r : {Row{"regular sectors", 6000}, Row{"mini sectors", 300}}) {
    SCOPED_TRACE(r.name);
    test::Fixture f = test::ParseFixture("S A/Data size " + std::to_string(r.size) + "\nS B/Data =\nS C/Data size 100")
                          .Build();
    // B's entry takes A's chain and size; C's chain starts in the middle of A's.
    f.SetDirField("B/Data", DirField::StartSector, f.GetDirField(f.Entry("A/Data"), DirField::StartSector));
    f.SetDirField("B/Data", DirField::Size, r.size);
    const uint32_t middle = f.StreamSector("A/Data", 2);
    f.SetDirField("C/Data", DirField::StartSector, middle);
    f.SetDirField("C/Data", DirField::Size, r.size);

    TRootStorage root = TRootStorage::OpenMemory(f.Span());
    TStorageStream a = root.OpenStorage("A").OpenStream("Data");
    EXPECT_EQ(a.ReadAll().size(), r.size);
    // Opening A again is no conflict: the sectors are its own.
    EXPECT_EQ(root.OpenStorage("A").OpenStream("Data").ReadAll().size(), r.size);
    for (const char* other : {"B", "C"}) {
      try {
        root.OpenStorage(other).OpenStream("Data");
        ADD_FAILURE() << other << " opened on sectors of A";
      } catch (const StorageError& e) {
        EXPECT_EQ(e.kind(), StorageErrorKind::ChainBroken);
        const std::string message = Cp1251ToUtf8(e.what());
        const uint32_t sector = std::string(other) == "B" ? f.StreamSector("A/Data", 0) : middle;
        EXPECT_EQ(message, "Невозможно открыть поток: сектор " + std::to_string(sector) +
                               " (поток \"Data\") уже занят другой структурой файла");
      }
    }
  }
}

}  // namespace
}  // namespace qw
