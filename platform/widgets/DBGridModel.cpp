/*
 * Shows a data source's dataset as a flat table whose row count is cached in rows_ and kept up by
 * follow(). Data, header and alignment are read straight from the dataset on each call.
 * setDataSource and setColumns reset the model; follow answers the source's state, scroll and data
 * signals with row inserts or removes and full repaints. Every path ends by emitting
 * currentRowChanged, which the grid uses to reselect.
 */
#include "platform/widgets/DBGridModel.h"

#include "platform/text/CodePage.h"

namespace sono::widgets {

using fb::DatasetState;

TDBGridModel::TDBGridModel(QObject* parent) : QAbstractTableModel(parent) {}

fb::FbDataset* TDBGridModel::dataset() const { return source_ ? source_->dataset() : nullptr; }

void TDBGridModel::setDataSource(fb::FbDataSource* source) {
  for (const auto& c : links_) disconnect(c);
  links_.clear();
  // The source changes inside a reset, and rows_ is taken again from recordCount: zero while
  // closed.
  beginResetModel();
  source_ = source;
  const fb::FbDataset* ds = dataset();
  rows_ = ds && ds->active() ? ds->recordCount() : 0;
  endResetModel();
  if (source) {
    for (auto signal : {&fb::FbDataSource::stateChanged, &fb::FbDataSource::scrolled, &fb::FbDataSource::dataChanged})
      links_ << connect(source, signal, this, &TDBGridModel::follow);
  }
  // The view reselects the dataset's row after the reset.
  emit currentRowChanged(currentRow());
}

void TDBGridModel::setColumns(const QList<TDBGridColumn>& columns) {
  beginResetModel();
  columns_ = columns;
  endResetModel();
  emit currentRowChanged(currentRow());
}

int TDBGridModel::currentRow() const {
  const fb::FbDataset* ds = dataset();
  if (!ds || !ds->active() || ds->isEmpty()) return -1;
  // recNo 1 is row 0.
  return ds->recNo() - 1;
}

void TDBGridModel::follow() {
  const fb::FbDataset* ds = dataset();
  const int n = ds && ds->active() ? ds->recordCount() : 0;
  // Rows come and go one at a time (a new row, a delete) or all at once
  // (open, close); every row is told to show itself again below, so where
  // they are reported to come or go does not matter, only how many.
  if (n > rows_) {
    // For example, rows_ 5 and n 6 report row 5 inserted.
    beginInsertRows({}, rows_, n - 1);
    rows_ = n;
    endInsertRows();
  } else if (n < rows_) {
    // For example, rows_ 6 and n 5 report row 5 removed.
    beginRemoveRows({}, n, rows_ - 1);
    rows_ = n;
    endRemoveRows();
  }
  if (rows_ > 0) {
    // Every cell is repainted, since an edit, a cancel or a scroll can change any row's content.
    if (!columns_.isEmpty()) emit dataChanged(index(0, 0), index(rows_ - 1, int(columns_.size()) - 1));
    // The indicator column repaints because the current row or the state may have moved.
    emit headerDataChanged(Qt::Vertical, 0, rows_ - 1);
  }
  emit currentRowChanged(currentRow());
}

// The table is flat: a valid parent has no rows.
int TDBGridModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : rows_; }

int TDBGridModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(columns_.size()); }

QVariant TDBGridModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.column() >= columns_.size()) return {};
  const TDBGridColumn& c = columns_[index.column()];
  // Alignment is given even without a dataset.
  if (role == Qt::TextAlignmentRole) return QVariant::fromValue(c.alignment);
  if (role != Qt::DisplayRole) return {};
  const fb::FbDataset* ds = dataset();
  if (!ds || index.row() >= rows_) return {};
  const int field = ds->fieldIndex(c.fieldName);
  // A column naming an unknown field shows empty cells.
  if (field < 0) return {};
  const fb::FbValue v = ds->rowValue(index.row(), field);
  if (v.isNull()) return QString();
  // Integers are printed in decimal; any other value is decoded from its bytes by the dataset's
  // code page.
  if (v.isInteger()) return QString::number(v.toInteger());
  return text::fromAnsi(v.toBytes(), ds->codePage());
}

QVariant TDBGridModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation == Qt::Horizontal) {
    if (section < 0 || section >= columns_.size()) return {};
    if (role == Qt::DisplayRole) return columns_[section].title;
    if (role == Qt::TextAlignmentRole) return QVariant::fromValue(columns_[section].titleAlignment);
    return {};
  }
  if (role == Qt::TextAlignmentRole) return QVariant::fromValue(Qt::AlignCenter);
  if (role != Qt::DisplayRole) return {};
  // Only the current row carries an indicator; every other row's is blank.
  if (section != currentRow()) return QString();
  switch (dataset()->state()) {
    case DatasetState::Edit:
      return QString(QChar(kIndicatorEdit));
    case DatasetState::Insert:
      return QString(QChar(kIndicatorInsert));
    default:
      return QString(QChar(kIndicatorBrowse));
  }
}

bool TDBGridModel::setHeaderData(int section, Qt::Orientation orientation, const QVariant& value, int role) {
  if (orientation != Qt::Horizontal || section < 0 || section >= columns_.size()) return false;
  // Only title text can be changed, and only for horizontal sections.
  if (role != Qt::EditRole && role != Qt::DisplayRole) return false;
  columns_[section].title = value.toString();
  emit headerDataChanged(Qt::Horizontal, section, section);
  return true;
}

Qt::ItemFlags TDBGridModel::flags(const QModelIndex& index) const {
  if (!index.isValid()) return Qt::NoItemFlags;
  // Never editable: the grid only selects.
  return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}

}  // namespace sono::widgets
