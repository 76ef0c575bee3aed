// Every button at one loudness: files of very different levels, mono and
// stereo, at 44.1 and 48 kHz, pressed on the board with a target of
// −23 LUFS and recorded from the sound server's monitor, are heard at the
// target (or as near as their true peak allows). The recording is measured
// with libebur128 as the files are. A file changed on disk is measured
// again, and the gain it then gets glides in while it sounds. The as-run
// log tells the gain each button played at.

#include <QDateTime>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>
#include <cmath>

#include "PlaybackFixture.h"
#include "aovivo/AoVivo.h"
#include "aovivo/RegistroExibicao.h"
#include "platform/audio/LoudnessMeter.h"
#include "playback/MedidorLoudness.h"
#include "support/audio/LoudnessFiles.h"
#include "support/audio/MonitorRecorder.h"

using namespace sono;
using namespace sono::test;

namespace {

constexpr double kAlvo = -23.0;

struct Arquivo {
  const char* nome;
  Signal sinal;
  double lufs;
  int taxa;
  int canais;
};

// The table of files: description and file name are the row's name.
const Arquivo kArquivos[] = {
    {"seno-30", Signal::Sine1k, -30.0, 44100, 2},      {"seno-20", Signal::Sine1k, -20.0, 48000, 1},
    {"seno-10", Signal::Sine1k, -10.0, 44100, 1},      {"rosa-30", Signal::PinkNoise, -30.0, 48000, 2},
    {"rosa-20", Signal::PinkNoise, -20.0, 44100, 2},   {"rosa-10", Signal::PinkNoise, -10.0, 48000, 1},
    {"pico-35", Signal::QuietClicks, -35.0, 44100, 2},
};

void clicar(QAbstractButton* b) { QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(10, 10)); }

}  // namespace

class TestLoudness : public QObject {
  Q_OBJECT
 private:
  QTemporaryDir dir_;
  int dispositivo_ = -1;
  std::unique_ptr<Estudio> e_;
  QString som(const QString& nome) const { return dir_.filePath(nome); }
  aovivo::TAoVivo* aoVivo() const { return e_->w->findChild<aovivo::TAoVivo*>(QStringLiteral("AoVivo")); }
  playback::TMedidorLoudness* medidor() const { return e_->w->tocador()->medidor(); }
  int indice(const QString& nome) const {
    for (int i = 0; i < e_->q().Linhas.size(); ++i)
      if (e_->q().Linhas[i].descricao == nome) return i;
    return -1;
  }
  // Plays button `i` to its end and returns the stereo recording.
  std::vector<std::int16_t> tocar(int i) {
    MonitorRecorder rec(kDefaultSink, 2);
    if (!rec.start()) return {};
    clicar(e_->b(i));
    if (!QTest::qWaitFor([&] { return !e_->ativo(i); }, 15000)) return {};
    QTest::qWait(100);
    return rec.stop();
  }

 private slots:
  void initTestCase() {
    terminalDoTeste("loudness");
    QFile::remove(playback::TMedidorLoudness::ArquivoCachePadrao());
    const QString problem = useRecordedSink(dispositivo_);
    if (!problem.isEmpty()) QFAIL(qPrintable(problem));
    QVERIFY(dir_.isValid());
    QList<BotaoDemo> botoes;
    for (const Arquivo& a : kArquivos) {
      const QString nome = QString::fromLatin1(a.nome);
      QVERIFY(writeAtLoudness(som(nome + ".wav"), a.sinal, a.lufs, 3.0, a.taxa, a.canais));
      botoes << botao(a.nome, som(nome + ".wav"));
    }
    QVERIFY(writeAtLoudness(som("mudado.wav"), Signal::Sine1k, -20.0, 6.0, 44100, 2));
    botoes << botao("mudado", som("mudado.wav"));
    e_ = std::make_unique<Estudio>(botoes, dispositivo_);
    aovivo::TAoVivo* v = aoVivo();
    QVERIFY(v);
    editors::TAjustesTerminal ajustes = v->ajustes();
    ajustes.alvoLoudness = kAlvo;
    v->aplicar(ajustes);
    QCOMPARE(medidor()->alvo(), std::optional<double>(kAlvo));
    // Every file of the board is measured after the rebuild, off the UI
    // thread.
    QTRY_VERIFY_WITH_TIMEOUT(!medidor()->ocupado(), 60000);
    for (const BotaoDemo& b : botoes)
      QVERIFY2(medidor()->medida(QString::fromLocal8Bit(b.arquivo)), b.descricao.constData());
  }
  void cleanupTestCase() { e_.reset(); }

  void measuredAsWritten_data() {
    QTest::addColumn<int>("linha");
    for (int i = 0; i < int(std::size(kArquivos)); ++i) QTest::newRow(kArquivos[i].nome) << i;
  }
  void measuredAsWritten() {
    QFETCH(int, linha);
    const Arquivo& a = kArquivos[linha];
    const auto m = medidor()->medida(som(QString::fromLatin1(a.nome) + ".wav"));
    QVERIFY(m);
    QVERIFY2(qAbs(m->lufs - a.lufs) < 0.1, qPrintable(QString::number(m->lufs)));
    // The clicks' true peak bounds the gain well under what the target asks.
    if (a.sinal == Signal::QuietClicks)
      QVERIFY2(*medidor()->ganhoDb(som(QString::fromLatin1(a.nome) + ".wav")) < kAlvo - m->lufs - 5.0,
               qPrintable(QString::number(m->truePeakDbtp)));
  }

  void heardAtTheTarget_data() { measuredAsWritten_data(); }
  void heardAtTheTarget() {
    QFETCH(int, linha);
    const Arquivo& a = kArquivos[linha];
    const QString arquivo = som(QString::fromLatin1(a.nome) + ".wav");
    const auto m = medidor()->medida(arquivo);
    QVERIFY(m);
    const double ganho = *medidor()->ganhoDb(arquivo);
    // The target, or what the true peak allows.
    const double esperado = m->lufs + ganho;
    if (a.sinal == Signal::QuietClicks)
      QVERIFY2(esperado < kAlvo - 5, qPrintable(QString::number(esperado)));
    else
      QVERIFY2(qAbs(esperado - kAlvo) < 0.01, qPrintable(QString::number(esperado)));
    const int i = indice(QString::fromLatin1(a.nome));
    QVERIFY(i >= 0);
    const std::vector<std::int16_t> gravado =
        soundingPart(tocar(i), MonitorRecorder::kRate, 2, a.sinal == Signal::QuietClicks ? 0.002 : 0.005, 150);
    QVERIFY2(gravado.size() > size_t(2 * MonitorRecorder::kRate), "less than a second heard");
    const double ouvido = loudnessOf(gravado, MonitorRecorder::kRate, 2);
    qInfo("%s: file %.1f LUFS, peak %.1f dBTP, gain %+.1f dB, heard %.1f LUFS (expected %.1f)", a.nome, m->lufs,
          m->truePeakDbtp, ganho, ouvido, esperado);
    QVERIFY2(qAbs(ouvido - esperado) <= 1.0, qPrintable(QStringLiteral("heard %1 LUFS").arg(ouvido)));
  }

  // An effect shorter than one 400 ms block of the measure has no
  // integrated loudness: it is measured over its whole length, so it too
  // gets its gain; silence stays silence.
  void shortEffectMeasuredOverItsLength_data() {
    QTest::addColumn<double>("segundos");
    QTest::addColumn<int>("taxa");
    QTest::addColumn<int>("canais");
    QTest::newRow("0.25 s, 48 kHz mono") << 0.25 << 48000 << 1;
    QTest::newRow("0.1 s, 44.1 kHz stereo") << 0.1 << 44100 << 2;
  }
  void shortEffectMeasuredOverItsLength() {
    QFETCH(double, segundos);
    QFETCH(int, taxa);
    QFETCH(int, canais);
    const QString arquivo = som(QStringLiteral("curto-%1.wav").arg(QTest::currentDataTag()));
    QVERIFY(writeAtLoudness(arquivo, Signal::Sine1k, -20.0, segundos, taxa, canais));
    QString erro;
    const auto m = audio::measureLoudness(arquivo, erro);
    QVERIFY2(m, qPrintable(erro));
    QVERIFY(!m->silent);
    QVERIFY2(qAbs(m->lufs + 20.0) < 0.5, qPrintable(QString::number(m->lufs)));
  }

  // The file of a button is replaced on disk by a louder one: it is
  // measured again when pressed, and the new gain glides in while it
  // sounds (before that it plays at the gain of the file it replaced).
  void aFileChangedOnDiskIsMeasuredAgain() {
    const QString arquivo = som("mudado.wav");
    QVERIFY(qAbs(medidor()->medida(arquivo)->lufs + 20.0) < 0.1);
    QVERIFY(writeAtLoudness(arquivo, Signal::Sine1k, -8.0, 6.0, 44100, 2));
    // A modification time clearly after the first file's.
    QFile f(arquivo);
    QVERIFY(f.open(QIODevice::ReadWrite));
    QVERIFY(f.setFileTime(QDateTime::currentDateTime().addSecs(5), QFileDevice::FileModificationTime));
    f.close();
    const int i = indice(QStringLiteral("mudado"));
    QSignalSpy medidos(medidor(), &playback::TMedidorLoudness::medido);
    const std::vector<std::int16_t> gravado = tocar(i);
    QVERIFY(medidos.contains(QVariantList{arquivo}));
    QVERIFY2(qAbs(medidor()->medida(arquivo)->lufs + 8.0) < 0.1, qPrintable(QString::number(medidor()->medida(arquivo)->lufs)));
    // Its last three seconds, long after the measure came.
    const std::vector<std::int16_t> parte = soundingPart(gravado, MonitorRecorder::kRate, 2, 0.005, 150);
    QVERIFY(parte.size() > size_t(4 * 2 * MonitorRecorder::kRate));
    const std::vector<std::int16_t> fim(parte.end() - 3 * 2 * MonitorRecorder::kRate, parte.end());
    const double ouvido = loudnessOf(fim, MonitorRecorder::kRate, 2);
    qInfo("changed file: heard %.1f LUFS at its end", ouvido);
    QVERIFY2(qAbs(ouvido - kAlvo) <= 1.0, qPrintable(QString::number(ouvido)));
  }

  // The as-run lines end with the gain each button played at.
  void asRunLinesTellTheGain() {
    aovivo::TAoVivo* v = aoVivo();
    v->registroExibicao()->escritor()->esvaziar(5000);
    QFile f(aovivo::TRegistroExibicao::arquivoDoDia(e_->f.path(), QDate::currentDate()));
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QStringList linhas = QString::fromUtf8(f.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    QVERIFY(linhas.size() > 1);
    QVERIFY(linhas[0].endsWith(QStringLiteral(";termino;ganho_db")));
    bool achou = false;
    for (int l = 1; l < linhas.size(); ++l) {
      const QStringList c = linhas[l].split(QLatin1Char(';'));
      QCOMPARE(c.size(), 9);
      if (c[4] == QLatin1String("seno-30")) {
        QCOMPARE(c[8], QStringLiteral("7.0"));
        achou = true;
      }
    }
    QVERIFY(achou);
  }
};

QTEST_MAIN(TestLoudness)
#include "tst_loudness.moc"
