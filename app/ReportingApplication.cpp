#include "app/ReportingApplication.h"

#include <cxxabi.h>

#include <cstdlib>
#include <exception>
#include <stdexcept>
#include <typeinfo>

#include "platform/widgets/Dialogs.h"
#include "platform/widgets/SilentAbort.h"

namespace sono::app {

namespace {

// The name of the exception being handled, for one that is no std::exception.
QString currentExceptionName() {
  const std::type_info* t = abi::__cxa_current_exception_type();
  if (!t) return QStringLiteral("unknown");
  int status = 0;
  char* name = abi::__cxa_demangle(t->name(), nullptr, nullptr, &status);
  const QString out = QString::fromLatin1(status == 0 && name ? name : t->name());
  std::free(name);
  return out;
}

}  // namespace

ReportingApplication::ReportingApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool ReportingApplication::notify(QObject* receiver, QEvent* e) {
  try {
    return QApplication::notify(receiver, e);
  } catch (const EAbort&) {
    // Its message, if any, was shown by whoever raised it.
  } catch (const std::exception& ex) {
    report(QString::fromUtf8(ex.what()));
  } catch (...) {
    report(QStringLiteral("Unexpected error (%1)").arg(currentExceptionName()));
  }
  return false;
}

void ReportingApplication::report(const QString& text) {
  // One box per error at a time: a handler that fails on every timer tick
  // does not pile boxes up.
  if (waiting_.contains(text)) return;
  qWarning("Error reaching the event loop: %s", qUtf8Printable(text));
  waiting_.append(text);
  QMetaObject::invokeMethod(
      this,
      [this, text] {
        dialogs::showException(std::runtime_error(text.toStdString()));
        waiting_.removeOne(text);
      },
      Qt::QueuedConnection);
}

}  // namespace sono::app
