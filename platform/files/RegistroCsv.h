#pragma once
// A log of one line per event, appended to a text file as CSV (fields
// separated by ';', quoted when they hold a separator, a quote or a line
// break), lines ending in CRLF. The lines are written by a line writer
// (TEscritorLinhas) off the caller's thread, in order, each whole.

#include <QPointer>
#include <QString>
#include <QStringList>

#include "platform/files/EscritorLinhas.h"

namespace sono::files {

class TRegistroCsv {
 public:
  // `cabecalho` is written first when the file is new. `reserva`, when not
  // empty, takes the lines `arquivo` still cannot take when the program closes.
  TRegistroCsv(const QString& arquivo, const QStringList& cabecalho, TEscritorLinhas* escritor,
               const QString& reserva = {});

  const QString& arquivo() const { return arquivo_; }
  // Hands the line over to the writer; false when there is none left.
  bool escrever(const QStringList& campos);

  // One line as written.
  static QByteArray linha(const QStringList& campos);

 private:
  QString arquivo_;
  QByteArray cabecalho_;
  QPointer<TEscritorLinhas> escritor_;
  QString reserva_;
};

}  // namespace sono::files
