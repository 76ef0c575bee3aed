#pragma once
// An orderly end however the process is asked to stop. SIGTERM, SIGINT and
// SIGHUP (a session logging out, a service manager stopping the studio
// machine) close whatever modal box or window is open, as if cancelled, and
// end every event loop, so the windows close and the data module commits as
// on a normal close; a signal that comes while the start-up is still going
// (a start-up error box open, say) keeps the main window from opening. If the
// process exits behind our back (the display connection lost, for one: the
// toolkit then calls exit()), the connections are still closed, and so
// committed, before the database client's own exit handlers run.

#include <functional>

namespace sono::app {

class ShutdownGuard {
 public:
  // Call first thing in main, before any thread exists: the signals are
  // blocked in every thread and read from a descriptor on the UI thread.
  // A signal handler would otherwise interrupt whichever thread it lands on,
  // a database engine thread included, and the embedded engine does not
  // survive that.
  static void blockTerminationSignals();

  // `closeConnections` runs at exit when the guard is still installed and
  // closeConnectionsAtExit() was called. Make the guard before anything that
  // may open a box.
  explicit ShutdownGuard(std::function<void()> closeConnections);
  ~ShutdownGuard();
  ShutdownGuard(const ShutdownGuard&) = delete;
  ShutdownGuard& operator=(const ShutdownGuard&) = delete;

  // Call once the data module has connected: the database client's own
  // exit handlers are in place by then, and ours must run before them.
  void closeConnectionsAtExit();

  // A termination signal came: the program is to end, not to start or go on
  // running its event loop.
  bool terminationRequested() const { return requested_; }

 private:
  void terminate();
  bool requested_ = false;
};

}  // namespace sono::app
