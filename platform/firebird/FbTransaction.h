#pragma once
// A transaction on one connection. It starts on first use; commit-retaining
// keeps it (and the snapshot) alive; when the connection closes it ends by
// its default action.
//
// When the connection is lost the transaction is gone with it. Work written
// in it and not yet committed is lost too: unless the error that reported
// the loss went to the request working in this transaction, its next use
// (or commit) raises FbConnectionError once, so a sequence of steps never
// goes on in a fresh transaction as if nothing had happened.

#include <QObject>
#include <QStringList>

namespace Firebird {
class ITransaction;
class ThrowStatusWrapper;
}

namespace sono::fb {

class FbDatabase;

class FbTransaction : public QObject {
  Q_OBJECT
 public:
  enum class Action { Commit, Rollback };

  explicit FbTransaction(QObject* parent = nullptr);
  ~FbTransaction() override;

  void setDefaultDatabase(FbDatabase* db);
  FbDatabase* defaultDatabase() const { return db_; }
  // Words such as "read_committed", "rec_version", "nowait", "concurrency",
  // "read", "write", "wait", and "lock_timeout=N" (with "wait": give up
  // on a row another transaction holds after N seconds); an unknown word
  // raises FbError at start.
  void setParams(const QStringList& params) { params_ = params; }
  const QStringList& params() const { return params_; }
  void setDefaultAction(Action a) { defaultAction_ = a; }
  Action defaultAction() const { return defaultAction_; }

  // Events (POST_EVENT) posted by every commit of work written in this
  // transaction, in that same transaction, so whoever listens hears of the
  // work exactly when it becomes visible. None by default.
  void setEventsOnCommit(const QList<QByteArray>& events) { eventsOnCommit_ = events; }
  const QList<QByteArray>& eventsOnCommit() const { return eventsOnCommit_; }

  void start();
  bool inTransaction() const { return handle_ != nullptr; }
  void commit();
  void commitRetaining();
  void rollback();
  void rollbackRetaining();

  // The running transaction, started if it is not (raises FbError).
  Firebird::ITransaction* handle();

  // Ends the transaction by its default action; used when the connection
  // closes. Never raises.
  void endByDefaultAction() noexcept;

  // Work is about to be written in this transaction (it is uncommitted
  // until the next commit).
  void markWritten() { written_ = true; }
  // The connection was lost: the handle is dropped. `reported`: the error
  // that says so goes to the request working in this transaction.
  void connectionLost(bool reported);

 private:
  void forget() noexcept;
  void raiseIfWorkLost();
  void dropHandle(Firebird::ITransaction* h);
  // Commits or rolls back the running transaction.
  void end(Action how);
  // Runs the posting of eventsOnCommit() on `h` (on the connection's thread).
  void postEvents(Firebird::ThrowStatusWrapper* st, Firebird::ITransaction* h) const;
  FbDatabase* db_ = nullptr;
  QList<QByteArray> eventsOnCommit_;
  QStringList params_;
  Action defaultAction_ = Action::Commit;
  Firebird::ITransaction* handle_ = nullptr;
  bool written_ = false;
  bool workLost_ = false;
};

}  // namespace sono::fb
