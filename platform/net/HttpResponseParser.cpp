/*
 * Parses an HTTP/1.x response in pieces: next() is fed whatever bytes arrived and returns one
 * Step, telling how many bytes it used and whether the head is complete, a piece of body is ready,
 * the answer is done, more input is needed or the answer is broken. Lines (status, fields, chunk
 * sizes, trailers) are gathered in line_ across calls and bounded in length, count and total head
 * size. After the head, headEnd() picks the framing: no body for 204 and 304, chunked, a declared
 * length, or until close. body() hands out pieces clipped to that framing and to the limit from
 * setBodyLimit(). end() is called when the connection closes and decides whether the close ends
 * the answer or cuts it short.
 */
#include "platform/net/HttpResponseParser.h"

#include <limits>
#include <utility>

namespace sono::net {
namespace {

constexpr qint64 kMax63 = std::numeric_limits<qint64>::max();

bool isDigit(char c) { return c >= '0' && c <= '9'; }

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// A token character of a field name.
bool isTokenChar(char ch) {
  const auto c = static_cast<unsigned char>(ch);
  if (c >= 0x80 || c <= 0x20 || c == 0x7f) return false;
  static constexpr char kSeparators[] = "\"(),/:;<=>?@[\\]{}";
  for (const char* s = kSeparators; *s; ++s)
    if (*s == ch) return false;
  return true;
}

// Visible characters, bytes above 127, spaces and tabs: what a field value,
// a reason phrase or a chunk extension may hold.
bool isTextChar(char ch) {
  const auto c = static_cast<unsigned char>(ch);
  return c == '\t' || (c >= 0x20 && c != 0x7f);
}

bool isBlank(char c) { return c == ' ' || c == '\t'; }

QByteArrayView trimmedBlanks(QByteArrayView v) {
  while (!v.isEmpty() && isBlank(v.front())) v = v.sliced(1);
  while (!v.isEmpty() && isBlank(v.back())) v.chop(1);
  return v;
}

bool equalsNoCase(QByteArrayView a, QByteArrayView b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

// Decimal digits only, within 63 bits; -1 otherwise.
qint64 decimal(QByteArrayView v) {
  if (v.isEmpty()) return -1;
  qint64 n = 0;
  for (char c : v) {
    if (!isDigit(c)) return -1;
    if (n > (kMax63 - (c - '0')) / 10) return -1;
    n = n * 10 + (c - '0');
  }
  return n;
}

}  // namespace

QByteArray HttpResponseParser::errorText(Error e) {
  switch (e) {
    case Error::None:
      return {};
    case Error::StatusLine:
      return "the status line is not HTTP/1.x";
    case Error::LineEnd:
      return "a line not ended by CR LF";
    case Error::LineTooLong:
      return "a line too long";
    case Error::HeadTooLarge:
      return "the header too large";
    case Error::TooManyFields:
      return "too many header fields";
    case Error::FieldLine:
      return "a header field that is not name: value";
    case Error::ContentLength:
      return "a Content-Length that is not one number";
    case Error::TransferEncoding:
      return "a transfer coding other than chunked";
    case Error::ChunkSize:
      return "a chunk size that is not a number";
    case Error::ChunkEnd:
      return "a chunk longer than its size";
    case Error::PastEnd:
      return "data past the end of the answer";
    case Error::TooLarge:
      return "a body past the size limit";
    case Error::ClosedEarly:
      return "the connection closed before the end of the answer";
  }
  return {};
}

QByteArray HttpResponseParser::errorText() const { return errorText(error_); }

// Fields are matched without case and joined with ", " in arrival order: "Vary: a" and "Vary: b"
// give "a, b". An absent field gives a null array and an empty one a non-null empty array, so
// callers can tell them apart.
QByteArray HttpResponseParser::field(QByteArrayView name) const {
  QByteArray out;
  for (const auto& [n, v] : fields_) {
    if (!equalsNoCase(n, name)) continue;
    if (out.isNull())
      out = v.isNull() ? QByteArray("") : v;
    else
      out += ", " + v;
  }
  return out;
}

// Values are kept apart for fields such as Set-Cookie, whose values can hold commas and so cannot
// be joined.
QList<QByteArray> HttpResponseParser::fieldValues(QByteArrayView name) const {
  QList<QByteArray> out;
  for (const auto& [n, v] : fields_)
    if (equalsNoCase(n, name)) out << v;
  return out;
}

// A negative limit means none. Set from onHead, it checks the declared length at once:
// Content-Length 5000 against a limit of 4096 fails with TooLarge before any body byte is handed
// out. A parse that is already done or failed is left alone.
void HttpResponseParser::setBodyLimit(qint64 bytes) {
  limit_ = bytes;
  if (state_ == State::Failed || state_ == State::Done || limit_ < 0) return;
  if ((headKnown_ && contentLength_ > limit_) || received_ > limit_) {
    state_ = State::Failed;
    error_ = Error::TooLarge;
  }
}

HttpResponseParser::Step HttpResponseParser::fail(Error e, qsizetype used) {
  state_ = State::Failed;
  error_ = e;
  return {Event::Error, used, {}};
}

// Returns false with the error still None when no LF has come yet: the bytes stay in line_ and the
// caller asks for more. The first bound is checked before appending, so a line that never ends
// cannot grow line_ past kMaxLine + 2 bytes.
bool HttpResponseParser::takeLine(QByteArrayView input, qsizetype& used, Error& error) {
  const bool inHead = state_ == State::StatusLine || state_ == State::Fields || state_ == State::Trailer;
  const QByteArrayView rest = input.sliced(used);
  const qsizetype lf = rest.indexOf('\n');
  const qsizetype take = lf < 0 ? rest.size() : lf + 1;
  // A line is held only up to its bound (plus its CR LF).
  if (line_.size() + take > kMaxLine + 2) {
    error = Error::LineTooLong;
    return false;
  }
  line_.append(rest.first(take));
  used += take;
  if (lf < 0) return false;
  // Counted by whole lines, so the outcome never depends on how the bytes
  // were cut into reads.
  if (inHead && (headBytes_ += line_.size()) > kMaxHead) {
    error = Error::HeadTooLarge;
    return false;
  }
  line_.chop(1);
  // A bare LF, or a CR inside the line, is refused rather than taken as a line end.
  if (!line_.endsWith('\r')) {
    error = Error::LineEnd;
    return false;
  }
  line_.chop(1);
  if (line_.contains('\r')) {
    error = Error::LineEnd;
    return false;
  }
  if (line_.size() > kMaxLine) {
    error = Error::LineTooLong;
    return false;
  }
  return true;
}

// "HTTP/1.1 404 Not Found" gives status 404 and reason "Not Found". "HTTP/1.1 200" (exactly 12
// bytes) passes with no reason. "HTTP/2 200" and "HTTP/1.1 20 OK" fail.
HttpResponseParser::Error HttpResponseParser::statusLine(QByteArrayView line) {
  // HTTP/d.d SP ddd [SP reason]
  if (line.size() < 12 || !line.startsWith("HTTP/1.") || !isDigit(line[7]) || line[8] != ' ')
    return Error::StatusLine;
  const QByteArrayView code = line.sliced(9, 3);
  if (!isDigit(code[0]) || !isDigit(code[1]) || !isDigit(code[2])) return Error::StatusLine;
  const int status = (code[0] - '0') * 100 + (code[1] - '0') * 10 + (code[2] - '0');
  // Nothing here asks to switch protocols.
  if (status < 100 || status > 599 || status == 101) return Error::StatusLine;
  QByteArrayView reason;
  if (line.size() > 12) {
    if (line[12] != ' ') return Error::StatusLine;
    reason = line.sliced(13);
    for (char c : reason)
      if (!isTextChar(c)) return Error::StatusLine;
  }
  http10_ = line[7] == '0';
  status_ = status;
  reason_ = reason.toByteArray();
  return Error::None;
}

// The counter runs before any check, so a bad line counts too. A colon at 0 or none refuses an
// empty or missing name. A blank in the name, as in "Host : x" or a folded line, fails the token
// check.
HttpResponseParser::Error HttpResponseParser::fieldLine(QByteArrayView line, bool trailer) {
  if (++fieldCount_ > kMaxFields) return Error::TooManyFields;
  // A folded line (starting with a blank) is not taken.
  const qsizetype colon = line.indexOf(':');
  if (colon <= 0) return Error::FieldLine;
  const QByteArrayView name = line.first(colon);
  for (char c : name)
    if (!isTokenChar(c)) return Error::FieldLine;
  const QByteArrayView value = trimmedBlanks(line.sliced(colon + 1));
  for (char c : value)
    if (!isTextChar(c)) return Error::FieldLine;
  // An empty value is stored as non-null so field() still reports it as present. Trailer fields
  // are checked but not kept, so they cannot change the head's fields.
  if (!trailer) fields_.append({name.toByteArray(), value.isEmpty() ? QByteArray("") : value.toByteArray()});
  return Error::None;
}

HttpResponseParser::Error HttpResponseParser::headEnd() {
  const QList<QByteArray> encodings = fieldValues("transfer-encoding");
  const QList<QByteArray> lengths = fieldValues("content-length");
  chunked_ = false;
  contentLength_ = -1;
  if (!encodings.isEmpty()) {
    // Only "chunked", once; never in an HTTP/1.0 answer nor beside a
    // length (an answer framed two ways is read two ways).
    if (http10_ || !lengths.isEmpty()) return Error::TransferEncoding;
    QList<QByteArray> codings;
    for (const QByteArray& v : encodings)
      for (const QByteArray& c : v.split(',')) codings << c.trimmed();
    if (codings.size() != 1 || !equalsNoCase(codings.first(), "chunked")) return Error::TransferEncoding;
    chunked_ = true;
  }
  // Repeated lengths must agree: 5 and 5 give 5, while 5 and 6 fail. "5, 5" in one field also
  // fails, because decimal() rejects the comma.
  for (const QByteArray& v : lengths) {
    const qint64 n = decimal(v);
    if (n < 0 || (contentLength_ >= 0 && n != contentLength_)) return Error::ContentLength;
    contentLength_ = n;
  }
  headKnown_ = true;
  if (status_ == 204 || status_ == 304) {
    // Never a body, whatever the fields say.
    state_ = State::LengthBody;
    left_ = 0;
  } else if (chunked_) {
    state_ = State::ChunkSize;
  } else if (contentLength_ >= 0) {
    state_ = State::LengthBody;
    left_ = contentLength_;
  } else {
    state_ = State::CloseBody;
  }
  // The state is already set here; the caller's fail() turns it to Failed.
  if (limit_ >= 0 && contentLength_ > limit_) return Error::TooLarge;
  return Error::None;
}

// With a limit of 10, 8 bytes received and 5 arriving, 2 are handed out. The next call, with the 3
// left, fails. An answer of exactly the limit therefore succeeds. The returned view points into
// input.
HttpResponseParser::Step HttpResponseParser::body(QByteArrayView input, qsizetype used, qint64 allowed) {
  qint64 n = qMin<qint64>(allowed, input.size() - used);
  if (n <= 0) return {Event::NeedMore, used, {}};
  // The body is handed out up to the limit; a byte past it is the error.
  if (limit_ >= 0) {
    if (received_ >= limit_) return fail(Error::TooLarge, used);
    n = qMin(n, limit_ - received_);
  }
  received_ += n;
  return {Event::Body, used + n, input.sliced(used, n)};
}

// Each call returns one event; the caller slices off s.used and calls again with the rest. Line
// states loop until a line makes a step, so many field lines in one input give a single Head. A
// failed parse uses 0 bytes.
HttpResponseParser::Step HttpResponseParser::next(QByteArrayView input) {
  qsizetype used = 0;
  for (;;) {
    switch (state_) {
      case State::Failed:
        return {Event::Error, 0, {}};
      case State::Done:
        // Done is first returned on entry; a later call with bytes left reports PastEnd.
        if (used < input.size()) return fail(Error::PastEnd, used);
        return {Event::Done, used, {}};
      case State::StatusLine:
      case State::Fields:
      case State::Trailer:
      case State::ChunkSize: {
        if (used >= input.size()) return {Event::NeedMore, used, {}};
        Error e = Error::None;
        if (!takeLine(input, used, e)) {
          if (e != Error::None) return fail(e, used);
          return {Event::NeedMore, used, {}};
        }
        const QByteArray line = std::exchange(line_, QByteArray());
        if (state_ == State::StatusLine) {
          if ((e = statusLine(line)) != Error::None) return fail(e, used);
          state_ = State::Fields;
        } else if (state_ == State::Fields) {
          if (!line.isEmpty()) {
            if ((e = fieldLine(line, false)) != Error::None) return fail(e, used);
          } else if (status_ < 200) {
            // An interim answer: the real one follows.
            fields_.clear();
            // headBytes_ is not reset, so 1xx heads count against the same kMaxHead as the final
            // head.
            fieldCount_ = 0;
            state_ = State::StatusLine;
          } else {
            if ((e = headEnd()) != Error::None) return fail(e, used);
            return {Event::Head, used, {}};
          }
        } else if (state_ == State::Trailer) {
          if (line.isEmpty()) {
            state_ = State::Done;
            return {Event::Done, used, {}};
          }
          if ((e = fieldLine(line, true)) != Error::None) return fail(e, used);
        } else {
          // chunk-size [ BWS ";" extensions ]
          qsizetype i = 0;
          qint64 size = 0;
          // The overflow is checked before each shift: "1a" gives 26, and a size past 63 bits
          // fails.
          for (; i < line.size() && hexValue(line[i]) >= 0; ++i) {
            if (size > (kMax63 >> 4)) return fail(Error::ChunkSize, used);
            size = (size << 4) | hexValue(line[i]);
          }
          if (i == 0) return fail(Error::ChunkSize, used);
          // Blanks before ";" are allowed; extensions are only checked to be text, then ignored.
          const QByteArrayView rest = trimmedBlanks(QByteArrayView(line).sliced(i));
          if (!rest.isEmpty() && rest.front() != ';') return fail(Error::ChunkSize, used);
          for (char c : rest)
            if (!isTextChar(c)) return fail(Error::ChunkSize, used);
          if (size == 0) {
            // The last chunk gives the trailer its own head-size and field-count budget.
            headBytes_ = 0;
            fieldCount_ = 0;
            state_ = State::Trailer;
          } else {
            left_ = size;
            state_ = State::ChunkData;
          }
        }
        break;
      }
      case State::LengthBody:
        // A zero length, as with 204 or 304, ends the answer without waiting for input.
        if (left_ == 0) {
          state_ = State::Done;
          return {Event::Done, used, {}};
        } else {
          const Step s = body(input, used, left_);
          if (s.event == Event::Body) left_ -= s.body.size();
          return s;
        }
      case State::CloseBody:
        // This body ends only through end(), when the connection closes.
        return body(input, used, kMax63);
      case State::ChunkData: {
        const Step s = body(input, used, left_);
        if (s.event == Event::Body) {
          left_ -= s.body.size();
          if (left_ == 0) state_ = State::ChunkCr;
        }
        return s;
      }
      case State::ChunkCr:
      case State::ChunkLf: {
        // The CR LF after chunk data is taken one byte at a time, so it may be split across reads.
        // Any other byte means the chunk ran past its size.
        if (used >= input.size()) return {Event::NeedMore, used, {}};
        const char want = state_ == State::ChunkCr ? '\r' : '\n';
        if (input[used] != want) return fail(Error::ChunkEnd, used);
        ++used;
        state_ = state_ == State::ChunkCr ? State::ChunkLf : State::ChunkSize;
        break;
      }
    }
  }
}

// A close ends the answer only when the body is framed by the close, or when a declared length was
// received whole. In the head, in a chunked body or partway through a length, it is ClosedEarly:
// Content-Length 100 with 60 bytes received leaves left_ at 40 and fails.
HttpResponseParser::Step HttpResponseParser::end() {
  switch (state_) {
    case State::Done:
      return {Event::Done, 0, {}};
    case State::Failed:
      return {Event::Error, 0, {}};
    case State::CloseBody:
      state_ = State::Done;
      return {Event::Done, 0, {}};
    case State::LengthBody:
      if (left_ == 0) {
        state_ = State::Done;
        return {Event::Done, 0, {}};
      }
      break;
    default:
      break;
  }
  return fail(Error::ClosedEarly);
}

}  // namespace sono::net
