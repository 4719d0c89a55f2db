// Protects the walk of real configurations written by the platform: every storage and stream of
// each file is visited with every check on and the Russian allowed-symbols file, without a failure
// escaping, and the findings are the ones judged right for these working files.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "content/level_digits.h"
#include "content/metadata_crc.h"
#include "content/national_symbols.h"
#include "storage/compound_storage.h"
#include "support/real_corpus.h"
#include "walk_harness.h"

namespace qw {
namespace {

// What python3-olefile, an independent reader, finds in each file: storages (the root included),
// streams, the sum of the stream sizes, and the streams of each checked kind. Every storage has its
// "Container.Contents"; every form stream has a right length record; every "Page.N" that does not
// begin with "MOXCEL" lies under "\UserDef". Working files: no finding is expected.
struct RealFile {
  const char* name;
  int storages, streams;
  int32_t total;
  int dialogs, tables, modules;
};
const RealFile kRealFiles[] = {
    {"plugin-v77.MD", 35, 66, 71872, 5, 8, 8},
    {"svodka.MD", 62, 157, 301052, 18, 27, 21},
    {"terminal-testbase.MD", 28, 46, 60081, 2, 5, 4},
    {"vetrf.MD", 140, 362, 684241, 48, 52, 68},
};

TEST(RealFiles, WalkEveryStorageAndStream) {
  const std::filesystem::path dir = test::RealCorpusDir();
  const auto symbols = ReadSymbolsFile(std::filesystem::path(QW_SOURCE_DIR) / "data" / "Russian.sbl");
  ASSERT_TRUE(symbols.file.has_value());

  for (const RealFile& real : kRealFiles) {
    const std::filesystem::path file = dir / real.name;
    if (!std::filesystem::exists(file)) GTEST_SKIP() << "no " << file;
    SCOPED_TRACE(real.name);
    test::WalkRun run;
    run.ctx.national_chars = symbols.file->characters;
    TRootStorage root = TRootStorage::Open(file);
    {
      // The metadata text as the check run leaves it for the walk: read whole, braces turned into
      // level digits after any length prefix.
      TStorageStream stream = root.OpenStorage("MetaData").OpenStream("Main MetaData Stream");
      run.ctx.metadata = stream.ReadAll();
      RewriteWithLevelDigits(run.ctx.metadata, MetadataTextStart(run.ctx.metadata));
    }
    bool result = false;
    EXPECT_NO_THROW(result = WalkStorage(run.ctx, root, std::string(), run.node));
    EXPECT_TRUE(result);
    EXPECT_EQ(run.Lines(), std::vector<std::string>{});
    EXPECT_EQ(run.ctx.error_count, 0);
    EXPECT_EQ(run.ctx.walk_depth, 0);
    EXPECT_EQ(run.ctx.total_stream_size, real.total);

    auto shown = [&run](const char* lead) { return static_cast<int>(run.observer.Only({lead}).size()); };
    EXPECT_EQ(shown("Label13: Проверяется путь"), real.storages);
    EXPECT_EQ(shown("Label13: Проверяется поток"), real.streams);
    EXPECT_EQ(shown("Label13: Открываем поток"), real.dialogs);
    EXPECT_EQ(shown("Label13: Распаковываем"), real.modules);
    // One "Проверяем" per Container.Contents (one per storage) and per table stream.
    EXPECT_EQ(shown("Label13: Проверяем"), real.storages + real.tables);
  }
}

}  // namespace
}  // namespace qw
