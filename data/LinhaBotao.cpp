/*
 * Converts between a button row of a dataset and TLinhaBotao values. lerLinhaBotao reads the
 * current record, and lerBotoes reads every row by its index. gravarLinhaBotao writes the values
 * back into the record being edited or inserted. Both readers build their value through
 * montarLinha, which is given the function that fetches a field, so each column is converted the
 * same way whichever reading is used.
 */
#include "data/LinhaBotao.h"

#include "data/Campos.h"
#include "data/ValorCampo.h"

namespace sono::data {

namespace {

// One reading for the current record and for a row read in place.
template <typename Ler>
TLinhaBotao montarLinha(const fb::FbDataset& ds, Ler ler) {
  TLinhaBotao l;
  l.codigo = valor::inteiro(ler(campos::BT_CODIGO));
  l.arquivo = valor::texto(ds, ler(campos::BT_ARQUIVO));
  l.descricao = valor::texto(ds, ler(campos::BT_DESCRICAO));
  l.loop = valor::texto(ds, ler(campos::BT_LOOP));
  l.atalho = valor::texto(ds, ler(campos::BT_ATALHO));
  l.vinheta = valor::inteiroOuNulo(ler(campos::VIN_CODIGO));
  l.perfil = valor::inteiro(ler(campos::PBO_CODIGO));
  l.tipo = valor::texto(ds, ler(campos::BT_TIPO));
  l.arquivoIcone = valor::texto(ds, ler(campos::BT_ARQUIVOICONE));
  l.indiceIcone = valor::inteiroOuNulo(ler(campos::BT_INDEXICONE));
  l.ordem = valor::inteiroOuNulo(ler(campos::BT_ORDEM));
  return l;
}

}  // namespace

TLinhaBotao lerLinhaBotao(fb::FbDataset& ds) {
  return montarLinha(ds, [&ds](QLatin1StringView campo) { return valor::atual(ds, campo); });
}

std::vector<TLinhaBotao> lerBotoes(const fb::FbDataset& ds) {
  std::vector<TLinhaBotao> linhas;
  // An inactive dataset yields an empty vector without asking recordCount; an active one with no
  // rows does too.
  if (!ds.active()) return linhas;
  const int n = ds.recordCount();
  linhas.reserve(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i)
    linhas.push_back(montarLinha(ds, [&ds, i](QLatin1StringView campo) { return valor::daLinha(ds, i, campo); }));
  return linhas;
}

void gravarLinhaBotao(fb::FbDataset& ds, const TLinhaBotao& l) {
  valor::escreverChave(ds, campos::BT_CODIGO, l.codigo);
  valor::escrever(ds, campos::BT_ARQUIVO, l.arquivo);
  valor::escrever(ds, campos::BT_DESCRICAO, l.descricao);
  valor::escrever(ds, campos::BT_LOOP, l.loop);
  valor::escrever(ds, campos::BT_ATALHO, l.atalho);
  valor::escrever(ds, campos::VIN_CODIGO, l.vinheta);
  valor::escreverChave(ds, campos::PBO_CODIGO, l.perfil);
  valor::escrever(ds, campos::BT_TIPO, l.tipo);
  valor::escrever(ds, campos::BT_ARQUIVOICONE, l.arquivoIcone);
  valor::escrever(ds, campos::BT_INDEXICONE, l.indiceIcone);
  valor::escrever(ds, campos::BT_ORDEM, l.ordem);
}

}  // namespace sono::data
