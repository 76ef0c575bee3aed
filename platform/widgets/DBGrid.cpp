/*
 * Puts a TDBGridModel into a QTableView and keeps the view's selection and the dataset's current
 * row in step both ways. The model's currentRowChanged selects the row the dataset stands on. A
 * move made by the operator reaches currentChanged, which moves the dataset, while following_
 * keeps the grid's own selection changes from being sent back. Key, mouse and focus handlers add
 * the delete shortcut and the dropping of untouched new rows.
 */
#include "platform/widgets/DBGrid.h"

#include <QApplication>
#include <QFocusEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QStyleOptionViewItem>

#include "platform/widgets/Dialogs.h"
#include "platform/widgets/FieldLink.h"

namespace sono::widgets {

using fb::DatasetState;

namespace {
// Pixel sizes: the vertical header serves as the row indicator column, and every row has one fixed
// height.
constexpr int kIndicatorWidth = 12;
constexpr int kRowHeight = 18;
}  // namespace

TDBGrid::TDBGrid(QWidget* parent) : QTableView(parent), model_(new TDBGridModel(this)) {
  setModel(model_);
  setSelectionBehavior(QAbstractItemView::SelectRows);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setTabKeyNavigation(true);
  setShowGrid(true);
  setWordWrap(false);
  setCornerButtonEnabled(false);
  horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
  horizontalHeader()->setSectionsMovable(false);
  horizontalHeader()->setHighlightSections(false);
  verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  verticalHeader()->setDefaultSectionSize(kRowHeight);
  verticalHeader()->setMinimumSectionSize(kRowHeight);
  verticalHeader()->setFixedWidth(kIndicatorWidth);
  verticalHeader()->setHighlightSections(false);
  connect(model_, &TDBGridModel::currentRowChanged, this, &TDBGrid::showCurrentRow);
  // A model reset resets the section sizes, so the column widths are applied again after each one.
  connect(model_, &QAbstractItemModel::modelReset, this, &TDBGrid::applyWidths);
}

void TDBGrid::setDataSource(fb::FbDataSource* source) { model_->setDataSource(source); }

void TDBGrid::setColumns(const QList<TDBGridColumn>& columns) {
  model_->setColumns(columns);
  applyWidths();
}

void TDBGrid::applyWidths() {
  const QList<TDBGridColumn>& c = model_->columns();
  for (int i = 0; i < c.size(); ++i) setColumnWidth(i, c[i].width);
}

void TDBGrid::showCurrentRow(int row) {
  if (!selectionModel()) return;
  // Marks the selection change as the grid's own, so currentChanged does not move the dataset back
  // to it.
  following_ = true;
  if (row < 0) {
    selectionModel()->clear();
  } else {
    const QModelIndex at = model_->index(row, qMax(0, currentIndex().column()));
    // Set only when something differs, to avoid another round of change signals.
    if (currentIndex() != at || !selectionModel()->isRowSelected(row, {}))
      selectionModel()->setCurrentIndex(at, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    scrollTo(at);
  }
  following_ = false;
}

void TDBGrid::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
  QTableView::currentChanged(current, previous);
  // Ignored when it comes from showCurrentRow, is invalid or is already the dataset's row.
  if (following_ || !current.isValid() || current.row() == model_->currentRow()) return;
  moveDatasetTo(current.row());
}

void TDBGrid::moveDatasetTo(int row) {
  fb::FbDataset* ds = model_->dataset();
  if (!ds || !ds->active()) return;
  try {
    int target = row;
    const DatasetState s = ds->state();
    if ((s == DatasetState::Edit || s == DatasetState::Insert) && !ds->modified()) {
      // Nothing was typed into the row being left: it is dropped, not
      // saved (a new row leaves the list, so the rows after it move up).
      const int at = ds->recNo() - 1;
      ds->cancel();
      // For example, a new row at recNo 3 (at = 2) is dropped when row 5 (target 4) is clicked:
      // the rows after it move up, so target becomes 3. A click on row 1 (target 0) is not
      // shifted.
      if (s == DatasetState::Insert && at < target) --target;
    }
    // A row with changes typed into it is posted by the move.
    ds->setRecNo(target + 1);
  } catch (const std::exception& e) {
    dialogs::showException(e, this);
  }
  // Reselects the row the dataset really stands on, including after a failure.
  showCurrentRow(model_->currentRow());
}

void TDBGrid::keyPressEvent(QKeyEvent* e) {
  // Only Ctrl+Del deletes; a plain Delete goes on to the table view.
  if (e->key() == Qt::Key_Delete && (e->modifiers() & Qt::ControlModifier)) {
    deleteCurrentRecord();
    e->accept();
    return;
  }
  QTableView::keyPressEvent(e);
}

void TDBGrid::mousePressEvent(QMouseEvent* e) {
  // A click below the last row selects nothing: the current row stays
  // shown as it is.
  if (!indexAt(e->position().toPoint()).isValid()) {
    setFocus(Qt::MouseFocusReason);
    e->accept();
    return;
  }
  QTableView::mousePressEvent(e);
}

bool TDBGrid::deleteCurrentRecord() {
  fb::FbDataset* ds = model_->dataset();
  if (!ds || !ds->active() || ds->isEmpty()) return false;
  if (confirmDelete_) {
    dialogs::Request r;
    r.kind = dialogs::Kind::Confirmation;
    r.caption = dialogs::standardText(dialogs::StandardText::ConfirmCaption);
    r.text = dialogs::standardText(dialogs::StandardText::DeleteRecordQuestion);
    r.buttons = dialogs::Ok | dialogs::Cancel;
    // Anything but OK, closing the box included, keeps the row.
    if (dialogs::ask(r, this).button != dialogs::Ok) return false;
  }
  try {
    ds->deleteRecord();
  } catch (const std::exception& e) {
    dialogs::showException(e, this);
    return false;
  }
  // Emitted only after the delete succeeded.
  emit recordDeleted();
  return true;
}

bool TDBGrid::editsTheSameRow(QWidget* w) const {
  // Walks up from the focused widget toward the window, and the first ancestor with a direct
  // TFieldLink child decides. The data-aware edits create their links as such children. The window
  // itself is not checked.
  for (; w && w != window(); w = w->parentWidget()) {
    if (auto* link = w->findChild<TFieldLink*>(QString(), Qt::FindDirectChildrenOnly))
      return link->dataSource() == dataSource();
  }
  return false;
}

void TDBGrid::focusOutEvent(QFocusEvent* e) {
  QTableView::focusOutEvent(e);
  fb::FbDataset* ds = model_->dataset();
  // Acts only on an untouched new row, and only when the option is on.
  if (!cancelOnExit_ || !ds || ds->state() != DatasetState::Insert || ds->modified()) return;
  // Another window taking the focus (a message box, a menu) does not leave
  // the row; neither does a control of this window that edits it.
  if (e->reason() == Qt::ActiveWindowFocusReason || e->reason() == Qt::PopupFocusReason) return;
  QWidget* next = QApplication::focusWidget();
  // No focused widget, or one in another window, keeps the row.
  if (!next || next->window() != window() || editsTheSameRow(next)) return;
  try {
    ds->cancel();
  } catch (const std::exception& ex) {
    dialogs::showException(ex, this);
  }
}

void TDBGrid::initViewItemOption(QStyleOptionViewItem* option) const {
  QTableView::initViewItemOption(option);
  // The selected row is drawn as selected when the grid is not focused too.
  option->state |= QStyle::State_Active;
}

}  // namespace sono::widgets
