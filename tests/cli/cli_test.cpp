// Protects the command-line checker as scripts use it: the options and their errors, the titles of
// files, the report on standard output in both encodings, JSON, report files and the exit status.
#include <gtest/gtest.h>

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/wait.h>
#endif

#include <array>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "cli/cli_options.h"
#include "cli/configuration_title.h"
#include "storage/cp1251.h"
#include "support/fixture_builder.h"

namespace qw::cli {
namespace {

struct ProgramRun {
  int status;
  std::string out;
};

// A path as the program writes it in its report (absolute, UTF-8).
std::string Text(const std::filesystem::path& p) {
  const std::u8string s = std::filesystem::absolute(p).lexically_normal().u8string();
  return std::string(s.begin(), s.end());
}

#ifdef _WIN32
// The command goes through cmd.exe, wide: Cyrillic names must not pass through the ANSI code page.
// cmd.exe takes away the first and the last quote of a command that begins with one, hence the
// outer pair.
std::string Quote(const std::filesystem::path& p) { return "\"" + Text(p) + "\""; }

ProgramRun RunProgram(const std::string& args) {
  const std::string command = "\"" + Quote(QW_CHECK_PROGRAM) + " " + args + " 2>NUL\"";
  std::wstring wide(command.size(), L'\0');
  wide.resize(static_cast<size_t>(MultiByteToWideChar(CP_UTF8, 0, command.data(), static_cast<int>(command.size()),
                                                      wide.data(), static_cast<int>(wide.size()))));
  FILE* pipe = _wpopen(wide.c_str(), L"rb");
  ProgramRun run{-1, {}};
  if (!pipe) return run;
  std::array<char, 4096> buf;
  size_t got;
  while ((got = fread(buf.data(), 1, buf.size(), pipe)) > 0) run.out.append(buf.data(), got);
  run.status = _pclose(pipe);
  return run;
}
#else
std::string Quote(const std::filesystem::path& p) { return "'" + p.string() + "'"; }

// Runs the program with arguments (already quoted for the shell); standard error is discarded.
ProgramRun RunProgram(const std::string& args) {
  const std::string command = std::string(QW_CHECK_PROGRAM) + " " + args + " 2>/dev/null";
  FILE* pipe = popen(command.c_str(), "r");
  ProgramRun run{-1, {}};
  if (!pipe) return run;
  std::array<char, 4096> buf;
  size_t got;
  while ((got = fread(buf.data(), 1, buf.size(), pipe)) > 0) run.out.append(buf.data(), got);
  const int raw = pclose(pipe);
  run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  return run;
}
#endif

TEST(CommandLine, OptionsAndTheirErrors) {
  struct Row {
    std::vector<std::string> args;
    bool ok;
  };
  const std::vector<Row> rows = {
      {{"a.md"}, true},
      {{"--encoding", "cp1251", "a.md", "b.md"}, true},
      {{"--options", "1111111111111111111111", "a.md"}, true},
      {{"--options", "111", "a.md"}, false},
      {{"--options", "11111111111111111111112", "a.md"}, false},
      {{"--encoding", "koi8", "a.md"}, false},
      {{"--symbols"}, false},
      {{}, false},
      {{"--frobnicate", "a.md"}, false},
      {{"--list", "a.md", "b.md"}, false},
      {{"--json", "--icons", "a.md"}, false},
      {{"--", "--strange-name.md"}, true},
      {{"--help"}, true},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(::testing::PrintToString(r.args));
    if (r.ok) {
      EXPECT_NO_THROW(ParseCommandLine(r.args));
    } else {
      EXPECT_THROW(ParseCommandLine(r.args), UsageError);
    }
  }
  const CliOptions o = ParseCommandLine({"--options", "0100000000000000000001", "--symbols", "none", "x.md"});
  EXPECT_TRUE(o.options.IsChecked(1));
  EXPECT_FALSE(o.options.IsChecked(0));
  EXPECT_TRUE(o.options.IsChecked(21));
  EXPECT_EQ(o.options.CheckedCount(), 2);
  ASSERT_TRUE(o.symbols.has_value());
  EXPECT_TRUE(o.symbols->empty());
}

TEST(CommandLine, TitlesOfFiles) {
  // UTF-8 file names (u8): a plain char string would be taken byte by byte on Windows.
  EXPECT_EQ(ConfigurationTitle(u8"/srv/1c/Торговля/1Cv7.MD"), "Торговля");
  EXPECT_EQ(ConfigurationTitle("/srv/1c/Trade/1cv7.md"), "Trade");
  EXPECT_EQ(ConfigurationTitle(u8"/srv/1c/Trade/копия.MD"), "копия");
  EXPECT_EQ(UniqueTitles({"/a/Base/1Cv7.MD", "/b/Base/1CV7.MD", "/c/Base.md", "/d/a|b.md"}),
            (std::vector<std::string>{"Base", "Base #2", "Base #3", "a_b"}));
}

class CheckProgram : public ::testing::Test {
 protected:
  test::TempDir dir;
};

TEST_F(CheckProgram, ReportsOnStandardOutputWithTheExitStatus) {
  std::filesystem::create_directories(dir.File("Склад"));
  const auto good = test::BuildFixture("S MetaData/Main MetaData Stream = {}\n").WriteTo(dir, "Склад/1Cv7.MD");
  const std::string options = "--quiet --options 1110000000000000000000 ";

  ProgramRun ok = RunProgram(options + Quote(good));
  EXPECT_EQ(ok.status, 0);
  std::istringstream lines(ok.out);
  std::string first, second;
  std::getline(lines, first);
  std::getline(lines, second);
  EXPECT_EQ(first, "Склад (" + Text(good) + ")\r");
  EXPECT_EQ(second.rfind("\tНачало проверки: ", 0), 0u);
  EXPECT_NE(ok.out.find("\tОшибок не обнаружено.\r\n"), std::string::npos);

  // Windows-1251 bytes exactly as the report files hold them, and icons on request.
  ProgramRun cp = RunProgram(options + "--encoding cp1251 --icons " + Quote(good));
  EXPECT_EQ(cp.out.rfind("[5] " + Utf8ToCp1251("Склад"), 0), 0u);
  EXPECT_NE(cp.out.find("[6] \t" + Utf8ToCp1251("Ошибок не обнаружено.") + "\r\n"), std::string::npos);

  // A missing file: its line, and the status says so.
  ProgramRun missing = RunProgram(options + Quote(good) + " " + Quote(dir.File("нет.md")));
  EXPECT_EQ(missing.status, 1);
  EXPECT_NE(missing.out.find("\tФайл конфигурации не имеет Compound-формат или физически поврежден.\r\n"),
            std::string::npos);

  EXPECT_EQ(RunProgram("--options 12").status, 2);
}

TEST_F(CheckProgram, CountedErrorsGiveStatusOneAndReportFilesAreWritten) {
  test::Fixture f = test::BuildFixture("S MetaData/Main MetaData Stream = {}\nS Broken size 5000\n");
  f.SetFatEntry(f.StreamSector("Broken", 1), 99999);
  const auto broken = f.WriteTo(dir, "broken.md");
  std::filesystem::create_directories(dir.File("reports"));
  ProgramRun run = RunProgram("--quiet --options 1110000000000000000000 --report-dir " + Quote(dir.File("reports")) + " " +
                       Quote(broken));
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.out.find("\tНе удалось открыть поток <нет данных> (\\\\Broken)\r\n"), std::string::npos) << run.out;
  std::ifstream report(dir.File("reports") / "broken.log", std::ios::binary);
  ASSERT_TRUE(report.is_open());
  std::string header;
  std::getline(report, header);
  EXPECT_EQ(header.rfind(Utf8ToCp1251("Данный отчет был создан программой Quorvane Wizard 1.03.3"), 0), 0u);
}

TEST_F(CheckProgram, JsonHoldsTheTreeWithIconsAndErrorCounts) {
  const auto good = test::BuildFixture("S MetaData/Main MetaData Stream = {}\n").WriteTo(dir, "j.md");
  ProgramRun run = RunProgram("--quiet --json --options 1110000000000000000000 " + Quote(good) + " " + Quote(dir.File("x.md")));
  EXPECT_EQ(run.status, 1);
  std::string json_path;  // as a JSON string holds it: Windows' backslashes doubled
  for (char c : Text(good)) json_path += c == '\\' ? std::string("\\\\") : std::string(1, c);
  EXPECT_NE(run.out.find("\"text\": \"j (" + json_path + ")\", \"icon\": 5, \"opened\": true, \"errors\": 0"),
            std::string::npos)
      << run.out;
  EXPECT_NE(run.out.find("{\"text\": \"Ошибок не обнаружено.\", \"icon\": 6, \"children\": []}"), std::string::npos);
  EXPECT_NE(run.out.find("\"opened\": false"), std::string::npos);
  // Brackets balance: the tree is closed properly.
  EXPECT_EQ(std::count(run.out.begin(), run.out.end(), '['), std::count(run.out.begin(), run.out.end(), ']'));
  EXPECT_EQ(std::count(run.out.begin(), run.out.end(), '{'), std::count(run.out.begin(), run.out.end(), '}'));
}

TEST_F(CheckProgram, ListShowsTheLayersView) {
  const auto file = test::BuildFixture("S Metadata/Main MetaData Stream = abc\nS Документ/Поток = x\n").WriteTo(dir, "l.md");
  ProgramRun run = RunProgram("--list " + Quote(file));
  EXPECT_EQ(run.status, 0);
  // CRC-32 of "abc" is 352441c2, of "x" 8cdc1683.
  EXPECT_EQ(run.out,
            "D\t\\Metadata\n"
            "S\t\\Metadata\\Main MetaData Stream\t3\t352441c2\n"
            "D\t\\Документ\n"
            "S\t\\Документ\\Поток\t1\t8cdc1683\n");
}

}  // namespace
}  // namespace qw::cli
