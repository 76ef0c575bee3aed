#include "app/ShutdownGuard.h"

#include <sys/signalfd.h>
#include <unistd.h>

#include <QApplication>
#include <QDialog>
#include <QSocketNotifier>
#include <QWidget>
#include <csignal>
#include <cstdlib>

namespace sono::app {
namespace {

int g_signalFd = -1;
QSocketNotifier* g_notifier = nullptr;
std::function<void()>* g_close = nullptr;  // UI thread only

sigset_t terminationSignals() {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGTERM);
  sigaddset(&set, SIGINT);
  sigaddset(&set, SIGHUP);
  return set;
}

void atExit() {
  if (g_close && *g_close) (*g_close)();
}

}  // namespace

void ShutdownGuard::blockTerminationSignals() {
  const sigset_t set = terminationSignals();
  pthread_sigmask(SIG_BLOCK, &set, nullptr);
}

ShutdownGuard::ShutdownGuard(std::function<void()> closeConnections) {
  g_close = new std::function<void()>(std::move(closeConnections));
  const sigset_t set = terminationSignals();
  g_signalFd = ::signalfd(-1, &set, SFD_NONBLOCK | SFD_CLOEXEC);
  if (g_signalFd < 0) return;
  g_notifier = new QSocketNotifier(g_signalFd, QSocketNotifier::Read);
  QObject::connect(g_notifier, &QSocketNotifier::activated, [this] {
    signalfd_siginfo info;
    while (::read(g_signalFd, &info, sizeof info) == static_cast<ssize_t>(sizeof info)) {
    }
    terminate();
  });
}

void ShutdownGuard::closeConnectionsAtExit() {
  static bool registered = false;
  if (registered) return;
  // Registered once the database client is in use, so it runs before the
  // client's own exit handlers.
  std::atexit(atExit);
  registered = true;
}

void ShutdownGuard::terminate() {
  requested_ = true;
  // Every modal box or window closes as if cancelled, innermost first; one
  // that refuses to close is left to the end of its event loop below.
  for (int i = 0; i < 32; ++i) {
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal) break;
    if (auto* d = qobject_cast<QDialog*>(modal))
      d->done(QDialog::Rejected);
    else
      modal->close();
    if (QApplication::activeModalWidget() == modal) break;
  }
  // exit(), not quit(): it needs no window's consent, ends the nested loops
  // of boxes too, and also works before the main loop has started.
  QCoreApplication::exit(0);
}

ShutdownGuard::~ShutdownGuard() {
  delete g_notifier;
  g_notifier = nullptr;
  if (g_signalFd >= 0) ::close(g_signalFd);
  g_signalFd = -1;
  delete g_close;
  g_close = nullptr;
}

}  // namespace sono::app
