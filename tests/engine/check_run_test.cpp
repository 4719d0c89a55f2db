// Protects the turn of each configuration in a check run: the order of its lines, the early ends for
// missing, foreign and locked files, the metadata failure line, the summary line that only counted
// errors decide, and what the run shows to the window while it works.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "engine/check_run.h"
#include "engine/report_lines.h"
#include "storage/compound_storage.h"
#include "storage/cp1251.h"
#include "support/fixture_builder.h"

namespace qw {
namespace {

// Records what the run shows, as the window would.
struct RecordingObserver : RunObserver {
  // Captions and warnings in the order the run sends them, converted from CP1251 to UTF-8 so the
  // tests can compare them with UTF-8 literals.
  std::vector<std::string> events;
  std::vector<std::string> list;
  std::vector<int> selected;
  // -1 means the run never set it. Only the second bar is kept; calls for any other bar are
  // ignored.
  int bar2_max = -1, bar2 = -1;
  void SetCaption(Caption c, const std::string& text) override {
    // The caption is recorded by its enum number, because the text alone would not say which
    // caption changed.
    events.push_back("caption " + std::to_string(static_cast<int>(c)) + " " + Cp1251ToUtf8(text));
  }
  void FillList(const std::vector<std::string>& titles) override { list = titles; }
  void SelectListItem(int i) override { selected.push_back(i); }
  void SetProgressRange(ProgressBar b, int, int max) override {
    if (b == ProgressBar::ProgressBar2) bar2_max = max;
  }
  void SetProgress(ProgressBar b, int pos) override {
    if (b == ProgressBar::ProgressBar2) bar2 = pos;
  }
  void Warning(const std::string& text) override { events.push_back("warning " + Cp1251ToUtf8(text)); }
};

// The run's clock, so the start and end lines both read 05.Март.2002 14:07:09. tm_mon counts from
// zero, so 2 is March, and tm_year counts from 1900.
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

// The report of one configuration as UTF-8 lines, tabs shown as "  " per level.
std::vector<std::string> Lines(const ReportNode& top) {
  std::vector<std::string> out;
  // Depth 0 is the configuration's own line and gets no indent; its children get two spaces. The
  // icon's enum number follows in brackets, so a wrong icon fails the comparison too.
  VisitReportLines(top, [&](size_t depth, const ReportNode& n) {
    out.push_back(std::string(depth * 2, ' ') + Cp1251ToUtf8(n.Text()) + " [" +
                  std::to_string(static_cast<int>(n.GetIcon())) + "]");
  });
  return out;
}

class CheckRunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Russian regional settings for the time lines, whatever the machine's locale is.
    request.regional_settings = RussianDateTimeSettings;
    request.clock = FixedTime;
    // Only the structural checks that a healthy fixture passes without a Container.Contents.
    for (int i = 0; i < CheckOptions::kCount; ++i) request.options.SetChecked(i, false);
    request.options.SetChecked(1, true);
    request.options.SetChecked(2, true);
  }

  // Stores the title in CP1251 and adds the entry "title|path" that the run looks the path up in.
  // Title and entry are pushed together, so popping the last entry leaves that title without a
  // path.
  void Add(const std::string& title_utf8, const std::filesystem::path& path) {
    const std::string title = Utf8ToCp1251(title_utf8);
    request.titles.push_back(title);
    // u8string keeps the path's bytes as UTF-8 whatever the narrow encoding is; they are converted
    // to CP1251 like the title.
    const std::u8string p = path.u8string();
    request.entries.push_back(title + "|" + Utf8ToCp1251(std::string(p.begin(), p.end())));
  }

  // The path as the report shows it after Cp1251ToUtf8, for building the expected first lines.
  std::string PathText(const std::filesystem::path& path) {
    const std::u8string p = path.u8string();
    return std::string(p.begin(), p.end());
  }

  // A fresh directory per test, so fixtures of different tests never share a file.
  test::TempDir dir;
  RunRequest request;
  ReportTree tree;
  RecordingObserver observer;
};

TEST_F(CheckRunTest, SecondFileMissingGetsOnlyTheNotCompoundLine) {
  const auto good = test::BuildFixture("S MetaData/Main MetaData Stream = {}\n").WriteTo(dir, "good.md");
  Add("Первая", good);
  // A missing file does not stop the run: the next configuration is still reported.
  Add("Вторая", dir.File("missing.md"));
  const auto outcomes = RunCheck(request, tree, observer);

  ASSERT_EQ(tree.TopLevelCount(), 2u);
  EXPECT_EQ(Lines(tree.TopLevel(0)), (std::vector<std::string>{
                                         "Первая (" + PathText(good) + ") [5]",
                                         "  Начало проверки: 05.Март.2002 14:07:09 [4]",
                                         "  Ошибок не обнаружено. [6]",
                                         "  Окончание проверки: 05.Март.2002 14:07:09 [4]",
                                     }));
  EXPECT_EQ(Lines(tree.TopLevel(1)), (std::vector<std::string>{
                                         "Вторая (" + PathText(dir.File("missing.md")) + ") [5]",
                                         "  Файл конфигурации не имеет Compound-формат или физически поврежден. [2]",
                                     }));
  // One outcome per title, in request order.
  ASSERT_EQ(outcomes.size(), 2u);
  EXPECT_TRUE(outcomes[0].opened);
  EXPECT_FALSE(outcomes[1].opened);
  // The window's list: both titles, both selected in turn, the bar at its maximum at the end.
  EXPECT_EQ(observer.list, request.titles);
  EXPECT_EQ(observer.selected, (std::vector<int>{0, 1}));
  // The range is the number of titles, so a bar at 2 means both turns ended.
  EXPECT_EQ(observer.bar2_max, 2);
  EXPECT_EQ(observer.bar2, 2);
}

TEST_F(CheckRunTest, EarlyEndsOfATurn) {
  // Plain text is not a compound file and gets the same line as a missing file.
  std::ofstream(dir.File("text.md")) << "just text";
  const auto locked = test::BuildFixture("S x = 1\n").WriteTo(dir, "locked.md");
  auto damaged_fixture = test::BuildFixture("S x = 1\n");
  // Version 7 is outside the 3 or 4 that the expected line names.
  damaged_fixture.SetHeader16(test::header_field::kMajorVersion, 7);
  const auto damaged = damaged_fixture.WriteTo(dir, "damaged.md");
  // The holder lives until the test ends, so the run finds the file already held.
  TRootStorage holder = TRootStorage::Open(locked);  // another holder of the file

  Add("Текст", dir.File("text.md"));
  Add("Занят", locked);
  Add("Поврежден", damaged);
  Add("Без пути", "unused");
  request.entries.pop_back();  // no entry for this title: the path is "?"
  RunCheck(request, tree, observer);

  ASSERT_EQ(tree.TopLevelCount(), 4u);
  EXPECT_EQ(Lines(tree.TopLevel(0))[1], "  Файл конфигурации не имеет Compound-формат или физически поврежден. [2]");
  EXPECT_EQ(Lines(tree.TopLevel(1)), (std::vector<std::string>{
                                         "Занят (" + PathText(locked) + ") [5]",
                                         "  Ошибка открытия конфигурации: Невозможно открыть корневое хранилище: файл "
                                         "занят другой программой [2]",
                                     }));
  EXPECT_EQ(Lines(tree.TopLevel(2))[1],
            "  Ошибка открытия конфигурации: Невозможно открыть корневое хранилище: поврежден заголовок: поле "
            "\"версия формата\" равно 7, ожидалось 3 или 4 [2]");
  // An open failure ends the turn with no start or end line.
  EXPECT_EQ(Lines(tree.TopLevel(2)).size(), 2u);
  EXPECT_EQ(Lines(tree.TopLevel(3)), (std::vector<std::string>{
                                         "Без пути (?) [5]",
                                         "  Файл конфигурации не имеет Compound-формат или физически поврежден. [2]",
                                     }));
}

TEST_F(CheckRunTest, WithoutMetaDataTheFailureLineFollowsTheStartAndTheWalkStillRuns) {
  const auto file = test::BuildFixture("S Other/s = 1\n").WriteTo(dir, "nometa.md");
  Add("Без метаданных", file);
  RunCheck(request, tree, observer);
  // The failure line comes right after the start line, and the walk still runs. Its failure is not
  // counted, so the no-errors line still appears.
  EXPECT_EQ(Lines(tree.TopLevel(0)), (std::vector<std::string>{
                                         "Без метаданных (" + PathText(file) + ") [5]",
                                         "  Начало проверки: 05.Март.2002 14:07:09 [4]",
                                         "  Не удалось прочитать информацию о метаданных: Невозможно открыть "
                                         "хранилище: нет элемента с именем \"MetaData\" [2]",
                                         "  Ошибок не обнаружено. [6]",
                                         "  Окончание проверки: 05.Март.2002 14:07:09 [4]",
                                     }));
}

TEST_F(CheckRunTest, CountedErrorsOfTheWalkSuppressTheNoErrorsLine) {
  // A stream whose chain leaves the file cannot be opened: the walk counts it.
  test::Fixture f = test::BuildFixture("S MetaData/Main MetaData Stream = {}\nS Broken size 5000\n");
  // Points the FAT entry of the stream's sector at 99999, far past the fixture's end.
  f.SetFatEntry(f.StreamSector("Broken", 1), 99999);
  Add("Сломанная", f.WriteTo(dir, "broken.md"));
  const auto outcomes = RunCheck(request, tree, observer);
  const auto lines = Lines(tree.TopLevel(0));
  ASSERT_EQ(outcomes.size(), 1u);
  // Exactly one counted error, which is enough to drop the no-errors line, while the end line
  // stays last.
  EXPECT_EQ(outcomes[0].error_count, 1);
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "  Ошибок не обнаружено. [6]"), 0);
  EXPECT_EQ(lines.back(), "  Окончание проверки: 05.Март.2002 14:07:09 [4]");
}

TEST_F(CheckRunTest, AnUnreadableSymbolsFileWarnsAndTheRunGoesOn) {
  // The test expects a one-line symbols file to be rejected with a warning.
  std::ofstream(dir.File("bad.sbl")) << "only one line";
  request.symbols_file = dir.File("bad.sbl");
  Add("Нет файла", dir.File("none.md"));
  RunCheck(request, tree, observer);
  // rfind at position 0 is a prefix test.
  const bool warned = std::any_of(observer.events.begin(), observer.events.end(),
                                  [](const std::string& e) { return e.rfind("warning ", 0) == 0; });
  EXPECT_TRUE(warned);
  // The warning does not end the run: the configuration is still reported.
  EXPECT_EQ(tree.TopLevelCount(), 1u);
}

TEST_F(CheckRunTest, ANewRunClearsTheReportOfTheLastOne) {
  Add("Нет файла", dir.File("none.md"));
  RunCheck(request, tree, observer);
  RunCheck(request, tree, observer);
  EXPECT_EQ(tree.TopLevelCount(), 1u);
  // Two nodes: the configuration and its single not-compound line, so nothing from the first run
  // is left.
  EXPECT_EQ(tree.NodeCount(), 2);
}

}  // namespace
}  // namespace qw
