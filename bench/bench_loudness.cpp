// The loudness meter: how long one 5-minute file takes to measure (WAV,
// MP3, FLAC, AAC), and how long the board's measuring service (at the
// lowest priority, as on air) takes over 1,000 files of 30 s, then over the
// same files again once they are known (nothing is decoded then).
//   bench_loudness [files]      (default 1000)

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <cstdio>

#include "platform/audio/LoudnessMeter.h"
#include "playback/MedidorLoudness.h"
#include "support/audio/ToneFiles.h"

using namespace sono;
using namespace sono::test;

namespace {

void umArquivo(const char* rotulo, const QString& arquivo) {
  QElapsedTimer t;
  t.start();
  QString erro;
  const auto m = audio::measureLoudness(arquivo, erro);
  const double s = double(t.nsecsElapsed()) / 1e9;
  if (!m) {
    std::printf("%-28s could not be measured: %s\n", rotulo, qPrintable(erro));
    return;
  }
  std::printf("%-28s %6.3f s   (%.1f LUFS, true peak %.1f dBTP)\n", rotulo, s, m->lufs, m->truePeakDbtp);
}

double servico(playback::TMedidorLoudness& medidor, const QStringList& arquivos) {
  QElapsedTimer t;
  t.start();
  medidor.Medir(arquivos);
  QTest::qWait(1);
  while (medidor.ocupado()) QTest::qWait(5);
  return double(t.nsecsElapsed()) / 1e9;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  QStandardPaths::setTestModeEnabled(true);
  const int quantos = argc > 1 ? std::max(1, atoi(argv[1])) : 1000;
  QTemporaryDir dir;
  const QString wav = dir.filePath("5min.wav"), mp3 = dir.filePath("5min.mp3"), flac = dir.filePath("5min.flac"),
                m4a = dir.filePath("5min.m4a"), curto = dir.filePath("30s.mp3");
  if (!writeTone(wav, ToneKind::Wav, 440, 300.0) || !writeTone(mp3, ToneKind::Mp3Cbr, 440, 300.0) ||
      !writeTone(flac, ToneKind::Flac, 440, 300.0) || !writeTone(m4a, ToneKind::M4a, 440, 300.0) ||
      !writeTone(curto, ToneKind::Mp3Cbr, 440, 30.0)) {
    std::fprintf(stderr, "could not write the test sounds\n");
    return 1;
  }
  std::printf("One 5-minute stereo file, 44.1 kHz, measured on the calling thread:\n");
  umArquivo("WAV 16-bit", wav);
  umArquivo("MP3 128 kbit/s", mp3);
  umArquivo("FLAC", flac);
  umArquivo("AAC (M4A) 192 kbit/s", m4a);

  QStringList arquivos;
  for (int i = 0; i < quantos; ++i) {
    const QString nome = dir.filePath(QStringLiteral("b%1.mp3").arg(i));
    QFile::link(curto, nome);  // a path of its own: measured on its own
    arquivos << nome;
  }
  playback::TMedidorLoudness medidor(QString{});
  const double primeira = servico(medidor, arquivos);
  std::printf("%d files of 30 s (MP3), the board's service, lowest priority: %.2f s (%.1f ms a file)\n", quantos,
              primeira, primeira * 1000.0 / quantos);
  const double segunda = servico(medidor, arquivos);
  std::printf("the same %d files again, known and unchanged:               %.3f s\n", quantos, segunda);
  return 0;
}
