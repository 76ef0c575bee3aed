#pragma once
// The numbers of the update window's progress display: transfer rate and
// sizes in KB, in the separators of a locale.

#include <QLocale>
#include <QString>

namespace sono::update {

// Rate in KB per second: bytes / 1024 / elapsed seconds (millisecond
// resolution); with no time elapsed yet the last rate stays.
double taxaKBs(qint64 recebidos, qint64 decorridoMs, double taxaAnterior);

// "0.00 KB/s": two decimals, no thousands separators ("409.60 KB/s").
QString formatarTaxa(double kbs, const QLocale& local = QLocale());

// "0,000.00 KB": thousands separators, at least four integer digits, two
// decimals ("3,417.97 KB", "0,000.50 KB", "-0,012.50 KB"; in Brazilian
// separators "0.000,50 KB").
QString formatarKB(double kb, const QLocale& local = QLocale());

// The gauge works in int; sizes past its range are shown in proportion.
int posicaoMedidor(qint64 bytes, qint64 total);

}  // namespace sono::update
