// Protects the report tree: appends keep order and count, clearing removes nodes leaves first in the
// fixed order with progress at every multiple of 25 nodes, stays linear and stack-safe on huge and
// deep trees, and a failure during clearing leaves a whole tree behind and still ends the clearing.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/report_tree.h"
#include "storage/cp1251.h"

namespace qw {
namespace {

// Records what the window would show: "start", "progress <count>", "finish".
class RecordingObserver : public ClearObserver {
 public:
  void ClearStarted() override { events.push_back("start"); }
  void ClearProgress(const std::string& caption, int64_t remaining) override {
    events.push_back("progress " + std::to_string(remaining));
    captions.push_back(Cp1251ToUtf8(caption));
  }
  void ClearFinished() override { events.push_back("finish"); }

  std::vector<std::string> events;
  std::vector<std::string> captions;
};

TEST(ReportTree, AppendsInOrderAndCounts) {
  ReportTree tree;
  ReportNode& first = tree.AddConfigurationNode("first");
  ReportNode& second = tree.AddConfigurationNode("second");
  ReportNode& a = tree.AddFinding(first, "a", Icon::RedCross);
  tree.AddFinding(first, "b", Icon::Info);
  tree.AddFinding(a, "a1", Icon::YellowLight);

  ASSERT_EQ(tree.TopLevelCount(), 2u);
  EXPECT_EQ(&tree.TopLevel(0), &first);
  EXPECT_EQ(&tree.TopLevel(1), &second);
  EXPECT_EQ(first.GetIcon(), Icon::Documents);
  EXPECT_EQ(first.Parent(), nullptr);
  ASSERT_EQ(first.ChildCount(), 2u);
  EXPECT_EQ(first.Child(0).Text(), "a");
  EXPECT_EQ(first.Child(1).Text(), "b");
  EXPECT_EQ(first.Child(0).GetIcon(), Icon::RedCross);
  EXPECT_EQ(a.Child(0).Parent(), &a);
  EXPECT_EQ(tree.NodeCount(), 5);
}

TEST(ReportTree, ClearingOneConfigurationWith59LinesShowsProgressAt50And25Only) {
  ReportTree tree;
  ReportNode& conf = tree.AddConfigurationNode("conf");
  for (int i = 0; i < 59; ++i) tree.AddFinding(conf, "line " + std::to_string(i), Icon::Info);

  RecordingObserver observer;
  tree.ClearReportTree(&observer);

  EXPECT_EQ(observer.events, (std::vector<std::string>{"start", "progress 50", "progress 25", "finish"}));
  EXPECT_EQ(observer.captions,
            (std::vector<std::string>{"Рубим ветки у дерева отчета: 50", "Рубим ветки у дерева отчета: 25"}));
  EXPECT_TRUE(tree.Empty());
  EXPECT_EQ(tree.NodeCount(), 0);
}

TEST(ReportTree, ClearingAnEmptyTreeOnlyStartsAndFinishes) {
  ReportTree tree;
  RecordingObserver observer;
  tree.ClearReportTree(&observer);
  EXPECT_EQ(observer.events, (std::vector<std::string>{"start", "finish"}));

  tree.ClearReportTree(nullptr);  // no observer at all is allowed
  EXPECT_TRUE(tree.Empty());
}

// The texts of all nodes of the first top-level node while it is still there; slots of removed
// nodes are skipped, since the observer looks in the middle of the clearing.
std::set<std::string> TextsUnderFirstRoot(const ReportTree& tree) {
  std::set<std::string> texts;
  if (tree.TopLevelNodes().empty() || tree.TopLevelNodes()[0] == nullptr) return texts;
  std::vector<const ReportNode*> pending{tree.TopLevelNodes()[0].get()};
  while (!pending.empty()) {
    const ReportNode* node = pending.back();
    pending.pop_back();
    texts.insert(std::string(node->Text()));
    for (const auto& child : node->Children())
      if (child != nullptr) pending.push_back(child.get());
  }
  return texts;
}

// Progress only shows every 25th removal, so one clearing cannot reveal the whole order. A second
// top-level node with 0 to 24 padding lines shifts the counts; over the 25 runs every removal inside
// the first top-level node happens once at a multiple of 25, and the nodes still there at that moment
// give the exact order.
class SnapshotObserver : public ClearObserver {
 public:
  explicit SnapshotObserver(const ReportTree& tree) : tree_(tree) {}
  void ClearProgress(const std::string&, int64_t) override {
    std::set<std::string> texts = TextsUnderFirstRoot(tree_);
    if (!texts.empty()) snapshots.push_back(std::move(texts));
  }
  std::vector<std::set<std::string>> snapshots;

 private:
  const ReportTree& tree_;
};

TEST(ReportTree, ClearingRemovesFirstChildFirstDepthFirstNodeAfterItsDescendants) {
  // R
  // ├ a ─ a1, a2 ─ a2x
  // ├ b
  // └ c ─ c1
  auto build = [](ReportTree& tree) {
    ReportNode& r = tree.AddConfigurationNode("R");
    ReportNode& a = tree.AddFinding(r, "a", Icon::Info);
    tree.AddFinding(a, "a1", Icon::Info);
    ReportNode& a2 = tree.AddFinding(a, "a2", Icon::Info);
    tree.AddFinding(a2, "a2x", Icon::Info);
    tree.AddFinding(r, "b", Icon::Info);
    ReportNode& c = tree.AddFinding(r, "c", Icon::Info);
    tree.AddFinding(c, "c1", Icon::Info);
  };
  const std::set<std::string> all = {"R", "a", "a1", "a2", "a2x", "b", "c", "c1"};

  std::map<size_t, std::set<std::string>> remaining_by_size;
  for (int padding = 0; padding < 25; ++padding) {
    ReportTree tree;
    build(tree);
    ReportNode& pad = tree.AddConfigurationNode("padding");
    for (int i = 0; i < padding; ++i) tree.AddFinding(pad, "p", Icon::Info);
    SnapshotObserver observer(tree);
    tree.ClearReportTree(&observer);
    for (auto& snapshot : observer.snapshots) remaining_by_size[snapshot.size()] = snapshot;
    EXPECT_TRUE(tree.Empty());
  }

  // After removals 1..7 the first top-level node holds 7..1 nodes; each step removed one node.
  std::vector<std::string> order;
  std::set<std::string> before = all;
  for (size_t size = all.size() - 1; size >= 1; --size) {
    ASSERT_TRUE(remaining_by_size.count(size)) << "no snapshot with " << size << " nodes";
    const std::set<std::string>& after = remaining_by_size[size];
    std::vector<std::string> gone;
    for (const auto& text : before)
      if (!after.count(text)) gone.push_back(text);
    ASSERT_EQ(gone.size(), 1u);
    order.push_back(gone[0]);
    before = after;
  }
  EXPECT_EQ(order, (std::vector<std::string>{"a1", "a2x", "a2", "a", "b", "c1", "c"}));
}

TEST(ReportTree, TopLevelNodesGoInOrderAndTheirRemovalShowsNoProgress) {
  // 50 nodes: "one" with 24 lines, "two" with 24 lines. Removing "one" itself leaves 25 nodes and
  // removing "two" leaves 0; neither is a removal below the top level, so nothing is shown at all.
  {
    ReportTree tree;
    for (const char* name : {"one", "two"}) {
      ReportNode& conf = tree.AddConfigurationNode(name);
      for (int i = 0; i < 24; ++i) tree.AddFinding(conf, "x", Icon::Info);
    }
    RecordingObserver observer;
    tree.ClearReportTree(&observer);
    EXPECT_EQ(observer.events, (std::vector<std::string>{"start", "finish"}));
    EXPECT_TRUE(tree.Empty());
  }
  // 52 nodes, 25 lines each: at 50 both top-level nodes are there, at 25 only the second.
  {
    class TopLevelObserver : public ClearObserver {
     public:
      explicit TopLevelObserver(const ReportTree& tree) : tree_(tree) {}
      void ClearProgress(const std::string&, int64_t remaining) override {
        std::string seen = std::to_string(remaining) + ":";
        for (const auto& root : tree_.TopLevelNodes())
          if (root != nullptr) seen += " " + std::string(root->Text());
        events.push_back(seen);
      }
      std::vector<std::string> events;

     private:
      const ReportTree& tree_;
    };
    ReportTree tree;
    for (const char* name : {"one", "two"}) {
      ReportNode& conf = tree.AddConfigurationNode(name);
      for (int i = 0; i < 25; ++i) tree.AddFinding(conf, "x", Icon::Info);
    }
    TopLevelObserver observer(tree);
    tree.ClearReportTree(&observer);
    EXPECT_EQ(observer.events, (std::vector<std::string>{"50: one two", "25: two"}));
  }
}

// A window that fails while repainting the progress caption.
class FailingObserver : public RecordingObserver {
 public:
  explicit FailingObserver(int64_t fail_at) : fail_at_(fail_at) {}
  void ClearProgress(const std::string& caption, int64_t remaining) override {
    RecordingObserver::ClearProgress(caption, remaining);
    if (remaining == fail_at_) throw std::runtime_error("repaint failed");
  }

 private:
  int64_t fail_at_;
};

// Counts the nodes by walking, and checks that no slot is empty and every parent link is right.
int64_t WalkAndCount(const ReportTree& tree) {
  int64_t count = 0;
  std::vector<const ReportNode*> pending;
  for (const auto& root : tree.TopLevelNodes()) {
    EXPECT_NE(root, nullptr);
    if (root == nullptr) return -1;
    EXPECT_EQ(root->Parent(), nullptr);
    pending.push_back(root.get());
  }
  while (!pending.empty()) {
    const ReportNode* node = pending.back();
    pending.pop_back();
    ++count;
    for (const auto& child : node->Children()) {
      EXPECT_NE(child, nullptr);
      if (child == nullptr) return -1;
      EXPECT_EQ(child->Parent(), node);
      pending.push_back(child.get());
    }
  }
  return count;
}

TEST(ReportTree, FailureDuringClearingEndsItQuietlyAndLeavesAWholeTree) {
  ReportTree tree;
  ReportNode& conf = tree.AddConfigurationNode("conf");
  for (int i = 0; i < 10; ++i) {
    ReportNode& stream = tree.AddFinding(conf, "stream " + std::to_string(i), Icon::Info);
    for (int j = 0; j < 9; ++j) tree.AddFinding(stream, "finding", Icon::RedCross);
  }
  tree.AddConfigurationNode("second");  // 1 + 100 + 1 = 102 nodes

  FailingObserver observer(75);
  EXPECT_NO_THROW(tree.ClearReportTree(&observer));
  EXPECT_EQ(observer.events, (std::vector<std::string>{"start", "progress 100", "progress 75", "finish"}));
  EXPECT_EQ(tree.NodeCount(), 75);
  EXPECT_EQ(WalkAndCount(tree), 75);
  // 27 removed: streams 0 and 1 with their findings (20), then 7 findings of stream 2.
  ASSERT_EQ(tree.TopLevelCount(), 2u);
  ASSERT_EQ(tree.TopLevel(0).ChildCount(), 8u);
  EXPECT_EQ(tree.TopLevel(0).Child(0).Text(), "stream 2");
  EXPECT_EQ(tree.TopLevel(0).Child(0).ChildCount(), 2u);

  // What is left can be cleared (and appended to) as usual.
  RecordingObserver again;
  tree.ClearReportTree(&again);
  EXPECT_EQ(again.events, (std::vector<std::string>{"start", "progress 50", "progress 25", "finish"}));
  EXPECT_TRUE(tree.Empty());
  EXPECT_EQ(tree.NodeCount(), 0);
}

TEST(ReportTree, FailureWhenClearingStartsStillFinishes) {
  class FailsAtStart : public RecordingObserver {
   public:
    void ClearStarted() override {
      RecordingObserver::ClearStarted();
      throw std::runtime_error("cannot hide the tree view");
    }
  } observer;
  ReportTree tree;
  tree.AddConfigurationNode("conf");
  EXPECT_NO_THROW(tree.ClearReportTree(&observer));
  EXPECT_EQ(observer.events, (std::vector<std::string>{"start", "finish"}));
  EXPECT_EQ(WalkAndCount(tree), tree.NodeCount());
}

TEST(ReportTree, HundredThousandNodesClearFlatAndDeep) {
  constexpr int kNodes = 100000;
  {
    ReportTree tree;
    ReportNode& conf = tree.AddConfigurationNode("flat");
    for (int i = 1; i < kNodes; ++i) tree.AddFinding(conf, "line", Icon::Info);
    RecordingObserver observer;
    tree.ClearReportTree(&observer);
    EXPECT_TRUE(tree.Empty());
    EXPECT_EQ(observer.events.size(), 2u + (kNodes - 1) / 25);  // 99975 .. 25, plus start and finish
  }
  {
    // A chain as deep as the tree is large: recursion over it would overflow the stack.
    ReportTree tree;
    ReportNode* node = &tree.AddConfigurationNode("deep");
    for (int i = 1; i < kNodes; ++i) node = &tree.AddFinding(*node, "level", Icon::Info);
    RecordingObserver observer;
    tree.ClearReportTree(&observer);
    EXPECT_TRUE(tree.Empty());
    EXPECT_EQ(observer.events.size(), 2u + (kNodes - 1) / 25);
  }
}

TEST(ReportTree, DestroyingADeepTreeDoesNotRecurse) {
  ReportTree tree;
  ReportNode* node = &tree.AddConfigurationNode("deep");
  for (int i = 1; i < 500000; ++i) node = &tree.AddFinding(*node, "level", Icon::Info);
  ReportNode& wide = tree.AddConfigurationNode("mixed");
  for (int i = 0; i < 1000; ++i) {
    ReportNode* inner = &tree.AddFinding(wide, "branch", Icon::Info);
    for (int j = 0; j < 100; ++j) inner = &tree.AddFinding(*inner, "level", Icon::Info);
  }
  // Leaving the scope destroys it; the test passes by not crashing.
}

}  // namespace
}  // namespace qw
