// Two studio terminals (data module and main window each) on one database on
// a Firebird server: what one commits reaches the other's board, profile
// list and configuration without anyone asking; the server restarted, it
// still does; a rebuild for the other terminal's change never silences a
// button and waits for a modal box; and a save over the other terminal's
// save is refused with the message, the operator choosing whose values
// stand. The server is one of this test's own (scripts/services/
// firebird-server on a free port); the database is looked at through a third
// connection; what plays is recorded from the test sound server.

#include <QDialog>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QtTest>

#include "TerminalFixture.h"
#include "board/ComandosBotao.h"
#include "board/SeguirOutrosTerminais.h"
#include "board/U_Sonopaine.h"
#include "data/DM_Sonopaine.h"
#include "editors/U_Botao.h"
#include "platform/audio/WaveOut.h"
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

namespace {

// Generous: the bound is a second; a loaded test machine may take longer.
constexpr int kEsperaMs = 15000;

// One studio terminal on `banco`.
struct Terminal : TerminalEstudio {
  explicit Terminal(const QString& banco) { abrir(banco); }
  QStringList descricoes() const {
    QStringList out;
    for (const board::TLinhaBotao& l : q().Linhas) out << l.descricao;
    return out;
  }
  board::TSeguirOutrosTerminais* seguir() const { return w->findChild<board::TSeguirOutrosTerminais*>(); }
  // A button of the current profile, as this terminal's operator adds it.
  void adicionar(const QString& descricao, const QString& arquivo) const {
    fb::FbDataset* b = dm->Q_Sonopaine;
    b->append();
    b->fieldByName("BT_ARQUIVO").setString(arquivo);
    b->fieldByName("BT_DESCRICAO").setString(descricao);
    b->fieldByName("BT_LOOP").setString("N");
    b->fieldByName("BT_TIPO").setString("E");
    b->fieldByName("PBO_CODIGO").setValue(dm->Q_PerfilBotoes->fieldByName("PBO_CODIGO").value());
    b->post();
    q().MontarBotoes();
  }
  void renomear(int i, const QString& descricao) const {
    dm->Q_Sonopaine->setRecNo(i + 1);
    dm->Q_Sonopaine->edit();
    dm->Q_Sonopaine->fieldByName("BT_DESCRICAO").setString(descricao);
    dm->Q_Sonopaine->post();
    q().MontarBotoes();
  }
  void excluir(int i) const {
    dm->Q_Sonopaine->setRecNo(i + 1);
    dm->Q_Sonopaine->deleteRecord();
    q().MontarBotoes();
  }
};

}  // namespace

class TestOutrosTerminais : public QObject {
  Q_OBJECT
 private:
  OwnFirebirdServer servidor_;
  QTemporaryDir sons_;
  int dispositivo_ = -1;
  TestFolder base_;
  QString banco_;

  QString som(const char* nome) const { return sons_.filePath(QLatin1String(nome)); }

 private slots:
  void initTestCase() {
    const QString problema = useRecordedSink(dispositivo_);
    if (!problema.isEmpty()) QFAIL(qPrintable(problema));
    QVERIFY(servidor_.port() > 0);
    QVERIFY(servidor_.command("start"));
    // Long enough that, on a loaded machine, the other terminal's two commits
    // and the rebuild are over well before either tone ends: the recording is
    // looked at just after the rebuild.
    QVERIFY(writeTone(som("a440.wav"), ToneKind::Wav, 440, 8.0));
    QVERIFY(writeTone(som("e660.wav"), ToneKind::Wav, 660, 8.0));
  }

  // Each case on a database of its own: profile "Um" with "La" (440 Hz) and
  // "Mi" (660 Hz), profile "Dois" empty.
  void init() {
    QVERIFY(servidor_.command("start"));
    banco_ = servidor_.name(base_.newDatabase(QUuid::createUuid().toString(QUuid::Id128) + ".FDB"));
    Peer peer(banco_);
    peer.exec("INSERT INTO TB_PERFILBOTOES (PBO_CODIGO, PBO_DESCRICAO, PBO_TAMANHO) VALUES (1, 'Um', 100)");
    peer.exec("INSERT INTO TB_PERFILBOTOES (PBO_CODIGO, PBO_DESCRICAO, PBO_TAMANHO) VALUES (2, 'Dois', 100)");
    peer.exec("SET GENERATOR GEN_PERFILBOTOES TO 2");
    peer.exec("INSERT INTO TB_SONOPAINE (BT_CODIGO, BT_ARQUIVO, BT_DESCRICAO, BT_LOOP, PBO_CODIGO, BT_TIPO, BT_ORDEM) "
              "VALUES (GEN_ID(GEN_SONOPAINE, 1), '" + text::toAnsi(som("a440.wav")) + "', 'La', 'N', 1, 'E', 1)");
    peer.exec("INSERT INTO TB_SONOPAINE (BT_CODIGO, BT_ARQUIVO, BT_DESCRICAO, BT_LOOP, PBO_CODIGO, BT_TIPO, BT_ORDEM) "
              "VALUES (GEN_ID(GEN_SONOPAINE, 1), '" + text::toAnsi(som("e660.wav")) + "', 'Mi', 'N', 1, 'E', 2)");
    peer.exec("UPDATE TB_CONFIGURACAO SET CFG_PLACASONOPAINE = " + QByteArray::number(dispositivo_) +
              ", CFG_BUFFERSSONOPAINE = 10");
  }

  // Added, changed, moved and deleted on A: B's board follows each; so do
  // its profile list and its configuration row.
  void segueOutroTerminal() {
    Terminal a(banco_), b(banco_);
    QTRY_VERIFY_WITH_TIMEOUT(a.dm->OuvindoOutrosTerminais() && b.dm->OuvindoOutrosTerminais(), kEsperaMs);
    const QStringList inicio{"La", "Mi"};
    QCOMPARE(b.descricoes(), inicio);

    a.adicionar("Nova", som("e660.wav"));
    QTRY_COMPARE_WITH_TIMEOUT(b.descricoes(), (QStringList{"La", "Mi", "Nova"}), kEsperaMs);
    QCOMPARE(b.q().Botoes.size(), 3);
    QCOMPARE(b.q().AL->count(), 3);

    a.renomear(1, "Mi bemol");
    QTRY_COMPARE_WITH_TIMEOUT(b.descricoes(), (QStringList{"La", "Mi bemol", "Nova"}), kEsperaMs);

    auto* comandos = a.w->findChild<board::TComandosBotao*>();
    QVERIFY(comandos);
    comandos->MoverBotao(2, 1);
    QTRY_COMPARE_WITH_TIMEOUT(b.descricoes(), (QStringList{"Nova", "La", "Mi bemol"}), kEsperaMs);

    a.excluir(1);
    QTRY_COMPARE_WITH_TIMEOUT(b.descricoes(), (QStringList{"Nova", "Mi bemol"}), kEsperaMs);
    // B's button list matches its board row for row.
    QCOMPARE(b.dm->Q_Sonopaine->recordCount(), 2);

    // A new profile appears in B's list; B stays on its profile.
    fb::FbDataset* p = a.dm->Q_PerfilBotoes;
    p->append();
    p->fieldByName("PBO_DESCRICAO").setString("Tres");
    p->fieldByName("PBO_TAMANHO").setInteger(100);
    p->post();
    QTRY_COMPARE_WITH_TIMEOUT(b.w->CBPerfil->count(), 3, kEsperaMs);
    QVERIFY(b.w->CBPerfil->findText("Tres") >= 0);
    QCOMPARE(b.w->CBPerfil->currentText(), QStringLiteral("Um"));

    // Options saved on A are B's configuration row.
    a.dm->TB_Configuracao->edit();
    a.dm->TB_Configuracao->fieldByName("CFG_BUFFERSSONOPAINE").setInteger(12);
    a.dm->GravarConfiguracao();
    QTRY_COMPARE_WITH_TIMEOUT(b.dm->TB_Configuracao->fieldByName("CFG_BUFFERSSONOPAINE").asInteger(), 12, kEsperaMs);
  }

  // The server killed and started again: the listener registers again by
  // itself and the next change still arrives.
  void servidorReiniciado() {
    Terminal b(banco_);
    QTRY_VERIFY_WITH_TIMEOUT(b.dm->OuvindoOutrosTerminais(), kEsperaMs);
    QVERIFY(servidor_.command("kill"));
    QTRY_VERIFY_WITH_TIMEOUT(!b.dm->OuvindoOutrosTerminais(), kEsperaMs);
    QVERIFY(servidor_.command("start"));
    QTRY_VERIFY_WITH_TIMEOUT(b.dm->OuvindoOutrosTerminais(), kEsperaMs);

    // Another terminal's commit, as the data module posts it.
    Peer outro(banco_);
    outro.tra.setEventsOnCommit({TDM::kEventoQuadro});
    outro.exec("UPDATE TB_SONOPAINE SET BT_DESCRICAO = 'Depois' WHERE BT_DESCRICAO = 'Mi'");
    QTRY_COMPARE_WITH_TIMEOUT(b.descricoes(), (QStringList{"La", "Depois"}), kEsperaMs);
  }

  // Both edit the same button: the second save is refused with the message,
  // showing both values; nothing is overwritten unless the operator says so.
  void mesmaEdicao_data() {
    QTest::addColumn<bool>("manter");
    QTest::newRow("takes the other terminal's") << false;
    QTest::newRow("keeps its own") << true;
  }
  void mesmaEdicao() {
    QFETCH(bool, manter);
    Terminal a(banco_), b(banco_);
    QTRY_VERIFY_WITH_TIMEOUT(b.dm->OuvindoOutrosTerminais(), kEsperaMs);
    b.dm->Q_Sonopaine->setRecNo(1);
    TFrmBotoes editor(*b.dm, b.pasta.path(), [&b] { b.q().MontarBotoes(); }, b.w.get());
    editor.Modo = QStringLiteral("Alterar");
    editor.show();
    QTRY_VERIFY(b.dm->Q_Sonopaine->state() == fb::DatasetState::Edit);

    a.renomear(0, "De A");
    b.dm->Q_Sonopaine->fieldByName("BT_DESCRICAO").setString("De B");
    dialogs::ScopedResponder r([manter](const dialogs::Request&) {
      dialogs::Answer ans;
      ans.button = manter ? dialogs::Yes : dialogs::No;
      return ans;
    });
    editor.BGravar->click();
    QCOMPARE(r.asked().size(), 1);
    const QString texto = r.texts().first();
    QVERIFY2(texto.startsWith(QStringLiteral("Alterado em outro terminal")), qPrintable(texto));
    QVERIFY2(texto.contains("\"De A\"") && texto.contains("\"De B\""), qPrintable(texto));
    QVERIFY(!editor.isVisible());

    Peer terceiro(banco_);
    const QByteArray gravado =
        terceiro.scalar("SELECT BT_DESCRICAO FROM TB_SONOPAINE WHERE BT_ARQUIVO = '" + text::toAnsi(som("a440.wav")) +
                        "'")
            .toBytes();
    QCOMPARE(gravado, manter ? QByteArray("De B") : QByteArray("De A"));
    // Both boards end up showing what the database holds.
    QTRY_COMPARE_WITH_TIMEOUT(b.descricoes().value(0), QString::fromLatin1(gravado), kEsperaMs);
    QTRY_COMPARE_WITH_TIMEOUT(a.descricoes().value(0), QString::fromLatin1(gravado), kEsperaMs);
  }

  // A modal box open on B: the rebuild waits for it to close.
  void caixaModalAdia() {
    Terminal a(banco_), b(banco_);
    QTRY_VERIFY_WITH_TIMEOUT(b.dm->OuvindoOutrosTerminais(), kEsperaMs);
    QDialog caixa(b.w.get());
    caixa.setWindowModality(Qt::ApplicationModal);
    caixa.show();
    QTRY_VERIFY(QApplication::activeModalWidget() == &caixa);
    const QPointer<widgets::TRSpeedButton> antes = b.q().Botoes.value(0);

    a.adicionar("Nova", som("e660.wav"));
    QTRY_VERIFY_WITH_TIMEOUT(b.seguir()->pendente(), kEsperaMs);
    QCoreApplication::processEvents();
    QCOMPARE(b.descricoes(), (QStringList{"La", "Mi"}));
    QCOMPARE(b.q().Botoes.value(0).data(), antes.data());

    caixa.close();
    QTRY_COMPARE_WITH_TIMEOUT(b.descricoes(), (QStringList{"La", "Mi", "Nova"}), kEsperaMs);
    QVERIFY(!b.seguir()->pendente());
  }

  // B plays both buttons while A deletes one and renames the other: the
  // renamed one sounds on in its new button (same player, gauge on it); the
  // deleted one plays to its end, then its place is free. A marked button
  // keeps its mark.
  void somNaoCorta() {
    Terminal a(banco_), b(banco_);
    QTRY_VERIFY_WITH_TIMEOUT(b.dm->OuvindoOutrosTerminais(), kEsperaMs);
    MonitorRecorder rec(kDefaultSink);
    QVERIFY(rec.start());
    QElapsedTimer relogio;
    relogio.start();
    b.q().Botoes[0]->click();
    b.q().Botoes[1]->click();
    QVERIFY(b.q().Posicoes[0].saida && b.q().Posicoes[0].saida->isPlaying());
    const QPointer<TMMWaveOut> la = b.q().Posicoes[0].saida;
    const QPointer<TMMWaveOut> mi = b.q().Posicoes[1].saida;
    QVERIFY(mi && mi->isPlaying());

    a.excluir(0);
    a.renomear(0, "Mi bemol");
    QTRY_COMPARE_WITH_TIMEOUT(b.descricoes(), QStringList{"Mi bemol"}, kEsperaMs);
    const qint64 reconstruido = relogio.elapsed();
    // Still sounding, in its new place, with its gauge on its new button.
    QCOMPARE(b.q().Posicoes[0].saida.data(), mi.data());
    QVERIFY(mi->isPlaying());
    QVERIFY(b.q().Posicoes[0].barra);
    QCOMPARE(b.q().Posicoes[0].barra->parentWidget(), b.q().Botoes[0].data());
    // The deleted one plays on where nobody can press it.
    QVERIFY(la && la->isPlaying());
    QCOMPARE(b.q().indiceDe(la), 1);
    QVERIFY(!b.q().botao(1));

    QTRY_VERIFY_WITH_TIMEOUT(!la, kEsperaMs);
    QTRY_VERIFY_WITH_TIMEOUT(!mi, kEsperaMs);
    const ToneAnalysis som(rec.stop(), MonitorRecorder::kRate);
    const int depois = static_cast<int>(reconstruido) + 200;
    QVERIFY2(depois + 300 < som.durationMs(), "the recording is too short");
    qInfo("rebuilt at %d ms of %d: 440 Hz %.2f, 660 Hz %.2f", depois, som.durationMs(),
          som.toneLevel(440, depois, depois + 300), som.toneLevel(660, depois, depois + 300));
    QVERIFY2(som.toneLevel(440, depois, depois + 300) > 0.2, "the deleted button was cut");
    QVERIFY2(som.toneLevel(660, depois, depois + 300) > 0.2, "the renamed button was cut");
  }
};

QTEST_MAIN(TestOutrosTerminais)
#include "tst_outrosterminais.moc"
