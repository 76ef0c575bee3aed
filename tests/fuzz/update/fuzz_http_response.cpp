// Fuzz target: the reader of HTTP answers. The first byte chooses the
// body's limit and whether the connection ends after the answer; the rest
// is the answer. Fed whole and in small pieces of varying size, it must
// end the same way (the same event, error, status and body), hand out no
// more body than the limit or the declared length, and stay ended.

#include <QByteArray>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "platform/net/HttpResponseParser.h"

namespace {

using sono::net::HttpResponseParser;
using Event = HttpResponseParser::Event;

struct Fim {
  bool done = false;
  bool failed = false;
  HttpResponseParser::Error error = HttpResponseParser::Error::None;
  int status = 0;
  QByteArray body;
  bool operator==(const Fim&) const = default;
};

Fim read(const QByteArray& answer, bool pieces, qint64 limit, bool close) {
  HttpResponseParser p;
  Fim f;
  int heads = 0;
  auto handle = [&](const HttpResponseParser::Step& s) {
    if (s.used < 0) std::abort();
    if (s.event == Event::Head) {
      ++heads;
      if (limit >= 0) p.setBodyLimit(limit);
    }
    if (s.event == Event::Body) {
      if (s.body.isEmpty() || !p.headKnown()) std::abort();
      f.body += s.body.toByteArray();
    }
  };
  qsizetype at = 0;
  qsizetype size = 1;
  while (at < answer.size() && !p.failed()) {
    const qsizetype n = pieces ? qMin(size, answer.size() - at) : answer.size();
    QByteArrayView in = QByteArrayView(answer).sliced(at, n);
    at += n;
    size = size % 7 + 1;
    for (;;) {
      const HttpResponseParser::Step s = p.next(in);
      if (s.used > in.size()) std::abort();
      in = in.sliced(s.used);
      handle(s);
      if (s.event == Event::NeedMore) {
        if (!in.isEmpty()) std::abort();
        break;
      }
      if (s.event == Event::Error || (s.event == Event::Done && in.isEmpty())) break;
    }
  }
  if (close && !p.failed()) handle(p.end());
  if (heads > 1) std::abort();
  f.done = p.done();
  f.failed = p.failed();
  f.error = p.error();
  f.status = p.status();
  // Ended stays ended.
  if ((f.done || f.failed) && p.next("x").event != Event::Error) std::abort();
  if (f.done && f.failed) std::abort();
  if (f.failed != (f.error != HttpResponseParser::Error::None)) std::abort();
  if (p.bodyReceived() != f.body.size()) std::abort();
  if (limit >= 0 && f.body.size() > limit) std::abort();
  if (p.contentLength() >= 0 && f.body.size() > p.contentLength()) std::abort();
  if (f.done && p.contentLength() >= 0 && !p.chunked() && p.status() != 204 && p.status() != 304 &&
      f.body.size() != p.contentLength())
    std::abort();
  if (p.headKnown() && (p.status() < 100 || p.status() > 599)) std::abort();
  return f;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const uint8_t mode = data[0];
  const qint64 limit = (mode & 0x7f) == 0x7f ? -1 : qint64(mode & 0x7f) * 8;
  const bool close = mode & 0x80;
  const QByteArray answer(reinterpret_cast<const char*>(data + 1), static_cast<qsizetype>(size - 1));
  if (!(read(answer, false, limit, close) == read(answer, true, limit, close))) std::abort();
  return 0;
}
