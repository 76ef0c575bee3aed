#pragma once
// The reader of an HTTP/1.1 answer: bytes in as they come off the
// connection, events out (the head is complete, a piece of the body, the
// end, an error). It holds no socket and no timer, so every rule can be
// tried on bytes alone.
//
// It is strict, because a body that ends early or runs on must never pass
// for a whole one:
// - every line ends in CR LF; a bare CR or LF, a line longer than
//   kMaxLine, a head longer than kMaxHead or with more than kMaxFields
//   fields is an error;
// - the status line is "HTTP/1.x", three digits (100 to 599) and an
//   optional reason; an interim 1xx answer is skipped (101 is an error:
//   nothing here asks to switch protocols);
// - a field is a token name, a colon right after it and a value of
//   visible characters, spaces and tabs; a folded line is an error;
// - the body's end is chunked coding (the only transfer coding taken, and
//   never beside a Content-Length or in an HTTP/1.0 answer), else
//   Content-Length (digits only, every copy the same, within 63 bits),
//   else the connection's close; 204, 304 and 1xx answers have none;
// - a chunk size is hexadecimal digits within 63 bits, maybe followed by
//   blanks and extensions after ';' (skipped); nothing else may follow it
//   (a sign, a letter); a chunk's data is followed by CR LF;
//   trailer fields after the last chunk are read by the field rules and
//   dropped;
// - a byte after the end of the answer, a body past the limit set by the
//   caller, or an end of the connection before the end of the answer is an
//   error.
//
// Use: call next() with the bytes not yet taken until it asks for more;
// end() when the connection is closed.

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QPair>

namespace sono::net {

class HttpResponseParser {
 public:
  static constexpr qsizetype kMaxLine = 8 * 1024;
  static constexpr qsizetype kMaxHead = 64 * 1024;
  static constexpr int kMaxFields = 100;

  enum class Event {
    NeedMore,  // every byte given was taken; give more
    Head,      // the status and the fields are known (status(), field())
    Body,      // `body` holds the next bytes of the body
    Done,      // the answer is complete
    Error,     // the answer broke the rules (error()); nothing more is read
  };

  enum class Error {
    None,
    StatusLine,        // not an HTTP/1.x status line, or a status out of range
    LineEnd,           // a line not ended by CR LF, or a bare CR in it
    LineTooLong,       // a line longer than kMaxLine
    HeadTooLarge,      // the head or the trailer longer than kMaxHead
    TooManyFields,     // more than kMaxFields fields
    FieldLine,         // a field that is not "name: value"
    ContentLength,     // a Content-Length that is not one number
    TransferEncoding,  // a transfer coding other than chunked, or beside a length
    ChunkSize,         // a chunk size line that is not a size
    ChunkEnd,          // a chunk's data not followed by CR LF
    PastEnd,           // bytes after the end of the answer
    TooLarge,          // the body is longer than the limit
    ClosedEarly,       // the connection ended before the answer did
  };

  struct Step {
    Event event = Event::NeedMore;
    qsizetype used = 0;   // bytes of the input taken by this step
    QByteArrayView body;  // with Event::Body: a part of the input
  };

  // The next event, reading from `input` (the bytes after those taken so
  // far). Body views point into `input`.
  Step next(QByteArrayView input);
  // The connection ended: Done for a body that runs to the close (or an
  // answer already complete), else Error ClosedEarly.
  Step end();

  // The longest body taken (-1: no limit). May be set once the head is
  // known: a declared length past it is then an error at once.
  void setBodyLimit(qint64 bytes);

  bool headKnown() const { return headKnown_; }
  bool done() const { return state_ == State::Done; }
  bool failed() const { return state_ == State::Failed; }
  Error error() const { return error_; }
  // What went wrong, in a few English words, for the logs.
  QByteArray errorText() const;
  static QByteArray errorText(Error e);

  int status() const { return status_; }
  const QByteArray& reason() const { return reason_; }
  // The fields as received (names as sent), in order.
  const QList<QPair<QByteArray, QByteArray>>& fields() const { return fields_; }
  // A field's value, the values of repeated fields joined by ", "; null
  // when absent. Names compare without regard to case.
  QByteArray field(QByteArrayView name) const;
  // Every value of a field, in order (Set-Cookie is not joined).
  QList<QByteArray> fieldValues(QByteArrayView name) const;
  // The declared length, -1 without one (chunked, or up to the close).
  qint64 contentLength() const { return contentLength_; }
  bool chunked() const { return chunked_; }
  qint64 bodyReceived() const { return received_; }

 private:
  enum class State {
    StatusLine,
    Fields,
    LengthBody,
    CloseBody,
    ChunkSize,
    ChunkData,
    ChunkCr,
    ChunkLf,
    Trailer,
    Done,
    Failed,
  };

  Step fail(Error e, qsizetype used = 0);
  // Takes bytes up to and including the next LF into line_; true when the
  // line is complete (without its CR LF in line_).
  bool takeLine(QByteArrayView input, qsizetype& used, Error& error);
  Error statusLine(QByteArrayView line);
  Error fieldLine(QByteArrayView line, bool trailer);
  Error headEnd();
  Step body(QByteArrayView input, qsizetype used, qint64 allowed);

  State state_ = State::StatusLine;
  Error error_ = Error::None;
  QByteArray line_;
  qsizetype headBytes_ = 0;
  int fieldCount_ = 0;
  bool headKnown_ = false;
  bool http10_ = false;
  int status_ = 0;
  QByteArray reason_;
  QList<QPair<QByteArray, QByteArray>> fields_;
  qint64 contentLength_ = -1;
  bool chunked_ = false;
  qint64 left_ = 0;  // of the declared length, or of the current chunk
  qint64 received_ = 0;
  qint64 limit_ = -1;
};

}  // namespace sono::net
