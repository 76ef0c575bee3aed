// What waits for the database to be free. A request of a watched connection
// waits, on the loopback server, for a row another connection holds locked;
// while it waits the event loop runs, and what runs then puts work off, asks
// the database and has input judged. Once the other connection lets go the
// request ends, and what was put off runs.

#include <QContextMenuEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPushButton>
#include <QtTest>

#include "data/EsperaBanco.h"
#include "platform/firebird/FbError.h"
#include "support/data/TestDatabase.h"

using namespace sono;
using namespace sono::test;

class TstEsperaBanco : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase() {
    banco_ = serverName(pasta_.newDatabase());
    Peer(banco_).exec("INSERT INTO TB_PERFILBOTOES (PBO_CODIGO, PBO_DESCRICAO, PBO_TAMANHO) VALUES (1, 'Um', 100)");
  }

  void trabalhoAdiadoEEntradaDuranteAEspera() {
    // The connection waited on, set up as the data module's are (bounded,
    // events flowing), with a transaction that waits for locks.
    fb::FbDatabase db;
    fb::FbTransaction tra;
    db.setDatabaseName(banco_);
    db.setParams(data::connectionParams());
    db.setSqlDialect(data::kSqlDialect);
    db.setCallTimeout(30000);
    db.setKeepEventsFlowing(true);
    db.setDefaultTransaction(&tra);
    tra.setDefaultDatabase(&db);
    tra.setParams({QStringLiteral("read_committed"), QStringLiteral("rec_version"), QStringLiteral("wait"),
                   QStringLiteral("lock_timeout=20")});
    db.open();

    TEsperaBanco espera;
    espera.vigiar(&db);
    // Another that watches nothing: the connection's own refusal is all it
    // learns of the wait.
    TEsperaBanco cega;

    QWidget janela;
    auto* tocar = new QPushButton(&janela);
    auto* lista = new QLineEdit(&janela);
    espera.setAlvoPermitido([tocar](const QObject* alvo) { return alvo == tocar; });

    // Free: work runs at once.
    QObject contexto;
    int ja = 0;
    espera.quandoLivre(&contexto, [&] { ++ja; });
    QCOMPARE(ja, 1);

    Peer outro(banco_);
    {
      fb::FbStatement trava(outro.db, outro.tra, "UPDATE TB_PERFILBOTOES SET PBO_TAMANHO = 50 WHERE PBO_CODIGO = 1");
      trava.execute();
    }

    bool ocupado = false, tocarEntra = false, listaEntra = true, menuEntra = true, pinturaEntra = false;
    bool lidoJa = true, lidoCegoJa = true;
    int montagens = 0, avulsos = 0, mortos = 0, leituras = 0, leiturasCegas = 0, duranteEspera = -1;
    bool livreAoMontar = false;
    int sinais = 0;
    connect(&espera, &TEsperaBanco::livre, this, [&] { ++sinais; });
    auto ler = [&db, &tra](int& contador) {
      fb::FbStatement st(db, tra, "SELECT COUNT(*) FROM TB_PERFILBOTOES");
      st.execute();
      contador += static_cast<int>(st.rows().first().value(0).toInteger());
    };
    QTimer::singleShot(0, this, [&] {
      ocupado = espera.ocupado();
      // The same kind of work, asked for three times, runs once.
      for (int i = 0; i < 3; ++i)
        espera.quandoLivre(&contexto, QStringLiteral("montar"), [&] {
          ++montagens;
          livreAoMontar = !espera.ocupado();
        });
      // Work of no kind runs as often as it was given.
      espera.quandoLivre(&contexto, [&] { ++avulsos; });
      espera.quandoLivre(&contexto, [&] { ++avulsos; });
      // Work whose context is gone by then never runs.
      auto* morto = new QObject;
      espera.quandoLivre(morto, [&] { ++mortos; });
      delete morto;
      // A read is put off rather than refused, whether the wait is known or
      // only met on the connection.
      lidoJa = espera.executarOuAdiar(&contexto, QStringLiteral("ler"), [&] { ler(leituras); });
      lidoCegoJa = cega.executarOuAdiar(&contexto, QStringLiteral("ler"), [&] { ler(leiturasCegas); });
      duranteEspera = montagens + avulsos + mortos + leituras + leiturasCegas;

      QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), QPointF(5, 5), Qt::LeftButton, Qt::LeftButton, {});
      tocarEntra = !espera.entradaRetida(tocar, &press);
      listaEntra = !espera.entradaRetida(lista, &press);
      QContextMenuEvent menu(QContextMenuEvent::Mouse, QPoint(5, 5), QPoint(5, 5));
      menuEntra = !espera.entradaRetida(tocar, &menu);
      QPaintEvent pintura(QRect(0, 0, 5, 5));
      pinturaEntra = !espera.entradaRetida(lista, &pintura);

      outro.tra.rollback();
    });

    fb::FbStatement espera1(db, tra, "UPDATE TB_PERFILBOTOES SET PBO_DESCRICAO = 'Dois' WHERE PBO_CODIGO = 1");
    espera1.execute();
    tra.commit();

    QVERIFY(ocupado);
    QCOMPARE(duranteEspera, 0);
    QVERIFY(!lidoJa);
    QVERIFY(!lidoCegoJa);
    QVERIFY(tocarEntra);
    QVERIFY(!listaEntra);
    QVERIFY(!menuEntra);
    QVERIFY(pinturaEntra);

    QTRY_COMPARE(espera.adiados(), 0);
    QTRY_COMPARE(cega.adiados(), 0);
    QVERIFY(sinais >= 1);
    QCOMPARE(montagens, 1);
    QVERIFY(livreAoMontar);
    QCOMPARE(avulsos, 2);
    QCOMPARE(mortos, 0);
    QCOMPARE(leituras, 1);
    QCOMPARE(leiturasCegas, 1);
    // Nothing runs twice.
    QCoreApplication::processEvents();
    QCOMPARE(montagens + avulsos + leituras + leiturasCegas, 5);
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), QPointF(5, 5), Qt::LeftButton, Qt::LeftButton, {});
    QVERIFY(!espera.entradaRetida(lista, &press));
    QCOMPARE(ja, 1);
    db.close();
  }

 private:
  TestFolder pasta_;
  QString banco_;
};

QTEST_MAIN(TstEsperaBanco)
#include "tst_esperabanco.moc"
