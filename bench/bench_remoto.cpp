// The web remote on the main window over a real database and the test
// sound server (start it first: scripts/services/sound-server start, with
// SONO_TEST_RUNTIME set):
// - press to first frame: from the moment a POST /api/tocar is sent on the
//   loopback to the callback mixing the button's first frame, beside the
//   same for a click on the board;
// - state to page: from a click on the board to a WebSocket page holding
//   the state that shows it sounding;
// - the program's CPU while idle for 10 s, with the remote off, then on
//   with a page connected.
//   bench_remoto [presses]      (default 20)

#include <sys/resource.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>
#include <QTest>
#include <QWebSocket>
#include <algorithm>
#include <cstdio>
#include <vector>

#include "gui/remoto/RemotoFixture.h"
#include "platform/audio/Voice.h"
#include "support/audio/ToneFiles.h"

using namespace sono;
using namespace sono::test;

namespace {

double mediana(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? -1 : v[v.size() / 2];
}

void linha(const char* rotulo, const std::vector<double>& ms) {
  if (ms.empty()) {
    std::printf("%-40s no figures\n", rotulo);
    return;
  }
  std::printf("%-40s median %7.2f ms   min %7.2f ms   max %7.2f ms   (%zu)\n", rotulo, mediana(ms),
              *std::min_element(ms.begin(), ms.end()), *std::max_element(ms.begin(), ms.end()), ms.size());
}

bool esperar(const std::function<bool()>& f, int ms = 5000) {
  QElapsedTimer t;
  t.start();
  while (!f()) {
    if (t.elapsed() > ms) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
  }
  return true;
}

// From `pressNs` to the first frame of button i; −1 when it did not sound.
double primeiroQuadro(Estudio& e, int i, std::int64_t pressNs) {
  if (!esperar([&] { return e.tocando(i); })) return -1;
  const QPointer<TMMWaveOut> saida = e.saida(i);
  if (!esperar([&] { return !saida || saida->startTimes().firstMixNs != 0; }) || !saida) return -1;
  return double(saida->startTimes().firstMixNs - pressNs) / 1e6;
}

double cpuSegundos() {
  rusage r{};
  getrusage(RUSAGE_SELF, &r);
  return double(r.ru_utime.tv_sec + r.ru_stime.tv_sec) + double(r.ru_utime.tv_usec + r.ru_stime.tv_usec) / 1e6;
}

double cpuOcioso(int segundos) {
  const double antes = cpuSegundos();
  QElapsedTimer t;
  t.start();
  while (t.elapsed() < segundos * 1000) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 100);
  return (cpuSegundos() - antes) * 100.0 / (double(t.elapsed()) / 1000.0);
}

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  QStandardPaths::setTestModeEnabled(true);
  const int prensas = argc > 1 ? std::max(5, atoi(argv[1])) : 20;
  const QString problem = useTestSoundServer();
  if (!problem.isEmpty()) {
    std::fprintf(stderr, "%s\n", qPrintable(problem));
    return 1;
  }
  QTemporaryDir dir;
  const QString wav = dir.filePath("curto.wav");
  if (!writeTone(wav, ToneKind::Wav, 440, 0.1)) return 1;
  Estudio e({botao("A", wav), botao("B", wav)}, deviceNumberNamed(kDefaultSink), 1000);
  std::printf("program idle, remote off:                CPU %5.2f %%\n", cpuOcioso(10));
  const quint16 porta = ligarRemoto(e);
  if (!porta) return 1;
  QNetworkAccessManager rede;
  // The first output opened on a fresh server is slower; not a figure.
  http(rede, porta, "POST", QStringLiteral("/api/tocar"), R"({"posicao": 1})", comCodigo());
  esperar([&] { return !e.ativo(0); });

  std::vector<double> api, clique, pagina;
  for (int n = 0; n < prensas; ++n) {
    esperar([&] { return !e.ativo(0) && !e.ativo(1); });
    const std::int64_t t0 = audio::monotonicNs();
    QNetworkRequest r(QUrl(QStringLiteral("http://127.0.0.1:%1/api/tocar").arg(porta)));
    r.setHeader(QNetworkRequest::ContentTypeHeader, QByteArray("application/json"));
    r.setRawHeader("Authorization", "Bearer " + kCodigoTeste.toUtf8());
    QNetworkReply* resposta = rede.post(r, QByteArray(R"({"posicao": 1})"));
    if (const double ms = primeiroQuadro(e, 0, t0); ms >= 0) api.push_back(ms);
    esperar([&] { return resposta->isFinished(); });
    resposta->deleteLater();
    esperar([&] { return !e.ativo(0); });
    const std::int64_t t1 = audio::monotonicNs();
    QTest::mouseClick(e.b(1), Qt::LeftButton, {}, QPoint(10, 10));
    if (const double ms = primeiroQuadro(e, 1, t1); ms >= 0) clique.push_back(ms);
  }
  linha("API press -> first frame", api);
  linha("board click -> first frame", clique);

  QWebSocket ws;
  bool soando = false;
  QObject::connect(&ws, &QWebSocket::textMessageReceived, [&](const QString& m) {
    const QJsonArray bs = QJsonDocument::fromJson(m.toUtf8()).object().value(QLatin1String("botoes")).toArray();
    soando = !bs.isEmpty() && bs[1][QLatin1String("tocando")].toBool();
  });
  ws.open(QUrl(QStringLiteral("ws://127.0.0.1:%1/ws").arg(porta)));
  esperar([&] { return ws.state() == QAbstractSocket::ConnectedState; });
  ws.sendTextMessage(QStringLiteral(R"({"codigo": "%1"})").arg(kCodigoTeste));
  QTest::qWait(300);
  for (int n = 0; n < prensas; ++n) {
    esperar([&] { return !e.ativo(1) && !soando; });
    QElapsedTimer t;
    t.start();
    QTest::mouseClick(e.b(1), Qt::LeftButton, {}, QPoint(10, 10));
    if (esperar([&] { return soando; })) pagina.push_back(double(t.nsecsElapsed()) / 1e6);
  }
  linha("board click -> page told it sounds", pagina);
  esperar([&] { return !e.ativo(1) && !soando; });
  std::printf("program idle, remote on, a page connected: CPU %5.2f %%\n", cpuOcioso(10));
  return 0;
}
