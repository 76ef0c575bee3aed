/*
 * Builds the as-run log's per-day file name, its header and one line's fields from a playback
 * event, and hands each line to a CSV log bound to the shared line writer. The folder is chosen
 * again on every call to escrever, so a setPasta takes effect from the next event. When the main
 * folder is empty the reserve folder stands in, and the reserve folder also gets its own day file
 * for the log to fall back on.
 */
#include "aovivo/RegistroExibicao.h"

#include <QDir>

#include "platform/files/RegistroCsv.h"

namespace sono::aovivo {

TRegistroExibicao::TRegistroExibicao(const QString& pasta, const QString& pastaReserva, const QString& terminal,
                                     files::TEscritorLinhas* escritor)
    : pasta_(pasta), pastaReserva_(pastaReserva), terminal_(terminal), escritor_(escritor) {}

QString TRegistroExibicao::arquivoDoDia(const QString& pasta, const QDate& dia) {
  return QDir(pasta).filePath(
      QStringLiteral("Sonopaine-exibicao-%1.csv").arg(dia.toString(QStringLiteral("yyyy-MM-dd"))));
}

QStringList TRegistroExibicao::cabecalho() {
  return {QStringLiteral("data_hora"), QStringLiteral("evento"), QStringLiteral("terminal"),
          QStringLiteral("perfil"),    QStringLiteral("botao"),  QStringLiteral("arquivo"),
          QStringLiteral("duracao"),   QStringLiteral("termino"), QStringLiteral("ganho_db")};
}

QStringList TRegistroExibicao::campos(const playback::TEventoExibicao& e, const QString& terminal) {
  QString duracao, termino;
  if (!e.inicio) {
    // A negative duration is clamped to zero before it is split into hours, minutes, seconds and
    // milliseconds: 3723045 ms gives 01:02:03.045. Hours do not wrap, so 100 hours prints as 100.
    const qint64 ms = qMax<qint64>(0, e.duracaoMs);
    duracao = QStringLiteral("%1:%2:%3.%4")
                  .arg(ms / 3600000, 2, 10, QLatin1Char('0'))
                  .arg(ms / 60000 % 60, 2, 10, QLatin1Char('0'))
                  .arg(ms / 1000 % 60, 2, 10, QLatin1Char('0'))
                  .arg(ms % 1000, 3, 10, QLatin1Char('0'));
    termino = playback::CodigoTermino(e.termino);
  }
  return {e.quando.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")),
          e.inicio ? QStringLiteral("inicio") : QStringLiteral("fim"),
          e.terminal.isEmpty() ? terminal : e.terminal,
          e.perfil,
          e.botao,
          e.arquivo,
          duracao,
          termino,
          e.ganhoDb ? QString::number(*e.ganhoDb, 'f', 1) : QString()};
}

bool TRegistroExibicao::escrever(const playback::TEventoExibicao& e) {
  const QString pasta = pasta_.isEmpty() ? pastaReserva_ : pasta_;
  // escritor_ is a QPointer, so it reads null once the writer object is destroyed, and the line is
  // then refused.
  if (pasta.isEmpty() || !escritor_) return false;
  // The line goes to the file of the day it happened.
  const QDate dia = e.quando.date();
  const QString reserva = pastaReserva_.isEmpty() ? QString() : arquivoDoDia(pastaReserva_, dia);
  // A fresh TRegistroCsv is built for each line and its result is not checked, so true only means
  // the line was handed over.
  files::TRegistroCsv(arquivoDoDia(pasta, dia), cabecalho(), escritor_, reserva).escrever(campos(e, terminal_));
  return true;
}

}  // namespace sono::aovivo
