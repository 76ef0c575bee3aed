/*
 * Mirrors a text field in a line edit through a TFieldLink: the link's changed signal redraws the
 * edit, and each edit by the operator is written back at once.
 */
#include "platform/widgets/DBEdit.h"

namespace sono::widgets {

TDBEdit::TDBEdit(QWidget* parent) : QLineEdit(parent), link_(new TFieldLink(this)) {
  connect(link_, &TFieldLink::changed, this, &TDBEdit::mostrar);
  connect(this, &QLineEdit::textEdited, this, &TDBEdit::digitado);
  // Shows the edit read-only until a source is set.
  mostrar();
}

void TDBEdit::setDataSource(fb::FbDataSource* source, const QString& field) {
  escrevendo_ = true;
  link_->setFieldName(field);
  escrevendo_ = false;
  link_->setDataSource(source);
}

void TDBEdit::mostrar() {
  if (escrevendo_) return;
  const bool ativo = link_->active();
  setReadOnly(!ativo);
  const int tamanho = link_->size();
  // A size of zero or less (size unknown) falls back to 32767, QLineEdit's own maximum.
  setMaxLength(tamanho > 0 ? tamanho : 32767);
  const QString t = link_->text();
  // Set only when different, because setText moves the cursor to the end while the operator is
  // typing.
  if (t != text()) setText(t);
}

void TDBEdit::digitado(const QString& t) {
  escrevendo_ = true;
  // textEdited fires only for the operator's edits, not for setText, so showing the field never
  // writes it back.
  const bool ok = link_->setText(t);
  escrevendo_ = false;
  if (!ok) mostrar();
}

}  // namespace sono::widgets
