/*
 * Moves a button within its profile's board order. It checks the system catalog for the two
 * ordering procedures and computes the new order in memory. Where those procedures are absent, it
 * renumbers the rows with one update per changed row, in a transaction of its own.
 */
#include "data/OrdemBotoes.h"

#include "platform/firebird/FbDatabase.h"
#include "platform/firebird/FbStatement.h"
#include "platform/firebird/FbTransaction.h"

namespace sono::data {

bool temProcedimentosOrdem(fb::FbDatabase& db) {
  fb::FbStatement st(db, *db.defaultTransaction(),
                     "SELECT COUNT(*) FROM RDB$PROCEDURES WHERE RDB$PROCEDURE_NAME IN "
                     "('SP_ALTERA_ORDEM_SONOPAINE', 'SP_REORDENAR_SONOPAINE')");
  st.execute();
  // COUNT(*) yields one row, and only 2 means both procedure names were found.
  return !st.rows().isEmpty() && st.rows().first().value(0).toInteger() == 2;
}

QList<int> ordemAposMover(const QList<int>& codigos, int codigo, int lugar) {
  const qsizetype de = codigos.indexOf(codigo);
  if (de < 0 || lugar < 1) return codigos;
  QList<int> ordem = codigos;
  ordem.removeAt(de);
  // Example: codigos {10,20,30,40}, moving 40 to lugar 2: removal gives {10,20,30}, and insertion
  // at index 1 gives {10,40,20,30}. A lugar of 9 is clamped to index 3, the end.
  ordem.insert(qMin<qsizetype>(lugar - 1, ordem.size()), codigo);
  return ordem;
}

void moverBotaoSemProcedimentos(fb::FbDatabase& db, int perfil, int codigo, int lugar) {
  fb::FbTransaction tra;
  tra.setDefaultDatabase(&db);
  tra.setParams({QStringLiteral("read_committed"), QStringLiteral("rec_version"), QStringLiteral("nowait")});
  // Whatever goes wrong before the commit leaves the profile as it was.
  tra.setDefaultAction(fb::FbTransaction::Action::Rollback);

  QList<int> codigos;
  QList<qint64> numeros;
  {
    fb::FbStatement q(db, tra,
                      "SELECT BT_CODIGO, BT_ORDEM FROM TB_SONOPAINE WHERE PBO_CODIGO = :PERFIL "
                      "ORDER BY BT_ORDEM, BT_CODIGO");
    q.setParam(QStringLiteral("PERFIL"), fb::FbValue(perfil));
    q.execute();
    for (const fb::FbRow& r : q.rows()) {
      codigos << static_cast<int>(r.value(0).toInteger());
      // A null BT_ORDEM reads -1, which no place 1…n equals, so such a row is always rewritten.
      numeros << (r.value(1).isNull() ? -1 : r.value(1).toInteger());
    }
  }
  const QList<int> ordem = ordemAposMover(codigos, codigo, lugar);
  fb::FbStatement u(db, tra, "UPDATE TB_SONOPAINE SET BT_ORDEM = :ORDEM WHERE BT_CODIGO = :CODIGO");
  for (int i = 0; i < ordem.size(); ++i) {
    // A row already at its number is left alone (and unlocked).
    if (numeros[codigos.indexOf(ordem[i])] == i + 1) continue;
    u.setParam(QStringLiteral("ORDEM"), fb::FbValue(i + 1));
    u.setParam(QStringLiteral("CODIGO"), fb::FbValue(ordem[i]));
    u.execute();
  }
  tra.commit();
}

}  // namespace sono::data
