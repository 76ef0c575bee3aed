#pragma once
// The application object of the program: the one place where an exception
// that leaves any event handler, slot, timer or dataset event ends up. It
// becomes the default error report, a message box with the error's own
// text (nothing for the silent abort), and the program goes on.
//
// Why here: Debian's Qt 6 builds QtCore with exception support, so its own
// bookkeeping (signal emission, event-loop levels) is restored as an
// exception passes, but QtGui, QtWidgets and GLib carry unwind tables only:
// an exception passes through their frames without their clean-ups running,
// and must never reach the event dispatcher. notify() is the innermost frame
// that every event goes through on its way from the dispatcher to a
// handler, so catching here lets only the frames between the handler and
// this call skip their clean-ups.

#include <QApplication>
#include <QStringList>

namespace sono::app {

class ReportingApplication : public QApplication {
  Q_OBJECT
 public:
  ReportingApplication(int& argc, char** argv);

  bool notify(QObject* receiver, QEvent* e) override;

 private:
  // Shown from the event loop, after the event that failed has been left:
  // a box opened inside a paint or a half-handled mouse press would run the
  // event loop there.
  void report(const QString& text);
  QStringList waiting_;  // texts reported and not yet dismissed
};

}  // namespace sono::app
