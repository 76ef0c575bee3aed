/*
 * Manages one Firebird connection. Every library call goes through an FbCallGate using the
 * configured time limit; busyChanged brackets each waited call. Failures that mean the connection
 * is gone, or calls that ran past the limit, become FbConnectionError. A lost connection is
 * dropped at once, the registered transactions are told, and its detach is queued behind the
 * running call. connectionChanged reports each attach, loss and close.
 */
#include "platform/firebird/FbDatabase.h"

#include <ibase.h>

#include <mutex>

#include "platform/firebird/FbApi.h"
#include "platform/firebird/FbCallGate.h"
#include "platform/firebird/FbTransaction.h"

namespace sono::fb {

using namespace Firebird;

namespace {

// Codes that say the connection is gone or cannot be made, as opposed to a
// request the database refused.
constexpr long kConnectionFailures[] = {
    isc_network_error,
    isc_net_read_err,
    isc_net_write_err,
    isc_net_connect_err,
    isc_net_connect_listen_err,
    isc_net_event_connect_err,
    isc_net_event_listen_err,
    isc_net_event_connect_timeout,
    isc_net_server_shutdown,
    isc_net_lookup_err,
    isc_net_init_error,
    isc_connect_reject,
    isc_conn_lost,
    isc_lost_db_connection,
    isc_att_shutdown,
    isc_shutdown,
    isc_bad_db_handle,
};

bool isConnectionFailure(const FbError& e) {
  for (long c : kConnectionFailures)
    if (e.hasCode(c)) return true;
  return false;
}

// Detaches quietly; a connection already broken is only released.
void detachQuietly(IAttachment* a) {
  CheckStatusWrapper quiet(api::master()->getStatus());
  a->detach(&quiet);
  if (quiet.getState() & IStatus::STATE_ERRORS) a->release();
  quiet.dispose();
}

}  // namespace

FbDatabase::FbDatabase(QObject* parent) : QObject(parent), gate_(std::make_unique<FbCallGate>()) {}

FbDatabase::~FbDatabase() {
  close();
  // Transactions still registered are cut loose, since this object is going away.
  for (FbTransaction* t : transactions_) t->setDefaultDatabase(nullptr);
}

bool FbDatabase::busy() const { return gate_->busy(); }

QString FbDatabase::paramValue(const QString& key) const {
  for (const QString& p : params_) {
    const qsizetype eq = p.indexOf('=');
    // Entries are key=value; the key is trimmed and matched ignoring case, the value is not
    // trimmed: "User_Name = x" gives " x". Entries starting with '=' are skipped, and a missing
    // key gives an empty string.
    if (eq > 0 && p.left(eq).trimmed().compare(key, Qt::CaseInsensitive) == 0) return p.mid(eq + 1);
  }
  return {};
}

QString FbDatabase::userName() const { return paramValue(QStringLiteral("user_name")); }
QString FbDatabase::password() const { return paramValue(QStringLiteral("password")); }

QString FbDatabase::lostText(const QString& databaseText) const {
  return lostMessage_.isEmpty() ? databaseText : lostMessage_;
}

QString FbDatabase::timeoutText() const {
  return QStringLiteral("The database %1 did not answer within %2 ms").arg(name_).arg(callTimeout_);
}

void FbDatabase::runCall(const std::function<void()>& job, FbTransaction* own) {
  // Without a limit the gate runs the job on this thread, so no busy check or busy signals apply.
  const bool waits = callTimeout_ > 0;
  if (waits && gate_->busy()) throw FbBusy();
  if (waits) emit busyChanged(true);
  FbCallGate::Result r;
  try {
    r = gate_->run(job, attachment_, {callTimeout_, eventsWhileWaiting()});
  } catch (...) {
    // Every busyChanged(true) is paired with a false, even when run raises.
    if (waits) emit busyChanged(false);
    throw;
  }
  if (waits) emit busyChanged(false);
  if (r.outcome == FbCallGate::Outcome::Cut && !r.error) {
    // The answer came just as the connection was cut: the request went
    // through, the connection did not survive it.
    loseConnection(own, false);
    return;
  }
  // Cancelled and Cut count as timed out, so whatever the job raised is reported as a timeout.
  if (r.error) raiseFailure(r.error, r.outcome != FbCallGate::Outcome::Done, own);
}

void FbDatabase::raiseFailure(std::exception_ptr error, bool timedOut, FbTransaction* own) {
  try {
    std::rethrow_exception(error);
  } catch (const FbConnectionError&) {
    throw;
  } catch (const FbError& e) {
    const bool lost = isConnectionFailure(e);
    // An ordinary refusal by the database that ended in time passes through unchanged.
    if (!timedOut && !lost) throw;
    const QString detail = timedOut ? timeoutText() : e.message();
    qWarning("Database %s: %s", qUtf8Printable(name_), qUtf8Printable(detail));
    // A request cancelled near the limit leaves a working connection.
    if (lost) loseConnection(own, true);
    throw FbConnectionError(lostText(detail), detail, e.codes());
  }
}

void FbDatabase::loseConnection(FbTransaction* own, bool reportedToOwn) {
  // Taken out first, so a second loss reported while transactions are told finds nothing and
  // returns.
  IAttachment* a = std::exchange(attachment_, nullptr);
  if (!a) return;
  // Only the transaction whose call failed gets true, and only when an exception is about to be
  // raised to it.
  for (FbTransaction* t : transactions_) t->connectionLost(reportedToOwn && t == own);
  postCall([a] { detachQuietly(a); });
  emit connectionChanged(false);
}

void FbDatabase::postCall(std::function<void()> job) { gate_->post(std::move(job), {callTimeout_, false}); }

void FbDatabase::attach(bool create, int pageSize) {
  if (attachment_) return;
  if (name_.isEmpty()) throw FbError(QStringLiteral("Database name is missing"));
  // What one attempt owns: an attempt that does not end within the limit
  // (a name lookup that hangs, say) is left behind and cleans up after
  // itself when it ends.
  struct Attempt {
    std::mutex m;
    IAttachment* result = nullptr;
    bool left = false;
  };
  // Shared by the caller and the job: whichever locks it last decides whether the new attachment
  // is kept or detached by the job itself.
  auto attempt = std::make_shared<Attempt>();
  const QByteArray file = name_.toUtf8();
  const QByteArray user = userName().toUtf8();
  const QByteArray pass = password().toUtf8();
  const QByteArray config = config_.toUtf8();
  const int dialect = dialect_;
  // Milliseconds rounded up to whole seconds: 1500 gives 2 and 1000 gives 1; with no limit the tag
  // is left out.
  const int connectTimeout = callTimeout_ > 0 ? (callTimeout_ + 999) / 1000 : 0;
  // Runs on the connection's own thread when it has a time limit.
  auto job = [=] {
    IAttachment* a = api::callHere([&](ThrowStatusWrapper* st) {
      api::Ref<IXpbBuilder> dpb(api::util()->getXpbBuilder(st, IXpbBuilder::DPB, nullptr, 0));
      dpb->insertTag(st, isc_dpb_utf8_filename);
      if (!user.isEmpty()) dpb->insertString(st, isc_dpb_user_name, user.constData());
      if (!pass.isEmpty()) dpb->insertString(st, isc_dpb_password, pass.constData());
      dpb->insertInt(st, isc_dpb_sql_dialect, dialect);
      if (!config.isEmpty()) dpb->insertString(st, isc_dpb_config, config.constData());
      // Bounds the wait for a server that takes the connection but never
      // answers it (a stopped server, a host gone silent).
      if (connectTimeout > 0) dpb->insertInt(st, isc_dpb_connect_timeout, connectTimeout);
      if (create) dpb->insertInt(st, isc_dpb_page_size, pageSize);
      IProvider* provider = api::master()->getDispatcher();
      struct ProviderRelease {
        IProvider* p;
        ~ProviderRelease() { p->release(); }
      } release{provider};
      const unsigned len = dpb->getBufferLength(st);
      const unsigned char* buf = dpb->getBuffer(st);
      return create ? provider->createDatabase(st, file.constData(), len, buf)
                    : provider->attachDatabase(st, file.constData(), len, buf);
    });
    const std::lock_guard<std::mutex> l(attempt->m);
    if (attempt->left)
      detachQuietly(a);
    else
      attempt->result = a;
  };

  const bool waits = callTimeout_ > 0;
  if (waits && gate_->busy()) throw FbBusy();
  if (waits) emit busyChanged(true);
  FbCallGate::Result r;
  try {
    // No attachment exists yet, so the gate has nothing to cancel or cut and the job is abandoned
    // only after the limit and its grace: with a 5000 ms limit, at 6000 ms.
    r = gate_->run(job, nullptr, {callTimeout_, eventsWhileWaiting()}, true);
  } catch (...) {
    if (waits) emit busyChanged(false);
    throw;
  }
  if (waits) emit busyChanged(false);
  {
    const std::lock_guard<std::mutex> l(attempt->m);
    // A job that ended between being abandoned and this lock still supplies its attachment, which
    // is kept.
    if (r.outcome == FbCallGate::Outcome::Abandoned && !attempt->result) {
      attempt->left = true;
      const QString detail = timeoutText();
      qWarning("Database %s: %s", qUtf8Printable(name_), qUtf8Printable(detail));
      throw FbConnectionError(lostText(detail), detail);
    }
  }
  if (r.error) raiseFailure(r.error, false, nullptr);
  // The attachment is stored only after a successful attempt; a failure above leaves the object
  // unconnected.
  attachment_ = attempt->result;
  emit connectionChanged(true);
}

void FbDatabase::open() { attach(false, 0); }

void FbDatabase::createDatabase(int pageSize) { attach(true, pageSize); }

void FbDatabase::close() {
  if (!attachment_) return;
  ++teardown_;
  // Transactions are ended first, while the connection still exists.
  for (FbTransaction* t : transactions_) t->endByDefaultAction();
  // Ending a transaction may have found the connection gone already.
  if (IAttachment* a = std::exchange(attachment_, nullptr)) {
    try {
      // Passing the attachment lets a detach that hangs be cancelled and cut at the limit like any
      // request.
      const FbCallGate::Result r = gate_->run([a] { detachQuietly(a); }, a, {callTimeout_, false});
      (void)r;
    } catch (const FbBusy&) {
      // Closed by code that ran while this connection waited: the detach
      // follows the request it waits for.
      postCall([a] { detachQuietly(a); });
    }
    emit connectionChanged(false);
  }
  --teardown_;
}

void FbDatabase::executeImmediate(const QByteArray& sql) {
  // Opens the connection on first use.
  if (!attachment_) open();
  IAttachment* a = attachment_;
  const unsigned dialect = static_cast<unsigned>(dialect_);
  // The transaction is started, used and committed in one gated call; on failure it is rolled back
  // quietly (released if the rollback fails) and the original error is raised again.
  api::call(*this, nullptr, [&](ThrowStatusWrapper* st) {
    ITransaction* tra = a->startTransaction(st, 0, nullptr);
    try {
      a->execute(st, tra, 0, sql.constData(), dialect, nullptr, nullptr, nullptr, nullptr);
      tra->commit(st);
    } catch (...) {
      Firebird::CheckStatusWrapper quiet(api::master()->getStatus());
      tra->rollback(&quiet);
      if (quiet.getState() & IStatus::STATE_ERRORS) tra->release();
      quiet.dispose();
      throw;
    }
  });
}

void FbDatabase::attachTransaction(FbTransaction* t) {
  // A transaction registered twice is kept once.
  if (!transactions_.contains(t)) transactions_.append(t);
}

void FbDatabase::detachTransaction(FbTransaction* t) { transactions_.removeAll(t); }

}  // namespace sono::fb
