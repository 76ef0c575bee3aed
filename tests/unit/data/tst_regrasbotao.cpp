// Rules of a button's row without a database: whether a text fits a text
// column as it is, which stored paths cannot be what was chosen, and the
// board order after a move.

#include <QtTest>

#include "data/OrdemBotoes.h"
#include "data/TextoArmazenavel.h"

using namespace sono;
using data::ProblemaTexto;

// Registers ProblemaTexto so it can serve as a data column and be read with QFETCH.
Q_DECLARE_METATYPE(data::ProblemaTexto)

class TstRegrasBotao : public QObject {
  Q_OBJECT
 private slots:
  // Each row analyses texto against a 250-character column; tamanho counts characters, not UTF-16
  // units or encoded bytes.
  void textInAColumn_data() {
    QTest::addColumn<QString>("texto");
    QTest::addColumn<int>("codePage");
    QTest::addColumn<ProblemaTexto>("problema");
    QTest::addColumn<QString>("invalidos");
    QTest::addColumn<int>("tamanho");
    // "/sons/a.wav" is 11 characters.
    QTest::newRow("fits") << "/sons/a.wav" << 1252 << ProblemaTexto::Nenhum << "" << 11;
    // The limit is inclusive: 250 characters still fit, 251 are Longo.
    QTest::newRow("250 exactly") << QString(250, 'a') << 1252 << ProblemaTexto::Nenhum << "" << 250;
    QTest::newRow("251") << QString(251, 'a') << 1252 << ProblemaTexto::Longo << "" << 251;
    QTest::newRow("3,894") << QString(3894, 'a') << 1252 << ProblemaTexto::Longo << "" << 3894;
    QTest::newRow("Portuguese in 1252") << QString::fromUtf8("/sons/Ação é já.wav") << 1252 << ProblemaTexto::Nenhum
                                        << "" << 19;
    // Code page 1252 holds ó but not ż, ł or ć, so invalidos lists those three in the order they
    // appear, and the same text has no problem under 1250.
    QTest::newRow("Polish in 1252") << QString::fromUtf8("/sons/Zażółć jingiel.wav") << 1252
                                    << ProblemaTexto::Caracteres << QString::fromUtf8("żłć") << 24;
    QTest::newRow("Polish in 1250") << QString::fromUtf8("/sons/Zażółć jingiel.wav") << 1250 << ProblemaTexto::Nenhum
                                    << "" << 24;
    // The emoji is a surrogate pair yet counts once: 6 for /sons/, 1, and 4 for .wav make 11, and
    // invalidos holds the whole character.
    QTest::newRow("outside the plane") << QString::fromUtf8("/sons/\U0001F3B5.wav") << 1252
                                       << ProblemaTexto::Caracteres << QString::fromUtf8("\U0001F3B5") << 11;
    // When both problems apply Caracteres is reported, while tamanho still counts all 301
    // characters.
    QTest::newRow("characters win over length")
        << QString::fromUtf8("ż") + QString(300, 'a') << 1252 << ProblemaTexto::Caracteres << QString::fromUtf8("ż")
        << 301;
  }
  void textInAColumn() {
    QFETCH(QString, texto);
    QFETCH(int, codePage);
    QFETCH(ProblemaTexto, problema);
    QFETCH(QString, invalidos);
    QFETCH(int, tamanho);
    const data::AnaliseTexto a = data::analisarTexto(texto, 250, codePage);
    QCOMPARE(a.problema, problema);
    QCOMPARE(a.invalidos, invalidos);
    QCOMPARE(a.tamanho, tamanho);
    // maximo echoes the limit passed in.
    QCOMPARE(a.maximo, 250);
  }

  // A stored path with '?' may hold characters that were replaced, and one filling the 250
  // characters may have been cut, so both count as possibly changed; 249 characters do not.
  void storedPathChanged_data() {
    QTest::addColumn<QString>("caminho");
    QTest::addColumn<bool>("alterado");
    QTest::newRow("ordinary") << "C:\\Audio\\vinheta.wav" << false;
    QTest::newRow("question marks") << "C:\\Audio\\Za?ó?? jingiel.wav" << true;
    QTest::newRow("filling the column") << QString(250, 'c') << true;
    QTest::newRow("one short of it") << QString(249, 'c') << false;
  }
  void storedPathChanged() {
    QFETCH(QString, caminho);
    QFETCH(bool, alterado);
    QCOMPARE(data::caminhoPossivelmenteAlterado(caminho), alterado);
  }

  // Places are 1-based over {10, 11, 12, 13, 14}: moving 10 to place 3 takes it out, leaving {11,
  // 12, 13, 14}, and puts it at index 2, giving {11, 12, 10, 13, 14}.
  void orderAfterAMove_data() {
    QTest::addColumn<int>("codigo");
    QTest::addColumn<int>("lugar");
    QTest::addColumn<QList<int>>("ordem");
    QTest::newRow("to the first") << 12 << 1 << QList<int>{12, 10, 11, 13, 14};
    QTest::newRow("to the middle") << 10 << 3 << QList<int>{11, 12, 10, 13, 14};
    QTest::newRow("to the last") << 11 << 5 << QList<int>{10, 12, 13, 14, 11};
    // A place past the end puts the button last.
    QTest::newRow("past the end") << 10 << 99 << QList<int>{11, 12, 13, 14, 10};
    QTest::newRow("its own place") << 12 << 3 << QList<int>{10, 11, 12, 13, 14};
    // An unknown code and place 0 both leave the order as it was.
    QTest::newRow("not on the board") << 99 << 1 << QList<int>{10, 11, 12, 13, 14};
    QTest::newRow("place 0") << 12 << 0 << QList<int>{10, 11, 12, 13, 14};
  }
  void orderAfterAMove() {
    QFETCH(int, codigo);
    QFETCH(int, lugar);
    QFETCH(QList<int>, ordem);
    QCOMPARE(data::ordemAposMover({10, 11, 12, 13, 14}, codigo, lugar), ordem);
  }
};

QTEST_GUILESS_MAIN(TstRegrasBotao)
#include "tst_regrasbotao.moc"
