// The board's commands on a real database and through the test sound
// server: delete, move by the menu and by a Ctrl+drag, files dropped on the
// board, and a button that sounds on the press of the mouse.

#include <QMimeData>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include "../playback/PlaybackFixture.h"
#include "platform/widgets/Dialogs.h"
#include "support/audio/ToneFiles.h"

using namespace sono;
using namespace sono::test;
using widgets::TRSpeedButton;

namespace {

// The captions of the board, in board order.
QString ordem(const Estudio& e) {
  QString s;
  for (const auto& b : e.q().Botoes) s += b->caption();
  return s;
}

QList<qint64> numeros(const Estudio& e) {
  QList<qint64> out;
  Peer peer(e.f.databasePath(), kEmbeddedOnly);
  for (const auto& r : peer.rows("SELECT BT_ORDEM FROM TB_SONOPAINE ORDER BY BT_ORDEM, BT_CODIGO"))
    out << r[0].toInteger();
  return out;
}

// A drag that enters `alvo` and is dropped there, as the toolkit delivers it.
void soltar(QWidget* alvo, QMimeData* dados) {
  QDragEnterEvent entra(QPoint(10, 10), Qt::CopyAction | Qt::MoveAction, dados, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(alvo, &entra);
  QVERIFY(entra.isAccepted());
  QDropEvent solta(QPointF(10, 10), Qt::CopyAction | Qt::MoveAction, dados, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(alvo, &solta);
  QCoreApplication::processEvents();
}

}  // namespace

class TestComandos : public QObject {
  Q_OBJECT
 private:
  QString som(const QString& nome) const { return QDir(dir_.path()).filePath(nome); }
  // A, B, C, D, E with the given order numbers.
  QList<BotaoDemo> letras() const {
    QList<BotaoDemo> bs;
    for (const char* c : {"A", "B", "C", "D", "E"}) bs << botao(c, som("a440.wav"));
    return bs;
  }
  std::unique_ptr<Estudio> estudio(const QList<BotaoDemo>& bs, const QList<int>& numeros = {}) {
    auto e = std::make_unique<Estudio>(bs, dispositivo_);
    if (!numeros.isEmpty()) {
      Peer peer(e->f.databasePath(), kEmbeddedOnly);
      const auto cods = peer.rows("SELECT BT_CODIGO FROM TB_SONOPAINE ORDER BY BT_CODIGO");
      for (int i = 0; i < cods.size(); ++i)
        peer.exec("UPDATE TB_SONOPAINE SET BT_ORDEM = " + QByteArray::number(numeros[i]) +
                  " WHERE BT_CODIGO = " + QByteArray::number(cods[i][0].toInteger()));
      e->q().MontarBotoes();
    }
    return e;
  }

  QTemporaryDir dir_;
  int dispositivo_ = -1;

 private slots:
  void initTestCase() {
    manterMotorCarregado();
    const QString problem = useTestSoundServer();
    if (!problem.isEmpty()) QFAIL(qPrintable(problem));
    dispositivo_ = deviceNumberNamed(kDefaultSink);
    QVERIFY(dispositivo_ >= 0);
    QVERIFY(writeTone(som("a440.wav"), ToneKind::Wav, 440, 3.0));
  }

  void move_data() {
    QTest::addColumn<QList<int>>("numeros");
    QTest::addColumn<int>("botao");
    QTest::addColumn<QString>("resposta");
    QTest::addColumn<QString>("esperado");
    const QList<QPair<QString, QList<int>>> casos{{"1 to 5", {1, 2, 3, 4, 5}}, {"with gaps", {10, 20, 35, 36, 90}}};
    for (const auto& [nome, ns] : casos) {
      QTest::addRow("B to 4, %s", qPrintable(nome)) << ns << 1 << "4"
                                                    << "ACDBE";
      QTest::addRow("D to 1, %s", qPrintable(nome)) << ns << 3 << "1"
                                                    << "DABCE";
      QTest::addRow("A to 9, %s", qPrintable(nome)) << ns << 0 << "9"
                                                    << "BCDEA";
      QTest::addRow("C to 3, %s", qPrintable(nome)) << ns << 2 << " 3 "
                                                    << "ABCDE";
    }
  }
  void move() {
    QFETCH(QList<int>, numeros);
    QFETCH(int, botao);
    QFETCH(QString, resposta);
    QFETCH(QString, esperado);
    auto e = estudio(letras(), numeros);
    QCOMPARE(ordem(*e), QStringLiteral("ABCDE"));
    dialogs::ScopedResponder r([&](const dialogs::Request&) { return dialogs::Answer{dialogs::Ok, resposta}; });
    e->w->PopupMenu1Popup(e->b(botao));
    e->w->AlterarPosio1->trigger();
    QCOMPARE(r.asked().size(), 1);
    QCOMPARE(r.asked()[0].caption, QStringLiteral("Kyrel Sonopaine"));
    QCOMPARE(r.asked()[0].text, QStringLiteral("Digite a nova posição do botão"));
    QCOMPARE(ordem(*e), esperado);
    QCOMPARE(::numeros(*e), (QList<qint64>{1, 2, 3, 4, 5}));
  }

  void positionAnswers_data() {
    QTest::addColumn<int>("botao");
    QTest::addColumn<QString>("resposta");
    QTest::addColumn<QStringList>("mensagens");
    const QStringList invalida{"Posição informada inválida"};
    QTest::newRow("zero") << int(dialogs::Ok) << "0" << invalida;
    QTest::newRow("negative") << int(dialogs::Ok) << "-3" << invalida;
    QTest::newRow("letters") << int(dialogs::Ok) << "abc" << invalida;
    QTest::newRow("beyond any number") << int(dialogs::Ok) << "99999999999" << invalida;
    QTest::newRow("empty") << int(dialogs::Ok) << "" << QStringList();
    QTest::newRow("cancelled") << int(dialogs::Cancel) << "2" << QStringList();
  }
  void positionAnswers() {
    QFETCH(int, botao);
    QFETCH(QString, resposta);
    QFETCH(QStringList, mensagens);
    auto e = estudio(letras(), {1, 2, 3, 4, 5});
    dialogs::ScopedResponder r([&](const dialogs::Request& q) {
      return q.kind == dialogs::Kind::Input ? dialogs::Answer{botao, resposta} : dialogs::Answer{dialogs::Ok, {}};
    });
    e->w->PopupMenu1Popup(e->b(4));
    e->w->AlterarPosio1->trigger();
    QCOMPARE(r.texts().mid(1), mensagens);
    QCOMPARE(ordem(*e), QStringLiteral("ABCDE"));
    QCOMPARE(::numeros(*e), (QList<qint64>{1, 2, 3, 4, 5}));
  }

  void deleteAsksAndSilences_data() {
    QTest::addColumn<int>("resposta");
    QTest::newRow("No") << int(dialogs::No);
    QTest::newRow("Yes") << int(dialogs::Yes);
  }
  void deleteAsksAndSilences() {
    QFETCH(int, resposta);
    auto e = estudio(letras());
    QTest::mouseClick(e->b(1), Qt::LeftButton);
    QVERIFY(e->tocando(1));
    dialogs::ScopedResponder r([&](const dialogs::Request&) { return dialogs::Answer{resposta, {}}; });
    e->w->PopupMenu1Popup(e->b(1));
    e->w->ExcluirBoto1->trigger();
    QCOMPARE(r.asked().size(), 1);
    QCOMPARE(r.asked()[0].caption, QStringLiteral("Confirmação"));
    QCOMPARE(r.asked()[0].text, QStringLiteral("Deseja realmente excluir este botão?"));
    QCOMPARE(r.asked()[0].buttons, dialogs::Yes | dialogs::No);
    if (resposta == dialogs::Yes) {
      QCOMPARE(ordem(*e), QStringLiteral("ACDE"));
      QVERIFY(e->ocioso());
      // The gap stays: the other order numbers are left as they were.
      QCOMPARE(::numeros(*e), (QList<qint64>{1, 3, 4, 5}));
    } else {
      QCOMPARE(ordem(*e), QStringLiteral("ABCDE"));
      QVERIFY(e->tocando(1));
    }
  }

  void soundsOnThePress() {
    auto e = estudio(letras());
    QSignalSpy cliques(&e->q(), &board::TQuadroBotoes::botaoClicado);
    QTest::mousePress(e->b(2), Qt::LeftButton, {}, QPoint(10, 10));
    QCOMPARE(cliques.size(), 1);
    QVERIFY(e->tocando(2));
    QTest::mouseRelease(e->b(2), Qt::LeftButton, {}, QPoint(10, 10));
    QCOMPARE(cliques.size(), 1);
    QVERIFY(e->tocando(2));
    // With Ctrl held the press starts a move, and nothing sounds.
    QSignalSpy arrastes(e->b(0), &TRSpeedButton::dragRequested);
    QTest::mousePress(e->b(0), Qt::LeftButton, Qt::ControlModifier, QPoint(10, 10));
    QTest::mouseRelease(e->b(0), Qt::LeftButton, Qt::ControlModifier, QPoint(10, 10));
    QCOMPARE(arrastes.size(), 1);
    QCOMPARE(cliques.size(), 1);
    QVERIFY(!e->ativo(0));
  }

  void dragMoves() {
    auto e = estudio(letras(), {10, 20, 35, 36, 90});
    auto* dados = new QMimeData;
    dados->setData(QStringLiteral("application/x-sonopaine-botao"), "0");
    soltar(e->b(3), dados);
    QCOMPARE(ordem(*e), QStringLiteral("BCDAE"));
    QCOMPARE(::numeros(*e), (QList<qint64>{1, 2, 3, 4, 5}));
    delete dados;
  }

  void droppedFilesBecomeButtons() {
    auto e = estudio({botao("Um", som("a440.wav"))});
    QVERIFY(writeTone(som("Manha.wav"), ToneKind::Wav, 500, 0.5));
    QVERIFY(writeTone(som("sino.mp3"), ToneKind::Mp3Cbr, 700, 0.5));
    auto* dados = new QMimeData;
    dados->setUrls({QUrl::fromLocalFile(som("Manha.wav")), QUrl::fromLocalFile(som("sino.mp3")),
                    QUrl::fromLocalFile(som("nao existe.wav"))});
    dialogs::ScopedResponder r;
    soltar(e->q().Sonopaine->widget(), dados);
    delete dados;
    QVERIFY(r.asked().isEmpty());
    QCOMPARE(ordem(*e), QStringLiteral("UmManhasino"));
    Peer peer(e->f.databasePath(), kEmbeddedOnly);
    const auto rows = peer.rows(
        "SELECT BT_ARQUIVO, BT_LOOP, BT_TIPO, BT_ARQUIVOICONE, BT_INDEXICONE FROM TB_SONOPAINE ORDER BY BT_CODIGO");
    QCOMPARE(rows.size(), 3);
    QCOMPARE(rows[2][0].toBytes(), som("sino.mp3").toLocal8Bit());
    QCOMPARE(rows[2][1].toBytes(), QByteArray("N"));
    QCOMPARE(rows[2][2].toBytes(), QByteArray("E"));
    QCOMPARE(rows[2][3].toBytes(), QDir(e->f.path()).filePath("icones.dll").toLocal8Bit());
    QCOMPARE(rows[2][4].toInteger(), 105);
    QTest::mouseClick(e->b(2), Qt::LeftButton);
    QVERIFY(e->tocando(2));
  }
};

QTEST_MAIN(TestComandos)
#include "tst_comandos.moc"
