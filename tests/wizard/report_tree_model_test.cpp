// Protects the report tree as the tree view sees it: Qt's own model checker finds the model sound on
// a tree of several levels, while detached and after attaching again; each node shows its text and
// its own icon; and the eight icons are drawn, distinct and the same whether selected or not.
#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QImage>
#include <set>

#include "storage/cp1251.h"
#include "wizard/report_icons.h"
#include "wizard/report_tree_model.h"

namespace qw {
namespace {

TEST(ReportTreeModel, SoundOverAFilledTree) {
  ReportTree tree;
  ReportNode& a = tree.AddConfigurationNode(Utf8ToCp1251("Торговля (/b/1Cv7.MD)"));
  tree.AddFinding(a, "start", Icon::Info);
  ReportNode& stream = tree.AddFinding(a, "stream", Icon::RedCross);
  ReportNode& deep = tree.AddFinding(stream, "finding", Icon::YellowLight);
  tree.AddFinding(deep, "detail", Icon::Info);
  ReportNode& b = tree.AddConfigurationNode("second");
  tree.AddFinding(b, Utf8ToCp1251("Ошибок не обнаружено."), Icon::Tick);

  ReportTreeModel model(tree);
  QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
  ASSERT_EQ(model.rowCount(), 2);
  const QModelIndex first = model.index(0, 0);
  EXPECT_EQ(model.data(first).toString().toStdString(), "Торговля (/b/1Cv7.MD)");
  const QModelIndex s = model.index(1, 0, first);
  const QModelIndex d = model.index(0, 0, s);
  EXPECT_EQ(model.data(d).toString(), "finding");
  EXPECT_EQ(model.parent(d), s);
  EXPECT_EQ(model.parent(s), first);
  EXPECT_EQ(model.rowCount(d), 1);
  EXPECT_EQ(model.index(1, 0, model.index(1, 0)), QModelIndex()) << "no such row";
  EXPECT_EQ(model.data(model.index(0, 0, model.index(1, 0))).toString().toStdString(), "Ошибок не обнаружено.");

  // The icon is the node's own: compare the pictures.
  auto image_of = [&](const QModelIndex& i) {
    return model.data(i, Qt::DecorationRole).value<QIcon>().pixmap(16, 16).toImage();
  };
  EXPECT_EQ(image_of(s), ReportIcons()[3].pixmap(16, 16).toImage());
  EXPECT_EQ(image_of(first), ReportIcons()[5].pixmap(16, 16).toImage());
  EXPECT_TRUE(model.flags(d) & Qt::ItemIsSelectable);
  EXPECT_FALSE(model.flags(d) & Qt::ItemIsEditable);

  // Detached while a run clears and refills the tree: nothing shown, and the checker stays quiet.
  model.Detach();
  EXPECT_EQ(model.rowCount(), 0);
  tree.ClearReportTree(nullptr);
  ReportNode& c = tree.AddConfigurationNode("third");
  for (int i = 0; i < 1000; ++i) tree.AddFinding(c, std::to_string(i), Icon::GreenLight);
  model.Attach();
  ASSERT_EQ(model.rowCount(), 1);
  EXPECT_EQ(model.rowCount(model.index(0, 0)), 1000);
  const QModelIndex last = model.index(999, 0, model.index(0, 0));
  EXPECT_EQ(model.parent(last).row(), 0);
  EXPECT_EQ(model.data(last).toString(), "999");
}

TEST(ReportIcons, EightDistinctPictures) {
  std::set<QByteArray> seen;
  for (size_t i = 0; i < ReportIcons().size(); ++i) {
    const QIcon& icon = ReportIcons()[i];
    ASSERT_FALSE(icon.isNull()) << i;
    const QImage normal = icon.pixmap(16, 16).toImage().convertToFormat(QImage::Format_ARGB32);
    EXPECT_EQ(normal.size(), QSize(16, 16));
    // Drawn: a fair share of the 256 pixels is not transparent.
    int opaque = 0;
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 16; ++x) opaque += qAlpha(normal.pixel(x, y)) > 128 ? 1 : 0;
    EXPECT_GT(opaque, 40) << "icon " << i;
    // A node looks the same selected or not.
    EXPECT_EQ(icon.pixmap(16, 16, QIcon::Selected).toImage().convertToFormat(QImage::Format_ARGB32), normal) << i;
    seen.insert(QByteArray(reinterpret_cast<const char*>(normal.constBits()), static_cast<int>(normal.sizeInBytes())));
  }
  EXPECT_EQ(seen.size(), 8u) << "every icon has its own picture";
  EXPECT_FALSE(SidePicture(QSize(273, 497)).isNull());
  EXPECT_FALSE(ProgramIcon().isNull());
}

}  // namespace
}  // namespace qw
