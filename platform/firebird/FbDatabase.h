#pragma once
// A connection to one Firebird database. A plain path goes to the embedded
// engine, "host:path" to a server. Set up as the data module needs it:
// user and password from the parameter list, no login prompt, a chosen SQL
// dialect, no character set (texts stay bytes of the code page).

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

namespace Firebird {
class IAttachment;
}

namespace sono::fb {

class FbCallGate;
class FbTransaction;

class FbDatabase : public QObject {
  Q_OBJECT
 public:
  explicit FbDatabase(QObject* parent = nullptr);
  ~FbDatabase() override;

  void setDatabaseName(const QString& name) { name_ = name; }
  const QString& databaseName() const { return name_; }
  // "user_name=...", "password=..." (the other keys are ignored).
  void setParams(const QStringList& params) { params_ = params; }
  const QStringList& params() const { return params_; }
  void setSqlDialect(int dialect) { dialect_ = dialect; }
  int sqlDialect() const { return dialect_; }
  void setLoginPrompt(bool prompt) { loginPrompt_ = prompt; }
  // Extra per-connection configuration (firebird.conf syntax), e.g.
  // "Providers=Engine12" to insist on the embedded engine.
  void setConfig(const QString& config) { config_ = config; }
  // Code page of the texts stored in this database.
  void setCodePage(int cp) { codePage_ = cp; }
  int codePage() const { return codePage_; }

  void setDefaultTransaction(FbTransaction* t) { defaultTransaction_ = t; }
  FbTransaction* defaultTransaction() const { return defaultTransaction_; }

  // The longest any request waits for the database, in milliseconds
  // (connecting included). A request not answered a second before it is
  // cancelled; at the limit the connection is cut on this side and the
  // request fails with FbConnectionError. With a limit the connection's
  // calls run on a thread of its own while the caller waits. 0 (the
  // default): no limit, calls run on the caller's thread.
  void setCallTimeout(int ms) { callTimeout_ = ms; }
  int callTimeout() const { return callTimeout_; }
  // With a limit: a wait on the UI thread keeps the event loop going, so
  // windows paint, timers run and input is delivered. Code that runs during
  // such a wait and asks this connection for something gets FbBusy.
  void setKeepEventsFlowing(bool on) { keepEventsFlowing_ = on; }
  bool keepEventsFlowing() const { return keepEventsFlowing_; }
  // The text of the FbConnectionError raised when the connection is lost or
  // cannot be made; empty (the default) keeps the database's own text.
  void setConnectionLostMessage(const QString& text) { lostMessage_ = text; }
  const QString& connectionLostMessage() const { return lostMessage_; }
  // A request is waiting for the database.
  bool busy() const;

  // Connects; raises FbError with the database's message when it cannot
  // (FbConnectionError when the server is down or out of reach).
  void open();
  // Ends every transaction on this connection by its default action,
  // then detaches. Never raises; never runs the event loop.
  void close();
  bool connected() const { return attachment_ != nullptr; }

  // Creates the database file named by databaseName() with the given page
  // size and leaves it connected.
  void createDatabase(int pageSize = 8192);

  // Runs a statement that needs no parameters and returns no rows outside
  // any dataset (DDL, SET GENERATOR ...), in its own transaction.
  void executeImmediate(const QByteArray& sql);

  Firebird::IAttachment* attachment() const { return attachment_; }
  QString userName() const;
  QString password() const;

  // For this folder's classes: runs calls of the client library on this
  // connection as it runs them (see setCallTimeout). `own` is the
  // transaction the calls work in. A lost connection is dropped here, with
  // every handle on it; its error comes back as FbConnectionError.
  void runCall(const std::function<void()>& job, FbTransaction* own = nullptr);
  // Runs a release of handles after whatever runs now, without waiting.
  void postCall(std::function<void()> job);

 signals:
  void connectionChanged(bool connected);
  // A request started or stopped waiting for the database (only with a
  // time limit).
  void busyChanged(bool busy);

 private:
  friend class FbTransaction;
  bool eventsWhileWaiting() const { return keepEventsFlowing_ && teardown_ == 0; }
  void attachTransaction(FbTransaction* t);
  void detachTransaction(FbTransaction* t);
  void attach(bool create, int pageSize);
  QString paramValue(const QString& key) const;
  void raiseFailure(std::exception_ptr error, bool timedOut, FbTransaction* own);
  void loseConnection(FbTransaction* own, bool reportedToOwn);
  QString lostText(const QString& databaseText) const;
  QString timeoutText() const;

  QString name_;
  QStringList params_;
  QString config_;
  int dialect_ = 3;
  bool loginPrompt_ = false;
  int codePage_ = 1252;
  int callTimeout_ = 0;
  bool keepEventsFlowing_ = false;
  QString lostMessage_;
  int teardown_ = 0;  // inside close(): waits never run the event loop
  FbTransaction* defaultTransaction_ = nullptr;
  QList<FbTransaction*> transactions_;
  Firebird::IAttachment* attachment_ = nullptr;
  std::unique_ptr<FbCallGate> gate_;
};

}  // namespace sono::fb
