// The maker's update server over a folder (HttpServer.h says the layout).

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "tools/updateserver/HttpServer.h"

namespace sono::updateserver {
namespace {

// "<key> <value>" lines, '#' comments; the first occurrence of a key wins.
QMap<QByteArray, QByteArray> readPairs(const QString& path, bool* exists = nullptr) {
  // Returns an empty map when the file is absent or unreadable, so callers treat that the same as
  // a file with no lines.
  QMap<QByteArray, QByteArray> out;
  QFile f(path);
  // Existence is reported before the open is tried. This lets the caller tell a missing file (no
  // list at all) from one that exists.
  if (exists) *exists = f.exists();
  if (!f.open(QIODevice::ReadOnly)) return out;
  // Each line is trimmed, which also removes a trailing '\r' from CRLF files. The key runs up to
  // the first space and the value is the trimmed rest, so "1.2 pkg.zip" maps "1.2" to "pkg.zip". A
  // line with no space gets an empty value.
  for (QByteArray line : f.readAll().split('\n')) {
    line = line.trimmed();
    if (line.isEmpty() || line.startsWith('#')) continue;
    const qsizetype sp = line.indexOf(' ');
    const QByteArray key = sp < 0 ? line : line.left(sp);
    const QByteArray value = sp < 0 ? QByteArray() : line.mid(sp + 1).trimmed();
    // "-" stands for the empty version, which cannot be written as the first word of a line. "-
    // base.zip" maps an empty version to base.zip.
    if (key == "-") {
      if (!out.contains(QByteArray())) out.insert(QByteArray(), value);  // "-": an empty version
    } else if (!out.contains(key)) {
      out.insert(key, value);
    }
  }
  return out;
}

// Decoding as Latin-1 maps each byte to one character, so any bytes can be escaped and then
// re-encoded as UTF-8.
QByteArray escapeHtml(const QByteArray& s) { return QString::fromLatin1(s).toHtmlEscaped().toUtf8(); }

Response historyPage(const QString& root, const QByteArray& version) {
  const QString own = QDir(root).filePath(QStringLiteral("historico/%1.html").arg(QString::fromLatin1(version)));
  // The version only goes into a file name when it has no slash, no backslash and no leading dot,
  // so it cannot name a file outside historico/. In any other case, or when that file is absent, a
  // page is generated.
  if (!version.contains('/') && !version.contains('\\') && !version.startsWith('.') && QFileInfo(own).isFile()) {
    Response r;
    r.file = own;
    r.contentType = "text/html; charset=utf-8";
    return r;
  }
  QByteArray page =
      "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>Hist\xc3\xb3rico de atualiza\xc3\xa7\xc3\xb5"
      "es</title>"
      "<style>body{font-family:sans-serif;margin:24px;color:#1b2a41}h1{color:#1f4f9f;font-size:22px}"
      ".v{font-size:18px;background:#e8f0ff;padding:8px 12px;border-left:4px solid #1f4f9f}</style></head><body>"
      "<h1>Kyrel Sonopaine &mdash; hist\xc3\xb3rico de atualiza\xc3\xa7\xc3\xb5"
      "es</h1><p class=\"v\">Vers\xc3\xa3o instalada: <b id=\"versao\">" +
      (version.isEmpty() ? QByteArray("(sem vers\xc3\xa3o)") : escapeHtml(version)) +
      "</b></p><p>Nenhuma nota de vers\xc3\xa3o publicada para esta vers\xc3\xa3o.</p></body></html>";
  return Response::text(page, "text/html; charset=utf-8");
}

}  // namespace

Handler folderHandler(const QString& root, std::function<void(const Request&, int)> log) {
  return [root, log](const Request& req) {
    // The path is percent-decoded once before matching. The .asp routes compare
    // case-insensitively, but the "/adm/atualiza/" prefix is matched case-sensitively.
    const QByteArray path = QByteArray::fromPercentEncoding(req.path);
    Response r;
    if (path == "/") {
      r = Response::text("<html><body>Sonopaine update server</body></html>");
    } else if (path.compare("/adm/versao.asp", Qt::CaseInsensitive) == 0) {
      bool listed = false;
      const auto clients = readPairs(QDir(root).filePath(QStringLiteral("clientes.txt")), &listed);
      const QByteArray guid = req.queryValue("guid");
      const auto versions = readPairs(QDir(root).filePath(QStringLiteral("versoes.txt")));
      const QByteArray version = req.queryValue("versao");
      // Permission is granted when there is no clients file or when the guid is blank. Otherwise
      // the guid must equal one of the file's values, not one of its keys.
      bool allowed = !listed || guid.trimmed().isEmpty();
      for (auto it = clients.begin(); !allowed && it != clients.end(); ++it) allowed = it.value() == guid;
      if (!allowed) {
        r = Response::text("SEMPERMISSAO");
      } else if (versions.contains(version) && !versions.value(version).isEmpty()) {
        r = Response::text(versions.value(version));
      } else {
        r = Response::text("NADA");
      }
    } else if (path.compare("/seguro/getguid.asp", Qt::CaseInsensitive) == 0) {
      const auto clients = readPairs(QDir(root).filePath(QStringLiteral("clientes.txt")));
      const QByteArray id = req.queryValue("id");
      // The id is looked up among the keys, and its value is the answer.
      r = clients.contains(id) ? Response::text(clients.value(id))
                               : Response::text("0:Cliente n\xe3o encontrado", "text/html; charset=windows-1252");
    } else if (path.startsWith("/adm/atualiza/")) {
      // Only the last path segment is used, so "/adm/atualiza/x/p.zip" serves pacotes/p.zip. Names
      // that start with '.' are refused.
      const QByteArray name = path.mid(path.lastIndexOf('/') + 1);
      const QString file = QDir(root).filePath(QStringLiteral("pacotes/") + QString::fromUtf8(name));
      if (name.isEmpty() || name.startsWith('.') || !QFileInfo(file).isFile()) {
        r = Response::notFound();
      } else {
        r.file = file;
        r.contentType = "application/zip";
      }
    } else if (path.compare("/adm/versao_atualiza_cliente.asp", Qt::CaseInsensitive) == 0) {
      QFile reports(QDir(root).filePath(QStringLiteral("relatorios.log")));
      // The report line is written only if the log opens, yet the client gets OK either way. The
      // values are escaped, so a CR LF sent by a client cannot start a new log line.
      if (reports.open(QIODevice::Append))
        reports.write(QDateTime::currentDateTime().toString(Qt::ISODate).toLatin1() +
                      " versao=" + escapeForLog(req.queryValue("versao")) +
                      " guid=" + escapeForLog(req.queryValue("guid")) + "\n");
      r = Response::text("OK");
    } else if (path.compare("/historico_atualizacoes.asp", Qt::CaseInsensitive) == 0) {
      // This route reads the query key "Versao" with a capital V, and queryValue matches keys
      // case-sensitively.
      r = historyPage(root, req.queryValue("Versao"));
    } else {
      r = Response::notFound();
    }
    // Called after routing, so the log gets the final status, including 404.
    if (log) log(req, r.status);
    return r;
  };
}

}  // namespace sono::updateserver
