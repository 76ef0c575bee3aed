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
// - the board's state check, made every 40 ms while the remote listens, on
//   a board of 1,000 buttons: one check's time, and the idle CPU with the
//   remote off and on (a page connected).
//   bench_remoto [presses] [buttons of the large board]   (default 20 1000)

#include <sys/resource.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>
#include <QWebSocket>
#include <algorithm>
#include <cstdio>
#include <vector>

#include "gui/remoto/RemotoFixture.h"
#include "platform/audio/Voice.h"
#include "remoto/ControleRemoto.h"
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

// The process's CPU (% of one core) while its event loop runs, waiting for
// events as the program's does, for `segundos`.
double cpuOcioso(int segundos) {
  const double antes = cpuSegundos();
  QElapsedTimer t;
  t.start();
  QEventLoop laco;
  QTimer::singleShot(segundos * 1000, &laco, &QEventLoop::quit);
  laco.exec();
  return (cpuSegundos() - antes) * 100.0 / (double(t.elapsed()) / 1000.0);
}

// A page connected to the remote and given the code; true once it has the
// board's state.
bool paginaLigada(QWebSocket& ws, quint16 porta, bool& recebeu) {
  QObject::connect(&ws, &QWebSocket::textMessageReceived, [&recebeu] { recebeu = true; });
  ws.open(QUrl(QStringLiteral("ws://127.0.0.1:%1/ws").arg(porta)));
  if (!esperar([&] { return ws.state() == QAbstractSocket::ConnectedState; })) return false;
  ws.sendTextMessage(QStringLiteral(R"({"codigo": "%1"})").arg(kCodigoTeste));
  return esperar([&] { return recebeu; });
}

// The state check on a board of `n` buttons.
void quadroGrande(const QString& wav, int n) {
  QList<BotaoDemo> bs;
  for (int i = 0; i < n; ++i) bs << botao("Botao " + QByteArray::number(i + 1), wav);
  Estudio e(bs, deviceNumberNamed(kDefaultSink), 1000, n);
  std::printf("\n%d buttons:\n", e.q().quantidadeBotoes());
  remoto::TControleRemoto* remoto = aoVivo(e)->controleRemoto();
  remoto->retrato();  // the buttons' pictures are taken once per board
  std::vector<double> ms;
  for (int k = 0; k < 50; ++k) {
    QElapsedTimer t;
    t.start();
    const auto q = remoto->retrato();
    ms.push_back(double(t.nsecsElapsed()) / 1e6);
    if (q->estado.isEmpty()) return;
  }
  linha("one state check (every 40 ms)", ms);
  const double desligado = cpuOcioso(10);
  std::printf("program idle, remote off:                CPU %5.2f %%\n", desligado);
  const quint16 porta = ligarRemoto(e);
  if (!porta) return;
  QWebSocket ws;
  bool recebeu = false;
  if (!paginaLigada(ws, porta, recebeu)) {
    std::printf("the page did not connect\n");
    return;
  }
  const double ligado = cpuOcioso(10);
  std::printf("program idle, remote on, a page connected: CPU %5.2f %%  (%.2f ms of every 40)\n", ligado,
              (ligado - desligado) * 40.0 / 100.0);
}

}  // namespace

static bool medirPrensas(int prensas, const QString& wav);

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
  const int grande = argc > 2 ? std::max(1, atoi(argv[2])) : 1000;
  QTemporaryDir dir;
  const QString wav = dir.filePath("curto.wav");
  if (!writeTone(wav, ToneKind::Wav, 440, 0.1)) return 1;
  if (!medirPrensas(prensas, wav)) return 1;
  quadroGrande(wav, grande);
  return 0;
}

// The presses and the idle CPU on a board of two buttons.
static bool medirPrensas(int prensas, const QString& wav) {
  Estudio e({botao("A", wav), botao("B", wav)}, deviceNumberNamed(kDefaultSink), 1000);
  std::printf("program idle, remote off:                CPU %5.2f %%\n", cpuOcioso(10));
  const quint16 porta = ligarRemoto(e);
  if (!porta) return false;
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
  return true;
}
