/*
 * Computes the loudness gain, capped by the true-peak ceiling, and converts it to a linear factor
 * and to operator text. It also reads the stored target leniently before checking its range.
 */
#include "playback/GanhoLoudness.h"

#include <QLocale>
#include <algorithm>
#include <cmath>

namespace sono::playback {

std::optional<double> GanhoLoudnessDb(std::optional<double> alvo, const std::optional<audio::Loudness>& m) {
  if (!alvo || !m || m->silent) return std::nullopt;
  // Example: target −14 LUFS, file at −20 LUFS with true peak −3 dBTP; the raw gain is +6 dB, the
  // cap is −1 − (−3) = +2 dB, so +2 dB.
  const double ganho = *alvo - m->lufs;
  // The true peak after the gain stays at or under the ceiling.
  return std::min(ganho, kTetoPicoDbtp - m->truePeakDbtp);
}

double FatorGanho(std::optional<double> db) { return db ? std::pow(10.0, *db / 20.0) : 1.0; }

std::optional<double> LerAlvoLoudness(const QString& texto) {
  QString t = texto.trimmed();
  if (t.isEmpty()) return std::nullopt;
  // Accepts the true minus sign and the decimal comma that TextoDecibeis writes.
  t.replace(QChar(0x2212), QLatin1Char('-')).replace(QLatin1Char(','), QLatin1Char('.'));
  bool ok = false;
  const double v = t.toDouble(&ok);
  if (!ok || !std::isfinite(v) || v < -70.0 || v > 0.0) return std::nullopt;
  return v;
}

QString TextoAlvoLoudness(std::optional<double> alvo) { return alvo ? QString::number(*alvo, 'g', 6) : QString(); }

QString TextoDecibeis(double valor, const QString& unidade, bool sinalPositivo) {
  // Rounded before the sign is chosen, so −0.04 shows as "0,0" with no sign.
  const double r = std::round(valor * 10.0) / 10.0;
  QString n = QString::number(std::abs(r), 'f', 1).replace(QLatin1Char('.'), QLatin1Char(','));
  if (r < 0)
    n.prepend(QChar(0x2212));
  else if (sinalPositivo && r > 0)
    n.prepend(QLatin1Char('+'));
  return n + QLatin1Char(' ') + unidade;
}

}  // namespace sono::playback
