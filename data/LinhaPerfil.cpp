/*
 * Copies a profile row between the dataset's current record and TLinhaPerfil through the valor
 * helpers: reading takes the edit buffer, and writing changes only the columns whose value
 * differs.
 */
#include "data/LinhaPerfil.h"

#include "data/Campos.h"
#include "data/ValorCampo.h"

namespace sono::data {

TLinhaPerfil lerLinhaPerfil(fb::FbDataset& ds) {
  TLinhaPerfil l;
  l.codigo = valor::inteiro(valor::atual(ds, campos::PBO_CODIGO));
  l.descricao = valor::texto(ds, valor::atual(ds, campos::PBO_DESCRICAO));
  l.tamanho = valor::inteiroOuNulo(valor::atual(ds, campos::PBO_TAMANHO));
  return l;
}

void gravarLinhaPerfil(fb::FbDataset& ds, const TLinhaPerfil& l) {
  valor::escreverChave(ds, campos::PBO_CODIGO, l.codigo);
  valor::escrever(ds, campos::PBO_DESCRICAO, l.descricao);
  valor::escrever(ds, campos::PBO_TAMANHO, l.tamanho);
}

}  // namespace sono::data
