// Protects packing as the check run drives it: only a configuration in which the walk counted no
// error is packed, and only on request; the packing lines follow the statistics and precede the end
// time; with check option 21 off a successful packing adds no line; a failed packing adds "Не
// удалось упаковать файл." and leaves the file as it was; the decrease may be negative, and is not
// made up when the size before packing could not be read.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <sstream>

#include "engine/check_context.h"
#include "engine/check_run.h"
#include "engine/format_size.h"
#include "engine/packing.h"
#include "engine/report_lines.h"
#include "storage/compound_storage.h"
#include "storage/cp1251.h"
#include "support/fixture_builder.h"

namespace qw {
namespace {

using test::ReadBytes;
using test::WriteBytes;

std::vector<std::string> Lines(const ReportNode& top) {
  std::vector<std::string> out;
  VisitReportLines(top, [&](size_t depth, const ReportNode& n) {
    if (depth == 0) return;
    out.push_back(std::string((depth - 1) * 2, ' ') + Cp1251ToUtf8(n.Text()) + " [" +
                  std::to_string(static_cast<int>(n.GetIcon())) + "]");
  });
  return out;
}

std::string Size(int64_t bytes) { return Cp1251ToUtf8(FormatSize(static_cast<int32_t>(bytes))); }

// Label13 after the walk (the walk shows its own steps there before): the packing step and the end.
struct Label13Recorder : RunObserver {
  std::vector<std::string> label13;
  void SetCaption(Caption c, const std::string& text) override {
    const std::string utf8 = Cp1251ToUtf8(text);
    if (c == Caption::Label13 && (utf8.rfind("Пакуем", 0) == 0 || utf8.rfind("Процедура", 0) == 0))
      label13.push_back(utf8);
  }
};

std::tm FixedTime() {
  std::tm t{};
  t.tm_year = 2002 - 1900;
  t.tm_mon = 2;
  t.tm_mday = 5;
  t.tm_hour = 14;
  t.tm_min = 7;
  t.tm_sec = 9;
  return t;
}

constexpr const char* kConfiguration =
    "S MetaData/Main MetaData Stream = {}\n"
    "S UserDef/Page.1/Container.Contents = {\"Container.Contents\",{\"T\",\"Page.5\",\"Администратор\",\"\"}}\n"
    "S UserDef/Page.1/Page.5/Page.1 size 600\n"
    "S UserDef/Page.1/Page.5/Commands size 400\n"
    "S Other/Big size 20000\n";

// Sectors appended after the last one the allocation table knows: free space packing drops.
constexpr size_t kSlack = 2048;

uint64_t StreamTotal(const test::Fixture& f) {
  uint64_t total = 0;
  for (const auto& e : f.layout.entries)
    if (e.kind == EntryKind::Stream) total += e.size;
  return total;
}

class PackingRunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    request.regional_settings = RussianDateTimeSettings;  // whatever the machine's locale is
    request.clock = FixedTime;
    // The structural checks a healthy fixture passes, and the statistics.
    for (int i = 0; i < CheckOptions::kCount; ++i) request.options.SetChecked(i, false);
    request.options.SetChecked(1, true);
    request.options.SetChecked(2, true);
    request.options.SetChecked(kOptStatistics, true);
  }

  std::string PathText(const std::filesystem::path& p) {
    const std::u8string s = p.u8string();
    return std::string(s.begin(), s.end());
  }

  // Writes the configuration with slack and runs the check on it; gives its report lines.
  std::vector<std::string> Check(const test::Fixture& f) {
    file = dir.File("1Cv7.MD");
    WriteBytes(file, f.bytes + std::string(kSlack, '\0'));
    request.titles = {"C"};
    request.entries = {"C|" + Utf8ToCp1251(PathText(file))};
    tree.ClearReportTree(nullptr);
    RunCheck(request, tree, observer);
    return Lines(tree.TopLevel(0));
  }

  test::TempDir dir;
  std::filesystem::path file;
  RunRequest request;
  ReportTree tree;
  Label13Recorder observer;
};

TEST_F(PackingRunTest, StatisticsThenPackingThenTheEndTime) {
  const test::Fixture f = test::BuildFixture(kConfiguration);
  request.pack = true;
  const auto lines = Check(f);
  const int64_t before = static_cast<int64_t>(f.bytes.size() + kSlack);
  const int64_t streams = static_cast<int64_t>(StreamTotal(f));
  EXPECT_EQ(lines, (std::vector<std::string>{
                       "Начало проверки: 05.Март.2002 14:07:09 [4]",
                       "Ошибок не обнаружено. [6]",
                       "Интерфейсы [7]",
                       "  \"Администратор\" - размер 1000 Байт(0.97 КБ) [4]",
                       "  Общий размер всех интерфейсов 1000 Байт(0.97 КБ) [4]",
                       "Общий размер всех проверенных потоков " + Size(streams) + " [4]",
                       "Размер файла конфигурации " + Size(before) + " [4]",
                       "Разница размеров " + Size(before - streams) + ", " +
                           FormatPercent(static_cast<int32_t>(before), static_cast<int32_t>(streams)) +
                           "% от общего размера файла конфигурации. [4]",
                       "Размер файла конфигурации после паковки " + Size(static_cast<int64_t>(f.bytes.size())) + " [4]",
                       "Файл конфигурации уменьшился на 2048 Байт(2.00 КБ) [4]",
                       "Окончание проверки: 05.Март.2002 14:07:09 [4]",
                   }));
  EXPECT_TRUE(ReadBytes(file) == f.bytes) << "the packed file is the compact form of the same tree";
  EXPECT_EQ(observer.label13, (std::vector<std::string>{"Пакуем конфигурацию " + PathText(file), "Процедура закончена."}));
}

// Whether a configuration is packed, and which lines it gets, for the combinations that decide it.
TEST_F(PackingRunTest, WhoGetsPacked) {
  struct Case {
    const char* what;
    bool statistics;
    bool pack;
    const char* damage;  // "" none; "error": a counted error; "metadata": no "MetaData" storage
    bool packed;
  };
  const Case cases[] = {
      {"option 21 off: packed without a line", false, true, "", true},
      {"not asked to pack", true, false, "", false},
      {"one counted error: no packing step at all", true, true, "error", false},
      {"unreadable metadata counts no error: packed", false, true, "metadata", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    request.options.SetChecked(kOptStatistics, c.statistics);
    request.pack = c.pack;
    observer.label13.clear();
    test::Fixture f = std::string(c.damage) == "metadata" ? test::BuildFixture("S Other/Big size 20000\n")
                                                          : test::BuildFixture(kConfiguration);
    // A stream whose chain leaves the file cannot be opened: the walk counts it.
    if (std::string(c.damage) == "error") f.SetFatEntry(f.StreamSector("Other/Big", 1), 99999);
    const auto lines = Check(f);

    const std::string after = ReadBytes(file);
    EXPECT_TRUE(c.packed ? after == f.bytes : after == f.bytes + std::string(kSlack, '\0'));
    for (const std::string& line : lines) {
      EXPECT_EQ(line.find("паковки"), std::string::npos) << line;
      EXPECT_EQ(line.find("уменьшился"), std::string::npos) << line;
      EXPECT_EQ(line.find("Не удалось упаковать"), std::string::npos) << line;
      if (!c.statistics) {
        EXPECT_EQ(line.find("Размер"), std::string::npos) << line;
      }
    }
    if (!c.statistics) {
      EXPECT_EQ(lines.back(), "Окончание проверки: 05.Март.2002 14:07:09 [4]");
      EXPECT_TRUE(std::find(lines.begin(), lines.end(), "Интерфейсы [7]") == lines.end());
    }
    std::vector<std::string> label13 = {"Процедура закончена."};
    if (c.packed) label13.insert(label13.begin(), "Пакуем конфигурацию " + PathText(file));
    EXPECT_EQ(observer.label13, label13);
  }
}

// PackConfiguration on its own: its failure lines and the decrease line's edge cases.
class PackConfigurationTest : public ::testing::Test {
 protected:
  std::vector<std::string> Pack(int32_t before, const PackHook& hook = {}) {
    ReportTree tree;
    RunObserver observer;
    CheckContext ctx(tree, options, observer);
    ReportNode& node = tree.AddConfigurationNode("C");
    const std::u8string s = file.u8string();
    PackConfiguration(ctx, Utf8ToCp1251(std::string(s.begin(), s.end())), node, before, hook);
    return Lines(node);
  }

  test::TempDir dir;
  const test::Fixture f = test::BuildFixture(kConfiguration);
  std::filesystem::path file = dir.File("1Cv7.MD");
  std::string slack = f.bytes + std::string(kSlack, '\0');
  CheckOptions options;  // all on, option 21 included
};

TEST_F(PackConfigurationTest, AFileHeldByAnotherProgramIsNotPacked) {
  for (bool statistics : {true, false}) {
    SCOPED_TRACE(statistics ? "option 21 on" : "option 21 off");
    options.SetChecked(kOptStatistics, statistics);
    WriteBytes(file, slack);
    {
      TRootStorage holder = TRootStorage::Open(file);
      EXPECT_EQ(Pack(static_cast<int32_t>(slack.size())), (std::vector<std::string>{"Не удалось упаковать файл. [3]"}));
    }
    EXPECT_TRUE(ReadBytes(file) == slack);  // read once the holder let go (Windows shares it with nobody)
  }
}

TEST_F(PackConfigurationTest, APackedFileThatCannotBeOpenedForItsSize) {
  WriteBytes(file, slack);
  std::optional<TRootStorage> holder;  // takes the new file as soon as it is in place
  const auto lines = Pack(static_cast<int32_t>(slack.size()), [&](PackStep step, const std::filesystem::path& at) {
    if (step == PackStep::Replaced) holder = TRootStorage::Open(at);
  });
  EXPECT_EQ(lines, (std::vector<std::string>{"Не удалось открыть файл [3]"}));
  holder.reset();  // Windows shares a held file with nobody, not even this reading
  EXPECT_TRUE(ReadBytes(file) == f.bytes);
}

TEST_F(PackConfigurationTest, DecreaseLines) {
  const std::string after = "Размер файла конфигурации после паковки " + Size(static_cast<int64_t>(f.bytes.size())) + " [4]";
  struct Case {
    const char* what;
    int32_t before;
    std::vector<std::string> expected;
  };
  const int32_t packed = static_cast<int32_t>(f.bytes.size());
  const Case cases[] = {
      {"shrunk", packed + 2048, {after, "Файл конфигурации уменьшился на 2048 Байт(2.00 КБ) [4]"}},
      {"grown: a negative decrease", packed - 1536, {after, "Файл конфигурации уменьшился на -1536 Байт(-1.50 КБ) [4]"}},
      // The statistics could not read the size: there is nothing to subtract from.
      {"size before unknown", -1, {after}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteBytes(file, slack);
    EXPECT_EQ(Pack(c.before), c.expected);
    EXPECT_TRUE(ReadBytes(file) == f.bytes);
  }
}

}  // namespace
}  // namespace qw
