#include "engine/report_tree.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "engine/messages.h"

namespace qw {

namespace {

// Progress of the clearing is shown whenever the node count reaches a multiple of this.
constexpr int64_t kClearProgressStep = 25;

// Texts are kept in blocks of this size; a longer text gets a block of its own size.
constexpr size_t kTextBlockSize = 64 * 1024;

}  // namespace

// A damaged configuration can give a chain of nodes thousands of levels deep; the default destructor
// would recurse once per level. Descendants are detached onto a work list instead, so every node is
// destroyed with no children left.
ReportNode::~ReportNode() {
  std::vector<std::unique_ptr<ReportNode>> pending = std::move(children_);
  while (!pending.empty()) {
    std::unique_ptr<ReportNode> node = std::move(pending.back());
    pending.pop_back();
    for (auto& child : node->children_) pending.push_back(std::move(child));
    node->children_.clear();
  }
}

std::string_view ReportTree::KeepText(std::string_view text) {
  if (text.empty()) return {};
  if (text_blocks_.empty() || block_size_ - block_used_ < text.size()) {
    block_size_ = std::max(kTextBlockSize, text.size());
    text_blocks_.push_back(std::make_unique_for_overwrite<char[]>(block_size_));
    block_used_ = 0;
  }
  char* at = text_blocks_.back().get() + block_used_;
  std::memcpy(at, text.data(), text.size());
  block_used_ += text.size();
  return {at, text.size()};
}

ReportNode& ReportTree::AddConfigurationNode(std::string_view text) {
  roots_.push_back(std::make_unique<ReportNode>(KeepText(text), Icon::Documents, nullptr));
  ++count_;
  return *roots_.back();
}

ReportNode& ReportTree::AddFinding(ReportNode& parent, std::string_view text, Icon icon) {
  parent.children_.push_back(std::make_unique<ReportNode>(KeepText(text), icon, &parent));
  ++count_;
  return *parent.children_.back();
}

// Nodes go leaves first: each top-level node in order, and within a subtree the first child first,
// depth first, a node right after its last descendant. The progress check follows every removal
// below the top level (so the count it sees is never 0: the top-level node is still there).
//
// Removing the first element of a vector would shift all the others, so a removed child only leaves
// an empty slot behind a cursor, and a node's vector is dropped when its last child is gone. The walk
// keeps its own stack of (node, cursor) instead of recursing. Should anything fail on the way (a
// throwing observer), the empty slots are squeezed out so the remaining tree is whole again.
void ReportTree::ClearReportTree(ClearObserver* observer) {
  struct Frame {
    ReportNode* node;
    size_t next;  // children before this index are already removed
  };
  std::vector<Frame> stack;

  auto removed_below_top = [&]() {
    --count_;
    if (observer != nullptr && count_ % kClearProgressStep == 0)
      observer->ClearProgress(msg::kClearProgressLead + std::to_string(count_), count_);
  };

  try {
    if (observer != nullptr) observer->ClearStarted();
    for (size_t root = 0; root < roots_.size(); ++root) {
      stack.push_back({roots_[root].get(), 0});
      while (!stack.empty()) {
        Frame& top = stack.back();
        auto& children = top.node->children_;
        if (top.next < children.size()) {
          ReportNode* child = children[top.next].get();
          if (!child->children_.empty()) {
            stack.push_back({child, 0});  // invalidates top; the loop starts over
            continue;
          }
          children[top.next].reset();
          ++top.next;
          removed_below_top();
          continue;
        }
        // Every child of this node is gone: remove the node itself from its parent's slot.
        children.clear();
        stack.pop_back();
        if (stack.empty()) {
          roots_[root].reset();
          --count_;
        } else {
          Frame& parent = stack.back();
          parent.node->children_[parent.next].reset();
          ++parent.next;
          removed_below_top();
        }
      }
    }
    roots_.clear();
    text_blocks_.clear();
    block_used_ = block_size_ = 0;
  } catch (...) {
    // The clearing ends quietly; what is left must still be a proper tree.
    auto empty = [](const std::unique_ptr<ReportNode>& p) { return p == nullptr; };
    for (Frame& frame : stack) std::erase_if(frame.node->children_, empty);
    std::erase_if(roots_, empty);
  }
  if (observer != nullptr) observer->ClearFinished();
}

}  // namespace qw
