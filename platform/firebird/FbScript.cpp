/*
 * Runs the script command by command on the connection and transaction it was given. parseScript
 * splits the text into commands first. The tool's own commands change settings, and CONNECT or
 * CREATE DATABASE commit and then reopen the connection. SQL commands run through FbStatement
 * without named parameters. Each failure is recorded in errors_ and handed to onError_, which
 * decides whether the script stops or goes on. Whatever is still open at the end is committed.
 */
#include "platform/firebird/FbScript.h"

#include "platform/firebird/FbDatabase.h"
#include "platform/firebird/FbError.h"
#include "platform/firebird/FbStatement.h"
#include "platform/firebird/FbTransaction.h"
#include "platform/firebird/ScriptParser.h"

namespace sono::fb {
namespace {

// Takes the text up to the first space and upper-cases it, so "create table t (...)" gives
// "CREATE". Anything outside the DML list counts as DDL.
bool isDdl(const QByteArray& text) {
  const QByteArray first = text.left(text.indexOf(' ') < 0 ? text.size() : text.indexOf(' ')).toUpper();
  static const QByteArrayList dml = {"SELECT", "INSERT", "UPDATE", "DELETE", "EXECUTE", "MERGE", "WITH"};
  return !dml.contains(first.trimmed());
}

// The command's own user and password win. When either is missing, the current connection's value
// is used.
QStringList credentials(const ScriptCommand& c, const FbDatabase& db) {
  QStringList p;
  p << QStringLiteral("user_name=") + (c.user.isEmpty() ? db.userName() : QString::fromUtf8(c.user));
  p << QStringLiteral("password=") + (c.password.isEmpty() ? db.password() : QString::fromUtf8(c.password));
  return p;
}

}  // namespace

bool FbScript::execute() {
  errors_.clear();
  run_ = 0;
  const ParsedScript parsed = parseScript(script_);
  bool autoDdl = true;
  bool failedDdl = false;
  using K = ScriptCommand::Kind;
  for (const ScriptCommand& c : parsed.commands) {
    // Reset for each command, so only the command that just failed can trigger the extra rollback
    // below.
    failedDdl = false;
    try {
      switch (c.kind) {
        case K::SetTerm:
        case K::SetNames:
        case K::SetOther: break;
        case K::SetAutoDdl: autoDdl = c.flag; break;
        case K::SetSqlDialect:
          if (c.number != 1 && c.number != 3) throw FbError(QStringLiteral("Invalid SQL dialect %1").arg(c.number));
          db_.setSqlDialect(c.number);
          break;
        case K::Commit: tra_.commit(); break;
        case K::Rollback: tra_.rollback(); break;
        case K::Connect:
        case K::CreateDatabase:
          tra_.commit();
          db_.close();
          db_.setDatabaseName(QString::fromUtf8(c.argument));
          db_.setParams(credentials(c, db_));
          if (c.kind == K::Connect)
            db_.open();
          else
            db_.createDatabase(c.number > 0 ? c.number : 8192);
          break;
        case K::Sql: {
          // With auto-DDL the statement is committed on its own, so the
          // work before it is committed first: a DDL statement that fails
          // then takes nothing else with it.
          const bool autoCommitted = autoDdl && isDdl(c.text);
          if (autoCommitted && tra_.inTransaction()) tra_.commit();
          // Set before execute and cleared only after the commit, so a failure in either of them
          // leaves it true for the handler.
          failedDdl = autoCommitted;
          FbStatement st(db_, tra_, c.text, false);
          st.execute();
          if (autoCommitted) tra_.commit();
          failedDdl = false;
          break;
        }
      }
      ++run_;
    } catch (const FbError& e) {
      // The error is recorded before the handler runs, so the handler sees it as errors_.last().
      errors_.append({c.line, c.text, e.message(), dynamic_cast<const FbConnectionError*>(&e) != nullptr});
      bool ignore = continueOnError_;
      if (onError_) onError_(errors_.last(), ignore);
      if (!ignore) {
        try {
          tra_.rollback();
        } catch (const FbError&) {
        }
        throw FbError(QStringLiteral("Line %1: %2").arg(c.line).arg(e.message()), e.sqlCode());
      }
      // A failed statement undoes only itself; a DDL statement whose commit
      // failed leaves a transaction that must not carry on.
      if (failedDdl && tra_.inTransaction()) {
        try {
          tra_.rollback();
        } catch (const FbError&) {
        }
      }
    }
  }
  // Commits even when some statements failed and were skipped.
  if (tra_.inTransaction()) tra_.commit();
  return errors_.isEmpty();
}

}  // namespace sono::fb
