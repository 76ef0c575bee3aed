#pragma once
// Reading and writing one column of a dataset's record for the row types.
// A column the dataset lacks reads null (an older or foreign database may
// lack one) and is not written. Texts go through the database's code page;
// an empty text is stored as null, as the data layer stores it.

#include <QString>
#include <optional>

#include "platform/firebird/FbDataset.h"

namespace sono::data::valor {

// Column `campo` of the current record (the edit buffer while editing);
// null without a current record.
fb::FbValue atual(fb::FbDataset& ds, QLatin1StringView campo);
// Column `campo` of row `linha` (0-based), read in place.
fb::FbValue daLinha(const fb::FbDataset& ds, int linha, QLatin1StringView campo);

QString texto(const fb::FbDataset& ds, const fb::FbValue& v);
// Null reads 0.
int inteiro(const fb::FbValue& v);
// Null stays null.
std::optional<int> inteiroOuNulo(const fb::FbValue& v);

// Writes into the record being edited only what differs from what it
// holds: a column the row leaves as read is not touched (its stored bytes
// and its null stay as they are).
void escrever(fb::FbDataset& ds, QLatin1StringView campo, const QString& texto);
void escrever(fb::FbDataset& ds, QLatin1StringView campo, const std::optional<int>& inteiro);
// A key: 0 over a null is left null.
void escreverChave(fb::FbDataset& ds, QLatin1StringView campo, int inteiro);

}  // namespace sono::data::valor
