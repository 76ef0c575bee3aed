// Rows as values: a button, a profile and the configuration row read from
// their records, changed, written back and saved come back as they went to
// another terminal; and every column of the three tables is carried by its
// row type.

#include <QtTest>
#include <limits>
#include <optional>

#include "data/DM_Sonopaine.h"
#include "data/LinhaBotao.h"
#include "data/LinhaConfiguracao.h"
#include "data/LinhaPerfil.h"
#include "platform/text/CodePage.h"
#include "platform/widgets/Dialogs.h"
#include "support/data/TestDatabase.h"

using namespace sono;
using test::Peer;
using test::TestFolder;

Q_DECLARE_METATYPE(std::optional<int>)

namespace {

// A terminal on `database`: its installation folder and its data module.
struct Terminal {
  explicit Terminal(const QString& database) {
    folder.writeIni("[BANCO]\r\nCAMINHO=" + text::toAnsi(database) + "\r\n");
    dm = std::make_unique<TDM>(folder.path());
    dm->DataModuleCreate();
    // The buttons open with the board; here, by hand.
    if (!dm->Q_Sonopaine->active()) dm->Q_Sonopaine->open();
  }
  TestFolder folder;
  std::unique_ptr<TDM> dm;
};

// A database whose profile, button and configuration row have every
// column filled.
QString bancoCompleto(const TestFolder& f) {
  const QString db = f.newDatabase();
  Peer p(db, test::kEmbeddedOnly);
  p.exec("INSERT INTO TB_PERFILBOTOES (PBO_CODIGO, PBO_DESCRICAO, PBO_TAMANHO) VALUES (1, 'Manha', 100)");
  p.exec(
      "INSERT INTO TB_SONOPAINE (BT_CODIGO, BT_ARQUIVO, BT_DESCRICAO, BT_LOOP, BT_ATALHO, VIN_CODIGO, PBO_CODIGO, "
      "BT_TIPO, BT_ARQUIVOICONE, BT_INDEXICONE, BT_ORDEM) VALUES (1, 'C:\\Sons\\vinheta.wav', 'Vinheta', 'S', "
      "'Ctrl+A', 3, 1, 'E', 'C:\\Kyrel\\icones.dll', 105, 1)");
  p.exec("UPDATE TB_CONFIGURACAO SET CFG_IDIOMA = 'English', CFG_GUID = '{0A1B}', CFG_VERSAO = '2.0'");
  return db;
}

// The columns of the current record of `ds` that a row read from it and
// written back over an emptied record does not bring back.
template <typename Ler, typename Gravar>
QStringList naoCarregados(fb::FbDataset& ds, Ler ler, Gravar gravar) {
  ds.edit();
  if (ds.fieldCount() == 0) return {QStringLiteral("(no columns)")};
  QList<fb::FbValue> antes;
  for (int i = 0; i < ds.fieldCount(); ++i) antes << ds.field(i).value();
  const auto linha = ler(ds);
  for (int i = 0; i < ds.fieldCount(); ++i) ds.field(i).clear();
  gravar(ds, linha);
  QStringList faltam;
  for (int i = 0; i < ds.fieldCount(); ++i)
    if (antes[i].isNull() || !(ds.field(i).value() == antes[i])) faltam << ds.field(i).name();
  ds.cancel();
  return faltam;
}

}  // namespace

class TstLinhas : public QObject {
  Q_OBJECT
 private slots:
  // Every column of the tables as the schema makes them. A column is
  // carried when it survives being emptied and written back from the row;
  // none is left out on purpose.
  void cadaColunaCarregada() {
    TestFolder dados;
    Terminal t(bancoCompleto(dados));
    dialogs::ScopedResponder r;
    TDM& dm = *t.dm;
    QCOMPARE(dm.Q_PerfilBotoes->recordCount(), 1);
    QCOMPARE(dm.Q_Sonopaine->recordCount(), 1);
    // Named when they fail: the columns the row type does not carry.
    const QStringList perfil = naoCarregados(*dm.Q_PerfilBotoes, data::lerLinhaPerfil, data::gravarLinhaPerfil);
    QVERIFY2(perfil.isEmpty(), qPrintable(perfil.join(QLatin1Char(' '))));
    const QStringList botao = naoCarregados(*dm.Q_Sonopaine, data::lerLinhaBotao, data::gravarLinhaBotao);
    QVERIFY2(botao.isEmpty(), qPrintable(botao.join(QLatin1Char(' '))));
    const QStringList configuracao =
        naoCarregados(*dm.TB_Configuracao, data::lerLinhaConfiguracao, data::gravarLinhaConfiguracao);
    QVERIFY2(configuracao.isEmpty(), qPrintable(configuracao.join(QLatin1Char(' '))));
    // The snapshot of the board reads the same row.
    const std::vector<data::TLinhaBotao> botoes = data::lerBotoes(*dm.Q_Sonopaine);
    QCOMPARE(botoes.size(), size_t(1));
    QVERIFY(botoes[0] == data::lerLinhaBotao(*dm.Q_Sonopaine));
    QCOMPARE(botoes[0].descricao, QStringLiteral("Vinheta"));
    QVERIFY(botoes[0].vinheta == std::optional<int>(3));
    QVERIFY(r.asked().isEmpty());
  }

  void idaEVolta_data() {
    QTest::addColumn<QString>("texto");  // descriptions, names, paths
    QTest::addColumn<QString>("atalho");
    QTest::addColumn<std::optional<int>>("numero");
    const int maior = std::numeric_limits<int>::max();
    const int menor = std::numeric_limits<int>::min();
    QTest::newRow("acentos") << QString::fromUtf8("Vinheta Ação — São João") << QStringLiteral("Ctrl+Shift+F5")
                             << std::optional<int>(7);
    QTest::newRow("vazios e nulos") << QString() << QString() << std::optional<int>();
    QTest::newRow("zero e negativo") << QStringLiteral("x") << QStringLiteral("F1") << std::optional<int>(-1);
    QTest::newRow("limites") << QString(45, QChar(0xC7)) << QStringLiteral("Shift+Ctrl+Alt+Backspace")
                             << std::optional<int>(maior);
    QTest::newRow("menor inteiro") << QString::fromUtf8("ÿ") << QStringLiteral("^a") << std::optional<int>(menor);
  }
  // Changed as values, written back and saved the way the windows save,
  // then read by another terminal: the same rows.
  void idaEVolta() {
    QFETCH(QString, texto);
    QFETCH(QString, atalho);
    QFETCH(std::optional<int>, numero);
    TestFolder dados;
    const QString db = bancoCompleto(dados);
    Terminal a(db);
    dialogs::ScopedResponder r;
    TDM& dm = *a.dm;

    fb::FbDataset* perfis = dm.Q_PerfilBotoes;
    perfis->edit();
    data::TLinhaPerfil perfil = data::lerLinhaPerfil(*perfis);
    perfil.descricao = texto;
    perfil.tamanho = numero;
    data::gravarLinhaPerfil(*perfis, perfil);
    perfis->post();

    fb::FbDataset* botoes = dm.Q_Sonopaine;
    botoes->edit();
    data::TLinhaBotao botao = data::lerLinhaBotao(*botoes);
    botao.arquivo = texto.isEmpty() ? QString() : QStringLiteral("C:\\Sons\\") + texto + QStringLiteral(".wav");
    if (texto.size() == 45) botao.arquivo = QString(250, QChar(0xE9));
    botao.descricao = texto;
    botao.loop = texto.isEmpty() ? QString() : QStringLiteral("N");
    botao.atalho = atalho;
    botao.vinheta = numero;
    botao.tipo = texto.isEmpty() ? QString() : QStringLiteral("E");
    botao.arquivoIcone = texto;
    botao.indiceIcone = numero;
    botao.ordem = numero;
    data::gravarLinhaBotao(*botoes, botao);
    botoes->post();

    fb::FbTable* cfg = dm.TB_Configuracao;
    cfg->edit();
    data::TLinhaConfiguracao configuracao = data::lerLinhaConfiguracao(*cfg);
    configuracao.skin = texto;
    configuracao.idioma = texto;
    configuracao.placa = numero;
    configuracao.buffers = numero;
    data::gravarLinhaConfiguracao(*cfg, configuracao);
    dm.GravarConfiguracao();
    QVERIFY(r.asked().isEmpty());

    // Read back here, and by a terminal that comes afterwards.
    QVERIFY(data::lerLinhaConfiguracao(*cfg) == configuracao);
    Terminal b(db);
    QVERIFY(data::lerLinhaPerfil(*b.dm->Q_PerfilBotoes) == perfil);
    const std::vector<data::TLinhaBotao> lidos = data::lerBotoes(*b.dm->Q_Sonopaine);
    QCOMPARE(lidos.size(), size_t(1));
    QCOMPARE(lidos[0].descricao, botao.descricao);
    QCOMPARE(lidos[0].arquivo, botao.arquivo);
    QCOMPARE(lidos[0].atalho, botao.atalho);
    QVERIFY(lidos[0].ordem == botao.ordem);
    QVERIFY(lidos[0] == botao);
    const data::TLinhaConfiguracao lida = data::lerLinhaConfiguracao(*b.dm->TB_Configuracao);
    QCOMPARE(lida.skin, texto);
    QVERIFY(lida.placa == numero);
    QCOMPARE(lida.guid, QStringLiteral("{0A1B}"));
    QCOMPARE(lida.versao, QStringLiteral("2.0"));
    QVERIFY(lida == configuracao);
    // Written back unchanged, a row touches nothing.
    fb::FbDataset* outros = b.dm->Q_Sonopaine;
    outros->edit();
    data::gravarLinhaBotao(*outros, data::lerLinhaBotao(*outros));
    QVERIFY(!outros->modified());
    outros->cancel();
  }
};

QTEST_MAIN(TstLinhas)
#include "tst_linhas.moc"
