#pragma once
// A button row (TB_SONOPAINE) as values: what the board, its commands and
// the button editor read of a button, and write back when they make or
// change one.

#include <QString>
#include <optional>
#include <vector>

namespace sono::fb {
class FbDataset;
}

namespace sono::data {

struct TLinhaBotao {
  int codigo = 0;                  // BT_CODIGO
  QString arquivo;                 // BT_ARQUIVO: the sound's file (or the sibling's copy)
  QString descricao;               // BT_DESCRICAO: the caption
  QString loop;                    // BT_LOOP: "S" plays in a loop
  QString atalho;                  // BT_ATALHO: the key, as text
  std::optional<int> vinheta;      // VIN_CODIGO
  int perfil = 0;                  // PBO_CODIGO
  QString tipo;                    // BT_TIPO
  QString arquivoIcone;            // BT_ARQUIVOICONE: empty for no icon
  std::optional<int> indiceIcone;  // BT_INDEXICONE
  std::optional<int> ordem;        // BT_ORDEM: the place on the board

  bool operator==(const TLinhaBotao&) const = default;
};

// The current record of `ds` (the edit buffer while it is edited).
TLinhaBotao lerLinhaBotao(fb::FbDataset& ds);
// Every row of `ds` in its order, read in place (the current record stays
// where it is): one snapshot of a profile's buttons.
std::vector<TLinhaBotao> lerBotoes(const fb::FbDataset& ds);
// Writes `linha` into the record of `ds` being edited or inserted: the
// columns whose value it changes.
void gravarLinhaBotao(fb::FbDataset& ds, const TLinhaBotao& linha);

}  // namespace sono::data
