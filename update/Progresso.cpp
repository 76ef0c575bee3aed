/*
 * Turns byte counts and elapsed time into the update window's transfer rate, sizes and gauge
 * positions. Each size is rounded once to a whole count of hundredths, and the integer part and
 * the two decimals are both cut from that one count, so 9.999 shows as 10.00 and never as 9.100.
 */
#include "update/Progresso.h"

#include <climits>
#include <cmath>

namespace sono::update {
namespace {

// Hundredths, rounded half away from zero as a decimal display does; the
// small nudge keeps 1.005 (stored as 1.00499...) rounding up.
long long centesimos(double v) {
  const double escalado = std::fabs(v) * 100.0;
  return std::llround(escalado * (1.0 + 1e-12));
}

QString decimais(long long centesimos) { return QString::number(centesimos % 100).rightJustified(2, u'0'); }

}  // namespace

double taxaKBs(qint64 recebidos, qint64 decorridoMs, double taxaAnterior) {
  if (decorridoMs <= 0) return taxaAnterior;
  return static_cast<double>(recebidos) / 1024.0 / (static_cast<double>(decorridoMs) / 1000.0);
}

QString formatarTaxa(double kbs, const QLocale& local) {
  if (!std::isfinite(kbs)) kbs = 0;
  const long long c = centesimos(kbs);
  // A minus sign is added only when something nonzero is left after rounding. For example, -0.004
  // gives c = 0 and shows as 0.00, not -0.00.
  const QString sinal = kbs < 0 && c != 0 ? QStringLiteral("-") : QString();
  return sinal + QString::number(c / 100) + local.decimalPoint() + decimais(c) + QStringLiteral(" KB/s");
}

QString formatarKB(double kb, const QLocale& local) {
  if (!std::isfinite(kb)) kb = 0;
  const long long c = centesimos(kb);
  const QString inteiro = QString::number(c / 100).rightJustified(4, u'0');
  QString agrupado;
  for (qsizetype i = 0; i < inteiro.size(); ++i) {
    // A separator goes before each digit whose count of remaining digits is a multiple of three.
    // For "12345" it goes before index 2, giving 12,345.
    if (i > 0 && (inteiro.size() - i) % 3 == 0) agrupado += local.groupSeparator();
    agrupado += inteiro.at(i);
  }
  const QString sinal = kb < 0 && c != 0 ? QStringLiteral("-") : QString();
  return sinal + agrupado + local.decimalPoint() + decimais(c) + QStringLiteral(" KB");
}

int posicaoMedidor(qint64 bytes, qint64 total) {
  if (total <= INT_MAX) return static_cast<int>(qBound(qint64(0), bytes, qint64(INT_MAX)));
  // Past int range the position is scaled so that the total maps to INT_MAX. Half of any total
  // then gives about INT_MAX / 2.
  return static_cast<int>(static_cast<double>(qBound(qint64(0), bytes, total)) / static_cast<double>(total) * INT_MAX);
}

}  // namespace sono::update
