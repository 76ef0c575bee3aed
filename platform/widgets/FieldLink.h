#pragma once
// What a data-aware control holds: a data source and the name of one field
// of its dataset. The control shows the field of the current row (or of the
// edit buffer while editing), and writes to it, putting the dataset into
// edit first when it is browsing.

#include <QObject>
#include <QPointer>
#include <QString>

#include "platform/firebird/FbDataset.h"

namespace sono::widgets {

class TFieldLink : public QObject {
  Q_OBJECT
 public:
  explicit TFieldLink(QObject* parent = nullptr);

  void setDataSource(fb::FbDataSource* source);
  fb::FbDataSource* dataSource() const { return source_; }
  void setFieldName(const QString& name);
  const QString& fieldName() const { return field_; }

  // The dataset, when the source has one.
  fb::FbDataset* dataset() const;
  // The dataset is open and has the field.
  bool active() const;
  // The dataset is being edited or a new row is being inserted.
  bool editing() const;
  // The field's text; empty when not active.
  QString text() const;
  // Bytes the field's column holds; 0 for a column that is not text.
  int size() const;

  // Puts the dataset into edit when it is browsing. False when it is not
  // active (and so cannot be edited).
  bool edit();
  // edit(), then the field takes `text` (an empty text is null).
  bool setText(const QString& text);

 signals:
  // The row, the state or a value changed: the control shows it again.
  void changed();

 private:
  QPointer<fb::FbDataSource> source_;
  QString field_;
  QList<QMetaObject::Connection> links_;
};

}  // namespace sono::widgets
