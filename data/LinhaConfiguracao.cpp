/*
 * Converts the configuration row between the current record of a dataset and TLinhaConfiguracao.
 * lerLinhaConfiguracao reads the row's seven columns from the current record, and
 * gravarLinhaConfiguracao writes them back into the record being edited or inserted.
 */
#include "data/LinhaConfiguracao.h"

#include "data/Campos.h"
#include "data/ValorCampo.h"

namespace sono::data {

TLinhaConfiguracao lerLinhaConfiguracao(fb::FbDataset& ds) {
  TLinhaConfiguracao l;
  l.codigo = valor::inteiro(valor::atual(ds, campos::CFG_CODIGO));
  l.skin = valor::texto(ds, valor::atual(ds, campos::CFG_SKIN));
  l.idioma = valor::texto(ds, valor::atual(ds, campos::CFG_IDIOMA));
  l.placa = valor::inteiroOuNulo(valor::atual(ds, campos::CFG_PLACASONOPAINE));
  l.buffers = valor::inteiroOuNulo(valor::atual(ds, campos::CFG_BUFFERSSONOPAINE));
  l.guid = valor::texto(ds, valor::atual(ds, campos::CFG_GUID));
  l.versao = valor::texto(ds, valor::atual(ds, campos::CFG_VERSAO));
  return l;
}

void gravarLinhaConfiguracao(fb::FbDataset& ds, const TLinhaConfiguracao& l) {
  // CFG_CODIGO goes through escreverChave, as the button row's key columns do, and the six other
  // columns go through escrever.
  valor::escreverChave(ds, campos::CFG_CODIGO, l.codigo);
  valor::escrever(ds, campos::CFG_SKIN, l.skin);
  valor::escrever(ds, campos::CFG_IDIOMA, l.idioma);
  valor::escrever(ds, campos::CFG_PLACASONOPAINE, l.placa);
  valor::escrever(ds, campos::CFG_BUFFERSSONOPAINE, l.buffers);
  valor::escrever(ds, campos::CFG_GUID, l.guid);
  valor::escrever(ds, campos::CFG_VERSAO, l.versao);
}

}  // namespace sono::data
