#pragma once
// The error every call into the Firebird layer raises: it carries the
// database's own message text (as the client library formats it) and the
// library's error codes, so a caller can tell a lost connection from a
// refused statement.

#include <QList>
#include <QString>
#include <stdexcept>

namespace sono::fb {

class FbError : public std::runtime_error {
 public:
  explicit FbError(const QString& message, int sqlCode = 0, QList<long> codes = {})
      : std::runtime_error(message.toStdString()), message_(message), sqlCode_(sqlCode), codes_(std::move(codes)) {}
  const QString& message() const { return message_; }
  int sqlCode() const { return sqlCode_; }
  // The client library's error codes (isc_...), outermost first.
  const QList<long>& codes() const { return codes_; }
  bool hasCode(long code) const { return codes_.contains(code); }
  // Another transaction holds the row this request wanted to change (it
  // had changed it and not committed, or waited past its lock time-out):
  // trying again later may well succeed.
  bool rowHeldByAnother() const {
    // isc_deadlock, isc_lock_conflict, isc_update_conflict, isc_lock_timeout
    for (long c : {335544336L, 335544345L, 335544451L, 335544510L})
      if (hasCode(c)) return true;
    return false;
  }

 private:
  QString message_;
  int sqlCode_;
  QList<long> codes_;
};

// The connection is gone or cannot be made: the server is down, unreachable,
// did not answer within the connection's time limit, or shut the attachment
// down. The message is the text the connection was given for this case (the
// database's own text when none was); detail() keeps the database's text.
// Nothing of the request that failed was committed by it.
class FbConnectionError : public FbError {
 public:
  FbConnectionError(const QString& message, const QString& detail, QList<long> codes = {})
      : FbError(message, -902, std::move(codes)), detail_(detail) {}
  const QString& detail() const { return detail_; }

 private:
  QString detail_;
};

// A request was made while the connection was still waiting for another
// one, from code that ran during that wait. Nothing was sent.
class FbBusy : public FbError {
 public:
  FbBusy() : FbError(QStringLiteral("The database connection is busy with another request")) {}
};

// A change to a row that was changed (or deleted) in the database since it
// was read: the row was not written.
class FbConflict : public FbError {
 public:
  using FbError::FbError;
};

}  // namespace sono::fb
