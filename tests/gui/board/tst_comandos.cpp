// The board's commands on a real database and through the test sound
// server: delete, move by the menu and by a Ctrl+drag, files dropped on the
// board, and a button that sounds on the press of the mouse.

#include <QMimeData>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include "../playback/PlaybackFixture.h"
#include "editors/AjustesTerminal.h"
#include "platform/text/CodePage.h"
#include "platform/widgets/Dialogs.h"
#include "support/audio/ToneFiles.h"

using namespace sono;
using namespace sono::test;
using widgets::TRSpeedButton;

namespace {

// The captions of the board, in board order.
QString ordem(const Estudio& e) {
  // Each caption is appended with no separator, so one-letter captions spell the order directly,
  // as in "ACDBE", while longer ones run together, as in "UmManha".
  QString s;
  for (const auto& b : e.q().Botoes) s += b->caption();
  return s;
}

// Reads BT_ORDEM straight from the database file, ordered by number and then by code so that equal
// numbers still come out in a fixed order. The tests compare the result with {1, 2, 3, 4, 5} to
// check that the board renumbered.
QList<qint64> numeros(const Estudio& e) {
  QList<qint64> out;
  // This is a separate connection on the database file, so the check sees what the board wrote and
  // not the board's own list.
  Peer peer(e.f.databasePath(), kEmbeddedOnly);
  for (const auto& r : peer.rows("SELECT BT_ORDEM FROM TB_SONOPAINE ORDER BY BT_ORDEM, BT_CODIGO"))
    out << r[0].toInteger();
  return out;
}

// A drag that enters `alvo` and is dropped there, as the toolkit delivers it.
void soltar(QWidget* alvo, QMimeData* dados) {
  // The enter event goes first because a widget that does not accept it would never get the drop
  // in a real drag. QVERIFY here returns only from this helper, and the calling test goes on to
  // its own checks.
  QDragEnterEvent entra(QPoint(10, 10), Qt::CopyAction | Qt::MoveAction, dados, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(alvo, &entra);
  QVERIFY(entra.isAccepted());
  QDropEvent solta(QPointF(10, 10), Qt::CopyAction | Qt::MoveAction, dados, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(alvo, &solta);
  // Lets any work the drop queued run before the caller checks the board.
  QCoreApplication::processEvents();
}

}  // namespace

// Each test builds its own Estudio on a fresh database and plays through the recorded sink chosen
// once in initTestCase.
class TestComandos : public QObject {
  Q_OBJECT
 private:
  // Every tone file lives in dir_, which lasts for the whole test case.
  QString som(const QString& nome) const { return QDir(dir_.path()).filePath(nome); }
  // A, B, C, D, E with the given order numbers.
  QList<BotaoDemo> letras() const {
    // All five buttons share the one tone written in initTestCase, so any of them can sound.
    QList<BotaoDemo> bs;
    for (const char* c : {"A", "B", "C", "D", "E"}) bs << botao(c, som("a440.wav"));
    return bs;
  }
  // With numeros given, BT_ORDEM is overwritten by code order: numeros[i] goes to the i-th lowest
  // BT_CODIGO. So numeros needs one entry per button, and a shorter list would index past its end.
  std::unique_ptr<Estudio> estudio(const QList<BotaoDemo>& bs, const QList<int>& numeros = {}) {
    auto e = std::make_unique<Estudio>(bs, dispositivo_);
    if (!numeros.isEmpty()) {
      Peer peer(e->f.databasePath(), kEmbeddedOnly);
      const auto cods = peer.rows("SELECT BT_CODIGO FROM TB_SONOPAINE ORDER BY BT_CODIGO");
      for (int i = 0; i < cods.size(); ++i)
        peer.exec("UPDATE TB_SONOPAINE SET BT_ORDEM = " + QByteArray::number(numeros[i]) +
                  " WHERE BT_CODIGO = " + QByteArray::number(cods[i][0].toInteger()));
      // The numbers were changed behind the board's back, so it is rebuilt to read them.
      e->q().MontarBotoes();
    }
    return e;
  }

  QTemporaryDir dir_;
  // Stays -1 until useRecordedSink sets it. It is then handed to every Estudio.
  int dispositivo_ = -1;

 private slots:
  void initTestCase() {
    // An empty text means the sink is ready. Any other text fails the whole test case before a
    // tone is written.
    const QString problem = useRecordedSink(dispositivo_);
    if (!problem.isEmpty()) QFAIL(qPrintable(problem));
    QVERIFY(writeTone(som("a440.wav"), ToneKind::Wav, 440, 3.0));
  }

  // botao is a zero-based index and resposta is the typed answer. Every move runs on contiguous
  // numbers and on gapped ones. For example, B (index 1) to "4": ABCDE without B is ACDE, and
  // putting B at place 4 gives ACDBE. "9" is past the end, so A goes last. " 3 " with spaces is
  // C's own place and leaves the order as it is.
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
    // The board starts as ABCDE whichever numbers were written, so only the move changes the
    // order.
    auto e = estudio(letras(), numeros);
    QCOMPARE(ordem(*e), QStringLiteral("ABCDE"));
    // Every dialog is answered Ok with the case's text, and asked() keeps each request.
    dialogs::ScopedResponder r([&](const dialogs::Request&) { return dialogs::Answer{dialogs::Ok, resposta}; });
    // Opening the menu over the button makes it the menu's button, and that is the one
    // AlterarPosio1 then moves.
    e->w->PopupMenu1Popup(e->b(botao));
    e->w->AlterarPosio1->trigger();
    // A valid position shows only the prompt, with no message after it.
    QCOMPARE(r.asked().size(), 1);
    QCOMPARE(r.asked()[0].caption, QStringLiteral("Kyrel Sonopaine"));
    QCOMPARE(r.asked()[0].text, QStringLiteral("Digite a nova posição do botão"));
    QCOMPARE(ordem(*e), esperado);
    // The :: is needed because QFETCH declared a local numeros that hides the free function. Even
    // from 10, 20, 35, 36, 90 the numbers end as 1 to 5.
    QCOMPARE(::numeros(*e), (QList<qint64>{1, 2, 3, 4, 5}));
  }

  // Here botao holds the dialog button returned (Ok or Cancel), not a board index. Zero, a
  // negative number, letters and a number too big for a 32-bit int each give one "invalid"
  // message. Empty and cancelled answers give none.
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
  // texts().mid(1) skips the prompt itself, so only the messages shown after it are compared.
  void positionAnswers() {
    QFETCH(int, botao);
    QFETCH(QString, resposta);
    QFETCH(QStringList, mensagens);
    auto e = estudio(letras(), {1, 2, 3, 4, 5});
    dialogs::ScopedResponder r([&](const dialogs::Request& q) {
      // The input prompt gets the case's answer, and any other box, such as the invalid-position
      // message, is closed with Ok.
      return q.kind == dialogs::Kind::Input ? dialogs::Answer{botao, resposta} : dialogs::Answer{dialogs::Ok, {}};
    });
    e->w->PopupMenu1Popup(e->b(4));
    e->w->AlterarPosio1->trigger();
    // Whatever the answer, neither the order nor the stored numbers change.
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
    // B is sounding first, so the test can see whether a confirmed delete stops it.
    QTest::mouseClick(e->b(1), Qt::LeftButton);
    QVERIFY(e->tocando(1));
    dialogs::ScopedResponder r([&](const dialogs::Request&) { return dialogs::Answer{resposta, {}}; });
    e->w->PopupMenu1Popup(e->b(1));
    e->w->ExcluirBoto1->trigger();
    QCOMPARE(r.asked().size(), 1);
    QCOMPARE(r.asked()[0].caption, QStringLiteral("Confirmação"));
    QCOMPARE(r.asked()[0].text, QStringLiteral("Deseja realmente excluir este botão?"));
    // The buttons are compared as a combination of flags: exactly Yes and No.
    QCOMPARE(r.asked()[0].buttons, dialogs::Yes | dialogs::No);
    if (resposta == dialogs::Yes) {
      QCOMPARE(ordem(*e), QStringLiteral("ACDE"));
      QVERIFY(e->ocioso());
      // The gap stays: the other order numbers are left as they were.
      QCOMPARE(::numeros(*e), (QList<qint64>{1, 3, 4, 5}));
    } else {
      QCOMPARE(ordem(*e), QStringLiteral("ABCDE"));
      // Answering No leaves B playing as well as in place.
      QVERIFY(e->tocando(1));
    }
  }

  // The click signal and the sound both come on the press. The release adds nothing. A press with
  // Ctrl held asks for a drag instead.
  void soundsOnThePress() {
    auto e = estudio(letras());
    QSignalSpy cliques(&e->q(), &board::TQuadroBotoes::botaoClicado);
    QTest::mousePress(e->b(2), Qt::LeftButton, {}, QPoint(10, 10));
    QCOMPARE(cliques.size(), 1);
    QVERIFY(e->tocando(2));
    QTest::mouseRelease(e->b(2), Qt::LeftButton, {}, QPoint(10, 10));
    // Still one after the release, so the release gives no second click.
    QCOMPARE(cliques.size(), 1);
    QVERIFY(e->tocando(2));
    // With Ctrl held the press starts a move, and nothing sounds.
    QSignalSpy arrastes(e->b(0), &TRSpeedButton::dragRequested);
    QTest::mousePress(e->b(0), Qt::LeftButton, Qt::ControlModifier, QPoint(10, 10));
    QTest::mouseRelease(e->b(0), Qt::LeftButton, Qt::ControlModifier, QPoint(10, 10));
    QCOMPARE(arrastes.size(), 1);
    QCOMPARE(cliques.size(), 1);
    // A never started, because the Ctrl press made no click.
    QVERIFY(!e->ativo(0));
  }

  // The gapped numbers check that a drag renumbers too.
  void dragMoves() {
    auto e = estudio(letras(), {10, 20, 35, 36, 90});
    auto* dados = new QMimeData;
    // The payload "0" is the index of the dragged button, A. It is dropped on D (index 3), so A
    // takes D's place and the board reads BCDAE.
    dados->setData(QStringLiteral("application/x-sonopaine-botao"), "0");
    soltar(e->b(3), dados);
    QCOMPARE(ordem(*e), QStringLiteral("BCDAE"));
    QCOMPARE(::numeros(*e), (QList<qint64>{1, 2, 3, 4, 5}));
    // The events only point at the data, so the test deletes it after the drop.
    delete dados;
  }

  // Files whose path a button could not keep as it is make no button; one
  // message names them, and the others are added.
  void droppedFilesThatCannotBeStored() {
    auto e = estudio({botao("Um", som("a440.wav"))});
    // The plain name is the one file expected to become a button.
    QVERIFY(writeTone(som("Manha.wav"), ToneKind::Wav, 500, 0.5));
    const QString polones = som(QString::fromUtf8("Zażółć jingiel.wav"));
    QVERIFY(writeTone(polones, ToneKind::Wav, 500, 0.5));
    // Over 250 characters deep in folders.
    QString pasta = dir_.path();
    // Each level adds '/' plus 30 letters, which is 31 characters. Nine levels add 279 characters
    // to the temporary folder's path.
    for (int i = 0; i < 9; ++i) pasta += '/' + QString(30, QChar('a' + i));
    QVERIFY(QDir().mkpath(pasta));
    const QString longo = pasta + "/profundo.wav";
    QVERIFY(writeTone(longo, ToneKind::Wav, 500, 0.5));
    auto* dados = new QMimeData;
    dados->setUrls({QUrl::fromLocalFile(polones), QUrl::fromLocalFile(som("Manha.wav")), QUrl::fromLocalFile(longo)});
    // With no function given, the responder answers with its default and only records what was
    // asked.
    dialogs::ScopedResponder r;
    soltar(e->q().Sonopaine->widget(), dados);
    delete dados;
    QCOMPARE(r.asked().size(), 1);
    const QStringList linhas = r.texts()[0].split('\n');
    QVERIFY2(linhas[0].startsWith(QString::fromUtf8("Estes arquivos não viraram botões")), qPrintable(linhas[0]));
    QCOMPARE(linhas.size(), 4);
    QCOMPARE(linhas[2], QString::fromUtf8("Zażółć jingiel.wav"));
    QCOMPARE(linhas[3], QStringLiteral("profundo.wav"));
    QCOMPARE(ordem(*e), QStringLiteral("UmManha"));
    // The count in the database confirms that only one row was added for the three files.
    QCOMPARE(Peer(e->f.databasePath(), kEmbeddedOnly).scalar("SELECT COUNT(*) FROM TB_SONOPAINE").toInteger(), 2);
  }

  // A board built with buttons that cannot work as stored tells so in one
  // box: a hotkey that is the stop-all key, and a file path stored cut or
  // with "?" whose file is not found (a file merely missing has its red
  // corner and no box). A rebuild of the same board says nothing again.
  void boardWithButtonsThatCannotWork() {
    // Test mode makes QStandardPaths point at test locations, so removing the settings file leaves
    // the user's real settings alone.
    QStandardPaths::setTestModeEnabled(true);
    QFile::remove(editors::ArquivoAjustes());  // the stop-all key is Esc
    BotaoDemo parar = botao("Parar", som("a440.wav"), "N", "Esc");
    // "/sons/" plus 244 'c's makes a 250-character path.
    BotaoDemo cortado{"Cortado", "/sons/" + QByteArray(244, 'c')};
    BotaoDemo trocado{"Trocado", text::toAnsi(QString::fromUtf8("/sons/Za?ó?? jingiel.wav"))};
    // Only Faltando's file is simply absent. The check at b(3) expects its corner mark, and the
    // expected box text does not list it.
    BotaoDemo faltando{"Faltando", "/sons/nada.wav"};
    // F5 is not the stop-all key, so ComF5 is not listed.
    BotaoDemo comF5 = botao("ComF5", som("a440.wav"), "N", "F5");
    dialogs::ScopedResponder r;
    auto e = estudio({parar, cortado, trocado, faltando, comF5});
    // The box can come after the board is built, so the test polls for up to 10000 ms.
    QTRY_COMPARE_WITH_TIMEOUT(r.asked().size(), 1, 10000);
    const QString esperado =
        QString::fromUtf8(
            "Estes botões têm como tecla de atalho a tecla de parar tudo deste terminal (Esc), que para tudo em vez "
            "de tocá-los. Escolha outra tecla para eles em \"Alterar Botão\":\n1 - Parar\n\n"
            "O caminho do arquivo destes botões foi gravado alterado (cortado, ou com \"?\" no lugar de caracteres "
            "que a base de dados não guarda) e o arquivo não é encontrado. Escolha o arquivo de novo em \"Alterar "
            "Botão\":\n2 - Cortado\n3 - Trocado");
    QCOMPARE(r.texts()[0], esperado);
    QVERIFY(e->b(3)->cornerMark());
    // The key stays the stop-all command's.
    QVERIFY(e->q().AL->action(0)->shortcut().isEmpty());
    // The rebuild checks the files again. The test waits for that check to finish, then lets
    // queued events run so a second box would have had time to show.
    QSignalSpy verificados(&e->q(), &board::TQuadroBotoes::arquivosVerificados);
    e->q().MontarBotoes();
    QVERIFY(verificados.wait(10000));
    QCoreApplication::processEvents();
    QCOMPARE(r.asked().size(), 1);
  }

  // The sibling product's database holds only the two tables and the
  // generators: a move renumbers with plain statements there, to the same
  // order the procedures give, by the menu and by a Ctrl+drag.
  void siblingDatabaseMoves_data() {
    // botao is the zero-based index of the moved button, and lugar is the target place. For
    // example, D (index 3) to place 2: ABCE with D at place 2 gives ADBCE. A drag drops on the
    // button now at lugar, so "B to first" drops on A.
    QTest::addColumn<bool>("arraste");
    QTest::addColumn<int>("botao");
    QTest::addColumn<int>("lugar");  // 1-based
    QTest::addColumn<QString>("esperado");
    for (bool arraste : {false, true}) {
      const char* como = arraste ? "drag" : "menu";
      QTest::addRow("%s: B to first", como) << arraste << 1 << 1 << "BACDE";
      QTest::addRow("%s: E to first", como) << arraste << 4 << 1 << "EABCD";
      QTest::addRow("%s: A to the middle", como) << arraste << 0 << 3 << "BCADE";
      QTest::addRow("%s: D to the middle", como) << arraste << 3 << 2 << "ADBCE";
      QTest::addRow("%s: B to last", como) << arraste << 1 << 5 << "ACDEB";
    }
    // These two cases run by menu only: a place equal to the button's own, and a place past the
    // end.
    QTest::newRow("menu: C to its own place") << false << 2 << 3 << "ABCDE";
    QTest::newRow("menu: A past the end") << false << 0 << 9 << "BCDEA";
  }
  void siblingDatabaseMoves() {
    QFETCH(bool, arraste);
    QFETCH(int, botao);
    QFETCH(int, lugar);
    QFETCH(QString, esperado);
    BoardFixture f;
    const QString irmao = f.folder.newDatabase("Kyreldb.fdb");
    {
      // The scope closes this connection before the application opens the same database.
      Peer p(irmao, kEmbeddedOnly);
      // As the sibling product's schema has it.
      p.exec("DROP PROCEDURE SP_ALTERA_ORDEM_SONOPAINE");
      p.exec("DROP PROCEDURE SP_REORDENAR_SONOPAINE");
      p.exec("DROP TABLE TB_CONFIGURACAO");
      p.exec("INSERT INTO TB_PERFILBOTOES VALUES (7, 'Irmao', 100)");
      const QList<int> numeros{10, 20, 35, 36, 90};
      for (int i = 0; i < 5; ++i)
        p.exec("INSERT INTO TB_SONOPAINE (BT_CODIGO, BT_DESCRICAO, BT_ARQUIVO, BT_LOOP, PBO_CODIGO, BT_ORDEM) VALUES (" +
               QByteArray::number(100 + i) + ", '" + QByteArray(1, char('A' + i)) + "', 'C:\\a.wav', 'N', 7, " +
               QByteArray::number(numeros[i]) + ")");
      // No SP_ procedures are left, so a move can only renumber with plain statements.
      QCOMPARE(p.scalar("SELECT COUNT(*) FROM RDB$PROCEDURES WHERE RDB$PROCEDURE_NAME STARTING 'SP_'").toInteger(), 0);
    }
    const QString servidor = serverName(irmao);
    // The ini points the main connection at the fixture's database and the second connection at
    // the sibling database through its server name.
    f.folder.writeIni("[BANCO]\r\nCAMINHO=" + text::toAnsi(f.databasePath()) +
                      "\r\nCONECTA_KYREL_PLAY=S\r\nCAMINHO_KYREL_PLAY=" + text::toAnsi(servidor) + "\r\n");
    dialogs::ScopedResponder r([&](const dialogs::Request&) {
      return dialogs::Answer{dialogs::Ok, QString::number(lugar)};
    });
    TDM& dm = f.start();
    QVERIFY(dm.DB_KyrelPlay->connected());
    auto w = app::criarJanelaPrincipal(dm, dm.folder());
    w->resize(1000, 600);
    w->show();
    QCoreApplication::processEvents();
    board::TQuadroBotoes& q = *w->quadro();
    auto captions = [&q] {
      QString s;
      for (const auto& b : q.Botoes) s += b->caption();
      return s;
    };
    QCOMPARE(captions(), QStringLiteral("ABCDE"));
    // The fixture reports no ordering procedures here, which is the case the plain statements
    // cover.
    QVERIFY(!dm.ProcedimentosOrdem());
    if (arraste) {
      auto* dados = new QMimeData;
      dados->setData(QStringLiteral("application/x-sonopaine-botao"), QByteArray::number(botao));
      soltar(q.Botoes[lugar - 1], dados);
      delete dados;
    } else {
      w->PopupMenu1Popup(q.Botoes[botao]);
      w->AlterarPosio1->trigger();
    }
    QCOMPARE(captions(), esperado);
    // The menu shows only its prompt, and a drag asks nothing.
    QCOMPARE(r.texts().size(), arraste ? 0 : 1);  // the prompt, nothing else
    // The board's connection is closed before the rows are read back through the server.
    dm.DB_KyrelPlay->close();
    Peer p(servidor);
    QString gravada;
    QList<qint64> ordens;
    for (const auto& row : p.rows("SELECT BT_DESCRICAO, BT_ORDEM FROM TB_SONOPAINE ORDER BY BT_ORDEM, BT_CODIGO")) {
      // Captions are single ASCII letters, so reading them as Latin-1 is enough.
      gravada += QString::fromLatin1(row[0].toBytes());
      ordens << row[1].toInteger();
    }
    QCOMPARE(gravada, esperado);
    QCOMPARE(ordens, (QList<qint64>{1, 2, 3, 4, 5}));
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
    // No box at all, not even for the missing file.
    QVERIFY(r.asked().isEmpty());
    // The caption is the file name without its extension, so "sino.mp3" shows as "sino".
    QCOMPARE(ordem(*e), QStringLiteral("UmManhasino"));
    Peer peer(e->f.databasePath(), kEmbeddedOnly);
    const auto rows = peer.rows(
        "SELECT BT_ARQUIVO, BT_LOOP, BT_TIPO, BT_ARQUIVOICONE, BT_INDEXICONE FROM TB_SONOPAINE ORDER BY BT_CODIGO");
    QCOMPARE(rows.size(), 3);
    // The path is stored in the local 8-bit encoding, which is why the
    // droppedFilesThatCannotBeStored files fail to be kept.
    QCOMPARE(rows[2][0].toBytes(), som("sino.mp3").toLocal8Bit());
    QCOMPARE(rows[2][1].toBytes(), QByteArray("N"));
    QCOMPARE(rows[2][2].toBytes(), QByteArray("E"));
    // The icon of a dropped file points at icones.dll in the fixture's folder.
    QCOMPARE(rows[2][3].toBytes(), QDir(e->f.path()).filePath("icones.dll").toLocal8Bit());
    QCOMPARE(rows[2][4].toInteger(), 105);
    // The new button plays at once, with no rebuild.
    QTest::mouseClick(e->b(2), Qt::LeftButton);
    QVERIFY(e->tocando(2));
  }
};

QTEST_MAIN(TestComandos)
#include "tst_comandos.moc"
