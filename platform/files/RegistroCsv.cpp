/*
 * Builds each CSV line from its fields and hands it, with the header line built once at
 * construction, to the shared line writer, which does the writing.
 */
#include "platform/files/RegistroCsv.h"

namespace sono::files {

TRegistroCsv::TRegistroCsv(const QString& arquivo, const QStringList& cabecalho, TEscritorLinhas* escritor,
                           const QString& reserva)
    : arquivo_(arquivo),
      cabecalho_(cabecalho.isEmpty() ? QByteArray() : linha(cabecalho)),
      escritor_(escritor),
      reserva_(reserva) {}

QByteArray TRegistroCsv::linha(const QStringList& campos) {
  QByteArray out;
  for (int i = 0; i < campos.size(); ++i) {
    if (i) out += ';';
    QString c = campos[i];
    if (c.contains(QLatin1Char(';')) || c.contains(QLatin1Char('"')) || c.contains(QLatin1Char('\n')) ||
        c.contains(QLatin1Char('\r'))) {
      // Quotes are doubled, then the whole field is quoted: a;b"c becomes "a;b""c".
      c.replace(QLatin1Char('"'), QLatin1String("\"\""));
      c = QLatin1Char('"') + c + QLatin1Char('"');
    }
    out += c.toUtf8();
  }
  out += "\r\n";
  return out;
}

bool TRegistroCsv::escrever(const QStringList& campos) {
  // The writer is held by a QPointer, which is null once the writer is destroyed, so lines are
  // then refused.
  if (!escritor_) return false;
  escritor_->escrever(arquivo_, cabecalho_, linha(campos), reserva_);
  return true;
}

}  // namespace sono::files
