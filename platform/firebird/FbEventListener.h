#pragma once
// Listens for Firebird events (POST_EVENT) on a database, on a connection
// and a thread of its own, so that nothing here ever waits on the caller's
// thread: connecting, registering and the check that the server is still
// there all happen off it.
//
// The events that fired reach the object's thread as a queued signal. A
// lost connection (a server restarted, a network gone) is made again every
// kReconnectMs; once registered again, `reconnected` says so, because what
// was posted meanwhile was never heard.

#include <QObject>
#include <QString>
#include <QStringList>
#include <memory>

namespace sono::fb {

class FbEventListener : public QObject {
  Q_OBJECT
 public:
  // How often a connection that went away is tried again, and how often a
  // quiet connection is checked (a server that vanished without a word
  // does not say so until asked).
  static constexpr int kReconnectMs = 1000;
  static constexpr int kCheckMs = 3000;

  struct Connection {
    QString databaseName;  // local path or host:path
    QString user;
    QString password;
    QString config;
    int dialect = 3;
    int connectTimeoutS = 5;
  };

  FbEventListener(const Connection& connection, const QStringList& events, QObject* parent = nullptr);
  // Stops listening; never waits on a server that does not answer.
  ~FbEventListener() override;

  // Starts the thread; from then on it connects and registers by itself.
  void start();
  void stop();
  // Registered and waiting for the events (any thread may ask).
  bool listening() const;

 signals:
  // Each of `events` was posted (and committed) at least once since the
  // last time it was told. Runs on the listener's thread (the UI thread).
  void posted(const QStringList& events);
  // The connection was made again after it was lost: anything may have
  // changed meanwhile.
  void reconnected();
  // The first registration is in place.
  void ready();

 public:
  struct State;  // shared with the listener's thread and the library's callback

 private:
  std::shared_ptr<State> state_;
};

}  // namespace sono::fb
