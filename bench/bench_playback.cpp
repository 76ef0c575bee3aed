// Press-to-first-frame latency of a board button on the main window over a
// real database and the test sound server (start it first:
// scripts/services/sound-server start, with SONO_TEST_RUNTIME set): the time
// from BotaoClick to its return, by which the first buffer of the file has
// been handed to the device, and the time from the press to the callback
// mixing its first frame ("first frame"). p50 and p99 over a few hundred
// presses, for a WAV and an MP3 file, alone and with 30 other buttons
// sounding; then again with a loudness target (each file at its gain), and
// with the target while the loudness of 1,000 other files is being
// measured.
//   bench_playback [presses]      (default 300)

#include <QApplication>
#include <QElapsedTimer>
#include <QTest>
#include <algorithm>
#include <cstdio>
#include <vector>

#include "gui/playback/PlaybackFixture.h"
#include "platform/audio/Voice.h"
#include "playback/MedidorLoudness.h"
#include "support/audio/ToneFiles.h"

using namespace sono;
using namespace sono::test;

namespace {

constexpr int kRodizio = 6;  // buttons pressed in turn, so one may end while the next is pressed
constexpr int kOutros = 30;

double percentil(std::vector<double> v, double p) {
  std::sort(v.begin(), v.end());
  return v[std::min(v.size() - 1, size_t(p * double(v.size() - 1) + 0.5))];
}

bool esperarOcioso(Estudio& e, int i) {
  QElapsedTimer t;
  t.start();
  while (e.ativo(i)) {
    if (t.elapsed() > 5000) return false;
    QTest::qWait(2);
  }
  return true;
}

void linha(const char* rotulo, const char* medida, const std::vector<double>& ms) {
  std::printf("%-36s %-13s p50 %6.2f ms   p99 %6.2f ms   max %6.2f ms   (%zu presses)\n", rotulo, medida,
              percentil(ms, 0.5), percentil(ms, 0.99), *std::max_element(ms.begin(), ms.end()), ms.size());
}

void medir(Estudio& e, const char* rotulo, int primeiro, int prensas) {
  std::vector<double> ms, quadro;
  ms.reserve(size_t(prensas));
  quadro.reserve(size_t(prensas));
  for (int n = 0; n < prensas; ++n) {
    const int i = primeiro + n % kRodizio;
    if (!esperarOcioso(e, i)) {
      std::printf("%-36s a button did not end\n", rotulo);
      return;
    }
    QElapsedTimer t;
    t.start();
    const std::int64_t pressNs = audio::monotonicNs();
    e.w->tocador()->BotaoClick(e.b(i));
    const double d = double(t.nsecsElapsed()) / 1e6;
    // A file that answers late starts from the event loop.
    while (!e.tocando(i) && e.ativo(i) && t.elapsed() < 3000) QCoreApplication::processEvents();
    const QPointer<TMMWaveOut> saida = e.saida(i);
    if (!saida || !e.tocando(i)) {
      std::printf("%-36s could not play\n", rotulo);
      return;
    }
    ms.push_back(d);
    while (saida && saida->startTimes().firstMixNs == 0 && t.elapsed() < 3000) QCoreApplication::processEvents();
    if (saida && saida->startTimes().firstMixNs != 0) quadro.push_back(double(saida->startTimes().firstMixNs - pressNs) / 1e6);
    QCoreApplication::processEvents();
  }
  linha(rotulo, "press", ms);
  if (!quadro.empty()) linha(rotulo, "first frame", quadro);
}

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  const int prensas = argc > 1 ? std::max(10, atoi(argv[1])) : 300;
  const QString problem = useTestSoundServer();
  if (!problem.isEmpty()) {
    std::fprintf(stderr, "%s\n", qPrintable(problem));
    return 1;
  }
  QTemporaryDir dir;
  const QString wav = dir.filePath("curto.wav"), mp3 = dir.filePath("curto.mp3"), fundo = dir.filePath("fundo.wav");
  if (!writeTone(wav, ToneKind::Wav, 440, 0.1) || !writeTone(mp3, ToneKind::Mp3Cbr, 440, 0.1) ||
      !writeTone(fundo, ToneKind::Wav, 220, 2.0, 0.01)) {
    std::fprintf(stderr, "could not write the test sounds\n");
    return 1;
  }
  QList<BotaoDemo> bs;
  for (int i = 0; i < kRodizio; ++i) bs << botao("WAV " + QByteArray::number(i), wav);
  for (int i = 0; i < kRodizio; ++i) bs << botao("MP3 " + QByteArray::number(i), mp3);
  for (int i = 0; i < kOutros; ++i) bs << botao("Fundo " + QByteArray::number(i), fundo, "S");
  Estudio e(bs, deviceNumberNamed(kDefaultSink), 1200);

  // The first output opened on a fresh server is slower; not a press figure.
  e.w->tocador()->BotaoClick(e.b(0));
  esperarOcioso(e, 0);

  medir(e, "WAV", 0, prensas);
  medir(e, "MP3", kRodizio, prensas);
  for (int i = 0; i < kOutros; ++i) e.w->tocador()->BotaoClick(e.b(2 * kRodizio + i));
  int sons = 0;
  for (int i = 0; i < kOutros; ++i) sons += e.tocando(2 * kRodizio + i);
  std::printf("(%d other buttons sounding)\n", sons);
  medir(e, "WAV, 30 others sounding", 0, prensas);
  medir(e, "MP3, 30 others sounding", kRodizio, prensas);
  e.q().MontarBotoes();

  // A target of −23 LUFS: each press takes its file's gain.
  playback::TMedidorLoudness* medidor = e.w->tocador()->medidor();
  medidor->setAlvo(-23.0);
  QElapsedTimer espera;
  espera.start();
  while ((medidor->ocupado() || !medidor->medida(wav) || !medidor->medida(mp3)) && espera.elapsed() < 30000)
    QTest::qWait(10);
  std::printf("(loudness target -23 LUFS: gain %+.1f dB on the WAV, %+.1f dB on the MP3)\n",
              medidor->ganhoDb(wav).value_or(0.0), medidor->ganhoDb(mp3).value_or(0.0));
  medir(e, "WAV, target -23", 0, prensas);
  medir(e, "MP3, target -23", kRodizio, prensas);
  // The measuring of a large board runs while the operator presses.
  const QString longo = dir.filePath("longo.wav");
  writeTone(longo, ToneKind::Wav, 330, 30.0, 0.3);
  QStringList muitos;
  for (int i = 0; i < 1000; ++i) {
    const QString nome = dir.filePath(QStringLiteral("outro%1.wav").arg(i));
    QFile::link(longo, nome);  // a path of its own: measured on its own
    muitos << nome;
  }
  medidor->Medir(muitos);
  medir(e, "WAV, target -23, measuring", 0, prensas);
  std::printf("(loudness of the other files still being measured after the presses: %s)\n",
              medidor->ocupado() ? "yes" : "no");
  return 0;
}
