// On air: stop all, the time left on the gauge and the last seconds, the
// as-run log, pre-listen on the second device, the remote trigger from
// another process and the missing-file marks of a large board. Heard
// through the test sound server and checked on its recordings.

#include <QHostInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>
#include <algorithm>

#include "PlaybackFixture.h"
#include "aovivo/AoVivo.h"
#include "aovivo/RegistroExibicao.h"
#include "platform/widgets/Dialogs.h"
#include "playback/TempoRestante.h"
#include "support/audio/MonitorRecorder.h"
#include "support/audio/ToneAnalysis.h"
#include "support/audio/ToneFiles.h"

using namespace sono;
using namespace sono::test;
using widgets::TRSpeedButton;

namespace {

constexpr double kSom = 0.02;
// What a recording may go on past the moment the mix was told to end: the
// device's period (10 buffers of a few ms in the fixture) and the
// recorder's window.
constexpr int kPeriodoMs = 50;

int inicioDoTom(const ToneAnalysis& a, double freq, int desde = 0) {
  for (int ms = desde; ms + 50 <= a.durationMs(); ms += ToneAnalysis::kWindowMs)
    if (a.toneLevel(freq, ms, ms + 50) > 0.2) return ms;
  return -1;
}
bool ouvido(const ToneAnalysis& a, double freq) { return inicioDoTom(a, freq) >= 0; }

// How long the end took to be heard (ms), on the recording's own
// timeline: from the last window at 80 % of the level the sound had before
// it (the fade heard to begin) to the last window above silence. Unlike a
// file position this does not move with the test sound server's latency,
// which grows on a busy machine.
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

void clicar(QAbstractButton* b) { QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(10, 10)); }

aovivo::TAoVivo* aoVivo(const Estudio& e) { return e.w->findChild<aovivo::TAoVivo*>(QStringLiteral("AoVivo")); }

// The lines of today's as-run file beside the fixture's database, split
// into fields, header left out.
QList<QStringList> exibicao(const Estudio& e) {
  // The lines are written off the UI thread: those handed over first.
  if (aovivo::TAoVivo* v = aoVivo(e)) v->registroExibicao()->escritor()->esvaziar(5000);
  QFile f(aovivo::TRegistroExibicao::arquivoDoDia(e.f.path(), QDate::currentDate()));
  if (!f.open(QIODevice::ReadOnly)) return {};
  QStringList linhas = QString::fromUtf8(f.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
  QList<QStringList> campos;
  for (int i = 1; i < linhas.size(); ++i) campos << linhas[i].split(QLatin1Char(';'));
  return campos;
}

}  // namespace

class TestAoVivo : public QObject {
  Q_OBJECT
 private:
  QTemporaryDir dir_;
  int dispositivo_ = -1;
  int segundo_ = -1;
  QString som(const QString& nome) const { return dir_.filePath(nome); }

 private slots:
  void initTestCase() {
    terminalDoTeste("aovivo");
    const QString problem = useRecordedSink(dispositivo_);
    if (!problem.isEmpty()) QFAIL(qPrintable(problem));
    segundo_ = deviceNumberNamed(kSecondSink);
    QVERIFY(segundo_ >= 0);
    QVERIFY(dir_.isValid());
    QVERIFY(writeTone(som("longo440.wav"), ToneKind::Wav, 440, 4.0));
    QVERIFY(writeTone(som("longo660.wav"), ToneKind::Wav, 660, 4.0));
    QVERIFY(writeTone(som("longo880.wav"), ToneKind::Wav, 880, 4.0));
    QVERIFY(writeTone(som("c660.wav"), ToneKind::Wav, 660, 0.4));
    QVERIFY(writeTone(som("c440.wav"), ToneKind::Wav, 440, 0.4));
    QVERIFY(writeTone(som("loop440.wav"), ToneKind::Wav, 440, 2.0));
    QVERIFY(writeFile(som("texto.wav"), "not a sound\n"));
  }

  void stopAllFadesEveryButtonAndTheSequenceKeepingItsMarks() {
    Estudio e({botao("A", som("longo440.wav")), botao("B", som("c660.wav")), botao("X", som("longo660.wav")),
               botao("Y", som("longo880.wav"))},
              dispositivo_);
    e.w->CbSequencia->setChecked(true);
    clicar(e.b(0));
    clicar(e.b(1));
    e.w->CbSequencia->setChecked(false);
    MonitorRecorder rec(kDefaultSink);
    QVERIFY(rec.start());
    clicar(e.w->BPlaySeq);
    clicar(e.b(2));
    clicar(e.b(3));
    QVERIFY(e.tocando(0) && e.tocando(2) && e.tocando(3));
    QTRY_VERIFY(e.arquivo(0)->position() >= 800);
    // The key, with the window in front.
    e.w->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(e.w.get()));
    const qint64 p = e.arquivo(0)->position();
    QTest::keyClick(e.w.get(), Qt::Key_Escape);
    QVERIFY(!e.w->SequenciaTocando);
    QVERIFY(!e.barra(0)->isVisible() && !e.barra(2)->isVisible() && !e.barra(3)->isVisible());
    QTRY_VERIFY_WITH_TIMEOUT(e.ocioso(), 3000);
    QTest::qWait(300);
    QVERIFY(e.ocioso());  // B, the sequence's next place, was not handed over to
    const ToneAnalysis a(rec.stop(), MonitorRecorder::kRate);
    const int fim = duracaoDoFim(a);
    qInfo("stop all: the end took %d ms in the recording", fim);
    QVERIFY2(fim >= 0 && fim <= playback::TTocadorBotoes::kFadeMs + kPeriodoMs,
             qPrintable(QStringLiteral("the end took %1 ms").arg(fim)));
    // A cut would end within a window or two. (Three tones at once hold the
    // limiter at full scale into the fade, so less than all of it shows.)
    QVERIFY2(fim > 100, qPrintable(QStringLiteral("not faded: the end took %1 ms").arg(fim)));
    QVERIFY2(a.lastSoundMs(0.005) - a.firstSoundMs(kSom) > p, "ended before the press");
    // The marks stay; the sequence starts again from place 1.
    QCOMPARE(e.b(0)->tag(), 1);
    QCOMPARE(e.b(1)->tag(), 2);
    QVERIFY(e.w->BPlaySeq->isEnabled() && e.w->BLimpaSeq->isEnabled());
    QCOMPARE(e.w->BPlaySeq->text(), QStringLiteral("Tocar sequência"));
    clicar(e.w->BPlaySeq);
    QVERIFY(e.tocando(0));
    clicar(e.w->BPararTudo);
    QTRY_VERIFY_WITH_TIMEOUT(e.ocioso(), 3000);
  }

  void aSecondStopAllWithinTheFadeStopsAtOnce() {
    Estudio e({botao("A", som("longo440.wav")), botao("X", som("longo660.wav"))}, dispositivo_);
    MonitorRecorder rec(kDefaultSink);
    QVERIFY(rec.start());
    clicar(e.b(0));
    clicar(e.b(1));
    QTRY_VERIFY(e.arquivo(0)->position() >= 800);
    const qint64 p1 = e.arquivo(0)->position();
    clicar(e.w->BPararTudo);
    QTest::qWait(150);
    QVERIFY(e.ativo(0));
    const qint64 p2 = e.arquivo(0)->position();
    clicar(e.w->BPararTudo);
    QTRY_VERIFY_WITH_TIMEOUT(e.ocioso(), 2000);
    const ToneAnalysis a(rec.stop(), MonitorRecorder::kRate);
    // Cut where the second press came, well before the fade's 500 ms.
    const int fim = duracaoDoFim(a);
    qInfo("second stop all %d ms into the fade: the end took %d ms in the recording", int(p2 - p1), fim);
    QVERIFY2(
        fim >= 0 && fim <= (p2 - p1) + kPeriodoMs && fim < playback::TTocadorBotoes::kFadeMs - 100,
        qPrintable(
            QStringLiteral("the end took %1 ms, the second press came %2 ms into the fade").arg(fim).arg(p2 - p1)));
  }

  void gaugeShowsTheTimeLeftAndTheLastSeconds() {
    Estudio e({botao("A", som("longo440.wav")), botao("L", som("loop440.wav"), "S")}, dispositivo_);
    e.w->tocador()->setSegundosFinais(3);
    clicar(e.b(0));
    widgets::TGauge* g = e.barra(0);
    QVERIFY(g);
    // From the first moment: the time left, not the percentage; not yet red.
    QTRY_COMPARE(g->shownText(), QStringLiteral("\u22120:04"));
    QCOMPARE(g->foreColor(), QColor(Qt::black));
    QVERIFY(!e.b(0)->alertFrame());
    // In the last 3 seconds: red, and the frame blinks with the count.
    QTRY_COMPARE_WITH_TIMEOUT(g->foreColor(), QColor(0xd0, 0x10, 0x10), 3000);
    QTRY_VERIFY_WITH_TIMEOUT(e.b(0)->alertFrame(), 1000);
    QTRY_VERIFY_WITH_TIMEOUT(!e.b(0)->alertFrame(), 1000);
    QVERIFY(QStringList({"\u22120:03", "\u22120:02", "\u22120:01"}).contains(g->shownText()));
    QVERIFY(g->progress() >= 25 && g->progress() <= 100);
    // A loop shows its pass's time left and never the last seconds.
    clicar(e.b(1));
    widgets::TGauge* l = e.barra(1);
    QTRY_VERIFY(e.arquivo(1)->position() >= 1200);
    QCOMPARE(l->shownText(), QStringLiteral("\u22120:01"));
    QCOMPARE(l->foreColor(), QColor(Qt::black));
    QVERIFY(!e.b(1)->alertFrame());
    clicar(e.b(1));
    QTRY_VERIFY_WITH_TIMEOUT(e.ocioso(), 6000);
    QVERIFY(!e.b(0)->alertFrame());
  }

  void asRunLinesForAnEndAFadeAStopAllAndARebuild() {
    Estudio e({botao("Curto", som("c440.wav")), botao("Esmaecido", som("longo660.wav")),
               botao("Reconstruido", som("longo880.wav")), botao("Parado", som("longo440.wav"))},
              dispositivo_);
    const QDateTime antes = QDateTime::currentDateTime();
    clicar(e.b(0));
    QTRY_VERIFY_WITH_TIMEOUT(!e.ativo(0), 3000);
    clicar(e.b(1));
    QTRY_VERIFY(e.arquivo(1)->position() >= 300);
    clicar(e.b(1));
    QTRY_VERIFY_WITH_TIMEOUT(!e.ativo(1), 3000);
    clicar(e.b(3));
    clicar(e.w->BPararTudo);
    QTRY_VERIFY_WITH_TIMEOUT(e.ocioso(), 3000);
    clicar(e.b(2));
    QTRY_VERIFY(e.arquivo(2)->position() >= 200);
    e.q().MontarBotoes();
    QVERIFY(e.ocioso());
    const QList<QStringList> l = exibicao(e);
    QCOMPARE(l.size(), 8);
    const QString host = QSysInfo::machineHostName();
    const QStringList esperado{"Curto",  "Curto",  "Esmaecido",    "Esmaecido",
                               "Parado", "Parado", "Reconstruido", "Reconstruido"};
    const QStringList termino{"", "fim", "", "esmaecido", "", "parar_tudo", "", "reconstrucao"};
    for (int i = 0; i < l.size(); ++i) {
      QCOMPARE(l[i].size(), 9);
      const QDateTime quando = QDateTime::fromString(l[i][0], QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
      QVERIFY2(quando.isValid() && quando >= antes.addMSecs(-1) && quando <= QDateTime::currentDateTime(),
               qPrintable(l[i][0]));
      QCOMPARE(l[i][1], i % 2 ? QStringLiteral("fim") : QStringLiteral("inicio"));
      QCOMPARE(l[i][2], host);
      QCOMPARE(l[i][3], QStringLiteral("Perfil"));
      QCOMPARE(l[i][4], esperado[i]);
      QVERIFY(l[i][5].endsWith(QStringLiteral(".wav")));
      QCOMPARE(l[i][7], termino[i]);
      QCOMPARE(l[i][8], QString());  // no loudness target: no gain
    }
    // How long each sounded, as hh:mm:ss.zzz.
    const auto ms = [](const QString& d) {
      return QTime(0, 0).msecsTo(QTime::fromString(d, QStringLiteral("HH:mm:ss.zzz")));
    };
    QVERIFY2(ms(l[1][6]) >= 300 && ms(l[1][6]) < 1500, qPrintable(l[1][6]));  // 0.4 s played through
    QVERIFY2(ms(l[3][6]) >= 700 && ms(l[3][6]) < 2500, qPrintable(l[3][6]));  // 0.3 s and a 0.5 s fade
  }

  void preListenIsHeardOnItsOwnDeviceOnly() {
    Estudio e({botao("A", som("c440.wav")), botao("B", som("texto.wav"))}, dispositivo_);
    aovivo::TAoVivo* v = aoVivo(e);
    QVERIFY(v);
    // Until a device is chosen the command is not offered.
    e.w->PopupMenu1Popup(e.b(0));
    emit e.w->PopupMenu1->aboutToShow();
    QVERIFY(!e.w->PreEscuta1->isEnabled());
    editors::TAjustesTerminal ajustes = v->ajustes();
    ajustes.placaPreEscuta = segundo_;
    v->aplicar(ajustes);
    emit e.w->PopupMenu1->aboutToShow();
    QVERIFY(e.w->PreEscuta1->isEnabled());
    QVERIFY(!e.w->PreEscuta1->isChecked());

    MonitorRecorder recA(kDefaultSink), recB(kSecondSink);
    QVERIFY(recA.start());
    QVERIFY(recB.start());
    e.w->PreEscuta1->trigger();
    QVERIFY(v->preEscuta()->tocando());
    QVERIFY(e.ocioso());  // not a board position: no gauge, no mark
    emit e.w->PopupMenu1->aboutToShow();
    QVERIFY(e.w->PreEscuta1->isChecked());
    QTRY_VERIFY_WITH_TIMEOUT(!v->preEscuta()->tocando(), 3000);
    const ToneAnalysis a(recA.stop(), MonitorRecorder::kRate), b(recB.stop(), MonitorRecorder::kRate);
    QVERIFY(ouvido(b, 440));
    QVERIFY(!ouvido(a, 440));
    QCOMPARE(a.firstSoundMs(kSom), -1);
    QVERIFY(exibicao(e).isEmpty());  // not aired

    // Pressed again while it sounds, it stops; a file that is not audio does not start.
    e.w->PopupMenu1Popup(e.b(0));
    e.w->PreEscuta1->trigger();
    QVERIFY(v->preEscuta()->tocando());
    e.w->PreEscuta1->trigger();
    QVERIFY(!v->preEscuta()->tocando());
    QString motivo;
    QVERIFY(!v->preEscuta()->Alternar(som("texto.wav"), &motivo));
    QVERIFY(!motivo.isEmpty());
  }

  void remoteTriggerFromASecondProcess() {
    const QString programa = qEnvironmentVariable("SONO_PROGRAMA");
    QVERIFY2(QFileInfo(programa).isExecutable(), qPrintable(programa));
    auto tocar = [&](const QString& argumento, QString& saida) {
      QProcess p;
      p.start(programa, {QStringLiteral("--tocar"), argumento});
      if (!p.waitForStarted(5000)) return -1;
      // This process answers from its event loop meanwhile.
      QDeadlineTimer prazo(10000);
      while (p.state() != QProcess::NotRunning && !prazo.hasExpired()) QTest::qWait(10);
      if (p.state() != QProcess::NotRunning) return -1;
      saida = QString::fromLocal8Bit(p.readAllStandardOutput() + p.readAllStandardError()).trimmed();
      return p.exitCode();
    };
    QString saida;
    // No soundboard listening: a clear message.
    QCOMPARE(tocar(QStringLiteral("1"), saida), 2);
    QCOMPARE(saida, QStringLiteral("Nenhum Sonopaine aberto para receber o comando."));

    Estudio e({botao("Vinheta", som("c440.wav")), botao("Trilha de fundo", som("longo660.wav"))}, dispositivo_);
    QCOMPARE(tocar(QStringLiteral("2"), saida), 0);
    QCOMPARE(saida, QStringLiteral("ok"));
    QVERIFY(e.tocando(1));
    QCOMPARE(tocar(QStringLiteral("vinheta"), saida), 0);
    QVERIFY(e.tocando(0));
    QCOMPARE(tocar(QStringLiteral("7"), saida), 1);
    QCOMPARE(saida, QStringLiteral("a posição 7 não existe no quadro (2 botões)"));
    QCOMPARE(tocar(QStringLiteral("Outro"), saida), 1);
    QCOMPARE(saida, QStringLiteral("nenhum botão do quadro tem a descrição \"Outro\""));
    clicar(e.w->BPararTudo);
    QTRY_VERIFY_WITH_TIMEOUT(e.ocioso(), 3000);
  }

  void missingFilesAreMarkedOnALargeBoard() {
    QList<BotaoDemo> bs;
    for (int i = 0; i < 1000; ++i) bs << botao("B" + QByteArray::number(i), som("c440.wav"));
    bs[17].arquivo = som("falta.wav").toLocal8Bit();
    bs[500].arquivo = som("texto.wav").toLocal8Bit();
    bs[999].arquivo = "HORA CERTA";
    Estudio e(bs, dispositivo_, 1000, 30);
    QTRY_VERIFY_WITH_TIMEOUT(!e.q().verificandoArquivos(), 20000);
    QList<int> marcados;
    for (int i = 0; i < e.q().Botoes.size(); ++i)
      if (e.b(i)->cornerMark()) marcados << i;
    QCOMPARE(marcados, (QList<int>{17, 500}));
    QCOMPARE(e.b(17)->toolTip(), QStringLiteral("Arquivo não encontrado: ") + som("falta.wav"));
    QCOMPARE(e.b(500)->toolTip(), QStringLiteral("O arquivo não é de áudio: ") + som("texto.wav"));
    QVERIFY(e.b(0)->toolTip().isEmpty());
    // A rebuild in the middle of a check: only the new board's marks.
    QVERIFY(writeTone(som("falta.wav"), ToneKind::Wav, 440, 0.1));
    e.q().MontarBotoes();
    e.q().MontarBotoes();
    QTRY_VERIFY_WITH_TIMEOUT(!e.q().verificandoArquivos(), 20000);
    QVERIFY(!e.b(17)->cornerMark());
    QVERIFY(e.b(500)->cornerMark());
    QFile::remove(som("falta.wav"));
  }
};

QTEST_MAIN(TestAoVivo)
#include "tst_aovivo.moc"
