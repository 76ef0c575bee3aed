/*
 * Column accessors shared by the row readers and writers. Lookups by name yield null, or write
 * nothing, for a column the dataset lacks. Writes compare with the record first, so unchanged
 * columns keep their stored bytes and null.
 */
#include "data/ValorCampo.h"

#include "platform/text/CodePage.h"

namespace sono::data::valor {

fb::FbValue atual(fb::FbDataset& ds, QLatin1StringView campo) {
  const int i = ds.fieldIndex(QString(campo));
  // A closed dataset has no current record, so it reads null rather than a field value.
  if (i < 0 || !ds.active()) return {};
  return ds.field(i).value();
}

fb::FbValue daLinha(const fb::FbDataset& ds, int linha, QLatin1StringView campo) {
  return ds.rowValue(linha, ds.fieldIndex(QString(campo)));
}

QString texto(const fb::FbDataset& ds, const fb::FbValue& v) { return text::fromAnsi(v.toBytes(), ds.codePage()); }

int inteiro(const fb::FbValue& v) { return static_cast<int>(v.toInteger()); }

std::optional<int> inteiroOuNulo(const fb::FbValue& v) {
  if (v.isNull()) return std::nullopt;
  return inteiro(v);
}

void escrever(fb::FbDataset& ds, QLatin1StringView campo, const QString& t) {
  const int i = ds.fieldIndex(QString(campo));
  if (i < 0) return;
  fb::FbField f = ds.field(i);
  // A value is set only when it reads differently, so a text equal to what is held leaves the
  // field untouched.
  if (f.asString() != t) f.setString(t);
}

void escrever(fb::FbDataset& ds, QLatin1StringView campo, const std::optional<int>& n) {
  const int i = ds.fieldIndex(QString(campo));
  if (i < 0) return;
  fb::FbField f = ds.field(i);
  // Example: a null column against nullopt compares equal and is not written; 5 over 5 likewise; 5
  // over null is set.
  if (inteiroOuNulo(f.value()) == n) return;
  if (n)
    f.setInteger(*n);
  else
    f.clear();
}

void escreverChave(fb::FbDataset& ds, QLatin1StringView campo, int n) {
  const int i = ds.fieldIndex(QString(campo));
  if (i < 0) return;
  fb::FbField f = ds.field(i);
  if (f.asInteger() != n) f.setInteger(n);
}

}  // namespace sono::data::valor
