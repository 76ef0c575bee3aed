// The remote trigger's request line and the button it names; the as-run
// log's fields.

#include <QtTest>

#include "aovivo/PedidoTocar.h"
#include "aovivo/RegistroExibicao.h"

using namespace sono;
using namespace sono::aovivo;

// Each slot named with _data fills a table that QtTest runs the slot of the same name over, once
// per row.
class TestPedidoTocar : public QObject {
  Q_OBJECT
 private slots:
  // Round trip: MontarPedido builds the request from an argument and LerPedido must read back the
  // lido column, trimmed of surrounding blanks.
  void idaEVolta_data() {
    QTest::addColumn<QString>("argumento");
    QTest::addColumn<QString>("lido");
    QTest::newRow("a place") << "12"
                             << "12";
    QTest::newRow("a description with accents") << "Vinheta de abertura ção"
                                                << "Vinheta de abertura ção";
    // A line break inside the argument comes back as a single space.
    QTest::newRow("a line break inside") << "Um\nDois"
                                         << "Um Dois";
    QTest::newRow("blanks around") << "  7 "
                                   << "7";
  }
  void idaEVolta() {
    QFETCH(QString, argumento);
    QFETCH(QString, lido);
    QString a, erro;
    QVERIFY(LerPedido(MontarPedido(argumento), a, erro));
    QCOMPARE(a, lido);
  }

  // Every row here must be refused: LerPedido returns false, fills erro and leaves the argument
  // empty.
  void pedidosRuins_data() {
    QTest::addColumn<QByteArray>("linha");
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("another command") << QByteArray("APAGAR 1\n");
    QTest::newRow("no button") << QByteArray("TOCAR   \n");
    QTest::newRow("not UTF-8") << QByteArray("TOCAR \xff\xfe\n");
    // The explicit length keeps the embedded NUL and the bytes after it; the char* constructor
    // alone would stop at the NUL.
    QTest::newRow("a NUL inside") << QByteArray("TOCAR 1\0 2\n", 12);
    // "TOCAR " plus kMaxPedido characters plus the newline comes to kMaxPedido + 7 bytes.
    QTest::newRow("too long") << QByteArray("TOCAR ") + QByteArray(kMaxPedido, 'x') + "\n";
  }
  void pedidosRuins() {
    QFETCH(QByteArray, linha);
    QString a, erro;
    QVERIFY(!LerPedido(linha, a, erro));
    QVERIFY(!erro.isEmpty());
    QVERIFY(a.isEmpty());
  }

  // LocalizarBotao maps a 1-based place or a description onto an index into the three buttons
  // given below, so "1" gives 0 and "3" gives 2. Place 0, place 4 and an overflowing number each
  // give -1.
  void botao_data() {
    QTest::addColumn<QString>("argumento");
    QTest::addColumn<int>("indice");
    QTest::newRow("first place") << "1" << 0;
    QTest::newRow("last place") << "3" << 2;
    QTest::newRow("place 0") << "0" << -1;
    QTest::newRow("past the end") << "4" << -1;
    QTest::newRow("huge number") << "99999999999999" << -1;
    // Descriptions match in any case and with blanks trimmed, so "trilha" finds "Trilha" at index
    // 1.
    QTest::newRow("description, any case") << "trilha" << 1;
    QTest::newRow("description with blanks") << " Vinheta " << 0;
    // "2024" finds nothing, not even the button whose description ends in 2024.
    QTest::newRow("a description that looks like a number") << "2024" << -1;
    QTest::newRow("unknown") << "Outro" << -1;
  }
  void botao() {
    QFETCH(QString, argumento);
    QFETCH(int, indice);
    QString erro;
    QCOMPARE(LocalizarBotao(argumento, {"Vinheta", "Trilha", "Abertura 2024"}, erro), indice);
    // erro is filled exactly when no button is found.
    QCOMPARE(erro.isEmpty(), indice >= 0);
  }

  // A start event gives nine fields, with the last three left empty. For the end event, 3723004 ms
  // is 1 h, 2 min, 3 s and 4 ms, so it prints as "01:02:03.004", and the gain of -7.46 prints with
  // one decimal as "-7.5".
  void camposDeExibicao() {
    playback::TEventoExibicao e;
    e.quando = QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7, 89));
    e.perfil = "Manhã";
    e.botao = "Vinheta";
    e.arquivo = "/sons/v.wav";
    QCOMPARE(TRegistroExibicao::campos(e, "estudio1"),
             (QStringList{"2026-03-04 05:06:07.089", "inicio", "estudio1", "Manhã", "Vinheta", "/sons/v.wav", "", "",
                          ""}));
    e.inicio = false;
    e.duracaoMs = 3723004;
    e.termino = playback::TTermino::Reconstrucao;
    e.ganhoDb = -7.46;  // under a loudness target
    QCOMPARE(TRegistroExibicao::campos(e, "estudio1"),
             (QStringList{"2026-03-04 05:06:07.089", "fim", "estudio1", "Manhã", "Vinheta", "/sons/v.wav",
                          "01:02:03.004", "reconstrucao", "-7.5"}));
    QCOMPARE(TRegistroExibicao::cabecalho().last(), QStringLiteral("ganho_db"));
    QCOMPARE(QFileInfo(TRegistroExibicao::arquivoDoDia("/x", QDate(2026, 3, 4))).fileName(),
             QStringLiteral("Sonopaine-exibicao-2026-03-04.csv"));
  }
};

QTEST_GUILESS_MAIN(TestPedidoTocar)
#include "tst_pedidotocar.moc"
