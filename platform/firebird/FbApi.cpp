#include "platform/firebird/FbApi.h"

#include <firebird/Interface.h>
#include <ibase.h>

namespace sono::fb::api {

Firebird::IMaster* master() {
  static Firebird::IMaster* m = Firebird::fb_get_master_interface();
  return m;
}

Firebird::IUtil* util() { return master()->getUtilInterface(); }

QString formatStatus(const Firebird::IStatus* status) {
  char buffer[2048];
  const unsigned n = util()->formatStatus(buffer, sizeof buffer - 1, const_cast<Firebird::IStatus*>(status));
  buffer[n < sizeof buffer ? n : sizeof buffer - 1] = '\0';
  // The library's texts are plain ASCII or the server's own code page; keep
  // accents readable either way.
  return QString::fromLocal8Bit(buffer).trimmed();
}

int sqlCodeOf(const Firebird::IStatus* status) { return static_cast<int>(isc_sqlcode(status->getErrors())); }

QList<long> codesOf(const Firebird::IStatus* status) {
  QList<long> out;
  const intptr_t* v = status->getErrors();
  // Each argument is a kind and a value; a counted string has two values.
  for (int guard = 0; v && *v != isc_arg_end && guard < 64; ++guard) {
    if (*v == isc_arg_gds) out.append(static_cast<long>(v[1]));
    v += *v == isc_arg_cstring ? 3 : 2;
  }
  return out;
}

}  // namespace sono::fb::api
