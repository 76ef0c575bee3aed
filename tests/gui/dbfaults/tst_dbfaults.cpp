// A studio terminal whose database lives on a Firebird server that dies, is
// restarted, hangs and resumes under the running board. The server is one of
// this test's own (scripts/services/firebird-server on a free port), killed,
// frozen and resumed by its process id; what the board plays meanwhile is
// recorded from the test sound server; what the database holds is looked at
// through a second connection.

#include <QContextMenuEvent>
#include <QElapsedTimer>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QtTest>

#include "../app/TerminalFixture.h"
#include "aovivo/EntradaDuranteEspera.h"
#include "board/U_Sonopaine.h"
#include "data/DM_Sonopaine.h"
#include "editors/U_Botao.h"
#include "platform/audio/WaveOut.h"
#include "platform/firebird/FbError.h"
#include "platform/text/CodePage.h"
#include "platform/widgets/Dialogs.h"
#include "support/audio/MonitorRecorder.h"
#include "support/audio/RecordedSink.h"
#include "support/audio/TestSoundServer.h"
#include "support/audio/ToneAnalysis.h"
#include "support/audio/ToneFiles.h"
#include "support/data/OwnFirebirdServer.h"
#include "support/data/TestDatabase.h"

using namespace sono;
using namespace sono::test;
using widgets::TRSpeedButton;

namespace {

const QString kSemConexao = QStringLiteral("Não foi possível Conectar com a Base de Dados");

// The first moment (ms into the recording) from which `freq` sounds clearly
// for 50 ms; -1 when it never does.
int inicioDoTom(const ToneAnalysis& a, double freq) {
  for (int ms = 0; ms + 50 <= a.durationMs(); ms += ToneAnalysis::kWindowMs)
    if (a.toneLevel(freq, ms, ms + 50) > 0.2) return ms;
  return -1;
}

// The data module and main window of a terminal whose BaseKyrel.ini names
// a database on `servidor`: profile "Um" with a 440 Hz button (F5) and a
// 660 Hz button (F6), profile "Dois" with an 880 Hz button. `antes` runs on
// the database before the terminal connects.
struct Estacao : TerminalEstudio {
  Estacao(const OwnFirebirdServer& s, const QString& sons, int dispositivo, const QByteArray& antes = {}) {
    banco = s.name(pasta.newDatabase());
    // From here on only the server opens the file.
    {
      Peer peer(banco);
      auto botao = [&](int perfil, const char* descricao, const char* arquivo, const char* atalho, int ordem) {
        peer.exec(
            "INSERT INTO TB_SONOPAINE (BT_CODIGO, BT_ARQUIVO, BT_DESCRICAO, BT_LOOP, BT_ATALHO, PBO_CODIGO, "
            "BT_TIPO, BT_ORDEM) VALUES (GEN_ID(GEN_SONOPAINE, 1), '" +
            text::toAnsi(QDir(sons).filePath(QLatin1String(arquivo))) + "', '" + descricao + "', 'N', '" + atalho +
            "', " + QByteArray::number(perfil) + ", 'E', " + QByteArray::number(ordem) + ")");
      };
      peer.exec("INSERT INTO TB_PERFILBOTOES (PBO_CODIGO, PBO_DESCRICAO, PBO_TAMANHO) VALUES (1, 'Um', 100)");
      peer.exec("INSERT INTO TB_PERFILBOTOES (PBO_CODIGO, PBO_DESCRICAO, PBO_TAMANHO) VALUES (2, 'Dois', 100)");
      peer.exec("SET GENERATOR GEN_PERFILBOTOES TO 2");
      botao(1, "La", "a440.wav", "F5", 1);
      botao(1, "Mi", "e660.wav", "F6", 2);
      botao(2, "Do", "c880.wav", "F7", 1);
      peer.exec("UPDATE TB_CONFIGURACAO SET CFG_PLACASONOPAINE = " + QByteArray::number(dispositivo) +
                ", CFG_BUFFERSSONOPAINE = 10");
      if (!antes.isEmpty()) peer.exec(antes);
    }
    abrir(banco);
  }

  TRSpeedButton* b(int i) const { return q().Botoes.value(i); }
  bool tocando(int i) const {
    TMMWaveOut* s = q().Posicoes.value(i).saida;
    return s && s->isPlaying();
  }
  // Picks a profile in the top bar as the operator does.
  void escolher(const QString& perfil) const {
    const int i = w->CBPerfil->findText(perfil);
    w->CBPerfil->setCurrentIndex(i);
    emit w->CBPerfil->activated(i);
  }
  // The buttons of the profile, as a second terminal sees them.
  int contar(const QByteArray& where) const {
    Peer peer(banco);
    return static_cast<int>(peer.scalar("SELECT COUNT(*) FROM TB_SONOPAINE WHERE " + where).toInteger());
  }

  QString banco;
};

void clicar(QAbstractButton* b) { QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(10, 10)); }

}  // namespace

class TestDbFaults : public QObject {
  Q_OBJECT
 private:
  QTemporaryDir sons_;
  int dispositivo_ = -1;
  OwnFirebirdServer servidor_;

 private slots:
  void initTestCase() {
    const QString problema = useRecordedSink(dispositivo_);
    if (!problema.isEmpty()) QFAIL(qPrintable(problema));
    QVERIFY(servidor_.port() > 0);
    QVERIFY(servidor_.command("start"));
    QVERIFY(writeTone(sons_.filePath("a440.wav"), ToneKind::Wav, 440, 2.0));
    QVERIFY(writeTone(sons_.filePath("e660.wav"), ToneKind::Wav, 660, 2.0));
    QVERIFY(writeTone(sons_.filePath("c880.wav"), ToneKind::Wav, 880, 0.5));
  }

  void init() { QVERIFY(servidor_.command("start")); }

  // Killed: the board plays on, a profile switch is refused with the
  // message and leaves the board as it was; restarted, the next switch works.
  void deadServer() {
    Estacao e(servidor_, sons_.path(), dispositivo_);
    QCOMPARE(e.q().Botoes.size(), 2);
    const QPointer<TRSpeedButton> antes = e.b(0);
    QVERIFY(servidor_.command("kill"));

    MonitorRecorder rec(kDefaultSink);
    QVERIFY(rec.start());
    clicar(e.b(0));
    QTest::keyClick(e.w.get(), Qt::Key_F6);
    QVERIFY(e.tocando(0));
    QVERIFY(e.tocando(1));

    dialogs::ScopedResponder r;
    e.escolher(QStringLiteral("Dois"));
    QCOMPARE(r.texts(), QStringList{kSemConexao});
    // The board, the list and what sounds are as they were.
    QCOMPARE(e.b(0), antes.data());
    QCOMPARE(e.w->CBPerfil->currentText(), QStringLiteral("Um"));
    QCOMPARE(e.dm->Q_PerfilBotoes->fieldByName("PBO_CODIGO").asInteger(), 1);
    QCOMPARE(e.dm->Q_Sonopaine->recordCount(), 2);
    QVERIFY(e.tocando(0));
    QVERIFY(e.tocando(1));
    QTest::qWait(500);
    const ToneAnalysis a(rec.stop(), MonitorRecorder::kRate);
    QVERIFY2(inicioDoTom(a, 440) >= 0, "the click was not heard");
    QVERIFY2(inicioDoTom(a, 660) >= 0, "the hotkey was not heard");

    // Nor can a button be deleted: the command says so, and the button
    // stays, on the board and in the button list alike.
    {
      dialogs::ScopedResponder sim;
      e.w->PopupMenu1Popup(e.b(1));
      e.w->ExcluirBoto1->trigger();
      QCOMPARE(sim.texts().last(), kSemConexao);
    }
    QCOMPARE(e.dm->Q_Sonopaine->recordCount(), 2);
    e.dm->Q_Sonopaine->setRecNo(2);
    QCOMPARE(e.dm->Q_Sonopaine->fieldByName("BT_DESCRICAO").asString(), QStringLiteral("Mi"));
    QCOMPARE(e.q().Botoes.size(), 2);

    QVERIFY(servidor_.command("start"));
    QElapsedTimer desdeReinicio;
    desdeReinicio.start();
    e.escolher(QStringLiteral("Dois"));
    const qint64 troca = desdeReinicio.elapsed();
    qInfo("Profile switch done %lld ms after the server listened again", troca);
    QCOMPARE(r.texts().size(), 1);
    QCOMPARE(e.q().Botoes.size(), 1);
    QCOMPARE(e.b(0)->hint(), sons_.filePath("c880.wav"));
    QCOMPARE(e.w->CBPerfil->currentText(), QStringLiteral("Dois"));
  }

  // Frozen: the switch gives up within the limit while the board keeps
  // taking clicks and hotkeys and plays them; resumed, the switch works.
  void hungServer() {
    Estacao e(servidor_, sons_.path(), dispositivo_);
    const QPointer<TRSpeedButton> antes = e.b(0);
    QVERIFY(e.w->findChild<aovivo::TEntradaDuranteEspera*>());
    QVERIFY(servidor_.command("freeze"));

    MonitorRecorder rec(kDefaultSink);
    QVERIFY(rec.start());
    QElapsedTimer relogio;
    relogio.start();
    qint64 cliqueEm = -1, atalhoEm = -1;
    bool ocupado = false, quadroEntra = false, listaEntra = true, menuEntra = true;
    QTimer::singleShot(1000, [&] {
      cliqueEm = relogio.elapsed();
      clicar(e.b(0));
    });
    QTimer::singleShot(1500, [&] {
      // What input goes through while the database is waited for.
      TEsperaBanco& espera = e.dm->espera();
      ocupado = espera.ocupado();
      QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), QPointF(5, 5), Qt::LeftButton, Qt::LeftButton, {});
      quadroEntra = !espera.entradaRetida(e.b(1), &press);
      listaEntra = !espera.entradaRetida(e.w->CBPerfil, &press);
      QContextMenuEvent menu(QContextMenuEvent::Mouse, QPoint(5, 5), QPoint(5, 5));
      menuEntra = !espera.entradaRetida(e.b(1), &menu);
    });
    QTimer::singleShot(2500, [&] {
      atalhoEm = relogio.elapsed();
      QTest::keyClick(e.w.get(), Qt::Key_F6);
    });
    dialogs::ScopedResponder r;
    e.escolher(QStringLiteral("Dois"));
    const qint64 desistiu = relogio.elapsed();
    qInfo("The switch gave up after %lld ms (limit %d ms)", desistiu, TDM::kLimiteEsperaMs);
    QCOMPARE(r.texts(), QStringList{kSemConexao});
    // Bounded (the figure itself is printed above).
    QVERIFY2(desistiu < TDM::kLimiteEsperaMs + 10000, qPrintable(QString::number(desistiu)));
    QVERIFY(cliqueEm >= 0 && cliqueEm < desistiu);
    QVERIFY(atalhoEm >= 0 && atalhoEm < desistiu);
    QVERIFY(ocupado);
    QVERIFY(quadroEntra);
    QVERIFY(!listaEntra);
    QVERIFY(!menuEntra);
    QCOMPARE(e.b(0), antes.data());
    QCOMPARE(e.w->CBPerfil->currentText(), QStringLiteral("Um"));
    QTest::qWait(300);
    const ToneAnalysis a(rec.stop(), MonitorRecorder::kRate);
    const int la = inicioDoTom(a, 440), mi = inicioDoTom(a, 660);
    qInfo("During the hang: click at %lld ms heard from %d ms, hotkey at %lld ms heard from %d ms", cliqueEm, la,
          atalhoEm, mi);
    QVERIFY2(la >= 0 && la < desistiu, "the click during the hang was not heard during it");
    QVERIFY2(mi >= 0 && mi < desistiu, "the hotkey during the hang was not heard during it");

    QVERIFY(servidor_.command("resume"));
    e.escolher(QStringLiteral("Dois"));
    QCOMPARE(r.texts().size(), 1);
    QCOMPARE(e.q().Botoes.size(), 1);
    QCOMPARE(e.w->CBPerfil->currentText(), QStringLiteral("Dois"));
  }

  // The server dies (or hangs) while the button editor's save is being
  // committed: the save is reported as not done, the window keeps what was
  // typed, nothing half-written is left, and saving again once the server is
  // back writes the button exactly once.
  void serverFailsDuringSave_data() {
    QTest::addColumn<QByteArray>("falha");
    QTest::addColumn<QByteArray>("volta");
    QTest::newRow("killed") << QByteArray("kill") << QByteArray("start");
    QTest::newRow("frozen") << QByteArray("freeze") << QByteArray("resume");
  }
  void serverFailsDuringSave() {
    QFETCH(QByteArray, falha);
    QFETCH(QByteArray, volta);
    // The commit of the transaction that wrote the button takes a while on
    // the server, so the failure lands inside it.
    Estacao e(servidor_, sons_.path(), dispositivo_,
              "CREATE TRIGGER TR_COMMIT_DEMORADO ACTIVE ON TRANSACTION COMMIT AS DECLARE VARIABLE I INTEGER; BEGIN "
              "I = 0; IF (EXISTS (SELECT 1 FROM TB_SONOPAINE WHERE BT_DESCRICAO = 'Demorada' AND "
              "RDB$RECORD_VERSION = CURRENT_TRANSACTION)) THEN WHILE (I < 16000000) DO I = I + 1; END");
    dialogs::ScopedResponder r([&](const dialogs::Request& q) {
      dialogs::Answer a;
      a.button = dialogs::Ok;
      a.value = q.kind == dialogs::Kind::OpenFile ? sons_.filePath("c880.wav") : q.value;
      return a;
    });
    int montagens = 0;
    TFrmBotoes editor(
        *e.dm, e.pasta.path(), [&] { ++montagens; }, e.w.get());
    editor.Modo = QStringLiteral("Inserir");
    editor.show();
    QCoreApplication::processEvents();
    editor.BitBtn1->click();
    e.dm->Q_Sonopaine->fieldByName("BT_DESCRICAO").setString(QStringLiteral("Demorada"));
    QCOMPARE(editor.DBEdit1->text(), QStringLiteral("Demorada"));

    QTimer::singleShot(300, [&] { QVERIFY(servidor_.command(falha.constData())); });
    QElapsedTimer t;
    t.start();
    editor.BGravar->click();
    qInfo("The save was reported after %lld ms", t.elapsed());
    QCOMPARE(r.texts().last(), kSemConexao);
    QVERIFY(editor.isVisible());
    QCOMPARE(editor.DBEdit1->text(), QStringLiteral("Demorada"));
    QVERIFY(e.dm->Q_Sonopaine->updatesPending());
    QCOMPARE(montagens, 0);

    QVERIFY(servidor_.command(volta.constData()));
    if (falha == "kill") {
      QCOMPARE(e.contar("BT_DESCRICAO = 'Demorada'"), 0);
    } else {
      // A resumed server finishes what it was doing: the commit it had in
      // hand may still go through after the report.
      QTest::qWait(3000);
      qInfo("After the resume the server holds %d copies of the button", e.contar("BT_DESCRICAO = 'Demorada'"));
    }
    QCOMPARE(e.contar("BT_DESCRICAO <> 'Demorada'"), 3);

    editor.BGravar->click();
    QVERIFY(!editor.isVisible());
    QCOMPARE(montagens, 1);
    QCOMPARE(e.contar("BT_DESCRICAO = 'Demorada'"), 1);
  }

  void cleanupTestCase() { QVERIFY(servidor_.command("stop")); }
};

QTEST_MAIN(TestDbFaults)
#include "tst_dbfaults.moc"
