// A board that plays: clicks and hotkeys start, fade and mark; loops; the
// progress gauges; the time announcement; sequences; rebuilds. Everything
// is heard through the test sound server and checked on its recording.

#include <QDialog>
#include <QTemporaryDir>
#include <QtTest>

#include "PlaybackFixture.h"
#include "platform/files/EscritorLinhas.h"
#include "platform/pe/PeWriter.h"
#include "platform/widgets/Dialogs.h"
#include "support/audio/MonitorRecorder.h"
#include "support/audio/ToneAnalysis.h"
#include "support/audio/ToneFiles.h"

using namespace sono;
using namespace sono::test;
using widgets::TRSpeedButton;

namespace {

// RMS that counts as sound: the tones are at half of full scale.
constexpr double kSom = 0.02;

// The first moment (ms) from which `freq` sounds clearly for 50 ms; -1.
int inicioDoTom(const ToneAnalysis& a, double freq, int desde = 0) {
  // Steps through the recording one analysis window at a time, starting at `desde`. Each start
  // must leave a full 50 ms span inside the recording, and the tone's level over that span must
  // pass 0.2. The first start that meets both is returned, so callers get the onset rounded to a
  // window boundary.
  for (int ms = desde; ms + 50 <= a.durationMs(); ms += ToneAnalysis::kWindowMs)
    if (a.toneLevel(freq, ms, ms + 50) > 0.2) return ms;
  // -1 covers both a tone that never passes 0.2 and a recording that ends within 50 ms of `desde`.
  // Callers use it as "not heard", as ouvido() does with `desde` at 0.
  return -1;
}

// Whether `freq` sounds clearly anywhere in the recording.
bool ouvido(const ToneAnalysis& a, double freq) { return inicioDoTom(a, freq) >= 0; }

// Twenty place icons in an icon library, so that marking shows them.
bool escreverIconesDeLugar(const QString& arquivo) {
  // An in-memory icon library. Nothing touches the disk until write().
  pe::PeWriter lib;
  // The marking tests expect exactly twenty glyphs: places 1 to 20 get one, and place 21 gets none
  // (placesAboveTwentyHaveAnEmptyGlyph).
  for (int i = 0; i < 20; ++i) {
    QImage img(32, 32, QImage::Format_ARGB32);
    // Only the hue changes between icons, so each one differs. i = 19 gives a hue of 323, which
    // stays inside the 0–359 range.
    img.fill(QColor::fromHsv(i * 17, 200, 200));
    // Resource ids run from 1 to 20, not from 0, because i + 1 is used as the id.
    lib.addIconGroup(pe::ResourceName::fromId(quint16(i + 1)), {img});
  }
  // The write's result goes straight back, so callers can wrap the call in QVERIFY.
  return lib.write(arquivo);
}

}  // namespace

// Every test builds its own Estudio over the shared tone files in dir_. Most of them record the
// default sink's monitor while buttons are pressed, then check the recording with ToneAnalysis.
class TestPlayback : public QObject {
  Q_OBJECT
 private:
  // Holds every tone file written in initTestCase. It lives for the whole run, so all tests share
  // the files.
  QTemporaryDir dir_;
  // Stays -1 until useRecordedSink() in initTestCase sets it. After that it is the device handed
  // to every Estudio.
  int dispositivo_ = -1;
  QString som(const QString& nome) const { return dir_.filePath(nome); }

  // Clicks at (10, 10), which is inside any button the board lays out.
  static void clicar(QAbstractButton* b) { QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(10, 10)); }

  // Recordings of the Horas folder, each a tone of its own.
  // A frequency of 0 writes a recording without audio data.
  static void gravacoes(const QString& pasta, const QList<QPair<QString, double>>& arquivos) {
    // mkpath also creates e.horas() when the board's Horas folder does not exist yet.
    QDir().mkpath(pasta);
    for (const auto& [nome, freq] : arquivos) {
      // The file kind comes only from the name: ".mp3" is written as CBR MP3, and every other name
      // as WAV.
      const ToneKind kind = nome.endsWith(QLatin1String(".mp3")) ? ToneKind::Mp3Cbr : ToneKind::Wav;
      // A frequency of 0 still passes 440 Hz, but with a length of 0.0 s. A QVERIFY failing here
      // returns from this helper only; the failure is recorded and the calling test goes on.
      QVERIFY(writeTone(QDir(pasta).filePath(nome), kind, freq > 0 ? freq : 440, freq > 0 ? 0.4 : 0.0));
    }
  }

  // The lines of the failure log beside the fixture's database, header left out.
  static QStringList falhas(const Estudio& e) {
    // The lines are written off the UI thread: those handed over first.
    if (auto* w = e.w->findChild<files::TEscritorLinhas*>(QStringLiteral("EscritorFalhas"))) w->esvaziar(5000);
    // The log sits in the fixture's folder, the one e.f.path() names.
    QFile f(QDir(e.f.path()).filePath("Sonopaine-falhas.csv"));
    // No log file yet reads as no failures, so callers compare against an empty list.
    if (!f.open(QIODevice::ReadOnly)) return {};
    // Rows end in CRLF. SkipEmptyParts drops the empty piece after the final CRLF.
    QStringList linhas = QString::fromUtf8(f.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    // The first row is the header.
    if (!linhas.isEmpty()) linhas.removeFirst();
    // Only the first field is dropped, so "T;Perfil;Falta;x" becomes "Perfil;Falta;x".
    for (QString& l : linhas) l = l.section(';', 1);  // without the time
    return linhas;
  }

 private slots:
  void initTestCase() {
    // Points the board at the recorded sink and fills dispositivo_. A non-empty message fails the
    // whole test case.
    const QString problem = useRecordedSink(dispositivo_);
    if (!problem.isEmpty()) QFAIL(qPrintable(problem));
    QVERIFY(dir_.isValid());
    // The same 440 Hz second as WAV and as MP3, so clickIsHeardAndEnds covers both decoders.
    QVERIFY(writeTone(som("a440.wav"), ToneKind::Wav, 440, 1.0));
    QVERIFY(writeTone(som("a440.mp3"), ToneKind::Mp3Cbr, 440, 1.0));
    QVERIFY(writeTone(som("e660.wav"), ToneKind::Wav, 660, 1.0));
    // These two 4 s tones outlast every fade test, so any early end comes from a fade.
    QVERIFY(writeTone(som("longo440.wav"), ToneKind::Wav, 440, 4.0));
    QVERIFY(writeTone(som("longo660.wav"), ToneKind::Wav, 660, 4.0));
    // At 300 ms, one play reads as 300 ms of sound and two plays as 600, which is the split
    // loopFlag checks.
    QVERIFY(writeTone(som("loop440.wav"), ToneKind::Wav, 440, 0.3));
    QVERIFY(writeTone(som("c440.wav"), ToneKind::Wav, 440, 0.4));
    QVERIFY(writeTone(som("c660.wav"), ToneKind::Wav, 660, 0.4));
    QVERIFY(writeTone(som("c880.wav"), ToneKind::Wav, 880, 0.4));
    // A length of 0.0 s gives a WAV with no audio data, one of the failed-start cases.
    QVERIFY(writeTone(som("vazio.wav"), ToneKind::Wav, 440, 0.0));
    // A text file under a .wav name, for the "not audio" failure.
    QVERIFY(writeFile(som("texto.wav"), "not a sound\n"));
  }

  void clickIsHeardAndEnds_data() {
    QTest::addColumn<QString>("arquivo");
    QTest::newRow("wav") << "a440.wav";
    QTest::newRow("mp3") << "a440.mp3";
  }
  void clickIsHeardAndEnds() {
    QFETCH(QString, arquivo);
    Estudio e({botao("Um", som(arquivo))}, dispositivo_);
    MonitorRecorder rec(kDefaultSink);
    QVERIFY(rec.start());
    clicar(e.b(0));
    // Both checks follow the click directly, with no waiting, so the start must already have
    // happened when the click returns.
    QVERIFY(e.ativo(0));
    QVERIFY(e.tocando(0));
    widgets::TGauge* g = e.barra(0);
    // The gauge's place is derived from the button's own rectangle at the origin, not from its
    // position on the board.
    QCOMPARE(g->geometry(), widgets::gaugeGeometry(QRect(QPoint(0, 0), e.b(0)->size())));
    QVERIFY(g->isVisible());
    QCOMPARE(e.q().Posicoes[0].temporizador->interval(), 30);
    // Waits for the gauge to move well past zero, so progress is being updated while the sound
    // plays.
    QTRY_VERIFY(g->progress() >= 50);
    QTRY_VERIFY_WITH_TIMEOUT(e.ocioso(), 5000);
    const ToneAnalysis a(rec.stop(), MonitorRecorder::kRate);
    const int first = a.firstSoundMs(kSom), last = a.lastSoundMs(kSom);
    QVERIFY2(first >= 0, "nothing was heard");
    // 100 ms are trimmed at each end, so start-up and the tail do not drag the steady 440 Hz level
    // down.
    const double level = a.steadyLevel(440, first + 100, last - 100);
    QVERIFY(level > 0.4);
    const int heard = a.soundingMs(kSom);
    // The file is 1000 ms long, so between 940 and 1060 ms of sound must be heard. That means it
    // was played once, whole.
    QVERIFY2(qAbs(heard - 1000) <= 60, qPrintable(QStringLiteral("%1 ms heard over %2 ms").arg(heard).arg(last - first)));
  }

  void secondClickFadesAndThirdStartsAgain() {
    Estudio e({botao("Um", som("longo440.wav"))}, dispositivo_);
    MonitorRecorder rec(kDefaultSink);
    QVERIFY(rec.start());
    clicar(e.b(0));
    // The first press lands about 1000 ms into the 4 s file.
    QTRY_VERIFY(e.arquivo(0)->position() >= 1000);
    // The QPointer keeps the first file object's address for the comparison after the restart.
    QPointer<TMMAudioFile> primeiro = e.arquivo(0);
    clicar(e.b(0));
    QVERIFY(!e.barra(0)->isVisible());  // a stopping button hides its gauge
    QVERIFY(!e.saida(0)->looping());
    QTRY_VERIFY_WITH_TIMEOUT(e.ocioso(), 3000);
    QTest::qWait(300);
    clicar(e.b(0));
    QVERIFY(e.tocando(0));
    // A third press builds a new file object instead of reusing the faded one.
    QVERIFY(e.arquivo(0) != primeiro);
    QVERIFY(e.arquivo(0)->position() < 500);  // from the beginning
    QTRY_VERIFY(e.arquivo(0)->position() >= 1000);
    clicar(e.b(0));
    QTRY_VERIFY_WITH_TIMEOUT(e.ocioso(), 3000);
    const ToneAnalysis a(rec.stop(), MonitorRecorder::kRate);
    const int first = a.firstSoundMs(kSom);
    QVERIFY(first >= 0);
    // Two sounds of a little over a second each, with silence between.
    const int gap = a.longestGapMs(kSom);
    QVERIFY2(gap >= 200, qPrintable(QString::number(gap)));
    const int last = a.lastSoundMs(kSom);
    // Two unfaded plays of the 4 s file would span about 8 s; under 4000 ms shows both were cut.
    QVERIFY2(last - first < 4000, "the fades did not shorten the file");
    // Walks forward from the first sound, one window at a time, while the next window is still
    // above kSom. The result is the end of the first play.
    int fimPrimeiro = first;
    while (a.windows()[size_t(fimPrimeiro / ToneAnalysis::kWindowMs) + 1] >= kSom)
      fimPrimeiro += ToneAnalysis::kWindowMs;
    // 1000 ms before the press, 500 ms of fade and 300 ms of slack give an upper bound of 1800 ms.
    QVERIFY2(fimPrimeiro - first < 1000 + 500 + 300, qPrintable(QString::number(fimPrimeiro - first)));
  }

  void fadeNearTheEndEndsAtTheNaturalEnd() {
    Estudio e({botao("Um", som("a440.wav"))}, dispositivo_);
    MonitorRecorder rec(kDefaultSink);
    QVERIFY(rec.start());
    clicar(e.b(0));
    // The press comes with about 200 ms of the 1 s file left, which is less than the fade.
    QTRY_VERIFY(e.arquivo(0)->position() >= 800);
    clicar(e.b(0));
    QTRY_VERIFY_WITH_TIMEOUT(e.ocioso(), 3000);
    const ToneAnalysis a(rec.stop(), MonitorRecorder::kRate);
    const int first = a.firstSoundMs(kSom), last = a.lastSoundMs(0.005);
    QVERIFY(first >= 0);
    // Not cut at the press (the position leads what is heard), not past the end.
    QVERIFY2(last - first >= 600 && last - first <= 1060, qPrintable(QString::number(last - first)));
  }

  void pressingAFadingButtonRestartsTheFade() {
    Estudio e({botao("Um", som("longo440.wav"))}, dispositivo_);
    MonitorRecorder rec(kDefaultSink);
    QVERIFY(rec.start());
    clicar(e.b(0));
    QTRY_VERIFY(e.arquivo(0)->position() >= 1000);
    // p1 is the position when the first fade begins.
    const qint64 p1 = e.arquivo(0)->position();
    clicar(e.b(0));
    // The null check guards a file that ended before 300 ms of the fade had passed.
    QTRY_VERIFY(e.arquivo(0) && e.arquivo(0)->position() >= p1 + 300);
    const qint64 p2 = e.arquivo(0)->position();
    // A press on a fading button restarts the fade and leaves the button active.
    clicar(e.b(0));
    QVERIFY(e.ativo(0));
    QTRY_VERIFY_WITH_TIMEOUT(e.ocioso(), 3000);
    const ToneAnalysis a(rec.stop(), MonitorRecorder::kRate);
    const int first = a.firstSoundMs(kSom), last = a.lastSoundMs(0.005);
    QVERIFY(first >= 0);
    const int ouvido = last - first;
    // Heard past the first fade's 500 ms, ended within 500 ms of the second press.
    QVERIFY2(ouvido > p1 + 500 && ouvido <= p2 + 500 + 50,
             qPrintable(QStringLiteral("%1 %2 %3").arg(ouvido).arg(p1).arg(p2)));
  }

  void loopFlag_data() {
    QTest::addColumn<QByteArray>("loop");
    QTest::addColumn<bool>("repete");
    // Only an uppercase "S" repeats. Lowercase "s", "N" and an empty flag play once.
    QTest::newRow("S repeats") << QByteArray("S") << true;
    QTest::newRow("s plays once") << QByteArray("s") << false;
    QTest::newRow("N plays once") << QByteArray("N") << false;
    QTest::newRow("empty plays once") << QByteArray("") << false;
  }
  void loopFlag() {
    QFETCH(QByteArray, loop);
    QFETCH(bool, repete);
    Estudio e({botao("Um", som("loop440.wav"), loop)}, dispositivo_);
    MonitorRecorder rec(kDefaultSink);
    QVERIFY(rec.start());
    clicar(e.b(0));
    QCOMPARE(e.saida(0)->looping(), repete);
    // 1500 ms is five times the 300 ms file, so a single play has long finished.
    QTest::qWait(1500);
    QCOMPARE(e.tocando(0), repete);
    if (repete) {
      QVERIFY(e.ativo(0));
      // A repeating button never ends on its own; a click fades it.
      clicar(e.b(0));
    }
    QTRY_VERIFY_WITH_TIMEOUT(e.ocioso(), 3000);
    const ToneAnalysis a(rec.stop(), MonitorRecorder::kRate);
    const int first = a.firstSoundMs(kSom), last = a.lastSoundMs(kSom);
    QVERIFY(first >= 0);
    if (repete) {
      // It must be heard for at least the 1500 ms waited, give or take one window.
      QVERIFY2(last - first >= 1400, qPrintable(QString::number(last - first)));
      // A loop with no gap between repeats.
      QCOMPARE(a.longestGapMs(kSom), 0);
    } else {
      // Heard once: 300 ms of tone, however much silence a slow machine's
      // sound server slipped in (a second play would make it 600).
      const int heard = a.soundingMs(kSom);
      QVERIFY2(heard <= 360, qPrintable(QStringLiteral("%1 ms heard over %2 ms").arg(heard).arg(last - first)));
    }
  }

  void twoButtonsSoundTogetherEachWithItsGauge() {
    Estudio e({botao("Um", som("longo440.wav")), botao("Dois", som("longo660.wav"))}, dispositivo_);
    MonitorRecorder rec(kDefaultSink);
    QVERIFY(rec.start());
    clicar(e.b(0));
    clicar(e.b(1));
    QVERIFY(e.tocando(0) && e.tocando(1));
    // Each playing button gets a gauge of its own, and it is parented to that button.
    QVERIFY(e.barra(0) != e.barra(1));
    QCOMPARE(e.barra(0)->parentWidget(), e.b(0));
    QCOMPARE(e.barra(1)->parentWidget(), e.b(1));
    // The second tone is 1200 ms in, so both gauges have had time to move.
    QTRY_VERIFY(e.arquivo(1)->position() >= 1200);
    QVERIFY(e.barra(0)->progress() > 0 && e.barra(1)->progress() > 0);
    // Resizing moves the buttons; each gauge stays on its button's lower edge.
    const QRect antes = e.b(1)->geometry();
    e.w->resize(500, 600);
    // Lets the resize lay the buttons out again before their geometry is read.
    QCoreApplication::processEvents();
    QVERIFY(e.b(1)->geometry() != antes);
    for (int i : {0, 1}) {
      QCOMPARE(e.barra(i)->geometry(), widgets::gaugeGeometry(QRect(QPoint(0, 0), e.b(i)->size())));
      QVERIFY(e.barra(i)->isVisible());
    }
    clicar(e.b(0));
    clicar(e.b(1));
    QTRY_VERIFY_WITH_TIMEOUT(e.ocioso(), 3000);
    const ToneAnalysis a(rec.stop(), MonitorRecorder::kRate);
    const int first = a.firstSoundMs(kSom);
    QVERIFY(first >= 0);
    // Both tones must be present over the same span, 200 to 1000 ms after the first sound.
    QVERIFY(a.steadyLevel(440, first + 200, first + 1000) > 0.3);
    QVERIFY(a.steadyLevel(660, first + 200, first + 1000) > 0.3);
  }

  void hotkeyDoesWhatAClickDoes_data() {
    QTest::addColumn<bool>("marcando");
    QTest::newRow("plays and fades") << false;
    QTest::newRow("marks in marking mode") << true;
  }
  void hotkeyDoesWhatAClickDoes() {
    QFETCH(bool, marcando);
    // The hotkey belongs to the second button, "Dois", which does not repeat ("N").
    Estudio e({botao("Um", som("c440.wav")), botao("Dois", som("longo660.wav"), "N", "Ctrl+F")}, dispositivo_);
    e.w->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(e.w.get()));
    // With the sequence box checked, a press marks a place instead of playing.
    e.w->CbSequencia->setChecked(marcando);
    MonitorRecorder rec(kDefaultSink);
    QVERIFY(rec.start());
    QTest::keyClick(e.w.get(), Qt::Key_F, Qt::ControlModifier);
    // After the hotkey, focus sits on the button area, as it would after a click.
    QVERIFY(e.q().Sonopaine->hasFocus());
    if (marcando) {
      QVERIFY(!e.ativo(1));
      // Tag 1 is the first place in the sequence.
      QCOMPARE(e.b(1)->tag(), 1);
      QCOMPARE(e.w->QtdSequencia, 1);
      QVERIFY(e.w->BPlaySeq->isEnabled());
      // Leaves time for any wrongly started sound to reach the recording.
      QTest::qWait(300);
    } else {
      QVERIFY(e.tocando(1));
      QTRY_VERIFY(e.arquivo(1)->position() >= 800);
      // The same hotkey again fades it, as a second click would.
      QTest::keyClick(e.w.get(), Qt::Key_F, Qt::ControlModifier);
      QVERIFY(!e.barra(1)->isVisible());
      QTRY_VERIFY_WITH_TIMEOUT(e.ocioso(), 3000);
    }
    const ToneAnalysis a(rec.stop(), MonitorRecorder::kRate);
    // 660 Hz is heard only when the key played instead of marking.
    QCOMPARE(ouvido(a, 660), !marcando);
    QVERIFY(e.ocioso());
  }

  void failedStartLeavesTheButtonIdle_data() {
    QTest::addColumn<QString>("arquivo");
    QTest::newRow("missing file") << som("falta.wav");
    QTest::newRow("not audio") << som("texto.wav");
    QTest::newRow("no audio data") << som("vazio.wav");
  }
  void failedStartLeavesTheButtonIdle() {
    QFETCH(QString, arquivo);
    // The responder catches any dialog the board would show, so r.asked() can be checked
    // afterwards.
    dialogs::ScopedResponder r;
    Estudio e({botao("Um", arquivo)}, dispositivo_);
    clicar(e.b(0));
    QVERIFY(e.ocioso());
    // A second idle check 100 ms later catches a start that fails late, not just at the click.
    QTest::qWait(100);
    QVERIFY(e.ocioso());
    QVERIFY(r.asked().isEmpty());  // playback never shows a message
  }

  void sequencePlaysInOrderThenTheBoardIsRebuilt() {
    // The place icons, so that marking shows them.
    QList<BotaoDemo> bs{botao("A", som("c440.wav")), botao("B", som("c660.wav")), botao("C", som("c880.wav")),
                        botao("Fora", som("longo440.wav"))};
    Estudio e(bs, dispositivo_);
    // The icon library goes into the fixture's folder under the name the board reads.
    QVERIFY(escreverIconesDeLugar(e.f.folder.file(QStringLiteral("IconList.dll"))));
    // The board is rebuilt so that it loads the newly written icons.
    e.q().MontarBotoes();
    QCOMPARE(e.q().ImageSeq->count(), 20);

    e.w->CbSequencia->setChecked(true);
    // Clicking A a second time in marking mode leaves its place at 1. The order A, B, A, C
    // therefore yields places 1, 2, 3.
    for (int i : {0, 1, 0, 2}) clicar(e.b(i));  // A twice keeps its first place
    QCOMPARE(e.b(0)->tag(), 1);
    QCOMPARE(e.b(1)->tag(), 2);
    QCOMPARE(e.b(2)->tag(), 3);
    QCOMPARE(e.w->QtdSequencia, 3);
    for (int i : {0, 1, 2}) {
      QCOMPARE(e.b(i)->images(), e.q().ImageSeq);
      // Icon index = place − 1: place 1 shows icon 0.
      QCOMPARE(e.b(i)->imageIndex(), i);
      QVERIFY(e.b(i)->transparent());
    }
    QVERIFY(e.ocioso());
    QVERIFY(e.w->BPlaySeq->isEnabled() && e.w->BLimpaSeq->isEnabled());

    MonitorRecorder rec(kDefaultSink);
    QVERIFY(rec.start());
    // The old board's button. It goes null only when the board is rebuilt after the sequence ends.
    QPointer<TRSpeedButton> velho = e.b(0);
    // Starting the sequence also unchecks the marking box.
    clicar(e.w->BPlaySeq);
    QVERIFY(!e.w->CbSequencia->isChecked());
    QVERIFY(e.w->SequenciaTocando);
    QVERIFY(!e.w->BLimpaSeq->isEnabled());
    QCOMPARE(e.w->BPlaySeq->text(), QStringLiteral("Parar sequência"));
    QCOMPARE(e.w->BPlaySeq->imageNormal().toImage(), e.w->imagemPlaySeqPressionada.toImage());
    QVERIFY(e.tocando(0));
    // A button outside the sequence, played and ended meanwhile, changes nothing.
    QTRY_VERIFY_WITH_TIMEOUT(e.tocando(1), 3000);
    // The old button being destroyed marks the rebuild that follows the sequence's end.
    QTRY_VERIFY_WITH_TIMEOUT(velho.isNull(), 5000);
    const ToneAnalysis a(rec.stop(), MonitorRecorder::kRate);
    const int t440 = inicioDoTom(a, 440), t660 = inicioDoTom(a, 660), t880 = inicioDoTom(a, 880);
    // Each tone starts more than 300 ms after the one before it, which checks places 1, 2, 3 in
    // order.
    QVERIFY2(t440 >= 0 && t660 > t440 + 300 && t880 > t660 + 300,
             qPrintable(QStringLiteral("%1 %2 %3").arg(t440).arg(t660).arg(t880)));
    // The rebuilt board: no marks, own icons, controls reset.
    QCOMPARE(e.q().Botoes.size(), 4);
    for (int i = 0; i < 4; ++i) {
      QCOMPARE(e.b(i)->tag(), 0);
      QVERIFY(e.b(i)->images() != e.q().ImageSeq);
    }
    QCOMPARE(e.w->QtdSequencia, 0);
    QVERIFY(!e.w->SequenciaTocando);
    QVERIFY(!e.w->BPlaySeq->isEnabled() && !e.w->BLimpaSeq->isEnabled());
    QCOMPARE(e.w->BPlaySeq->text(), QStringLiteral("Tocar sequência"));
    QCOMPARE(e.w->BPlaySeq->imageNormal().toImage(), e.w->imagemPlaySeqSobre.toImage());
    QVERIFY(e.ocioso());
  }

  void placesAboveTwentyHaveAnEmptyGlyph() {
    QList<BotaoDemo> bs;
    // 22 buttons, so that place 21 exists and the 22nd button stays unmarked.
    for (int i = 0; i < 22; ++i) bs << botao("B" + QByteArray::number(i), som("c440.wav"));
    dialogs::ScopedResponder r;
    Estudio e(bs, dispositivo_);
    QVERIFY(escreverIconesDeLugar(e.f.folder.file(QStringLiteral("IconList.dll"))));
    e.q().MontarBotoes();
    e.w->CbSequencia->setChecked(true);
    // Calls the click handler directly rather than through mouse events, for the first 21 buttons.
    for (int i = 0; i < 21; ++i) e.w->tocador()->BotaoClick(e.b(i));
    // Place 20 is the last one with an icon, index 19 of the twenty.
    QVERIFY(e.b(19)->hasGlyph());
    QCOMPARE(e.b(20)->tag(), 21);
    // Place 21 gets a mark but no glyph, because the library holds only 20 icons.
    QVERIFY(!e.b(20)->hasGlyph());
    QCOMPARE(e.b(21)->tag(), 0);
    QVERIFY(e.ocioso());
  }

  void stoppingTheSequenceFadesEveryButtonAndKeepsTheMarks() {
    Estudio e({botao("A", som("longo440.wav")), botao("B", som("c660.wav")), botao("Fora", som("longo660.wav"))},
              dispositivo_);
    e.w->CbSequencia->setChecked(true);
    clicar(e.b(0));
    clicar(e.b(1));
    e.w->CbSequencia->setChecked(false);
    // The sequence starts with A while marking is off, so the next click on Fora plays Fora on its
    // own.
    clicar(e.w->BPlaySeq);
    clicar(e.b(2));
    QVERIFY(e.tocando(0) && e.tocando(2));
    QTRY_VERIFY(e.arquivo(0)->position() >= 500);
    // A second press on the sequence button stops it. Both playing buttons fade, and their gauges
    // hide at once.
    clicar(e.w->BPlaySeq);
    QVERIFY(!e.w->SequenciaTocando);
    QVERIFY(!e.barra(0)->isVisible() && !e.barra(2)->isVisible());
    QTRY_VERIFY_WITH_TIMEOUT(e.ocioso(), 3000);
    QTest::qWait(200);
    QVERIFY(e.ocioso());  // B was not handed over to
    // Stopping keeps the places that were marked.
    QCOMPARE(e.b(0)->tag(), 1);
    QCOMPARE(e.b(1)->tag(), 2);
    QVERIFY(e.w->BLimpaSeq->isEnabled() && e.w->BPlaySeq->isEnabled());
    QCOMPARE(e.w->BPlaySeq->text(), QStringLiteral("Tocar sequência"));
    QCOMPARE(e.w->BPlaySeq->imageNormal().toImage(), e.w->imagemPlaySeqSobre.toImage());
    // Started again from place 1; stopped; cleared.
    clicar(e.w->BPlaySeq);
    QVERIFY(e.tocando(0));
    QVERIFY(!e.w->BLimpaSeq->isEnabled());
    // Stopping and then clearing drops every mark and disables both controls.
    clicar(e.w->BPlaySeq);
    clicar(e.w->BLimpaSeq);
    QVERIFY(e.ocioso());
    QCOMPARE(e.b(0)->tag(), 0);
    QVERIFY(!e.w->BLimpaSeq->isEnabled() && !e.w->BPlaySeq->isEnabled());
  }

  void sequenceGoesOnAfterAFadeAndTakesLateMarks() {
    Estudio e({botao("A", som("longo440.wav")), botao("B", som("c660.wav")), botao("C", som("c880.wav"))},
              dispositivo_);
    e.w->CbSequencia->setChecked(true);
    clicar(e.b(0));
    clicar(e.b(1));
    MonitorRecorder rec(kDefaultSink);
    QVERIFY(rec.start());
    QPointer<TRSpeedButton> velho = e.b(0);
    // The sequence runs A (4 s) and then B.
    clicar(e.w->BPlaySeq);
    // C joins the end of the sequence while it plays.
    e.w->CbSequencia->setChecked(true);
    clicar(e.b(2));
    e.w->CbSequencia->setChecked(false);
    // C, marked while the sequence plays, takes place 3 without starting.
    QCOMPARE(e.b(2)->tag(), 3);
    QVERIFY(!e.ativo(2));
    // Pressing the sounding sequence button fades it; its end hands over.
    QTRY_VERIFY(e.arquivo(0)->position() >= 800);
    // A press on the sounding sequence button fades it, and the fade's end hands over to B.
    clicar(e.b(0));
    QTRY_VERIFY_WITH_TIMEOUT(velho.isNull(), 5000);
    const ToneAnalysis a(rec.stop(), MonitorRecorder::kRate);
    const int t440 = inicioDoTom(a, 440), t660 = inicioDoTom(a, 660), t880 = inicioDoTom(a, 880);
    // B must start over 700 ms after A (the press was 800 ms in) but well before A's natural 4 s
    // end. C follows B.
    QVERIFY2(t440 >= 0 && t660 > t440 + 700 && t660 < t440 + 2500 && t880 > t660 + 300,
             qPrintable(QStringLiteral("%1 %2 %3").arg(t440).arg(t660).arg(t880)));
  }

  void deviceIsReadWhenAButtonStarts() {
    // The second sink's device number, used to move playback while A sounds.
    const int segundo = deviceNumberNamed(kSecondSink);
    QVERIFY(segundo >= 0);
    Estudio e({botao("Um", som("longo440.wav")), botao("Dois", som("e660.wav"))}, dispositivo_);
    MonitorRecorder recA(kDefaultSink), recB(kSecondSink);
    QVERIFY(recA.start());
    QVERIFY(recB.start());
    clicar(e.b(0));
    // The output device setting is changed in the configuration table after A has started.
    fb::FbDataset* cfg = e.f.dm().TB_Configuracao;
    cfg->edit();
    cfg->fieldByName(QStringLiteral("CFG_PLACASONOPAINE")).setInteger(segundo);
    cfg->post();
    clicar(e.b(1));
    // A keeps the device it started on; B, started after the change, takes the new one.
    QCOMPARE(e.saida(0)->deviceID(), dispositivo_);
    QCOMPARE(e.saida(1)->deviceID(), segundo);
    QTRY_VERIFY_WITH_TIMEOUT(!e.ativo(1), 5000);
    clicar(e.b(0));
    QTRY_VERIFY_WITH_TIMEOUT(e.ocioso(), 3000);
    const ToneAnalysis a(recA.stop(), MonitorRecorder::kRate), b(recB.stop(), MonitorRecorder::kRate);
    // Each tone is heard on its own sink only.
    QVERIFY(ouvido(a, 440));
    QVERIFY(!ouvido(a, 660));
    QVERIFY(ouvido(b, 660));
    QVERIFY(!ouvido(b, 440));
  }

  void sequenceStalls_data() {
    QTest::addColumn<bool>("marcandoNaPassagem");
    QTest::newRow("missing file at place 2") << false;
    QTest::newRow("marking mode on at the hand-over") << true;
  }
  void sequenceStalls() {
    QFETCH(bool, marcandoNaPassagem);
    // In the first row, place 2 is a missing file. In the second, B is a good file, but marking is
    // switched on before the hand-over.
    Estudio e({botao("A", som("c440.wav")), botao("B", marcandoNaPassagem ? som("c660.wav") : som("falta.wav")),
               botao("C", som("c880.wav"))},
              dispositivo_);
    e.w->CbSequencia->setChecked(true);
    for (int i : {0, 1, 2}) clicar(e.b(i));
    clicar(e.w->BPlaySeq);
    QVERIFY(e.tocando(0));
    // Marking turned on while A plays makes the hand-over stall.
    if (marcandoNaPassagem) e.w->CbSequencia->setChecked(true);
    QTRY_VERIFY_WITH_TIMEOUT(e.ocioso(), 3000);
    QTest::qWait(500);
    QVERIFY(e.ocioso());
    // A stall leaves the sequence running: nothing sounds, yet the button still reads "Parar
    // sequência".
    QVERIFY(e.w->SequenciaTocando);
    QCOMPARE(e.w->BPlaySeq->text(), QStringLiteral("Parar sequência"));
    // Places 2 and 3 keep their marks through the stall.
    QCOMPARE(e.b(1)->tag(), 2);
    QCOMPARE(e.b(2)->tag(), 3);
  }

  void sequenceGoesOnBehindADialog_data() {
    QTest::addColumn<int>("marcados");
    QTest::addColumn<bool>("editando");  // a button row is being edited meanwhile
    QTest::newRow("hand-over") << 2 << false;
    QTest::newRow("end of the sequence") << 1 << false;
    QTest::newRow("hand-over, a button being edited") << 2 << true;
    QTest::newRow("end of the sequence, a button being edited") << 1 << true;
  }
  void sequenceGoesOnBehindADialog() {
    QFETCH(int, marcados);
    QFETCH(bool, editando);
    Estudio e({botao("A", som("c440.wav")), botao("B", som("c660.wav"))}, dispositivo_);
    e.w->CbSequencia->setChecked(true);
    for (int i = 0; i < marcados; ++i) clicar(e.b(i));
    clicar(e.w->BPlaySeq);
    // A modal dialog stays open over the board for the rest of the test.
    QDialog modal(e.w.get());
    modal.setModal(true);
    modal.show();
    QCOMPARE(QApplication::activeModalWidget(), &modal);
    // Puts the buttons' dataset into edit, which the rebuild has to wait for.
    if (editando) e.f.dm().Q_Sonopaine->edit();
    QPointer<TRSpeedButton> a = e.b(0);
    // With two places the sequence hands over; with one it simply ends.
    if (marcados == 2) {
      // No dead air: the next place starts while the dialog is open.
      QTRY_VERIFY_WITH_TIMEOUT(e.tocando(1), 3000);
      QVERIFY(modal.isVisible());
      QTRY_VERIFY_WITH_TIMEOUT(!e.ativo(1), 3000);
    } else {
      QTRY_VERIFY_WITH_TIMEOUT(!e.ativo(0), 3000);
    }
    // The sequence counts as ended even while the dialog stays open.
    QVERIFY(!e.w->SequenciaTocando);
    if (editando) {
      // The rebuild waits for the edit, which it would close.
      QTest::qWait(300);
      // The old button still lives while the edit is open.
      QVERIFY(!a.isNull());
      QCOMPARE(e.f.dm().Q_Sonopaine->state(), fb::DatasetState::Edit);
      // Cancelling the edit lets the waiting rebuild go ahead.
      e.f.dm().Q_Sonopaine->cancel();
    }
    QTRY_VERIFY_WITH_TIMEOUT(a.isNull(), 3000);
    // The rebuild does not close the dialog.
    QVERIFY(modal.isVisible());
  }

  void announcementWithoutItsMinuteHandsOver() {
    Estudio e({botao("HORA CERTA", {}), botao("B", som("c660.wav"))}, dispositivo_);
    // Only the hour recording exists at 500 Hz; there is no minute file.
    gravacoes(e.horas(), {{"H14.wav", 500}});
    MonitorRecorder rec(kDefaultSink);
    QVERIFY(rec.start());
    e.w->CbSequencia->setChecked(true);
    clicar(e.b(0));
    clicar(e.b(1));
    clicar(e.w->BPlaySeq);
    QTRY_VERIFY_WITH_TIMEOUT(e.tocando(1), 3000);
    QTRY_VERIFY_WITH_TIMEOUT(!e.w->SequenciaTocando, 3000);
    const ToneAnalysis a(rec.stop(), MonitorRecorder::kRate);
    // B must follow the hour, so the missing minute did not stall the hand-over.
    QVERIFY(inicioDoTom(a, 660) > inicioDoTom(a, 500));
    // The one failure logged is the minute's file, named in its .mp3 form.
    QCOMPARE(falhas(e), QStringList{"Perfil;HORA CERTA;" + QDir(e.f.path()).filePath("Horas/M05.mp3") +
                                    ";arquivo não encontrado"});
  }

  void sameKeyTwiceFiresTheFirst_data() {
    QTest::addColumn<QByteArray>("primeiro");
    QTest::addColumn<QByteArray>("segundo");
    QTest::addColumn<QKeyCombination>("tecla");
    // "Ctrl+A" and "^a" are different spellings of one key.
    QTest::newRow("written otherwise") << QByteArray("Ctrl+A") << QByteArray("^a")
                                       << QKeyCombination(Qt::ControlModifier, Qt::Key_A);
    QTest::newRow("the same text") << QByteArray("F5") << QByteArray("F5") << QKeyCombination(Qt::Key_F5);
  }
  void sameKeyTwiceFiresTheFirst() {
    QFETCH(QByteArray, primeiro);
    QFETCH(QByteArray, segundo);
    QFETCH(QKeyCombination, tecla);
    Estudio e({botao("Um", som("longo440.wav"), "N", primeiro), botao("Dois", som("longo660.wav"), "N", segundo)},
              dispositivo_);
    e.w->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(e.w.get()));
    QTest::keyClick(e.w.get(), tecla.key(), tecla.keyboardModifiers());
    QTRY_VERIFY(e.tocando(0));
    // Only the first button with the key fires; the second never starts.
    QVERIFY(!e.ativo(1));
  }

  void failuresAreLogged() {
    // Writes texto.wav again with different text, so it is still not audio.
    QFile texto(som("texto.wav"));
    QVERIFY(texto.open(QIODevice::WriteOnly));
    texto.write("not audio at all");
    texto.close();
    Estudio e({botao("Falta", som("falta.wav")), botao("Texto", som("texto.wav")), botao("Bom", som("c440.wav"))},
              dispositivo_);
    dialogs::ScopedResponder r;
    for (int i : {0, 1, 2}) clicar(e.b(i));
    QTRY_VERIFY_WITH_TIMEOUT(e.ocioso(), 3000);
    QVERIFY(r.asked().isEmpty());  // playback itself still says nothing
    const QStringList linhas = falhas(e);
    // Two lines: the good button logs nothing.
    QCOMPARE(linhas.size(), 2);
    QCOMPARE(linhas[0], "Perfil;Falta;" + som("falta.wav") + ";arquivo não encontrado");
    QVERIFY2(linhas[1].startsWith("Perfil;Texto;" + som("texto.wav") + ";"), qPrintable(linhas[1]));
    // The reason after the last ';' must not be empty.
    QVERIFY(linhas[1].size() > QString("Perfil;Texto;" + som("texto.wav") + ";").size());
  }

  void timeAnnouncement_data() {
    QTest::addColumn<QTime>("hora");
    QTest::addColumn<QStringList>("presentes");
    QTest::addColumn<QList<double>>("ouvidos");  // in order
    const QStringList todas{"H14M05.wav", "H14M05.mp3", "H14.wav", "H14.mp3", "M05.wav", "M05.mp3"};
    // Frequencies mark each file: the combined file is 1000 Hz, the hour 500, the minute 700, and
    // MP3 ×1.1 (1100, 550, 770). With every file present, only the combined WAV plays.
    QTest::newRow("combined wav first") << QTime(14, 5) << todas << QList<double>{1000};
    QTest::newRow("combined mp3") << QTime(14, 5) << QStringList{"H14M05.mp3", "H14.wav", "M05.wav"}
                                  << QList<double>{1100};
    QTest::newRow("hour and minute, wav preferred")
        << QTime(14, 5, 59) << QStringList{"H14.wav", "H14.mp3", "M05.wav", "M05.mp3"} << QList<double>{500, 700};
    QTest::newRow("hour mp3, minute wav")
        << QTime(14, 5) << QStringList{"H14.mp3", "M05.wav"} << QList<double>{550, 700};
    QTest::newRow("hour wav, minute mp3")
        << QTime(14, 5) << QStringList{"H14.wav", "M05.mp3"} << QList<double>{500, 770};
    QTest::newRow("no minute recording") << QTime(14, 5) << QStringList{"H14.wav"} << QList<double>{500};
    QTest::newRow("no hour recording: the minute all the same")
        << QTime(14, 5) << QStringList{"M05.wav"} << QList<double>{700};
    // ":vazio" writes the hour with no audio. It is skipped, and the minute still plays.
    QTest::newRow("hour recording without audio")
        << QTime(14, 5) << QStringList{"H14.wav:vazio", "M05.wav"} << QList<double>{700};
    // An empty list means the folder is never created (see the check on presentes below).
    QTest::newRow("no Horas folder") << QTime(14, 5) << QStringList{} << QList<double>{};
    // At midnight, H00 and M00 play and H14 must stay silent.
    QTest::newRow("midnight") << QTime(0, 0) << QStringList{"H00.wav", "M00.wav", "H14.wav"} << QList<double>{500, 700};
    // At 9:30 none of the 14:05 files matches, so nothing sounds.
    QTest::newRow("other names ignored") << QTime(9, 30) << todas << QList<double>{};
  }
  void timeAnnouncement() {
    QFETCH(QTime, hora);
    QFETCH(QStringList, presentes);
    QFETCH(QList<double>, ouvidos);
    // A missing BT_ARQUIVO does not matter: the time is spoken.
    Estudio e({botao("Hora Certa", som("falta.wav"))}, dispositivo_);
    QList<QPair<QString, double>> arquivos;
    for (const QString& p : presentes) {
      // Strips the ":vazio" suffix, leaving the file name.
      const QString n = p.section(':', 0, 0);
      // "H14M05" is combined (1000 Hz), "H14" is the hour (500 Hz), and "M05" is the minute (700
      // Hz).
      double f = n.startsWith("H") && n.contains("M") ? 1000 : n.startsWith("H") ? 500 : 700;
      if (n.endsWith(".mp3")) f *= 1.1;
      arquivos.append({n, p.endsWith(":vazio") ? 0.0 : f});
    }
    if (!presentes.isEmpty()) gravacoes(e.horas(), arquivos);
    e.hora = hora;
    MonitorRecorder rec(kDefaultSink);
    QVERIFY(rec.start());
    clicar(e.b(0));
    // The button becomes active only when something will be said.
    QCOMPARE(e.ativo(0), !ouvidos.isEmpty());
    // The clock moves on while the hour is said; the minute of the press is said.
    e.hora = hora.addSecs(60);
    QTRY_VERIFY_WITH_TIMEOUT(e.ocioso(), 5000);
    QVERIFY(!e.w->MinutoPendente);
    QTest::qWait(100);
    const ToneAnalysis a(rec.stop(), MonitorRecorder::kRate);
    // Each next tone is looked for from 300 ms after the start of the one before it, which
    // enforces the order of ouvidos.
    int desde = 0;
    for (double f : ouvidos) {
      const int t = inicioDoTom(a, f, desde);
      QVERIFY2(t >= 0, qPrintable(QStringLiteral("%1 Hz not heard after %2 ms").arg(f).arg(desde)));
      desde = t + 300;
    }
    // Every expected frequency not listed in this row must be absent.
    for (double f : {500.0, 550.0, 700.0, 770.0, 1000.0, 1100.0})
      if (!ouvidos.contains(f)) QVERIFY2(!ouvido(a, f), qPrintable(QString::number(f)));
    // With nothing to say, the recording must hold no sound at all.
    if (ouvidos.isEmpty()) QCOMPARE(a.firstSoundMs(kSom), -1);
  }

  void loopingTimeAnnouncementSaysTheMinuteAfterThePress() {
    // The announcement repeats ("S"): the hour loops until it is pressed.
    Estudio e({botao("HORA CERTA", {}, "S")}, dispositivo_);
    gravacoes(e.horas(), {{"H14.wav", 500}, {"M05.wav", 700}});
    MonitorRecorder rec(kDefaultSink);
    QVERIFY(rec.start());
    clicar(e.b(0));
    QTest::qWait(1200);  // three times the hour recording
    QVERIFY(e.tocando(0));
    // While the hour loops, the minute is owed.
    QVERIFY(e.w->MinutoPendente);
    // This press ends the loop, and the minute is then said.
    clicar(e.b(0));
    QTRY_VERIFY_WITH_TIMEOUT(!e.w->MinutoPendente, 3000);
    QVERIFY(e.tocando(0));
    QVERIFY(!e.barra(0)->isVisible());  // the gauge keeps its visibility
    QTRY_VERIFY_WITH_TIMEOUT(e.ocioso(), 3000);
    const ToneAnalysis a(rec.stop(), MonitorRecorder::kRate);
    const int hora = inicioDoTom(a, 500), minuto = inicioDoTom(a, 700);
    QVERIFY(hora >= 0);
    // The minute comes more than 1000 ms after the hour, so after the 1200 ms of looping.
    QVERIFY2(minuto > hora + 1000, qPrintable(QStringLiteral("%1 %2").arg(hora).arg(minuto)));
  }

  void anotherButtonsEndDoesNotSpeakTheMinute() {
    Estudio e({botao("HORA CERTA", {}), botao("Curto", som("c880.wav"))}, dispositivo_);
    gravacoes(e.horas(), {{"M05.wav", 700}});
    // The hour is rewritten at 1 s, so the 0.4 s c880 button ends while the hour still plays.
    QVERIFY(writeTone(QDir(e.horas()).filePath("H14.wav"), ToneKind::Wav, 500, 1.0));
    MonitorRecorder rec(kDefaultSink);
    QVERIFY(rec.start());
    clicar(e.b(0));
    clicar(e.b(1));
    QTRY_VERIFY_WITH_TIMEOUT(!e.ativo(1), 3000);
    // The other button's end must not use up the owed minute.
    QVERIFY(e.w->MinutoPendente);  // still owed to the announcing button
    QTRY_VERIFY_WITH_TIMEOUT(e.ocioso(), 5000);
    const ToneAnalysis a(rec.stop(), MonitorRecorder::kRate);
    const int hora = inicioDoTom(a, 500), minuto = inicioDoTom(a, 700);
    QVERIFY(hora >= 0);
    // The minute comes only after the 1 s hour, not at the short button's end.
    QVERIFY2(minuto > hora + 800, qPrintable(QStringLiteral("%1 %2").arg(hora).arg(minuto)));
  }

  void timeAnnouncementInASequenceHandsOverAfterTheMinute() {
    Estudio e({botao("HORA CERTA", {}), botao("Depois", som("c880.wav"))}, dispositivo_);
    gravacoes(e.horas(), {{"H14.wav", 500}, {"M05.wav", 700}});
    e.w->CbSequencia->setChecked(true);
    clicar(e.b(0));
    clicar(e.b(1));
    MonitorRecorder rec(kDefaultSink);
    QVERIFY(rec.start());
    QPointer<TRSpeedButton> velho = e.b(0);
    clicar(e.w->BPlaySeq);
    // The rebuild after the sequence, once Depois has ended.
    QTRY_VERIFY_WITH_TIMEOUT(velho.isNull(), 5000);
    const ToneAnalysis a(rec.stop(), MonitorRecorder::kRate);
    const int hora = inicioDoTom(a, 500), minuto = inicioDoTom(a, 700), depois = inicioDoTom(a, 880);
    // The order is hour, then minute, then the next place.
    QVERIFY2(hora >= 0 && minuto > hora + 300 && depois > minuto + 300,
             qPrintable(QStringLiteral("%1 %2 %3").arg(hora).arg(minuto).arg(depois)));
  }

  void rebuildWhilePlayingSilencesWithoutEndOfPlay() {
    Estudio e({botao("A", som("c440.wav")), botao("B", som("c660.wav")), botao("HORA CERTA", {}),
               botao("D", som("longo660.wav"), "S")},
              dispositivo_);
    gravacoes(e.horas(), {{"H14.wav", 500}, {"M05.wav", 700}});
    // Marks A and B, then leaves marking so that the later clicks play.
    e.w->CbSequencia->setChecked(true);
    clicar(e.b(0));
    clicar(e.b(1));
    e.w->CbSequencia->setChecked(false);
    clicar(e.w->BPlaySeq);
    // The announcement and the repeating D sound alongside the sequence.
    clicar(e.b(2));
    clicar(e.b(3));
    QVERIFY(e.tocando(0) && e.tocando(2) && e.tocando(3));
    QVERIFY(e.w->MinutoPendente);
    QList<QPointer<QObject>> vivos;
    // Guards on the output and file of each sounding button, to check they are destroyed.
    for (int i : {0, 2, 3}) vivos << QPointer<QObject>(e.saida(i)) << QPointer<QObject>(e.arquivo(i));
    e.q().MontarBotoes();
    for (const auto& o : vivos) QVERIFY(o.isNull());  // destroyed at once
    QVERIFY(e.ocioso());
    QVERIFY(!e.w->MinutoPendente);
    QVERIFY(!e.w->SequenciaTocando);
    // Past the sound server's own latency, nothing more: A and the hour
    // recording would have ended within this time.
    QTest::qWait(200);
    MonitorRecorder rec(kDefaultSink);
    QVERIFY(rec.start());
    // An 800 ms window after the rebuild, recorded for any late sound.
    QTest::qWait(800);
    QVERIFY(e.ocioso());  // neither a hand-over nor a minute followed
    const ToneAnalysis a(rec.stop(), MonitorRecorder::kRate);
    QVERIFY2(a.firstSoundMs(kSom) < 0, "something sounded after the rebuild");
  }
};

QTEST_MAIN(TestPlayback)
#include "tst_playback.moc"
