// The report tree: the one result of a check run.
//
// Nodes hold Windows-1251 text and one of eight icons; a node is always appended as the last child of
// its parent (or as the last top-level node), in constant time. The tree keeps its node count as it
// goes, so clearing a tree of 100,000 nodes with progress every 25 nodes stays linear.
//
// A damaged configuration can give hundreds of thousands of lines, all held until the tree is cleared:
// texts are packed one after another into large blocks owned by the tree rather than each in an
// allocation of its own.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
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
  // text must outlive the node (the tree's text blocks do).
  ReportNode(std::string_view text, Icon icon, ReportNode* parent) : text_(text), parent_(parent), icon_(icon) {}
  ReportNode(const ReportNode&) = delete;
  ReportNode& operator=(const ReportNode&) = delete;
  ~ReportNode();

  std::string_view Text() const { return text_; }
  Icon GetIcon() const { return icon_; }
  ReportNode* Parent() const { return parent_; }
  size_t ChildCount() const { return children_.size(); }
  ReportNode& Child(size_t i) const { return *children_[i]; }
  const std::vector<std::unique_ptr<ReportNode>>& Children() const { return children_; }

 private:
  friend class ReportTree;
  std::string_view text_;
  ReportNode* parent_;
  std::vector<std::unique_ptr<ReportNode>> children_;
  Icon icon_;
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
  ReportNode& AddConfigurationNode(std::string_view text);
  ReportNode& AddFinding(ReportNode& parent, std::string_view text, Icon icon);

  size_t TopLevelCount() const { return roots_.size(); }
  ReportNode& TopLevel(size_t i) const { return *roots_[i]; }
  const std::vector<std::unique_ptr<ReportNode>>& TopLevelNodes() const { return roots_; }
  int64_t NodeCount() const { return count_; }
  bool Empty() const { return roots_.empty(); }

  // Removes every node, leaves first, and reports progress to the observer (may be null).
  void ClearReportTree(ClearObserver* observer);

 private:
  // Copies text into the current block (a new one when it does not fit) and gives the copy.
  std::string_view KeepText(std::string_view text);

  std::vector<std::unique_ptr<ReportNode>> roots_;
  int64_t count_ = 0;
  std::vector<std::unique_ptr<char[]>> text_blocks_;
  size_t block_used_ = 0;  // bytes taken in the last block
  size_t block_size_ = 0;  // size of the last block
};

}  // namespace qw
