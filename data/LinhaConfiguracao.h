#pragma once
// The configuration row (TB_CONFIGURACAO) as values.

#include <QString>
#include <optional>

namespace sono::fb {
class FbDataset;
}

namespace sono::data {

struct TLinhaConfiguracao {
  int codigo = 0;              // CFG_CODIGO: always 1
  QString skin;                // CFG_SKIN: the skin's name, "Nenhum" or empty for none
  QString idioma;              // CFG_IDIOMA: the language chosen
  std::optional<int> placa;    // CFG_PLACASONOPAINE: the output device, -1 the system's default
  std::optional<int> buffers;  // CFG_BUFFERSSONOPAINE
  QString guid;                // CFG_GUID: the installation's identifier
  QString versao;              // CFG_VERSAO: the version the last update left

  bool operator==(const TLinhaConfiguracao&) const = default;
};

// The current record of `ds` (the edit buffer while it is edited, so an
// edit not yet saved included); an empty row when `ds` is closed or has no
// row.
TLinhaConfiguracao lerLinhaConfiguracao(fb::FbDataset& ds);
// Writes `linha` into the record of `ds` being edited or inserted: the
// columns whose value it changes.
void gravarLinhaConfiguracao(fb::FbDataset& ds, const TLinhaConfiguracao& linha);

}  // namespace sono::data
