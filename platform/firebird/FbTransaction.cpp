/*
 * Drives one server transaction. start() turns the parameter words into a transaction parameter
 * block, and handle() starts the transaction on first use. Commit and rollback go through end(),
 * which clears the handle before the call and restores it only for errors that are not connection
 * losses. written_ tracks uncommitted writes: it decides whether commit posts events, and a
 * connection loss nobody was told of turns it into workLost_, which the next use raises once.
 * Released handles are rolled back through the database's postCall when there is a database.
 */
#include "platform/firebird/FbTransaction.h"

#include <ibase.h>

#include "platform/firebird/FbApi.h"
#include "platform/firebird/FbDatabase.h"

namespace sono::fb {

using namespace Firebird;

namespace {

struct TpbWord {
  const char* word;
  unsigned char tag;
};
// The accepted words; each match appends its tag in the order the words are given.
constexpr TpbWord kTpbWords[] = {
    {"read_committed", isc_tpb_read_committed},
    {"rec_version", isc_tpb_rec_version},
    {"no_rec_version", isc_tpb_no_rec_version},
    {"nowait", isc_tpb_nowait},
    {"wait", isc_tpb_wait},
    {"concurrency", isc_tpb_concurrency},
    {"consistency", isc_tpb_consistency},
    {"read", isc_tpb_read},
    {"write", isc_tpb_write},
};

}  // namespace

FbTransaction::FbTransaction(QObject* parent) : QObject(parent) {}

FbTransaction::~FbTransaction() {
  endByDefaultAction();
  if (db_) db_->detachTransaction(this);
}

void FbTransaction::setDefaultDatabase(FbDatabase* db) {
  if (db_ == db) return;
  if (db_) {
    endByDefaultAction();
    db_->detachTransaction(this);
  }
  db_ = db;
  if (db_) db_->attachTransaction(this);
}

void FbTransaction::start() {
  if (handle_) throw FbError(QStringLiteral("Transaction is active"));
  if (!db_) throw FbError(QStringLiteral("Transaction has no database"));
  if (!db_->connected()) db_->open();
  QList<unsigned char> tags;
  int lockTimeout = -1;
  bool access = false;
  for (const QString& p : params_) {
    // Words are trimmed and lower-cased first, so " NoWait " matches "nowait".
    const QByteArray w = p.trimmed().toLower().toLatin1();
    if (w.isEmpty()) continue;
    if (w.startsWith("lock_timeout=")) {
      bool ok = false;
      // mid(13) skips the 13 characters of "lock_timeout="; "lock_timeout=10" gives 10, while "=0"
      // or "=x" raise.
      lockTimeout = w.mid(13).toInt(&ok);
      if (!ok || lockTimeout < 1) throw FbError(QStringLiteral("Invalid transaction parameter: %1").arg(p));
      continue;
    }
    bool found = false;
    for (const auto& t : kTpbWords) {
      if (w == t.word) {
        tags.append(t.tag);
        access = access || t.tag == isc_tpb_read || t.tag == isc_tpb_write;
        found = true;
      }
    }
    if (!found) throw FbError(QStringLiteral("Invalid transaction parameter: %1").arg(p));
  }
  // Without a "read" or "write" word the block asks for write access.
  if (!access) tags.append(isc_tpb_write);
  IAttachment* a = db_->attachment();
  handle_ = api::call(*db_, this, [&](ThrowStatusWrapper* st) {
    api::Ref<IXpbBuilder> tpb(api::util()->getXpbBuilder(st, IXpbBuilder::TPB, nullptr, 0));
    for (unsigned char t : tags) tpb->insertTag(st, t);
    if (lockTimeout > 0) tpb->insertInt(st, isc_tpb_lock_timeout, lockTimeout);
    return a->startTransaction(st, tpb->getBufferLength(st), tpb->getBuffer(st));
  });
  // A freshly started transaction has nothing uncommitted yet.
  written_ = false;
}

void FbTransaction::raiseIfWorkLost() {
  if (!workLost_) return;
  // The flag is cleared before throwing, so the loss is raised only once.
  workLost_ = false;
  const QString detail = QStringLiteral("The connection was lost before the work of this transaction was committed");
  throw FbConnectionError(db_ ? db_->lostText(detail) : detail, detail);
}

ITransaction* FbTransaction::handle() {
  raiseIfWorkLost();
  if (!handle_) start();
  return handle_;
}

void FbTransaction::commit() {
  raiseIfWorkLost();
  if (!handle_) return;
  end(Action::Commit);
}

void FbTransaction::end(Action how) {
  // An end that succeeds releases the interface: it must not be on hand if
  // the connection is dropped as the answer comes.
  ITransaction* h = std::exchange(handle_, nullptr);
  const bool written = std::exchange(written_, false);
  try {
    api::call(*db_, this, [&](ThrowStatusWrapper* st) {
      // Events go out inside the same transaction just before its commit, and only when work was
      // written.
      if (how == Action::Commit && written) postEvents(st, h);
      if (how == Action::Commit)
        h->commit(st);
      else
        h->rollback(st);
    });
  } catch (const FbConnectionError&) {
    // After a connection error the transaction is gone: the handle stays cleared and is only
    // disposed of.
    dropHandle(h);
    throw;
  } catch (...) {
    // Any other error leaves the transaction running as before, so the caller can retry or roll
    // back.
    handle_ = h;
    written_ = written;
    throw;
  }
}

void FbTransaction::commitRetaining() {
  raiseIfWorkLost();
  if (!handle_) return;
  ITransaction* h = handle_;
  const bool written = std::exchange(written_, false);
  try {
    api::call(*db_, this, [&](ThrowStatusWrapper* st) {
      if (written) postEvents(st, h);
      h->commitRetaining(st);
    });
  } catch (const FbConnectionError&) {
    throw;
  } catch (...) {
    // On a failure other than a lost connection the writes still count as uncommitted.
    written_ = written;
    throw;
  }
}

void FbTransaction::postEvents(ThrowStatusWrapper* st, ITransaction* h) const {
  if (eventsOnCommit_.isEmpty() || !db_ || !db_->attachment()) return;
  // Names are ours (letters and underscores), never typed by anyone.
  QByteArray sql("EXECUTE BLOCK AS BEGIN ");
  // Each name becomes a quoted literal in the block's text.
  for (const QByteArray& e : eventsOnCommit_) sql += "POST_EVENT '" + e + "'; ";
  sql += "END";
  db_->attachment()->execute(st, h, 0, sql.constData(), static_cast<unsigned>(db_->sqlDialect()), nullptr, nullptr,
                             nullptr, nullptr);
}

void FbTransaction::rollback() {
  // Work lost with its connection is what a rollback drops anyway.
  workLost_ = false;
  if (!handle_) return;
  end(Action::Rollback);
}

void FbTransaction::rollbackRetaining() {
  workLost_ = false;
  if (!handle_) return;
  ITransaction* h = handle_;
  api::call(*db_, this, [&](ThrowStatusWrapper* st) { h->rollbackRetaining(st); });
  // Cleared only after the server accepted the rollback.
  written_ = false;
}

void FbTransaction::endByDefaultAction() noexcept {
  if (!handle_) {
    workLost_ = false;
    return;
  }
  // Part of closing: the wait never runs the event loop.
  if (db_) ++db_->teardown_;
  try {
    if (defaultAction_ == Action::Commit)
      commit();
    else
      rollback();
  } catch (const FbError&) {
    // Any FbError from the end is swallowed; forget() leaves the transaction inactive either way.
    forget();
  }
  if (db_) --db_->teardown_;
}

void FbTransaction::connectionLost(bool reported) {
  // Only an unreported loss with uncommitted writes is raised later; a reported one already
  // reached the caller.
  if (written_ && !reported) workLost_ = true;
  written_ = false;
  if (ITransaction* h = std::exchange(handle_, nullptr)) dropHandle(h);
}

void FbTransaction::dropHandle(ITransaction* h) {
  // Runs on the connection's own thread when it has one.
  auto drop = [h] {
    CheckStatusWrapper quiet(api::master()->getStatus());
    h->rollback(&quiet);
    // A successful rollback releases the interface itself; after a failed one it is released here.
    if (quiet.getState() & IStatus::STATE_ERRORS) h->release();
    quiet.dispose();
  };
  if (db_)
    db_->postCall(drop);
  else
    drop();
}

void FbTransaction::forget() noexcept {
  written_ = false;
  workLost_ = false;
  if (ITransaction* h = std::exchange(handle_, nullptr)) dropHandle(h);
}

}  // namespace sono::fb
