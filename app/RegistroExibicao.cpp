/*
 * Writes as-run lines at once, on the calling thread. Each event becomes one CSV line in the day's
 * file, tried first in the main folder and then in the reserve folder. For the whole life of the
 * object, a failure is warned about only once.
 */
#include "app/RegistroExibicao.h"

#include <QDir>

#include "platform/files/RegistroCsv.h"

namespace sono::app {

TRegistroExibicao::TRegistroExibicao(const QString& pasta, const QString& pastaReserva, const QString& terminal)
    : pasta_(pasta), pastaReserva_(pastaReserva), terminal_(terminal) {}

QString TRegistroExibicao::arquivoDoDia(const QString& pasta, const QDate& dia) {
  return QDir(pasta).filePath(
      QStringLiteral("Sonopaine-exibicao-%1.csv").arg(dia.toString(QStringLiteral("yyyy-MM-dd"))));
}

QStringList TRegistroExibicao::cabecalho() {
  return {QStringLiteral("data_hora"), QStringLiteral("evento"), QStringLiteral("terminal"),
          QStringLiteral("perfil"),    QStringLiteral("botao"),  QStringLiteral("arquivo"),
          QStringLiteral("duracao"),   QStringLiteral("termino")};
}

QStringList TRegistroExibicao::campos(const playback::TEventoExibicao& e, const QString& terminal) {
  QString duracao, termino;
  if (!e.inicio) {
    // A negative duration is clamped to zero; 3723045 ms gives 01:02:03.045, and hours do not
    // wrap.
    const qint64 ms = qMax<qint64>(0, e.duracaoMs);
    duracao = QStringLiteral("%1:%2:%3.%4")
                  .arg(ms / 3600000, 2, 10, QLatin1Char('0'))
                  .arg(ms / 60000 % 60, 2, 10, QLatin1Char('0'))
                  .arg(ms / 1000 % 60, 2, 10, QLatin1Char('0'))
                  .arg(ms % 1000, 3, 10, QLatin1Char('0'));
    termino = playback::CodigoTermino(e.termino);
  }
  // The terminal column always takes the name passed in.
  return {e.quando.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")),
          e.inicio ? QStringLiteral("inicio") : QStringLiteral("fim"),
          terminal,
          e.perfil,
          e.botao,
          e.arquivo,
          duracao,
          termino};
}

bool TRegistroExibicao::escrever(const playback::TEventoExibicao& e) {
  const QStringList linha = campos(e, terminal_);
  // The line goes to the file of the day it happened.
  const QDate dia = e.quando.date();
  QStringList pastas{pasta_};
  // When both folders are the same, the file is tried only once; an empty folder is skipped in the
  // loop.
  if (pastaReserva_ != pasta_) pastas << pastaReserva_;
  for (const QString& pasta : std::as_const(pastas)) {
    if (pasta.isEmpty()) continue;
    files::TRegistroCsv registro(arquivoDoDia(pasta, dia), cabecalho());
    // The first success returns, so the reserve folder is tried only after the main one fails.
    if (registro.escrever(linha)) return true;
    // avisado_ never resets, so every later failure stays silent, even in the files of other days.
    if (!avisado_) {
      qWarning("Could not write the as-run log %s", qUtf8Printable(registro.arquivo()));
      avisado_ = true;
    }
  }
  return false;
}

}  // namespace sono::app
