/*
 * Runs a stored procedure by name in the set transaction, or else in the database's default one.
 * It first reads the procedure's input parameter names from the catalog in declared order and
 * checks each set parameter against them. It then builds one EXECUTE PROCEDURE statement with a
 * named marker per input and binds each input from params_.
 */
#include "platform/firebird/FbStoredProc.h"

#include "platform/firebird/FbDatabase.h"
#include "platform/firebird/FbError.h"
#include "platform/firebird/FbStatement.h"
#include "platform/firebird/FbTransaction.h"
#include "platform/firebird/SqlLexing.h"

namespace sono::fb {

void FbStoredProc::setParam(const QString& name, const FbValue& v) { params_.set(name, v); }

void FbStoredProc::execProc() {
  if (!db_) throw FbError(QStringLiteral("Database not assigned"));
  FbTransaction* t = tra_ ? tra_ : db_->defaultTransaction();
  if (!t) throw FbError(QStringLiteral("Transaction not assigned"));
  // The name is pasted into the SQL text below, so only a plain identifier gets through.
  if (!isPlainIdentifier(name_)) throw FbError(QStringLiteral("Invalid procedure name: %1").arg(name_));

  FbStatement meta(*db_, *t,
                   "SELECT TRIM(RDB$PARAMETER_NAME) FROM RDB$PROCEDURE_PARAMETERS "
                   "WHERE RDB$PROCEDURE_NAME = :NAME AND RDB$PARAMETER_TYPE = 0 ORDER BY RDB$PARAMETER_NUMBER");
  // Plain identifiers are stored upper case in the catalog, so the lookup uses the same spelling
  // the call will use.
  meta.setParam(QStringLiteral("NAME"), FbValue(name_.toUpper().toLatin1()));
  meta.execute();
  QStringList inputs;
  for (const FbRow& r : meta.rows()) inputs << QString::fromLatin1(r.value(0).toBytes());
  // The match is exact, so a parameter must be set under the catalog's spelling, which is upper
  // case for plain identifiers.
  for (const auto& p : params_) {
    if (!inputs.contains(p.first)) throw FbError(QStringLiteral("Parameter %1 not found").arg(p.first));
  }

  QByteArray sql = "EXECUTE PROCEDURE " + name_.toUpper().toLatin1();
  // Example: inputs A and B for "myproc" give "EXECUTE PROCEDURE MYPROC :A, :B"; with no inputs
  // there are no markers at all.
  for (int i = 0; i < inputs.size(); ++i) sql += (i ? ", :" : " :") + inputs[i].toLatin1();
  FbStatement call(*db_, *t, sql);
  for (const QString& in : inputs) call.setParam(in, params_.value(in));
  call.execute();
}

}  // namespace sono::fb
