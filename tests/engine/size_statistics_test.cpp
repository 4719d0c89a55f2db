// Protects the size statistics: the file size is read only while nobody else holds the file (a held,
// missing or unopenable file gives -1 and the "Не удалось открыть файл" line), and the lines with
// the stream total, the file size and the difference with its percentage read as the report has them.
#include <gtest/gtest.h>

#include <fstream>

#include "engine/check_context.h"
#include "engine/report_lines.h"
#include "engine/size_statistics.h"
#include "storage/compound_storage.h"
#include "storage/cp1251.h"
#include "support/fixture_builder.h"

namespace qw {
namespace {

std::vector<std::string> SectionLines(const ReportNode& top) {
  std::vector<std::string> out;
  VisitReportLines(top, [&](size_t depth, const ReportNode& n) {
    if (depth == 0) return;
    out.push_back(Cp1251ToUtf8(n.Text()) + " [" + std::to_string(static_cast<int>(n.GetIcon())) + "]");
  });
  return out;
}

std::filesystem::path FileOfSize(const test::TempDir& dir, const char* name, uintmax_t size) {
  const auto p = dir.File(name);
  std::ofstream(p, std::ios::binary) << "x";
  std::filesystem::resize_file(p, size);  // sparse: no disk space needed
  return p;
}

TEST(ReadFileSize, OpensTheFileOnlyWhenNobodyHoldsIt) {
  test::TempDir dir;
  EXPECT_EQ(ReadFileSize(FileOfSize(dir, "plain.bin", 1234567)), 1234567);
  EXPECT_EQ(ReadFileSize(FileOfSize(dir, "empty.bin", 0)), 0);
  EXPECT_EQ(ReadFileSize(dir.File("missing.bin")), -1);
  EXPECT_EQ(ReadFileSize(dir.path()), -1);
  // Beyond the 32-bit range the size stays at its largest value instead of wrapping to a negative one
  // that would read as "cannot open".
  EXPECT_EQ(ReadFileSize(FileOfSize(dir, "huge.bin", 5'000'000'000ull)), INT32_MAX);

  const auto md = test::BuildFixture("S x = 1\n").WriteTo(dir, "held.md");
  {
    TRootStorage holder = TRootStorage::Open(md);
    EXPECT_EQ(ReadFileSize(md), -1);
  }
  EXPECT_EQ(ReadFileSize(md), static_cast<int32_t>(std::filesystem::file_size(md)));
}

struct Statistics {
  std::vector<std::string> lines;
  int32_t result;
};

Statistics RunStatistics(const std::filesystem::path& file, int32_t total_streams) {
  ReportTree tree;
  CheckOptions options;
  RunObserver observer;
  CheckContext ctx(tree, options, observer);
  ctx.total_stream_size = total_streams;
  ReportNode& node = tree.AddConfigurationNode("C");
  const int32_t result = ReportSizeStatistics(ctx, file, node);
  return {SectionLines(node), result};
}

TEST(ReportSizeStatistics, Lines) {
  test::TempDir dir;
  const Statistics s = RunStatistics(FileOfSize(dir, "conf.md", 1234567), 1000000);
  EXPECT_EQ(s.result, 1234567);
  EXPECT_EQ(s.lines, (std::vector<std::string>{
                         "Общий размер всех проверенных потоков 1000000 Байт(976.56 КБ) [4]",
                         "Размер файла конфигурации 1234567 Байт(1.17 МБ) [4]",
                         "Разница размеров 234567 Байт(229.06 КБ), 19.00% от общего размера файла конфигурации. [4]",
                     }));

  // Streams that add up to more than the file (shared or damaged chains): a negative difference.
  const Statistics more = RunStatistics(FileOfSize(dir, "small.md", 2048), 3072);
  EXPECT_EQ(more.lines.back(),
            "Разница размеров -1024 Байт(-1.00 КБ), -51.20% от общего размера файла конфигурации. [4]");

  const Statistics missing = RunStatistics(dir.File("missing.md"), 512);
  EXPECT_EQ(missing.result, -1);
  EXPECT_EQ(missing.lines, (std::vector<std::string>{
                               "Общий размер всех проверенных потоков 512 Байт(0.50 КБ) [4]",
                               "Не удалось открыть файл [3]",
                           }));
}

}  // namespace
}  // namespace qw
