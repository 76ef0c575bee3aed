// The configuration row as terminals share it: a save is committed at once
// and holds nothing afterwards (the update's script and other terminals go
// on), it writes only the options, so the version and identifier an update
// wrote survive it, and a save held up by another terminal's says so and
// keeps what was typed.

#include <QtTest>

#include "data/DM_Sonopaine.h"
#include "platform/firebird/FbError.h"
#include "platform/firebird/FbScript.h"
#include "platform/text/CodePage.h"
#include "platform/widgets/Dialogs.h"
#include "support/data/TestDatabase.h"

using namespace sono;
using fb::DatasetState;
using test::Peer;
using test::TestFolder;

namespace {

// A terminal: its own installation folder whose BaseKyrel.ini names
// `database`, and its data module.
struct Terminal {
  explicit Terminal(const QString& database) {
    folder.writeIni("[BANCO]\r\nCAMINHO=" + text::toAnsi(database) + "\r\n");
    dm = std::make_unique<TDM>(folder.path());
    dm->DataModuleCreate();
  }
  // The options window's save: what it edits, then the save.
  void gravar(const QByteArray& skin, int buffers) {
    fb::FbTable* t = dm->TB_Configuracao;
    t->edit();
    t->fieldByName("CFG_SKIN").setString(QString::fromLatin1(skin));
    t->fieldByName("CFG_BUFFERSSONOPAINE").setInteger(buffers);
    dm->GravarConfiguracao();
  }
  TestFolder folder;
  std::unique_ptr<TDM> dm;
};

// The connection string of a new database: embedded or through the server
// the test script starts.
QString banco(const TestFolder& f, bool servidor) {
  const QString path = f.newDatabase();
  return servidor ? test::serverName(path) : path;
}

QString config(bool servidor) { return servidor ? QString() : test::kEmbeddedOnly; }

}  // namespace

class TstConfiguracao : public QObject {
  Q_OBJECT
 private slots:
  void where_data() {
    QTest::addColumn<bool>("servidor");
    QTest::newRow("embedded") << false;
    QTest::newRow("server") << true;
  }

  // The update's script, run as the update runs it (the project's script
  // executor, its own connection), right after the options were saved: it
  // is not held by the row. Its connection is bounded, so a row still held
  // fails the test instead of hanging it.
  void updateScriptAfterSave_data() { where_data(); }
  void updateScriptAfterSave() {
    QFETCH(bool, servidor);
    TestFolder dados;
    const QString db = banco(dados, servidor);
    Terminal a(db);
    dialogs::ScopedResponder r;
    a.gravar("Azul", 40);
    QVERIFY(!a.dm->Trans_Configuracao->inTransaction());
    QCOMPARE(a.dm->TB_Configuracao->state(), DatasetState::Edit);

    fb::FbDatabase conexao;
    fb::FbTransaction tra;
    conexao.setDatabaseName(db);
    conexao.setParams(data::connectionParams());
    conexao.setSqlDialect(data::kSqlDialect);
    conexao.setConfig(config(servidor));
    conexao.setCallTimeout(TDM::kLimiteEsperaMs);
    tra.setDefaultDatabase(&conexao);
    conexao.open();
    fb::FbScript script(conexao, tra);
    script.setScript("UPDATE TB_CONFIGURACAO SET CFG_VERSAO = '2.0';\nCOMMIT;\n");
    QVERIFY(script.execute());
    conexao.close();

    Peer terceiro(db, config(servidor));
    const auto linha = terceiro.rows("SELECT CFG_SKIN, CFG_BUFFERSSONOPAINE, CFG_VERSAO FROM TB_CONFIGURACAO");
    QCOMPARE(linha.size(), 1);
    QCOMPARE(linha[0][0].toBytes(), QByteArray("Azul"));
    QCOMPARE(linha[0][1].toInteger(), 40);
    QCOMPARE(linha[0][2].toBytes(), QByteArray("2.0"));
    QVERIFY(r.asked().isEmpty());
  }

  // Two terminals on one server database save in turn: neither waits for
  // the other, each save is committed as it is made, and a save over what
  // the other terminal saved since this one read the row is refused rather
  // than overwriting it.
  void twoTerminalsSave() {
    TestFolder dados;
    const QString db = banco(dados, true);
    Terminal a(db);
    Terminal b(db);
    Peer terceiro(db);
    dialogs::ScopedResponder r;
    a.gravar("Azul", 20);
    QCOMPARE(terceiro.scalar("SELECT CFG_SKIN FROM TB_CONFIGURACAO").toBytes(), QByteArray("Azul"));
    // B read the row before A saved.
    bool recusada = false;
    try {
      b.gravar("Preto", 30);
    } catch (const fb::FbConflict&) {
      recusada = true;
    }
    QVERIFY(recusada);
    QCOMPARE(terceiro.scalar("SELECT CFG_SKIN FROM TB_CONFIGURACAO").toBytes(), QByteArray("Azul"));
    QCOMPARE(terceiro.scalar("SELECT CFG_BUFFERSSONOPAINE FROM TB_CONFIGURACAO").toInteger(), 20);
    QVERIFY(!b.dm->Trans_Configuracao->inTransaction());
    // B's operator keeps their values: saved over what A saved, knowingly.
    fb::FbTable* t = b.dm->TB_Configuracao;
    QCOMPARE(t->fieldByName("CFG_SKIN").asString(), QStringLiteral("Preto"));
    t->takeAsRead(t->currentRowInDatabase());
    b.dm->Trans_Configuracao->commit();
    b.dm->GravarConfiguracao();
    QCOMPARE(terceiro.scalar("SELECT CFG_SKIN FROM TB_CONFIGURACAO").toBytes(), QByteArray("Preto"));
    QCOMPARE(terceiro.scalar("SELECT CFG_BUFFERSSONOPAINE FROM TB_CONFIGURACAO").toInteger(), 30);
    // A's options window, opened now, shows what B saved.
    QCOMPARE(a.dm->TB_Configuracao->fieldByName("CFG_SKIN").asString(), QStringLiteral("Azul"));
    a.dm->RelerConfiguracao();
    QCOMPARE(a.dm->TB_Configuracao->fieldByName("CFG_SKIN").asString(), QStringLiteral("Preto"));
    QCOMPARE(a.dm->TB_Configuracao->fieldByName("CFG_BUFFERSSONOPAINE").asInteger(), 30);
    a.gravar("Areia", 50);
    QCOMPARE(terceiro.scalar("SELECT CFG_SKIN FROM TB_CONFIGURACAO").toBytes(), QByteArray("Areia"));
    QVERIFY(!a.dm->Trans_Configuracao->inTransaction());
    QVERIFY(!b.dm->Trans_Configuracao->inTransaction());
    // Nothing holds the row now: a writer that does not wait gets it.
    terceiro.exec("UPDATE TB_CONFIGURACAO SET CFG_IDIOMA = 'x'");
    QVERIFY(r.asked().isEmpty());
  }

  // What an update and the server wrote while the terminal ran is not put
  // back by its next save; the terminal then holds it too.
  void versionAndIdentifierSurviveASave_data() { where_data(); }
  void versionAndIdentifierSurviveASave() {
    QFETCH(bool, servidor);
    TestFolder dados;
    const QString db = banco(dados, servidor);
    Peer(db, config(servidor)).exec("UPDATE TB_CONFIGURACAO SET CFG_VERSAO = '1.0', CFG_GUID = 'G-VELHO'");
    Terminal a(db);
    QCOMPARE(a.dm->TB_Configuracao->fieldByName("CFG_VERSAO").asString(), QStringLiteral("1.0"));
    Peer(db, config(servidor)).exec("UPDATE TB_CONFIGURACAO SET CFG_VERSAO = '2.0', CFG_GUID = 'G-NOVO'");
    a.gravar("Azul", 10);
    Peer terceiro(db, config(servidor));
    const auto linha = terceiro.rows("SELECT CFG_VERSAO, CFG_GUID, CFG_SKIN FROM TB_CONFIGURACAO");
    QCOMPARE(linha[0][0].toBytes(), QByteArray("2.0"));
    QCOMPARE(linha[0][1].toBytes(), QByteArray("G-NOVO"));
    QCOMPARE(linha[0][2].toBytes(), QByteArray("Azul"));
    QCOMPARE(a.dm->TB_Configuracao->fieldByName("CFG_VERSAO").asString(), QStringLiteral("2.0"));
    QCOMPARE(a.dm->TB_Configuracao->fieldByName("CFG_GUID").asString(), QStringLiteral("G-NOVO"));
  }

  // Another terminal's save that has not let go of the row (held here by a
  // connection that wrote it and did not commit): the save gives up after
  // its wait as "in use", holds nothing, and keeps the values in edit; once
  // the row is free the same save goes through.
  void saveHeldUpByAnother() {
    TestFolder dados;
    const QString db = banco(dados, true);
    Terminal a(db);
    Peer outro(db);
    {
      fb::FbStatement u(outro.db, outro.tra, "UPDATE TB_CONFIGURACAO SET CFG_SKIN = 'Outro'");
      u.execute();
    }
    bool emUso = false;
    try {
      a.gravar("Azul", 60);
    } catch (const std::exception& e) {
      emUso = TDM::ConfiguracaoEmUso(e);
      QVERIFY2(emUso, e.what());
    }
    QVERIFY(emUso);
    QVERIFY(!a.dm->Trans_Configuracao->inTransaction());
    fb::FbTable* t = a.dm->TB_Configuracao;
    QCOMPARE(t->state(), DatasetState::Edit);
    QCOMPARE(t->fieldByName("CFG_SKIN").asString(), QStringLiteral("Azul"));
    QCOMPARE(t->fieldByName("CFG_BUFFERSSONOPAINE").asInteger(), 60);
    outro.tra.commit();
    // The other writer's change is now committed: saving again would
    // overwrite it unseen, so it is refused until the operator has seen it.
    bool conflito = false;
    try {
      a.dm->GravarConfiguracao();
    } catch (const fb::FbConflict&) {
      conflito = true;
    }
    QVERIFY(conflito);
    QCOMPARE(t->fieldByName("CFG_SKIN").asString(), QStringLiteral("Azul"));
    t->takeAsRead(t->currentRowInDatabase());
    a.dm->Trans_Configuracao->commit();
    a.dm->GravarConfiguracao();
    Peer terceiro(db);
    QCOMPARE(terceiro.scalar("SELECT CFG_SKIN FROM TB_CONFIGURACAO").toBytes(), QByteArray("Azul"));
    QCOMPARE(terceiro.scalar("SELECT CFG_BUFFERSSONOPAINE FROM TB_CONFIGURACAO").toInteger(), 60);
  }

  // Only a lost connection or a held row are told apart.
  void inUseIsOnlyAHeldRow() {
    QVERIFY(TDM::ConfiguracaoEmUso(fb::FbError("deadlock", -913, {335544336L, 335544451L})));
    QVERIFY(TDM::ConfiguracaoEmUso(fb::FbError("lock time-out", -901, {335544510L})));
    QVERIFY(!TDM::ConfiguracaoEmUso(fb::FbError("violation of PRIMARY or UNIQUE KEY", -803, {335544665L})));
    QVERIFY(!TDM::ConfiguracaoEmUso(fb::FbConnectionError("gone", "gone", {335544336L})));
    QVERIFY(!TDM::ConfiguracaoEmUso(std::runtime_error("other")));
  }
};

QTEST_GUILESS_MAIN(TstConfiguracao)
#include "tst_configuracao.moc"
