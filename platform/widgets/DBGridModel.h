#pragma once
// The rows of a data source's dataset as a table: one column per grid
// column (a field with its title, width and alignment), the current row's
// edit buffer while it is being edited, and a row indicator in the
// vertical header. Reading a row never moves the dataset; the model
// follows the dataset's signals and never writes to it.

#include <QAbstractTableModel>
#include <QList>
#include <QPointer>
#include <QString>

#include "platform/firebird/FbDataset.h"

namespace sono::widgets {

struct TDBGridColumn {
  QString fieldName;
  QString title;
  int width = 64;
  Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter;
  Qt::Alignment titleAlignment = Qt::AlignLeft | Qt::AlignVCenter;
};

class TDBGridModel : public QAbstractTableModel {
  Q_OBJECT
 public:
  // The indicator of the current row in each state of the dataset.
  static constexpr char16_t kIndicatorBrowse = u'\u25B6';
  static constexpr char16_t kIndicatorEdit = u'I';
  static constexpr char16_t kIndicatorInsert = u'*';

  explicit TDBGridModel(QObject* parent = nullptr);

  void setDataSource(fb::FbDataSource* source);
  fb::FbDataSource* dataSource() const { return source_; }
  fb::FbDataset* dataset() const;
  void setColumns(const QList<TDBGridColumn>& columns);
  const QList<TDBGridColumn>& columns() const { return columns_; }

  // The row the dataset stands on; -1 when it is closed or empty.
  int currentRow() const;

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
  // Column titles can be set (a translation does); nothing else.
  bool setHeaderData(int section, Qt::Orientation orientation, const QVariant& value, int role = Qt::EditRole) override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;

 signals:
  // The dataset's current row, after any change of the dataset.
  void currentRowChanged(int row);

 private:
  void follow();

  QPointer<fb::FbDataSource> source_;
  QList<TDBGridColumn> columns_;
  QList<QMetaObject::Connection> links_;
  int rows_ = 0;
};

}  // namespace sono::widgets
