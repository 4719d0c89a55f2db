/*
 * Presents a ReportTree to Qt views as a one-column tree model, where each index carries a pointer
 * to its ReportNode. Attach walks the whole tree and records each node's row among its siblings,
 * so parent() answers by lookup. Detach clears that map and makes every query answer as an empty
 * model. Both run inside a model reset, so views drop all their indexes. RunScope detaches the
 * model while a check run clears and refills the tree, and attaches it afterwards. Text and tool
 * tip come from the node's Windows-1251 text, and the picture is the ReportIcons entry picked by
 * the node's icon number.
 */
#include "wizard/report_tree_model.h"

#include <vector>

#include "wizard/qt_text.h"
#include "wizard/report_icons.h"

namespace qw {

// Attaching at once means a model built on an already filled tree shows it without another call.
ReportTreeModel::ReportTreeModel(const ReportTree& tree, QObject* parent) : QAbstractItemModel(parent), tree_(tree) {
  Attach();
}

void ReportTreeModel::Detach() {
  beginResetModel();
  attached_ = false;
  row_of_.clear();
  endResetModel();
}

void ReportTreeModel::Attach() {
  beginResetModel();
  row_of_.clear();
  // Rows of every node, with an explicit stack: the tree's depth comes from the checked file.
  std::vector<const ReportNode*> stack;
  // Top-level nodes go on the stack first. The order in which nodes are popped does not matter,
  // because each node's row is the loop index among its own siblings.
  for (size_t i = 0; i < tree_.TopLevelCount(); ++i) {
    row_of_[&tree_.TopLevel(i)] = static_cast<int>(i);
    stack.push_back(&tree_.TopLevel(i));
  }
  while (!stack.empty()) {
    const ReportNode* node = stack.back();
    stack.pop_back();
    for (size_t i = 0; i < node->ChildCount(); ++i) {
      row_of_[&node->Child(i)] = static_cast<int>(i);
      stack.push_back(&node->Child(i));
    }
  }
  attached_ = true;
  endResetModel();
}

const ReportNode* ReportTreeModel::NodeAt(const QModelIndex& index) const {
  return attached_ && index.isValid() ? static_cast<const ReportNode*>(index.internalPointer()) : nullptr;
}

QModelIndex ReportTreeModel::index(int row, int column, const QModelIndex& parent) const {
  if (!attached_ || row < 0 || column != 0) return {};
  if (!parent.isValid()) {
    if (static_cast<size_t>(row) >= tree_.TopLevelCount()) return {};
    return createIndex(row, 0, const_cast<ReportNode*>(&tree_.TopLevel(static_cast<size_t>(row))));
  }
  const ReportNode* p = NodeAt(parent);
  if (p == nullptr || static_cast<size_t>(row) >= p->ChildCount()) return {};
  return createIndex(row, 0, const_cast<ReportNode*>(&p->Child(static_cast<size_t>(row))));
}

QModelIndex ReportTreeModel::parent(const QModelIndex& child) const {
  const ReportNode* node = NodeAt(child);
  // A top-level node has no parent, so it gets the invalid root index. A parent that is missing
  // from row_of_ gets the root index too.
  if (node == nullptr || node->Parent() == nullptr) return {};
  const ReportNode* p = node->Parent();
  auto it = row_of_.find(p);
  if (it == row_of_.end()) return {};
  return createIndex(it->second, 0, const_cast<ReportNode*>(p));
}

int ReportTreeModel::rowCount(const QModelIndex& parent) const {
  if (!attached_) return 0;
  if (!parent.isValid()) return static_cast<int>(tree_.TopLevelCount());
  // Only column 0 can have children, because index() creates no other column.
  if (parent.column() != 0) return 0;
  const ReportNode* p = NodeAt(parent);
  return p ? static_cast<int>(p->ChildCount()) : 0;
}

int ReportTreeModel::columnCount(const QModelIndex&) const { return 1; }

QVariant ReportTreeModel::data(const QModelIndex& index, int role) const {
  const ReportNode* node = NodeAt(index);
  if (node == nullptr) return {};
  switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole:
      return FromCp1251(node->Text());
    case Qt::DecorationRole: {
      const size_t icon = static_cast<size_t>(node->GetIcon());
      // An icon number outside 0 to 7 shows no picture instead of reading past the end of the
      // array.
      return icon < ReportIcons().size() ? QVariant(ReportIcons()[icon]) : QVariant();
    }
    default:
      return {};
  }
}

Qt::ItemFlags ReportTreeModel::flags(const QModelIndex& index) const {
  if (NodeAt(index) == nullptr) return Qt::NoItemFlags;
  return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}

}  // namespace qw
