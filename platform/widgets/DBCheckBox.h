#pragma once
// A check box bound to a field of a data source: checked while the field
// holds the checked value (without regard to case), and a click writes the
// checked or the unchecked value, putting the dataset into edit.

#include <QCheckBox>

#include "platform/widgets/FieldLink.h"

namespace sono::widgets {

class TDBCheckBox : public QCheckBox {
  Q_OBJECT
 public:
  explicit TDBCheckBox(QWidget* parent = nullptr);

  void setDataSource(fb::FbDataSource* source, const QString& field);
  void setValueChecked(const QString& v) { checked_ = v; }
  void setValueUnchecked(const QString& v) { unchecked_ = v; }
  const QString& valueChecked() const { return checked_; }
  const QString& valueUnchecked() const { return unchecked_; }
  TFieldLink* link() const { return link_; }

 private:
  void mostrar();
  void clicado(bool marcado);

  TFieldLink* link_;
  QString checked_ = QStringLiteral("True");
  QString unchecked_ = QStringLiteral("False");
  bool escrevendo_ = false;
};

}  // namespace sono::widgets
