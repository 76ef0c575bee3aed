/*
 * Reads and writes the installation's client identifier and version in Tb_Configuracao. Both fresh
 * reads go through lerEm on a given connection and transaction: either the data module's main
 * pair, or a private pair copied from its settings and opened and closed around the read. Writing
 * updates the identifier, commits retaining and reads the value back, while identificacaoCarregada
 * takes both values from the data module's already open table without a query.
 */
#include "update/Identificacao.h"

#include "data/DM_Sonopaine.h"
#include "data/LinhaConfiguracao.h"
#include "platform/firebird/FbDatabase.h"
#include "platform/firebird/FbStatement.h"
#include "platform/firebird/FbTransaction.h"
#include "platform/text/CodePage.h"
#include "update/Protocolo.h"

namespace sono::update {

namespace {

Identificacao lerEm(fb::FbDatabase& db, fb::FbTransaction& tra) {
  fb::FbStatement q(db, tra, "SELECT Cfg_Guid, Cfg_Versao FROM Tb_Configuracao", false);
  q.execute();
  Identificacao id;
  // With no row, both fields stay empty; otherwise only the first row counts, decoded in the
  // connection's code page.
  if (q.rows().isEmpty()) return id;
  const int cp = db.codePage();
  id.guid = text::fromAnsi(q.rows().first().value(0).toBytes(), cp);
  id.versao = text::fromAnsi(q.rows().first().value(1).toBytes(), cp);
  return id;
}

}  // namespace

Identificacao lerIdentificacao(TDM& dm) { return lerEm(*dm.DB_Audio, *dm.Trans_Audio); }

Identificacao lerIdentificacaoAvulsa(TDM& dm) {
  fb::FbDatabase db;
  fb::FbTransaction tra;
  db.setDatabaseName(dm.DB_Audio->databaseName());
  db.setParams(dm.DB_Audio->params());
  db.setSqlDialect(dm.DB_Audio->sqlDialect());
  db.setCodePage(dm.DB_Audio->codePage());
  // The same wait limit as the data module's own requests, so a server that does not answer ends
  // the read with an error instead of hanging.
  db.setCallTimeout(TDM::kLimiteEsperaMs);
  db.setKeepEventsFlowing(true);
  db.setDefaultTransaction(&tra);
  tra.setDefaultDatabase(&db);
  db.open();
  const Identificacao id = lerEm(db, tra);
  db.close();
  return id;
}

QString gravarIdentificacao(TDM& dm, const QString& identificador) {
  const int cp = dm.DB_Audio->codePage();
  {
    fb::FbStatement u(*dm.DB_Audio, *dm.Trans_Audio,
                      "UPDATE Tb_Configuracao SET Cfg_Guid = " + literalSql(text::toAnsi(identificador, cp)), false);
    u.execute();
  }
  // Commit retaining makes the update durable yet keeps the transaction usable for the read back
  // below.
  dm.Trans_Audio->commitRetaining();
  fb::FbStatement q(*dm.DB_Audio, *dm.Trans_Audio, "SELECT Cfg_Guid FROM Tb_Configuracao", false);
  q.execute();
  return q.rows().isEmpty() ? QString() : text::fromAnsi(q.rows().first().value(0).toBytes(), cp);
}

Identificacao identificacaoCarregada(TDM& dm) {
  Identificacao id;
  // A closed or empty table gives both fields empty.
  if (!dm.TB_Configuracao->active() || dm.TB_Configuracao->isEmpty()) return id;
  const data::TLinhaConfiguracao c = data::lerLinhaConfiguracao(*dm.TB_Configuracao);
  id.guid = c.guid;
  id.versao = c.versao;
  return id;
}

}  // namespace sono::update
