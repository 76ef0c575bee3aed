/*
 * Shows a field's text as the selected item of a fixed list and writes back the item the operator
 * picks. A TFieldLink carries both directions: its changed signal redraws, and activated writes.
 */
#include "platform/widgets/DBComboBox.h"

namespace sono::widgets {

TDBComboBox::TDBComboBox(QWidget* parent) : QComboBox(parent), link_(new TFieldLink(this)) {
  setEditable(false);
  connect(link_, &TFieldLink::changed, this, &TDBComboBox::mostrar);
  connect(this, &QComboBox::activated, this, &TDBComboBox::escolhido);
}

void TDBComboBox::setDataSource(fb::FbDataSource* source, const QString& field) {
  link_->setFieldName(field);
  link_->setDataSource(source);
}

void TDBComboBox::mostrar() {
  if (escrevendo_) return;
  setEnabled(link_->active());
  const QString t = link_->text();
  // Empty text selects nothing; text matching no item also gives -1 from findText, so nothing is
  // selected.
  setCurrentIndex(t.isEmpty() ? -1 : findText(t));
}

void TDBComboBox::escolhido(int index) {
  escrevendo_ = true;
  // Index -1 fails before any write, and the display is refreshed below.
  const bool ok = index >= 0 && link_->setText(itemText(index));
  escrevendo_ = false;
  if (!ok) mostrar();
}

}  // namespace sono::widgets
