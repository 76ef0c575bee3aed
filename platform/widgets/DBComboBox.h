#pragma once
// A drop-down list of fixed items bound to a field of a data source, with
// no free typing: it shows the item equal to the field's text (none when no
// item is), and a pick writes the item's text, putting the dataset into
// edit.

#include <QComboBox>

#include "platform/widgets/FieldLink.h"

namespace sono::widgets {

class TDBComboBox : public QComboBox {
  Q_OBJECT
 public:
  explicit TDBComboBox(QWidget* parent = nullptr);

  void setDataSource(fb::FbDataSource* source, const QString& field);
  TFieldLink* link() const { return link_; }

 private:
  void mostrar();
  void escolhido(int index);

  TFieldLink* link_;
  bool escrevendo_ = false;
};

}  // namespace sono::widgets
