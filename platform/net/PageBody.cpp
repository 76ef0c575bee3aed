/*
 * Turns a page's body bytes into the text reported for it: decodePageText() chooses the decoding
 * from the Content-Type charset or, failing that, from the bytes, and bodyInnerHtml() cuts an HTML
 * document down to what its body holds. pageAnswer() runs them in that order, so tags are searched
 * for in decoded text. Tags are found by plain text search, not by parsing.
 */
#include "platform/net/PageBody.h"

#include <QByteArrayList>
#include <QStringDecoder>

#include "platform/text/CodePage.h"

namespace sono::net {
namespace {

// Part 0, the media type, is skipped. The first parameter whose name matches without regard to
// case wins, and surrounding quotes are dropped: "text/html; charset=\"UTF-8\"" gives UTF-8. A
// part with no '=' or with an empty name is passed over, and no match gives a null array.
QByteArray headerParam(const QByteArray& header, const QByteArray& name) {
  const QList<QByteArray> parts = header.split(';');
  for (qsizetype i = 1; i < parts.size(); ++i) {
    const QByteArray p = parts[i].trimmed();
    const qsizetype eq = p.indexOf('=');
    if (eq <= 0) continue;
    if (p.left(eq).trimmed().compare(name, Qt::CaseInsensitive) != 0) continue;
    QByteArray v = p.mid(eq + 1).trimmed();
    if (v.size() >= 2 && v.startsWith('"') && v.endsWith('"')) v = v.mid(1, v.size() - 2);
    return v;
  }
  return {};
}

bool isAscii(const QByteArray& b) {
  for (char c : b)
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  return true;
}

bool isValidUtf8(const QByteArray& b) {
  QStringDecoder d(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  const QString decoded = d.decode(b);
  return !d.hasError() && decoded.size() >= 0;
}

// Windows code pages named by the charset label browsers accept for them.
int codePageOfLabel(const QByteArray& label) {
  const QByteArray l = label.toLower();
  if (l == "windows-1252" || l == "iso-8859-1" || l == "latin1" || l == "us-ascii" || l == "cp1252") return 1252;
  // "windows-1251" gives 1251 and "cp866" gives 866; a suffix that is not a number gives 0, which
  // reads as no known code page.
  if (l.startsWith("windows-")) return l.mid(8).toInt();
  if (l.startsWith("cp")) return l.mid(2).toInt();
  return 0;
}

qsizetype indexOfTag(const QString& text, QLatin1StringView tag, qsizetype from = 0) {
  // A tag name followed by '>', white space or '/', so "<bodyx" is not "<body".
  qsizetype at = from;
  while ((at = text.indexOf(tag, at, Qt::CaseInsensitive)) >= 0) {
    const qsizetype after = at + tag.size();
    if (after >= text.size()) return at;
    const QChar c = text.at(after);
    if (c == u'>' || c == u'/' || c.isSpace()) return at;
    // Searching on from past the name skips "<bodyx" and goes on to a later real tag.
    at = after;
  }
  return -1;
}

qsizetype endOfTag(const QString& text, qsizetype tagStart) {
  const qsizetype gt = text.indexOf(u'>', tagStart);
  // Without a closing '>', the tag runs to the end of the text, so nothing follows it.
  return gt < 0 ? text.size() : gt + 1;
}

bool isHtmlSpace(QChar c) { return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\f'; }

}  // namespace

bool isHtmlContent(const QByteArray& contentType) {
  const QByteArray type = contentType.split(';').value(0).trimmed().toLower();
  return type == "text/html" || type == "application/xhtml+xml";
}

QString decodePageText(const QByteArray& body, const QByteArray& contentType) {
  const QByteArray charset = headerParam(contentType, "charset").toLower();
  if (charset == "utf-8" || charset == "utf8") return QString::fromUtf8(body);
  if (const int cp = codePageOfLabel(charset); cp > 0) return text::fromAnsi(body, cp);
  // This is reached with no label, or with one not known here, such as "iso-8859-2". Bytes that
  // hold some non-ASCII and decode as UTF-8 without error are read as UTF-8; all other bytes go to
  // the default code page.
  if (!isAscii(body) && isValidUtf8(body)) return QString::fromUtf8(body);
  return text::fromAnsi(body, text::kDefaultCodePage);
}

QString bodyInnerHtml(const QString& html) {
  const qsizetype body = indexOfTag(html, QLatin1StringView("<body"));
  if (body >= 0) {
    const qsizetype start = endOfTag(html, body);
    const qsizetype end = indexOfTag(html, QLatin1StringView("</body"), start);
    return html.mid(start, (end < 0 ? html.size() : end) - start);
  }
  qsizetype start = 0;
  qsizetype end = html.size();
  // With no body tag, the start is after the first one found of "</head", "<html" or a leading
  // doctype. For "<!DOCTYPE html>\n<p>x</p>" it falls just past the doctype's '>', and the newline
  // is skipped, giving "<p>x</p>".
  if (const qsizetype headEnd = indexOfTag(html, QLatin1StringView("</head")); headEnd >= 0) {
    start = endOfTag(html, headEnd);
  } else if (const qsizetype open = indexOfTag(html, QLatin1StringView("<html")); open >= 0) {
    start = endOfTag(html, open);
  } else if (html.startsWith(QLatin1StringView("<!doctype"), Qt::CaseInsensitive)) {
    start = endOfTag(html, 0);
  }
  if (const qsizetype close = indexOfTag(html, QLatin1StringView("</html"), start); close >= 0) end = close;
  while (start < end && isHtmlSpace(html.at(start))) ++start;
  return html.mid(start, end - start);
}

QString pageAnswer(const QByteArray& body, const QByteArray& contentType) {
  const QString text = decodePageText(body, contentType);
  return isHtmlContent(contentType) ? bodyInnerHtml(text) : text;
}

}  // namespace sono::net
