#pragma once
// Runs a script in the interactive SQL tool's syntax against a connection:
// SQL statements in a transaction, and the tool's commands (SET TERM,
// SET SQL DIALECT, SET NAMES, SET AUTODDL, CONNECT, CREATE DATABASE,
// COMMIT, ROLLBACK). Failing statements can be skipped and reported.

#include <QByteArray>
#include <QList>
#include <QString>

#include <functional>

namespace sono::fb {

class FbDatabase;
class FbTransaction;

struct FbScriptError {
  int line = 0;
  QByteArray statement;
  QString message;
  // The connection was lost or cut at its time limit (FbConnectionError).
  bool connectionLost = false;
};

class FbScript {
 public:
  // The connection the script runs on; CONNECT and CREATE DATABASE point
  // it elsewhere. The transaction must belong to that connection.
  FbScript(FbDatabase& db, FbTransaction& tra) : db_(db), tra_(tra) {}

  void setScript(const QByteArray& script) { script_ = script; }
  // true: a failing statement is recorded and the script goes on.
  void setContinueOnError(bool on) { continueOnError_ = on; }
  // Called for every failing statement, before the continue-on-error rule;
  // setting `ignore` makes the script go on past this statement.
  using ErrorHandler = std::function<void(const FbScriptError& error, bool& ignore)>;
  void setOnError(ErrorHandler handler) { onError_ = std::move(handler); }

  // Runs the script; the work is committed at the end. Returns true when
  // every statement succeeded. Without continue-on-error the first failure
  // rolls back what is not committed and raises FbError.
  bool execute();
  const QList<FbScriptError>& errors() const { return errors_; }
  int statementsRun() const { return run_; }

 private:
  FbDatabase& db_;
  FbTransaction& tra_;
  QByteArray script_;
  bool continueOnError_ = false;
  ErrorHandler onError_;
  QList<FbScriptError> errors_;
  int run_ = 0;
};

}  // namespace sono::fb
