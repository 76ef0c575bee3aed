#pragma once
// A log of one line per event, appended to a text file as CSV (fields
// separated by ';', quoted when they hold a separator, a quote or a line
// break), each line written through at once so that a crash loses nothing.
// The folder is made when it is missing. UI thread only.

#include <QString>
#include <QStringList>

namespace sono::files {

class TRegistroCsv {
 public:
  // `cabecalho` is written first when the file is new.
  TRegistroCsv(const QString& arquivo, const QStringList& cabecalho);

  const QString& arquivo() const { return arquivo_; }
  // False when the line could not be written (it is then lost; the caller
  // has nowhere better to put it).
  bool escrever(const QStringList& campos);

  // One line as written.
  static QByteArray linha(const QStringList& campos);

 private:
  QString arquivo_;
  QStringList cabecalho_;
};

}  // namespace sono::files
