// The reader of HTTP answers, by a table of answers: what it takes, and
// every way an answer can break (a bad chunk size, a missing CR LF, a line
// or a head too long, a body past its length or the limit, a close before
// the end). Each answer is fed whole and a byte at a time, with the same
// outcome.

#include <QtTest>

#include "platform/net/HttpResponseParser.h"

using sono::net::HttpResponseParser;
using Error = HttpResponseParser::Error;
using Event = HttpResponseParser::Event;

// Registers the error enum so it can serve as a QTest data column.
Q_DECLARE_METATYPE(HttpResponseParser::Error)

namespace {

// Outcome of one feed: the answer ended, the parser wants more bytes, or it failed.
enum class Fim { Completa, Incompleta, Erro };

// Holds everything one feed observed. cabecas counts Head events so the test can check that an
// interim answer never yields a second one.
struct Leitura {
  Fim fim = Fim::Incompleta;
  Error erro = Error::None;
  QByteArray corpo;
  int status = 0;
  int cabecas = 0;
};

// Feeds `answer` in pieces of `piece` bytes (0: whole), setting `limit`
// once the head is known; `close`: the connection ends after the answer.
Leitura ler(const QByteArray& answer, qsizetype piece, qint64 limit, bool close) {
  HttpResponseParser p;
  Leitura l;
  // The body limit is set when the head arrives, because the parser only applies it once the
  // framing is known. Each body view is copied into owned bytes before the input moves on.
  auto handle = [&](const HttpResponseParser::Step& s) {
    if (s.event == Event::Head) {
      ++l.cabecas;
      if (limit >= 0) p.setBodyLimit(limit);
    }
    if (s.event == Event::Body) l.corpo += s.body.toByteArray();
  };
  // A piece size of 0 means the whole answer in one slice. qMax keeps the step at least 1 when the
  // answer is empty.
  const qsizetype step = piece > 0 ? piece : qMax<qsizetype>(1, answer.size());
  // Feeding stops at the first failure, so later pieces never reach a failed parser.
  for (qsizetype at = 0; at < answer.size() && !p.failed(); at += step) {
    // The last piece may be shorter than the step, hence the qMin.
    QByteArrayView in = QByteArrayView(answer).sliced(at, qMin(step, answer.size() - at));
    // One call may consume only part of the slice and report one event. For example, the head
    // comes first and then the body follows from the same bytes, so the loop keeps calling until
    // the slice is used up or the parser stops.
    for (;;) {
      const HttpResponseParser::Step s = p.next(in);
      in = in.sliced(s.used);
      handle(s);
      // NeedMore means this slice is spent. After an error nothing more is fed.
      if (s.event == Event::NeedMore || s.event == Event::Error || p.failed()) break;
      // After Done with bytes still left, the loop calls again so the parser can report those
      // extra bytes as PastEnd.
      if (s.event == Event::Done && in.isEmpty()) break;
    }
  }
  // end() tells the parser the connection closed. It completes a body that runs to the close, or
  // fails one that was cut short.
  if (close && !p.failed()) handle(p.end());
  // failed() is checked before done(), so an answer that both completed and then saw extra bytes
  // counts as an error.
  l.fim = p.failed() ? Fim::Erro : p.done() ? Fim::Completa : Fim::Incompleta;
  l.erro = p.error();
  l.status = p.status();
  return l;
}

// Builds a status line, the given fields (each carrying its own CR LF) and the blank line. For
// example, "Content-Length: 0\r\n" gives "HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n".
QByteArray cabeca(const QByteArray& fields, const QByteArray& status = "200 OK") {
  return "HTTP/1.1 " + status + "\r\n" + fields + "\r\n";
}

const QByteArray kChunked = "Transfer-Encoding: chunked\r\n";

}  // namespace

// Drives the parser through the ler helper, plus one direct walk through its accessors.
class TstHttpResponseParser : public QObject {
  Q_OBJECT
 private slots:
  // Each row gives the expected error (None means the answer completed), the body bytes delivered
  // before the parser stopped, and the status code read.
  void answers_data() {
    QTest::addColumn<QByteArray>("resposta");
    QTest::addColumn<bool>("fecha");     // the connection ends after it
    QTest::addColumn<qint64>("limite");  // the body's limit, -1 none
    QTest::addColumn<Error>("erro");     // None: complete
    QTest::addColumn<QByteArray>("corpo");
    QTest::addColumn<int>("status");

    // Whole answers.
    QTest::newRow("length") << cabeca("Content-Length: 5\r\n") + "hello" << false << -1LL << Error::None
                            << QByteArray("hello") << 200;
    // A zero length completes at the head itself, with no close needed.
    QTest::newRow("length 0") << cabeca("Content-Length: 0\r\n") << false << -1LL << Error::None << QByteArray() << 200;
    // Repeated Content-Length fields with equal values are accepted, and field names match without
    // regard to case.
    QTest::newRow("same length twice") << cabeca("Content-Length: 2\r\ncontent-length: 2\r\n") + "ok" << false << -1LL
                                       << Error::None << QByteArray("ok") << 200;
    // A 204 has no body even when it declares a length.
    QTest::newRow("204 has no body") << cabeca("Content-Length: 5\r\n", "204 No Content") << false << -1LL
                                     << Error::None << QByteArray() << 204;
    // The chunk sizes are hex, 5 and 6, and their data is joined into one body: "hello" + "
    // world".
    QTest::newRow("chunked") << cabeca(kChunked) + "5\r\nhello\r\n6\r\n world\r\n0\r\n\r\n" << false << -1LL
                             << Error::None << QByteArray("hello world") << 200;
    // Chunk extensions after ';' are skipped, including a quoted string with spaces. Trailer
    // fields after the last chunk are read and dropped, and an empty trailer value is allowed.
    QTest::newRow("chunk extensions and trailer")
        << cabeca(kChunked) + "5;nome=\"v a\" ; x\r\nhello\r\n0 ;fim\r\nX-Soma: 1\r\nX-Outro:\r\n\r\n" << false << -1LL
        << Error::None << QByteArray("hello") << 200;
    // The coding is matched without regard to case after trimming. "000A" is 10 bytes, and "00" is
    // the last chunk.
    QTest::newRow("hex sizes, upper case, leading zeros")
        << cabeca("transfer-encoding:  Chunked \r\n") + "000A\r\n0123456789\r\n00\r\n\r\n" << false << -1LL
        << Error::None << QByteArray("0123456789") << 200;
    // With neither a length nor chunking, the body runs to the close. Completion therefore needs
    // the close flag.
    QTest::newRow("up to the close") << cabeca("Content-Type: text/plain\r\n") + "abc" << true << -1LL << Error::None
                                     << QByteArray("abc") << 200;
    QTest::newRow("HTTP/1.0 up to the close") << QByteArray("HTTP/1.0 200 OK\r\n\r\nabc") << true << -1LL
                                              << Error::None << QByteArray("abc") << 200;
    // The interim 100 head is skipped. The status reported is the final 200, and only one Head
    // event reaches the caller.
    QTest::newRow("interim 100 skipped")
        << QByteArray("HTTP/1.1 100 Continue\r\n\r\n") + cabeca("Content-Length: 2\r\n") + "ok" << false << -1LL
        << Error::None << QByteArray("ok") << 200;
    // A status line with no reason phrase is accepted, and an error status still delivers its
    // body.
    QTest::newRow("error page, no reason") << QByteArray("HTTP/1.1 404\r\nContent-Length: 1\r\n\r\nx") << false
                                           << -1LL << Error::None << QByteArray("x") << 404;
    // The limit is inclusive: a body exactly at the limit completes.
    QTest::newRow("body at the limit") << cabeca("Content-Length: 5\r\n") + "hello" << false << 5LL << Error::None
                                       << QByteArray("hello") << 200;

    // Chunk sizes.
    QTest::newRow("letters for a size") << cabeca(kChunked) + "zz\r\nhello\r\n0\r\n\r\n" << true << -1LL
                                        << Error::ChunkSize << QByteArray() << 200;
    // A leading '-' is not a hex digit, so the size is refused.
    QTest::newRow("negative size") << cabeca(kChunked) + "-5\r\nhello\r\n0\r\n\r\n" << true << -1LL << Error::ChunkSize
                                   << QByteArray() << 200;
    // Body bytes delivered before the error stay delivered.
    QTest::newRow("letters after a good chunk") << cabeca(kChunked) + "5\r\nhello\r\nzz\r\nworld\r\n0\r\n\r\n" << true
                                                << -1LL << Error::ChunkSize << QByteArray("hello") << 200;
    // Anything other than a hex digit or an extension after the size is refused.
    QTest::newRow("size with a letter after it") << cabeca(kChunked) + "5x\r\nhello\r\n0\r\n\r\n" << true << -1LL
                                                 << Error::ChunkSize << QByteArray() << 200;
    // An empty size line is refused rather than read as zero.
    QTest::newRow("empty size") << cabeca(kChunked) + "\r\nhello\r\n0\r\n\r\n" << true << -1LL << Error::ChunkSize
                                << QByteArray() << 200;
    // 0x8000000000000000 is 2^63, which does not fit a signed 64-bit size. The 17-digit row below
    // overflows further still.
    QTest::newRow("size of 2^63") << cabeca(kChunked) + "8000000000000000\r\nx" << true << -1LL << Error::ChunkSize
                                  << QByteArray() << 200;
    QTest::newRow("size of 17 hex digits") << cabeca(kChunked) + "10000000000000000\r\nx" << true << -1LL
                                           << Error::ChunkSize << QByteArray() << 200;
    // A control byte inside an extension is refused as well.
    QTest::newRow("control character in an extension") << cabeca(kChunked) + "5;a\x01\r\nhello\r\n0\r\n\r\n" << true
                                                       << -1LL << Error::ChunkSize << QByteArray() << 200;
    // After the 5 declared bytes the parser expects CR LF, so the extra "X" is a chunk-end error.
    QTest::newRow("chunk longer than its size") << cabeca(kChunked) + "5\r\nhelloX\r\n0\r\n\r\n" << true << -1LL
                                                << Error::ChunkEnd << QByteArray("hello") << 200;
    // A bare LF after chunk data is a chunk-end error. The same LF after a size line is a line-end
    // error, because the size is read as a line.
    QTest::newRow("LF alone after a chunk") << cabeca(kChunked) + "5\r\nhello\n0\r\n\r\n" << true << -1LL
                                            << Error::ChunkEnd << QByteArray("hello") << 200;
    QTest::newRow("LF alone after a size") << cabeca(kChunked) + "5\nhello\r\n0\r\n\r\n" << true << -1LL
                                           << Error::LineEnd << QByteArray() << 200;
    // A trailer line without a colon is refused like any bad field.
    QTest::newRow("bad trailer") << cabeca(kChunked) + "5\r\nhello\r\n0\r\nnot a field\r\n\r\n" << true << -1LL
                                 << Error::FieldLine << QByteArray("hello") << 200;
    // A close before the zero-size chunk leaves the body incomplete.
    QTest::newRow("no last chunk") << cabeca(kChunked) + "5\r\nhello\r\n" << true << -1LL << Error::ClosedEarly
                                   << QByteArray("hello") << 200;
    // Bytes after a complete answer are an error without any close. This relies on ler feeding the
    // bytes left over after Done.
    QTest::newRow("bytes after the last chunk") << cabeca(kChunked) + "5\r\nhello\r\n0\r\n\r\nHTTP" << false << -1LL
                                                << Error::PastEnd << QByteArray("hello") << 200;

    // Lengths and codings.
    QTest::newRow("body past its length") << cabeca("Content-Length: 2\r\n") + "okX" << false << -1LL << Error::PastEnd
                                          << QByteArray("ok") << 200;
    // A close before the declared length is reached is an early close, and the partial body is
    // still delivered.
    QTest::newRow("closed before the length") << cabeca("Content-Length: 10\r\n") + "hello" << true << -1LL
                                              << Error::ClosedEarly << QByteArray("hello") << 200;
    // A length must be plain decimal digits: a sign, a trailing letter or an empty value is
    // refused.
    QTest::newRow("negative length") << cabeca("Content-Length: -1\r\n") << true << -1LL << Error::ContentLength
                                     << QByteArray() << 200;
    QTest::newRow("length with a letter") << cabeca("Content-Length: 5a\r\n") << true << -1LL << Error::ContentLength
                                          << QByteArray() << 200;
    QTest::newRow("empty length") << cabeca("Content-Length:\r\n") << true << -1LL << Error::ContentLength
                                  << QByteArray() << 200;
    // 9223372036854775808 is 2^63, one past the largest signed 64-bit value.
    QTest::newRow("length past 63 bits") << cabeca("Content-Length: 9223372036854775808\r\n") << true << -1LL
                                         << Error::ContentLength << QByteArray() << 200;
    // Repeated lengths must agree. Here 5 and 6 differ, so the answer is refused.
    QTest::newRow("two lengths") << cabeca("Content-Length: 5\r\nContent-Length: 6\r\n") << true << -1LL
                                 << Error::ContentLength << QByteArray() << 200;
    // A comma list is refused even when its values are equal, unlike two separate equal fields.
    QTest::newRow("a list of lengths") << cabeca("Content-Length: 5, 5\r\n") << true << -1LL << Error::ContentLength
                                       << QByteArray() << 200;
    // A length beside chunked coding is refused as a coding error.
    QTest::newRow("chunked beside a length") << cabeca(kChunked + "Content-Length: 5\r\n") << true << -1LL
                                             << Error::TransferEncoding << QByteArray() << 200;
    // Only chunked alone is accepted as a coding. gzip, alone or before chunked, is refused.
    QTest::newRow("gzip coding") << cabeca("Transfer-Encoding: gzip\r\n") << true << -1LL << Error::TransferEncoding
                                 << QByteArray() << 200;
    QTest::newRow("gzip, chunked") << cabeca("Transfer-Encoding: gzip, chunked\r\n") << true << -1LL
                                   << Error::TransferEncoding << QByteArray() << 200;
    // Chunked coding is refused in an HTTP/1.0 answer.
    QTest::newRow("chunked in HTTP/1.0") << QByteArray("HTTP/1.0 200 OK\r\n") + kChunked + "\r\n0\r\n\r\n" << true
                                         << -1LL << Error::TransferEncoding << QByteArray() << 200;

    // The limit.
    QTest::newRow("declared past the limit") << cabeca("Content-Length: 10\r\n") + "0123456789" << false << 5LL
                                             << Error::TooLarge << QByteArray() << 200;
    // Without a declared length the body is delivered up to the limit, here "01234", and then
    // fails. A declared length over the limit fails at the head, before any body.
    QTest::newRow("past the limit up to the close") << cabeca({}) + "0123456789" << true << 5LL << Error::TooLarge
                                                    << QByteArray("01234") << 200;
    // Limit 5 across chunks of 3 and 3: "abc" and then "de" are delivered before the error.
    QTest::newRow("chunks past the limit") << cabeca(kChunked) + "3\r\nabc\r\n3\r\ndef\r\n0\r\n\r\n" << false << 5LL
                                           << Error::TooLarge << QByteArray("abcde") << 200;

    // The head.
    QTest::newRow("LF alone in the head") << QByteArray("HTTP/1.1 200 OK\nContent-Length: 0\n\n") << true << -1LL
                                          << Error::LineEnd << QByteArray() << 0;
    // A CR not followed by LF inside a field is a line-end error. The status is already 200
    // because the status line was read. In the previous row the status line itself ends in a bare
    // LF, so its status stays 0.
    QTest::newRow("CR alone in a field") << cabeca("X-A: a\rb\r\n") << true << -1LL << Error::LineEnd << QByteArray()
                                         << 200;
    // "X-A: " plus kMaxLine letters is longer than a line may be.
    QTest::newRow("line too long") << cabeca("X-A: " + QByteArray(HttpResponseParser::kMaxLine, 'a') + "\r\n") << true
                                   << -1LL << Error::LineTooLong << QByteArray() << 200;
    // muitos holds kMaxFields + 1 fields, since i runs from 0 through kMaxFields. grandes holds 20
    // lines of over 4000 bytes. That row expects HeadTooLarge, so each line stays within the line
    // limit while their sum exceeds the head's limit.
    QByteArray muitos, grandes;
    for (int i = 0; i <= HttpResponseParser::kMaxFields; ++i) muitos += "X-" + QByteArray::number(i) + ": 1\r\n";
    for (int i = 0; i < 20; ++i) grandes += "X-" + QByteArray::number(i) + ": " + QByteArray(4000, 'g') + "\r\n";
    QTest::newRow("too many fields") << cabeca(muitos) << true << -1LL << Error::TooManyFields << QByteArray() << 200;
    QTest::newRow("head too large") << cabeca(grandes) << true << -1LL << Error::HeadTooLarge << QByteArray() << 200;
    // A continuation line starting with a space (a folded field) is refused.
    QTest::newRow("folded field") << cabeca("X-A: a\r\n b\r\n") << true << -1LL << Error::FieldLine << QByteArray()
                                  << 200;
    // A name must run straight into the colon. A space before it, or no colon at all, is refused.
    QTest::newRow("space before the colon") << cabeca("Content-Length : 5\r\n") << true << -1LL << Error::FieldLine
                                            << QByteArray() << 200;
    QTest::newRow("field without a colon") << cabeca("Content-Length 5\r\n") << true << -1LL << Error::FieldLine
                                           << QByteArray() << 200;
    QTest::newRow("control character in a value") << cabeca("X-A: a\x01\r\n") << true << -1LL << Error::FieldLine
                                                  << QByteArray() << 200;
    // Refused status lines: another protocol or version, a two-digit code, 600, no space before
    // the reason, 101, a lower-case protocol name, and an empty line. None of them sets a status.
    for (const char* linha : {"HTTP/2 200 OK", "ICY 200 OK", "HTTP/1.1 20 OK", "HTTP/1.1 600 Nope", "HTTP/1.1 200OK",
                              "HTTP/1.1 101 Switching Protocols", "http/1.1 200 OK", ""})
      QTest::newRow(qPrintable(QStringLiteral("status line \"%1\"").arg(QLatin1String(linha))))
          << QByteArray(linha) + "\r\nContent-Length: 0\r\n\r\n" << true << -1LL << Error::StatusLine << QByteArray()
          << 0;
    // A close in the middle of a field is an early close. The status line was already read.
    QTest::newRow("closed in the head") << QByteArray("HTTP/1.1 200 OK\r\nContent-Le") << true << -1LL
                                        << Error::ClosedEarly << QByteArray() << 200;
    // A close before any byte is an early close with no status.
    QTest::newRow("closed before a byte") << QByteArray() << true << -1LL << Error::ClosedEarly << QByteArray() << 0;
  }
  // Every row runs twice, whole and then one byte at a time, and both runs must give the same
  // error, body and status.
  void answers() {
    QFETCH(QByteArray, resposta);
    QFETCH(bool, fecha);
    QFETCH(qint64, limite);
    QFETCH(Error, erro);
    QFETCH(QByteArray, corpo);
    QFETCH(int, status);
    for (const qsizetype pedaco : {qsizetype(0), qsizetype(1)}) {
      const Leitura l = ler(resposta, pedaco, limite, fecha);
      const QByteArray como = pedaco == 0 ? "whole" : "a byte at a time";
      QVERIFY2(l.erro == erro, (como + ": error " + HttpResponseParser::errorText(l.erro)).constData());
      // A run must end either complete or failed. Stopping halfway with no error fails the row.
      QVERIFY2(l.fim == (erro == Error::None ? Fim::Completa : Fim::Erro), como.constData());
      QVERIFY2(l.corpo == corpo, (como + ": body " + l.corpo.left(40)).constData());
      QCOMPARE(l.status, status);
      // At most one Head event per answer, even when an interim answer came first.
      QVERIFY(l.cabecas <= 1);
    }
  }

  // What the head tells, and a body that runs to the close is not complete
  // before it.
  void whatTheHeadTells() {
    // The parser is driven directly here, to read the head's accessors and to follow a body
    // delimited by the close.
    HttpResponseParser p;
    const QByteArray a = cabeca("Set-Cookie: a=1\r\nSet-Cookie: b=2\r\nContent-Type: text/plain\r\nX-L: a\r\nx-l: b\r\n",
                                "200 Tudo bem");
    // The whole head arrives in one call with nothing after it. The parser reports Head and
    // consumes exactly the head's bytes.
    const HttpResponseParser::Step s = p.next(a);
    QCOMPARE(s.event, Event::Head);
    QCOMPARE(s.used, a.size());
    QCOMPARE(p.status(), 200);
    // The reason is the text after the code, spaces included.
    QCOMPARE(p.reason(), QByteArray("Tudo bem"));
    // fieldValues keeps repeated fields apart, in order. Name lookup ignores case.
    QCOMPARE(p.fieldValues("set-cookie"), (QList<QByteArray>{"a=1", "b=2"}));
    QCOMPARE(p.field("CONTENT-TYPE"), QByteArray("text/plain"));
    // field() joins repeated values with ", ".
    QCOMPARE(p.field("x-l"), QByteArray("a, b"));
    QVERIFY(p.field("Location").isNull());
    // With no length and no chunking, the length is -1 and the body runs to the close.
    QCOMPARE(p.contentLength(), qint64(-1));
    QVERIFY(!p.chunked());
    QCOMPARE(p.next("abc").event, Event::Body);
    // An empty slice asks for more, and the body is not done until the close.
    QCOMPARE(p.next({}).event, Event::NeedMore);
    QVERIFY(!p.done());
    // end() completes the close-delimited body, which holds the 3 bytes received.
    QCOMPARE(p.end().event, Event::Done);
    QCOMPARE(p.bodyReceived(), qint64(3));
    // Nothing more after the end; an error stays.
    QCOMPARE(p.next("x").event, Event::Error);
    QCOMPARE(p.error(), Error::PastEnd);
    QCOMPARE(p.next("y").event, Event::Error);
  }
};

QTEST_GUILESS_MAIN(TstHttpResponseParser)
#include "tst_HttpResponseParser.moc"
