#pragma once
// An edit bound to a text field of a data source: it shows the field and
// writes what the operator types into it, putting the dataset into edit.
// It takes no more characters than the column holds, and is read-only while
// the dataset is closed.

#include <QLineEdit>

#include "platform/widgets/FieldLink.h"

namespace sono::widgets {

class TDBEdit : public QLineEdit {
  Q_OBJECT
 public:
  explicit TDBEdit(QWidget* parent = nullptr);

  void setDataSource(fb::FbDataSource* source, const QString& field);
  TFieldLink* link() const { return link_; }

 private:
  void mostrar();
  void digitado(const QString& text);

  TFieldLink* link_;
  bool escrevendo_ = false;
};

}  // namespace sono::widgets
