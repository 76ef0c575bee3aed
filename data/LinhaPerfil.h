#pragma once
// A profile row (TB_PERFILBOTOES) as values.

#include <QString>
#include <optional>

namespace sono::fb {
class FbDataset;
}

namespace sono::data {

struct TLinhaPerfil {
  int codigo = 0;              // PBO_CODIGO
  QString descricao;           // PBO_DESCRICAO: the name in the profile list
  std::optional<int> tamanho;  // PBO_TAMANHO: the buttons' size (0 or null: as many as fit)

  bool operator==(const TLinhaPerfil&) const = default;
};

// The current record of `ds` (the edit buffer while it is edited); an
// empty row when `ds` is closed or has no rows.
TLinhaPerfil lerLinhaPerfil(fb::FbDataset& ds);
// Writes `linha` into the record of `ds` being edited or inserted: the
// columns whose value it changes.
void gravarLinhaPerfil(fb::FbDataset& ds, const TLinhaPerfil& linha);

}  // namespace sono::data
