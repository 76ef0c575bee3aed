/*
 * Binds a control to one field of a data source's dataset. It relays the source's state, data and
 * scroll signals as changed(). Every read or write looks the field up by name again, so a missing
 * field or a closed dataset makes the link inactive instead of failing.
 */
#include "platform/widgets/FieldLink.h"

namespace sono::widgets {

TFieldLink::TFieldLink(QObject* parent) : QObject(parent) {}

void TFieldLink::setDataSource(fb::FbDataSource* source) {
  // Drops the old source's connections so it no longer triggers changed().
  for (const auto& c : links_) disconnect(c);
  links_.clear();
  source_ = source;
  if (source) {
    links_ << connect(source, &fb::FbDataSource::stateChanged, this, &TFieldLink::changed)
           << connect(source, &fb::FbDataSource::dataChanged, this, &TFieldLink::changed)
           << connect(source, &fb::FbDataSource::scrolled, this, &TFieldLink::changed);
  }
  // Emitted even when the source is null, so the control clears its display.
  emit changed();
}

void TFieldLink::setFieldName(const QString& name) {
  field_ = name;
  emit changed();
}

fb::FbDataset* TFieldLink::dataset() const { return source_ ? source_->dataset() : nullptr; }

bool TFieldLink::active() const {
  const fb::FbDataset* ds = dataset();
  // fieldIndex() gives a negative value when the dataset has no field of that name.
  return ds && ds->active() && ds->fieldIndex(field_) >= 0;
}

bool TFieldLink::editing() const {
  const fb::FbDataset* ds = dataset();
  return ds && (ds->state() == fb::DatasetState::Edit || ds->state() == fb::DatasetState::Insert);
}

QString TFieldLink::text() const {
  if (!active()) return {};
  return dataset()->field(dataset()->fieldIndex(field_)).asString();
}

int TFieldLink::size() const {
  if (!active()) return 0;
  const fb::FbColumn& c = dataset()->column(dataset()->fieldIndex(field_));
  return c.isText() ? int(c.length) : 0;
}

bool TFieldLink::edit() {
  if (!active()) return false;
  // The state is checked again because edit() may leave the dataset outside Edit and Insert.
  if (!editing()) dataset()->edit();
  return editing();
}

bool TFieldLink::setText(const QString& text) {
  if (!edit()) return false;
  dataset()->field(dataset()->fieldIndex(field_)).setString(text);
  return true;
}

}  // namespace sono::widgets
