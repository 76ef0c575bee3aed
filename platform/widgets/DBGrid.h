#pragma once
// A data grid over a data source: column titles, a row indicator (the
// current row, and whether it is being edited or is new), resizable
// columns, column and row lines, the Tab key moving inside the grid, and
// the current row's whole line shown selected whether or not the grid has
// the focus. The grid never edits in place. Moving in it moves the
// dataset's current row; a row with changes typed into it is posted first,
// one without is dropped.
//
// Ctrl+Del deletes the current row after the standard question "Delete
// record?" (OK / Cancel). An untouched new row is dropped when the focus
// leaves the grid for a control of the same window that does not edit that
// row (the name field of a new row keeps it; a message box does too).

#include <QTableView>

#include "platform/firebird/FbDataset.h"
#include "platform/widgets/DBGridModel.h"

namespace sono::widgets {

class TDBGrid : public QTableView {
  Q_OBJECT
 public:
  explicit TDBGrid(QWidget* parent = nullptr);

  void setDataSource(fb::FbDataSource* source);
  fb::FbDataSource* dataSource() const { return model_->dataSource(); }
  // The columns shown, with their widths; the widths stay when rows come
  // and go.
  void setColumns(const QList<TDBGridColumn>& columns);
  TDBGridModel* gridModel() const { return model_; }

  // Ctrl+Del asks first (on by default).
  void setConfirmDelete(bool on) { confirmDelete_ = on; }
  bool confirmDelete() const { return confirmDelete_; }
  // An untouched new row is dropped when the grid is left (on by default).
  void setCancelOnExit(bool on) { cancelOnExit_ = on; }
  bool cancelOnExit() const { return cancelOnExit_; }

  // What Ctrl+Del does: the question (when asked for), then the delete of
  // the current row; a failure is reported. True when the row was deleted.
  bool deleteCurrentRecord();

 signals:
  // A row was deleted by Ctrl+Del.
  void recordDeleted();

 protected:
  void keyPressEvent(QKeyEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void focusOutEvent(QFocusEvent* e) override;
  void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
  void initViewItemOption(QStyleOptionViewItem* option) const override;

 private:
  void showCurrentRow(int row);
  void moveDatasetTo(int row);
  void applyWidths();
  bool editsTheSameRow(QWidget* w) const;

  TDBGridModel* model_;
  bool following_ = false;
  bool confirmDelete_ = true;
  bool cancelOnExit_ = true;
};

}  // namespace sono::widgets
