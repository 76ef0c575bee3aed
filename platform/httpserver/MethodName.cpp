/*
 * Maps Qt's method enumeration to its name on the wire, falling back to the caller's text for
 * anything else.
 */
#include "platform/httpserver/MethodName.h"

namespace sono::http {

QByteArray methodName(QHttpServerRequest::Method m, const QByteArray& other) {
  switch (m) {
    case QHttpServerRequest::Method::Get: return "GET";
    case QHttpServerRequest::Method::Head: return "HEAD";
    case QHttpServerRequest::Method::Post: return "POST";
    case QHttpServerRequest::Method::Put: return "PUT";
    case QHttpServerRequest::Method::Delete: return "DELETE";
    case QHttpServerRequest::Method::Options: return "OPTIONS";
    case QHttpServerRequest::Method::Patch: return "PATCH";
    case QHttpServerRequest::Method::Connect: return "CONNECT";
    case QHttpServerRequest::Method::Trace: return "TRACE";
    // Every enumerator not listed, such as an unrecognized method, returns `other` unchanged, even
    // when it is empty.
    default: return other;
  }
}

}  // namespace sono::http
