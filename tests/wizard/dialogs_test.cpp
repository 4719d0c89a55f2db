// Protects the file filter of the configuration dialog: Linux file names heed case and real
// configuration files are named 1Cv7.MD, so the filter must take .md in any letter case, and nothing
// else.
#include <gtest/gtest.h>

#include <QRegularExpression>

#include "wizard/wizard_dialogs.h"

namespace qw {
namespace {

TEST(ConfigurationFilter, AnyLetterCaseOfMd) {
  const QStringList filters = QtWizardDialogs::ConfigurationFilters();
  ASSERT_EQ(filters.size(), 2);
  EXPECT_EQ(filters[0].toStdString(), "Файлы конфигурации (*.[mM][dD])");
  EXPECT_EQ(filters[1].toStdString(), "Все файлы (*)");
  // The pattern between the brackets, as the dialog matches it: case-sensitively on Linux.
  const QString pattern = filters[0].section('(', 1).chopped(1);
  const QRegularExpression re(QRegularExpression::wildcardToRegularExpression(pattern));
  for (const char* name : {"1Cv7.MD", "1cv7.md", "base.Md", "x.mD"}) EXPECT_TRUE(re.match(name).hasMatch()) << name;
  for (const char* name : {"1Cv7.MDX", "1Cv7.MD.bak", "1Cv7.mdb", "md"}) EXPECT_FALSE(re.match(name).hasMatch()) << name;
}

}  // namespace
}  // namespace qw
