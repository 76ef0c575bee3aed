#include "playback/TempoRestante.h"

namespace sono::playback {

QString TextoRestante(qint64 restanteMs) {
  const qint64 segundos = restanteMs > 0 ? (restanteMs + 999) / 1000 : 0;
  return QStringLiteral("\u2212%1:%2").arg(segundos / 60).arg(segundos % 60, 2, 10, QLatin1Char('0'));
}

TEstadoFinal EstadoFinal(qint64 restanteMs, int segundosFinais) {
  TEstadoFinal e;
  if (segundosFinais <= 0) return e;
  const qint64 r = qMax<qint64>(0, restanteMs);
  e.alerta = r <= qint64(segundosFinais) * 1000;
  // (r - 1) % 1000 is how far into the second the text shows r is: 999 just
  // after the count has stepped down, 0 just before it steps again.
  e.moldura = e.alerta && (r == 0 || (r - 1) % 1000 >= 500);
  return e;
}

}  // namespace sono::playback
