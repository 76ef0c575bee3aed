#pragma once
// What the invisible browser made of a page: the inner HTML of the
// document's body for an HTML page, the whole body for anything else. The
// bytes are decoded by the charset the server declares; without one, text
// that is valid UTF-8 and not plain ASCII is read as UTF-8, anything else
// as code page 1252 (the browser's default on the system the answers were
// written for).

#include <QByteArray>
#include <QString>

namespace sono::net {

// `contentType` is the Content-Type header as received (may be empty).
QString decodePageText(const QByteArray& body, const QByteArray& contentType);

// Whether the server says the body is HTML.
bool isHtmlContent(const QByteArray& contentType);

// The body's inner HTML of an HTML document: the text between the body
// tag's end and "</body>" (or the end), unchanged. A document without a
// body tag is what the parser would put into the body: the text after the
// head (or the html tag), up to "</html>", without the white space a
// parser drops before the body starts.
QString bodyInnerHtml(const QString& html);

// The answer of a page: inner HTML for HTML, the whole text otherwise.
QString pageAnswer(const QByteArray& body, const QByteArray& contentType);

}  // namespace sono::net
