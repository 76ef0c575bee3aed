#include "platform/files/RegistroCsv.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace sono::files {

TRegistroCsv::TRegistroCsv(const QString& arquivo, const QStringList& cabecalho)
    : arquivo_(arquivo), cabecalho_(cabecalho) {}

QByteArray TRegistroCsv::linha(const QStringList& campos) {
  QByteArray out;
  for (int i = 0; i < campos.size(); ++i) {
    if (i) out += ';';
    QString c = campos[i];
    if (c.contains(QLatin1Char(';')) || c.contains(QLatin1Char('"')) || c.contains(QLatin1Char('\n')) ||
        c.contains(QLatin1Char('\r'))) {
      c.replace(QLatin1Char('"'), QLatin1String("\"\""));
      c = QLatin1Char('"') + c + QLatin1Char('"');
    }
    out += c.toUtf8();
  }
  out += "\r\n";
  return out;
}

bool TRegistroCsv::escrever(const QStringList& campos) {
  QDir().mkpath(QFileInfo(arquivo_).absolutePath());
  QFile f(arquivo_);
  const bool novo = !f.exists() || f.size() == 0;
  if (!f.open(QIODevice::WriteOnly | QIODevice::Append)) return false;
  QByteArray dados;
  if (novo && !cabecalho_.isEmpty()) dados += linha(cabecalho_);
  dados += linha(campos);
  const bool ok = f.write(dados) == dados.size() && f.flush();
  f.close();
  return ok;
}

}  // namespace sono::files
