// The report tree: the one result of a check run.
//
// Nodes hold Windows-1251 text and one of eight icons; a node is always appended as the last child of
// its parent (or as the last top-level node), in constant time. The tree keeps its node count as it
// goes, so clearing a tree of 100,000 nodes with progress every 25 nodes stays linear.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace qw {

// Icon numbers of the report tree, in the order of the image list.
enum class Icon : uint8_t {
  GreenLight = 0,
  YellowLight = 1,
  RedLight = 2,
  RedCross = 3,
  Info = 4,
  Documents = 5,
  Tick = 6,
  Person = 7,
};

class ReportNode {
 public:
  ReportNode(std::string text, Icon icon, ReportNode* parent) : text_(std::move(text)), icon_(icon), parent_(parent) {}
  ReportNode(const ReportNode&) = delete;
  ReportNode& operator=(const ReportNode&) = delete;
  ~ReportNode();

  const std::string& Text() const { return text_; }
  Icon GetIcon() const { return icon_; }
  ReportNode* Parent() const { return parent_; }
  size_t ChildCount() const { return children_.size(); }
  ReportNode& Child(size_t i) const { return *children_[i]; }
  const std::vector<std::unique_ptr<ReportNode>>& Children() const { return children_; }

 private:
  friend class ReportTree;
  std::string text_;
  Icon icon_;
  ReportNode* parent_;
  std::vector<std::unique_ptr<ReportNode>> children_;
};

// Told of the clearing of the tree (the window hides the tree view and shows the progress label).
class ClearObserver {
 public:
  virtual ~ClearObserver() = default;
  virtual void ClearStarted() {}
  // Called when the node count after a removal is a multiple of 25; text is the progress caption.
  virtual void ClearProgress(const std::string& caption, int64_t remaining) { (void)caption; (void)remaining; }
  virtual void ClearFinished() {}
};

class ReportTree {
 public:
  ReportNode& AddConfigurationNode(std::string text);
  ReportNode& AddFinding(ReportNode& parent, std::string text, Icon icon);

  size_t TopLevelCount() const { return roots_.size(); }
  ReportNode& TopLevel(size_t i) const { return *roots_[i]; }
  const std::vector<std::unique_ptr<ReportNode>>& TopLevelNodes() const { return roots_; }
  int64_t NodeCount() const { return count_; }
  bool Empty() const { return roots_.empty(); }

  // Removes every node, leaves first, and reports progress to the observer (may be null).
  void ClearReportTree(ClearObserver* observer);

 private:
  std::vector<std::unique_ptr<ReportNode>> roots_;
  int64_t count_ = 0;
};

}  // namespace qw
