// The report tree as a Qt item model, for the tree view TreeView1: one column, the node's text and
// its icon (the same whether selected or not). Read only.
//
// The model reads the engine's ReportTree in place. While a check run fills or clears the tree the
// model is detached and shows nothing, so that no view looks at nodes being removed; attaching again
// resets the views. A node's row is kept in a table built on attach, so that parent() stays constant
// time even for nodes with a hundred thousand siblings.
#pragma once

#include <QAbstractItemModel>
#include <unordered_map>

#include "engine/report_tree.h"

namespace qw {

class ReportTreeModel : public QAbstractItemModel {
  Q_OBJECT

 public:
  explicit ReportTreeModel(const ReportTree& tree, QObject* parent = nullptr);

  // Shows nothing until Attach; the tree may change meanwhile.
  void Detach();
  // Shows the tree as it is now.
  void Attach();
  bool Attached() const { return attached_; }

  QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override;
  QModelIndex parent(const QModelIndex& child) const override;
  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;

  // The node an index shows (null for the root or a detached model).
  const ReportNode* NodeAt(const QModelIndex& index) const;

 private:
  const ReportTree& tree_;
  bool attached_ = false;
  std::unordered_map<const ReportNode*, int> row_of_;
};

}  // namespace qw
