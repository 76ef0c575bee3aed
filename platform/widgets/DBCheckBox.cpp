/*
 * Keeps the check box and its field in step through a TFieldLink. The link's changed signal
 * redraws the box, and a click writes the checked or unchecked value back through the link.
 */
#include "platform/widgets/DBCheckBox.h"

namespace sono::widgets {

TDBCheckBox::TDBCheckBox(QWidget* parent) : QCheckBox(parent), link_(new TFieldLink(this)) {
  connect(link_, &TFieldLink::changed, this, &TDBCheckBox::mostrar);
  connect(this, &QAbstractButton::clicked, this, &TDBCheckBox::clicado);
}

void TDBCheckBox::setDataSource(fb::FbDataSource* source, const QString& field) {
  link_->setFieldName(field);
  link_->setDataSource(source);
}

void TDBCheckBox::mostrar() {
  // Skipped during the box's own write, so the change signal that write raises does not redraw the
  // box mid-click.
  if (escrevendo_) return;
  setEnabled(link_->active());
  // The default "True" also checks on "TRUE"; any other text, empty included, leaves the box
  // unchecked.
  setChecked(link_->text().compare(checked_, Qt::CaseInsensitive) == 0);
}

void TDBCheckBox::clicado(bool marcado) {
  escrevendo_ = true;
  const bool ok = link_->setText(marcado ? checked_ : unchecked_);
  escrevendo_ = false;
  // A refused write puts the box back to what the field holds.
  if (!ok) mostrar();
}

}  // namespace sono::widgets
