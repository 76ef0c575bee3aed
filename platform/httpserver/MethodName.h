#pragma once
// The name a request's method goes by on the wire ("GET", "POST", ...), for
// the listeners' handlers and logs.

#include <QByteArray>
#include <QHttpServerRequest>

namespace sono::http {

// `other` for a method Qt's server does not name.
QByteArray methodName(QHttpServerRequest::Method m, const QByteArray& other);

}  // namespace sono::http
