// Protects the "Интерфейсы" section: how the interface list of USERDEF/Page.1 is parsed (the second
// and third quoted values of each group from the second brace on), what counts into an interface's
// size (streams directly in its storage only), and when the failure line appears — decided by the
// success mark, which a later opened stream can set again after a failed listing, but which any
// missing storage or unopenable stream clears for good.
#include <gtest/gtest.h>

#include "engine/check_context.h"
#include "engine/interface_sizes.h"
#include "engine/report_lines.h"
#include "storage/compound_storage.h"
#include "storage/cp1251.h"
#include "support/fixture_builder.h"

namespace qw {
namespace {

using test::DirField;

// The lines below the configuration node, UTF-8, two spaces per level, icon number at the end.
std::vector<std::string> SectionLines(const ReportNode& top) {
  // Collects each node below the given top as indentation, UTF-8 text and the icon cast to int in
  // brackets, so whole sections compare as plain string vectors.
  std::vector<std::string> out;
  VisitReportLines(top, [&](size_t depth, const ReportNode& n) {
    // Depth 0 is the configuration node itself; skipping it puts the section header at column 0,
    // its children at two spaces, and so on.
    if (depth == 0) return;
    out.push_back(std::string((depth - 1) * 2, ' ') + Cp1251ToUtf8(n.Text()) + " [" +
                  std::to_string(static_cast<int>(n.GetIcon())) + "]");
  });
  return out;
}

std::vector<std::string> Report(const test::Fixture& f) {
  // The storage is read straight from the fixture's bytes in memory, so no file is written for
  // these cases.
  TRootStorage root = TRootStorage::OpenMemory(f.Span());
  ReportTree tree;
  CheckOptions options;
  RunObserver observer;
  // Default CheckOptions and a plain RunObserver are enough, since ReportInterfaces only reads the
  // root and writes into the node.
  CheckContext ctx(tree, options, observer);
  // The section is appended under this node, which SectionLines then drops as depth 0.
  ReportNode& node = tree.AddConfigurationNode("C");
  ReportInterfaces(ctx, root, node);
  // Checked for every case, including the ones that end in kFailure, so a failed listing or open
  // must never raise error_count.
  EXPECT_EQ(ctx.error_count, 0) << "the section never counts errors";
  return SectionLines(node);
}

// Two interfaces, Page.5 and Page.2, as the platform writes the list.
constexpr const char* kTwoInterfaces =
    "S UserDef/Page.1/Container.Contents = "
    "{\"Container.Contents\",{\"UsersInterfaceType\",\"Page.5\",\"Администратор\",\"\"},"
    "{\"UsersInterfaceType\",\"Page.2\",\"Пользователь\",\"\"}}\n";

// The bracketed numbers are the icon values SectionLines appends; kFailure and kNone carry two
// spaces because they sit one level below the header.
const char* const kHeader = "Интерфейсы [7]";
const char* const kFailure = "  Не удалось прочитать информацию о всех интерфейсах. [3]";
const char* const kNone = "  Интерфейсы отсутствуют. [4]";

TEST(ReportInterfaces, Table) {
  struct Case {
    const char* what;
    std::string fixture;
    std::vector<std::string> expected;
  };
  // Held as std::string so that the cases can extend it with "+" and string literals.
  const std::string two = kTwoInterfaces;
  // Kilobyte figures are bytes / 1024 cut to two decimals, not rounded: 600 + 400 = 1000 gives
  // 0.9765… shown as 0.97, and 3048 gives 2.97. Sub/Deep's 5000 bytes are left out because Sub is
  // a storage inside Page.5. In the second case both lines show 0 but no total appears, and kNone
  // comes before kFailure.
  const Case cases[] = {
      {"two interfaces of 1000 and 2048 bytes; a sub-storage's streams do not count",
       two + "S UserDef/Page.1/Page.5/Page.1 size 600\n"
             "S UserDef/Page.1/Page.5/Commands size 400\n"
             "S UserDef/Page.1/Page.5/Sub/Deep size 5000\n"
             "S UserDef/Page.1/Page.2/Page.1 size 2048\n",
       {kHeader, "  \"Администратор\" - размер 1000 Байт(0.97 КБ) [4]",
        "  \"Пользователь\" - размер 2048 Байт(2.00 КБ) [4]", "  Общий размер всех интерфейсов 3048 Байт(2.97 КБ) [4]"}},
      {"storages without streams: lines of 0, no total, and the failure line since no stream was opened",
       two + "D UserDef/Page.1/Page.5\nD UserDef/Page.1/Page.2\n",
       {kHeader, "  \"Администратор\" - размер 0 Байт(0.00 КБ) [4]", "  \"Пользователь\" - размер 0 Байт(0.00 КБ) [4]",
        kNone, kFailure}},
      {"a group with an empty storage name or title gives no line and is never opened",
       "S UserDef/Page.1/Container.Contents = {\"C\",{\"T\",\"\",\"Без имени\",\"\"},{\"T\",\"Page.9\",\"\",\"\"},"
       "{\"T\",\"Page.2\",\"Админ\",\"\"}}\n"
       "S UserDef/Page.1/Page.2/x size 10\n",
       {kHeader, "  \"Админ\" - размер 10 Байт(0.00 КБ) [4]", "  Общий размер всех интерфейсов 10 Байт(0.00 КБ) [4]"}},
      {"fewer than two opening braces: an empty list, no failure",
       "S UserDef/Page.1/Container.Contents = {\"Container.Contents\"}\n", {kHeader, kNone}},
      {"an empty list stream", "S UserDef/Page.1/Container.Contents =\n", {kHeader, kNone}},
      {"a second brace but no quote after it", "S UserDef/Page.1/Container.Contents = {\"C\",{ }\n",
       {kHeader, kNone, kFailure}},
      {"a group cut short after the storage name: the title is empty",
       "S UserDef/Page.1/Container.Contents = {\"C\",{\"T\",\"Page.2\n"
       "S UserDef/Page.1/Page.2/x size 10\n",
       {kHeader, kNone, kFailure}},
      {"a missing interface storage ends the section after the lines before it",
       "S UserDef/Page.1/Container.Contents = {\"C\",{\"T\",\"Page.5\",\"Первый\",\"\"},"
       "{\"T\",\"Page.9\",\"Нет такого\",\"\"},{\"T\",\"Page.2\",\"Третий\",\"\"}}\n"
       "S UserDef/Page.1/Page.5/x size 100\nS UserDef/Page.1/Page.2/x size 100\n",
       {kHeader, "  \"Первый\" - размер 100 Байт(0.09 КБ) [4]", kFailure}},
      {"no USERDEF storage", "S MetaData/Main MetaData Stream = {}\n", {kHeader, kFailure}},
      {"no Container.Contents in Page.1", "S UserDef/Page.1/Other = x\n", {kHeader, kFailure}},
      {"names are found whatever their letter case", 
       "S USERDEF/PAGE.1/CONTAINER.CONTENTS = {\"C\",{\"T\",\"page.5\",\"Один\",\"\"}}\nS USERDEF/PAGE.1/PAGE.5/x size 7\n",
       {kHeader, "  \"Один\" - размер 7 Байт(0.00 КБ) [4]", "  Общий размер всех интерфейсов 7 Байт(0.00 КБ) [4]"}},
  };
  for (const Case& c : cases) {
    // Names the failing case in the gtest output, since all cases share one EXPECT_EQ.
    SCOPED_TRACE(c.what);
    // Each case builds its own fixture, so a damaged case cannot leak into the next.
    EXPECT_EQ(Report(test::BuildFixture(c.fixture)), c.expected);
  }
}

// Failures inside an interface's storage, made by damaging the written file.
TEST(ReportInterfaces, DamagedInterfaceStorages) {
  // Gives 600 bytes to Page.5 and 2048 to Page.2, the two storages kTwoInterfaces lists.
  const std::string sizes =
      "S UserDef/Page.1/Page.5/Page.1 size 600\nS UserDef/Page.1/Page.2/Page.1 size 2048\n";
  {
    SCOPED_TRACE("a stream that cannot be opened ends the section without a total");
    test::Fixture f = test::BuildFixture(std::string(kTwoInterfaces) + sizes);
    // A start sector of 99999 lies beyond the written file, so Page.2's only stream cannot be
    // opened. The section stops after Page.5's line, with no line for Page.2 and no total.
    f.SetDirField("UserDef/Page.1/Page.2/Page.1", DirField::StartSector, 99999);
    EXPECT_EQ(Report(f), (std::vector<std::string>{kHeader, "  \"Администратор\" - размер 600 Байт(0.58 КБ) [4]",
                                                   kFailure}));
  }
  {
    SCOPED_TRACE("the last interface's streams cannot be listed: its line with 0, the total, the failure line");
    test::Fixture f = test::BuildFixture(std::string(kTwoInterfaces) + sizes);
    // A child index of 99999 makes Page.2's streams unlistable. It still gets a 0-byte line, and
    // the total counts only Page.5's 600 bytes. Nothing opens after it, so the failure line stays.
    f.SetDirField("UserDef/Page.1/Page.2", DirField::Child, 99999);
    EXPECT_EQ(Report(f), (std::vector<std::string>{kHeader, "  \"Администратор\" - размер 600 Байт(0.58 КБ) [4]",
                                                   "  \"Пользователь\" - размер 0 Байт(0.00 КБ) [4]",
                                                   "  Общий размер всех интерфейсов 600 Байт(0.58 КБ) [4]", kFailure}));
  }
  {
    SCOPED_TRACE("a failed listing followed by an interface whose stream opens: no failure line");
    test::Fixture f = test::BuildFixture(std::string(kTwoInterfaces) + sizes);
    // Here the failed listing comes first, at Page.5. Page.2's stream then opens and sets the
    // success mark again, so only the 2048 bytes are totalled and no failure line follows.
    f.SetDirField("UserDef/Page.1/Page.5", DirField::Child, 99999);
    EXPECT_EQ(Report(f), (std::vector<std::string>{kHeader, "  \"Администратор\" - размер 0 Байт(0.00 КБ) [4]",
                                                   "  \"Пользователь\" - размер 2048 Байт(2.00 КБ) [4]",
                                                   "  Общий размер всех интерфейсов 2048 Байт(2.00 КБ) [4]"}));
  }
}

}  // namespace
}  // namespace qw
