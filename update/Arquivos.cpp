/*
 * Path and text helpers for updates: a file's extension, the two backup names for a target, a zip
 * check, a trailing separator, and filling the [CAMINHO] placeholder in scripts.
 */
#include "update/Arquivos.h"

namespace sono::update {

QString extensao(const QString& caminho) {
  const qsizetype barra = caminho.lastIndexOf(u'/');
  const qsizetype ponto = caminho.lastIndexOf(u'.');
  // A dot only counts after the last '/': "a.b/c" has no extension, and "x/p.tar.gz" gives ".gz".
  return ponto > barra ? caminho.mid(ponto) : QString();
}

NomesBackup nomesBackup(const QString& alvo) {
  const QString ext = extensao(alvo);
  const QString s = alvo.left(alvo.size() - ext.size());
  // "bin/app.exe" gives "bin/app-old.exe" and "bin/app-old1.exe".
  return {s + QStringLiteral("-old") + ext, s + QStringLiteral("-old1") + ext};
}

bool ehArquivoZip(const QString& nome) { return extensao(nome).compare(u".zip", Qt::CaseInsensitive) == 0; }

QString comSeparadorFinal(const QString& pasta) {
  QString p = pasta;
  while (p.size() > 1 && p.endsWith(u'/')) p.chop(1);
  return p.endsWith(u'/') ? p : p + u'/';
}

QByteArray substituirCaminho(const QByteArray& script, const QByteArray& caminho) {
  QByteArray out = script;
  return out.replace("[CAMINHO]", caminho);
}

}  // namespace sono::update
