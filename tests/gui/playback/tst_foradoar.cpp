// What goes wrong outside the program must not take the board with it: a
// network share that stops answering while a button's file is on it, and
// the sound server going away and coming back. This test runs a sound
// server of its own (it stops and restarts it) and a FUSE file system that
// hangs on every look-up; the board is heard on the server's monitor.

#include <sys/prctl.h>
#include <unistd.h>
#include <QElapsedTimer>
#include <QMimeData>
#include <QScopeGuard>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>
#include <algorithm>
#include <csignal>

#include "PlaybackFixture.h"
#include "aovivo/RegistroExibicao.h"
#include "board/ArquivosSoltos.h"
#include "board/IndicadorSaida.h"
#include "playback/AberturaArquivo.h"
#include "support/audio/MonitorRecorder.h"
#include "support/audio/ToneAnalysis.h"
#include "support/audio/ToneFiles.h"

using namespace sono;
using namespace sono::test;

namespace {

constexpr double kSom = 0.02;
// The device's period and the recorder's window (as the on-air tests).
constexpr int kPeriodoMs = 50;

void clicar(QAbstractButton* b) { QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(10, 10)); }

QString fonte(const QString& relativo) { return QDir(qEnvironmentVariable("SONO_SOURCE_DIR")).filePath(relativo); }

// The test's own sound server, under `runtime`.
int servidorDeSom(const QString& runtime, const QString& acao) {
  QProcess p;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("SONO_TEST_RUNTIME"), runtime);
  p.setProcessEnvironment(env);
  p.start(fonte(QStringLiteral("scripts/services/sound-server")), {acao});
  if (!p.waitForFinished(30000)) return -1;
  return p.exitCode();
}

// From the last window at 80 % of the level before it to the last window
// above silence: how long the end took on the recording's own timeline.
int duracaoDoFim(const ToneAnalysis& a) {
  const int first = a.firstSoundMs(kSom), last = a.lastSoundMs(0.005);
  if (first < 0 || last < 0) return -1;
  const std::vector<double>& w = a.windows();
  const auto janela = [](int ms) { return size_t(ms / ToneAnalysis::kWindowMs); };
  std::vector<double> antes(w.begin() + janela(first + 200), w.begin() + janela(first + 600));
  std::sort(antes.begin(), antes.end());
  const double nivel = antes[antes.size() / 2];
  int inicio = last;
  while (inicio > first && w[janela(inicio)] < 0.8 * nivel) inicio -= ToneAnalysis::kWindowMs;
  return last - inicio;
}

// The remote trigger from another process: its exit code and what it printed.
int tocarRemoto(const QString& argumento, QString& saida) {
  QProcess p;
  p.start(qEnvironmentVariable("SONO_PROGRAMA"), {QStringLiteral("--tocar"), argumento});
  if (!p.waitForStarted(5000)) return -1;
  // This process answers from its event loop meanwhile.
  QDeadlineTimer prazo(10000);
  while (p.state() != QProcess::NotRunning && !prazo.hasExpired()) QTest::qWait(10);
  if (p.state() != QProcess::NotRunning) return -1;
  saida = QString::fromLocal8Bit(p.readAllStandardOutput() + p.readAllStandardError()).trimmed();
  return p.exitCode();
}

// The failure log's lines beside the fixture's database, without the time.
QStringList falhas(const Estudio& e) {
  QFile f(QDir(e.f.path()).filePath("Sonopaine-falhas.csv"));
  if (!f.open(QIODevice::ReadOnly)) return {};
  QStringList linhas = QString::fromUtf8(f.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
  if (!linhas.isEmpty()) linhas.removeFirst();
  for (QString& l : linhas) l = l.section(';', 1);
  return linhas;
}

QList<QStringList> exibicao(const Estudio& e) {
  QFile f(aovivo::TRegistroExibicao::arquivoDoDia(e.f.path(), QDate::currentDate()));
  if (!f.open(QIODevice::ReadOnly)) return {};
  QStringList linhas = QString::fromUtf8(f.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
  QList<QStringList> campos;
  for (int i = 1; i < linhas.size(); ++i) campos << linhas[i].split(QLatin1Char(';'));
  return campos;
}

bool montado(const QString& ponto) {
  QFile m(QStringLiteral("/proc/self/mounts"));
  if (!m.open(QIODevice::ReadOnly)) return false;
  return QString::fromUtf8(m.readAll()).contains(QLatin1Char(' ') + ponto + QLatin1Char(' '));
}

// The hung share, mounted for as long as it lives (or until parar()).
class CompartilhamentoTravado {
 public:
  explicit CompartilhamentoTravado(const QString& ponto) : ponto_(ponto) {
    QDir().mkpath(ponto);
    servidor_.setProcessChannelMode(QProcess::ForwardedChannels);
    // Ends with the test, even a test killed for its time.
    servidor_.setChildProcessModifier([] { prctl(PR_SET_PDEATHSIG, SIGKILL); });
    servidor_.start(QStringLiteral("/usr/bin/python3"), {fonte(QStringLiteral("tests/support/shares/hung_share.py")), ponto});
    servidor_.waitForStarted(5000);
    QDeadlineTimer prazo(10000);
    while (!montado(ponto_) && !prazo.hasExpired() && servidor_.state() == QProcess::Running) QTest::qWait(20);
  }
  ~CompartilhamentoTravado() { parar(); }
  void parar() {
    if (servidor_.state() == QProcess::NotRunning) return;
    // Killed, the file system answers every waiting look-up with an error.
    servidor_.kill();
    servidor_.waitForFinished(5000);
    QProcess::execute(QStringLiteral("umount"), {QStringLiteral("-l"), ponto_});
  }
  bool pronto() const { return montado(ponto_); }

 private:
  QString ponto_;
  QProcess servidor_;
};

}  // namespace

class TestForaDoAr : public QObject {
  Q_OBJECT
 private:
  QTemporaryDir dir_;
  QString runtime_;
  int dispositivo_ = -1;
  QString som(const QString& nome) const { return dir_.filePath(nome); }

 private slots:
  void initTestCase() {
    QStandardPaths::setTestModeEnabled(true);
    qputenv("SONO_SERVIDOR_COMANDOS",
            QStringLiteral("sono-teste-foradoar-%1").arg(QCoreApplication::applicationPid()).toUtf8());
    manterMotorCarregado();
    QVERIFY(dir_.isValid());
    // A sound server of this test alone: it is stopped and started again.
    runtime_ = dir_.filePath(QStringLiteral("som"));
    QCOMPARE(servidorDeSom(runtime_, QStringLiteral("start")), 0);
    qputenv("SONO_TEST_RUNTIME", QFile::encodeName(runtime_));
    const QString problem = useRecordedSink(dispositivo_);
    if (!problem.isEmpty()) QFAIL(qPrintable(problem));
    QVERIFY(writeTone(som("longo440.wav"), ToneKind::Wav, 440, 4.0));
    QVERIFY(writeTone(som("c660.wav"), ToneKind::Wav, 660, 0.4));
    QVERIFY(QFileInfo(qEnvironmentVariable("SONO_PROGRAMA")).isExecutable());
  }

  void cleanupTestCase() { servidorDeSom(runtime_, QStringLiteral("stop")); }

  void aHungShareNeverFreezesTheBoard() {
    if (!QFileInfo(QStringLiteral("/dev/fuse")).exists()) QSKIP("no /dev/fuse: FUSE cannot run here");
    // An ordinary user may not open /dev/fuse; the root run mounts the share.
    if (::access("/dev/fuse", R_OK | W_OK) != 0) QSKIP("this user may not open /dev/fuse (the run as root covers it)");
    const QString ponto = dir_.filePath(QStringLiteral("compartilhamento"));
    const QString travado = QDir(ponto).filePath(QStringLiteral("vinheta.wav"));
    CompartilhamentoTravado share(ponto);
    QVERIFY2(share.pronto(), "the FUSE file system did not mount (python3-fusepy, /dev/fuse)");
    // The board is built with the share already hung (its own check of the
    // files waits on it, off the UI thread).
    Estudio e({botao("Fundo", som("longo440.wav")), botao("Na rede", travado), botao("Vinheta", som("c660.wav"))},
              dispositivo_);
    // Every look-up on the share is released before the board goes.
    const auto soltar = qScopeGuard([&share] { share.parar(); });
    QVERIFY(!e.b(1)->cornerMark());

    MonitorRecorder rec(kDefaultSink);
    QVERIFY(rec.start());
    clicar(e.b(0));
    QTRY_VERIFY(e.tocando(0) && e.arquivo(0)->position() >= 800);

    // The press returns at once; its file is still being opened.
    QElapsedTimer relogio;
    relogio.start();
    clicar(e.b(1));
    const qint64 retorno = relogio.elapsed();
    qInfo("the press on the hung share returned after %lld ms", retorno);
    QVERIFY(e.q().Posicoes[1].abrindo());
    QVERIFY(!e.tocando(1));

    // The remote trigger still answers, and what it presses sounds.
    QString saida;
    QCOMPARE(tocarRemoto(QStringLiteral("3"), saida), 0);
    QCOMPARE(saida, QStringLiteral("ok"));

    // Esc still silences the bed within the fade and a period.
    e.w->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(e.w.get()));
    QTRY_VERIFY(!e.tocando(2));
    QTest::keyClick(e.w.get(), Qt::Key_Escape);
    // Stop all withdrew the press still waiting for its file as well.
    QVERIFY(!e.q().Posicoes[1].ativa());
    QTRY_VERIFY_WITH_TIMEOUT(!e.tocando(0) && !e.ativo(0), 3000);
    QTest::qWait(200);
    const ToneAnalysis a(rec.stop(), MonitorRecorder::kRate);
    const int fim = duracaoDoFim(a);
    qInfo("stop all behind a hung press: the end took %d ms in the recording", fim);
    QVERIFY2(fim >= 0 && fim <= playback::TTocadorBotoes::kFadeMs + kPeriodoMs,
             qPrintable(QStringLiteral("the end took %1 ms").arg(fim)));

    // Pressed again while still opening, the press is withdrawn: nothing
    // is logged for it.
    const int antes = falhas(e).size();
    clicar(e.b(1));
    QVERIFY(e.q().Posicoes[1].abrindo());
    clicar(e.b(1));
    QVERIFY(!e.q().Posicoes[1].ativa());

    // Left alone, the press fails after the bound: the red corner and a
    // line of the failure log.
    relogio.restart();
    clicar(e.b(1));
    QTRY_VERIFY_WITH_TIMEOUT(e.b(1)->cornerMark(), playback::TAberturaArquivo::kLimiteMs + 2000);
    qInfo("hung press -> failure mark: %lld ms", relogio.elapsed());
    QVERIFY(!e.q().Posicoes[1].ativa());
    QTRY_COMPARE(falhas(e).size(), antes + 1);
    const QStringList linhas = falhas(e);
    QCOMPARE(linhas.last(), QStringLiteral("Perfil;Na rede;%1;%2").arg(travado, playback::TAberturaArquivo::kSemResposta));

    // Everything else goes on meanwhile.
    clicar(e.b(2));
    QVERIFY(e.tocando(2));
    QTRY_VERIFY_WITH_TIMEOUT(e.ocioso(), 3000);

    // Files dropped from the hung share: the drop returns, the board goes
    // on, and after the bound only the files that answered become buttons.
    QSignalSpy soltos(&e.q(), &board::TQuadroBotoes::arquivosSoltos);
    QMimeData dados;
    dados.setUrls({QUrl::fromLocalFile(som("c660.wav")), QUrl::fromLocalFile(travado)});
    QWidget* alvo = e.q().Sonopaine->widget();
    QDragEnterEvent entra(QPoint(10, 10), Qt::CopyAction, &dados, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(alvo, &entra);
    QVERIFY(entra.isAccepted());
    QDropEvent solta(QPointF(10, 10), Qt::CopyAction, &dados, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(alvo, &solta);
    clicar(e.b(2));
    QVERIFY(e.tocando(2));
    QVERIFY(soltos.isEmpty());
    QTRY_COMPARE_WITH_TIMEOUT(soltos.size(), 1, board::TArquivosSoltos::kLimiteMs + 2000);
    QCOMPARE(soltos[0][0].toStringList(), QStringList{som("c660.wav")});
    QTRY_VERIFY_WITH_TIMEOUT(e.ocioso(), 3000);
  }

  void aHungTimeFolderNeverFreezesTheBoard() {
    if (!QFileInfo(QStringLiteral("/dev/fuse")).exists()) QSKIP("no /dev/fuse: FUSE cannot run here");
    // An ordinary user may not open /dev/fuse; the root run mounts the share.
    if (::access("/dev/fuse", R_OK | W_OK) != 0) QSKIP("this user may not open /dev/fuse (the run as root covers it)");
    const QString ponto = dir_.filePath(QStringLiteral("horas-na-rede"));
    CompartilhamentoTravado share(ponto);
    QVERIFY2(share.pronto(), "the FUSE file system did not mount (python3-fusepy, /dev/fuse)");
    Estudio e({botao("Fundo", som("longo440.wav")), botao("HORA CERTA", {}), botao("Vinheta", som("c660.wav"))},
              dispositivo_);
    const auto soltar = qScopeGuard([&share] { share.parar(); });
    // The installation's Horas folder is the hung share.
    QVERIFY(QFile::link(ponto, e.horas()));
    e.hora = QTime(14, 5);

    clicar(e.b(0));
    QTRY_VERIFY(e.tocando(0));
    // The announcement's recordings are still being looked up; the board
    // goes on: another button sounds, Esc stops everything.
    clicar(e.b(1));
    QVERIFY(e.q().Posicoes[1].abrindo());
    QVERIFY(!e.tocando(1));
    clicar(e.b(2));
    QVERIFY(e.tocando(2));
    e.w->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(e.w.get()));
    QTest::keyClick(e.w.get(), Qt::Key_Escape);
    QVERIFY(!e.q().Posicoes[1].ativa());
    QTRY_VERIFY_WITH_TIMEOUT(e.ocioso(), 3000);

    // Left alone, the announcement fails after the bound, once: a folder
    // that did not answer for the hour is not asked for the minute.
    const int antes = falhas(e).size();
    clicar(e.b(1));
    QVERIFY(e.q().Posicoes[1].abrindo());
    QTRY_VERIFY_WITH_TIMEOUT(!e.q().Posicoes[1].ativa(), playback::TAberturaArquivo::kLimiteMs + 2000);
    QVERIFY(!e.w->MinutoPendente);
    QTRY_COMPARE(falhas(e).size(), antes + 1);
    const QStringList linhas = falhas(e);
    QCOMPARE(linhas.last(), QStringLiteral("Perfil;HORA CERTA;%1;%2")
                                .arg(QDir(e.f.path()).filePath(QStringLiteral("Horas/H14M05.wav")),
                                     playback::TAberturaArquivo::kSemResposta));
    clicar(e.b(2));
    QVERIFY(e.tocando(2));
    QTRY_VERIFY_WITH_TIMEOUT(e.ocioso(), 3000);
  }

  void aSoundServerThatGoesAwayIsVisibleAndComesBack() {
    Estudio e({botao("Fundo", som("longo440.wav"), "S"), botao("Vinheta", som("c660.wav"))}, dispositivo_);
    auto* indicador = e.w->findChild<board::TIndicadorSaida*>();
    QVERIFY(indicador);
    // The device may still be coming back from the test before.
    QTRY_VERIFY_WITH_TIMEOUT(!indicador->isVisible(), 5000);
    clicar(e.b(0));
    QTRY_VERIFY(e.tocando(0) && e.arquivo(0)->position() >= 300);

    QCOMPARE(servidorDeSom(runtime_, QStringLiteral("stop")), 0);
    QTRY_VERIFY_WITH_TIMEOUT(indicador->isVisible(), 5000);
    QCOMPARE(indicador->text(), QStringLiteral("Sem saída de áudio"));
    // What sounded ends, told as ended by the device's loss.
    QTRY_VERIFY_WITH_TIMEOUT(e.ocioso(), 3000);
    // The logs are written by threads of their own: their lines arrive a moment later.
    QTRY_COMPARE(exibicao(e).value(exibicao(e).size() - 1).value(1), QStringLiteral("fim"));
    const QList<QStringList> linhas = exibicao(e);
    QCOMPARE(linhas.last().value(7), QStringLiteral("sem_saida"));

    // Presses are refused, with their reason.
    const int antes = falhas(e).size();
    clicar(e.b(1));
    QVERIFY(e.ocioso());
    QTRY_COMPARE(falhas(e).size(), antes + 1);
    QCOMPARE(falhas(e).last(), QStringLiteral("Perfil;Vinheta;%1;sem saída de áudio").arg(som("c660.wav")));
    QString saida;
    QCOMPARE(tocarRemoto(QStringLiteral("2"), saida), 4);
    QCOMPARE(saida, QStringLiteral("sem saída de áudio"));
    QTRY_COMPARE(falhas(e).size(), antes + 2);

    // The server is back: so is the sound, by itself.
    QCOMPARE(servidorDeSom(runtime_, QStringLiteral("start")), 0);
    QTRY_VERIFY_WITH_TIMEOUT(!indicador->isVisible(), 5000);
    MonitorRecorder rec(kDefaultSink);
    QVERIFY(rec.start());
    clicar(e.b(1));
    QVERIFY(e.tocando(1));
    QTRY_VERIFY_WITH_TIMEOUT(e.ocioso(), 3000);
    QTest::qWait(200);
    const ToneAnalysis a(rec.stop(), MonitorRecorder::kRate);
    QVERIFY2(a.firstSoundMs(kSom) >= 0, "nothing was heard after the server came back");
  }
};

QTEST_MAIN(TestForaDoAr)
#include "tst_foradoar.moc"
