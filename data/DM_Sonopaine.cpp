#include "data/DM_Sonopaine.h"

#include <QDir>
#include <QFileInfo>

#include "data/ConnectionString.h"
#include "data/Credentials.h"
#include "data/OrdemBotoes.h"
#include "platform/firebird/FbError.h"
#include "platform/firebird/FbStatement.h"
#include "platform/ini/IniFile.h"
#include "platform/text/CodePage.h"
#include "platform/widgets/Dialogs.h"

using namespace sono;
using fb::FbDataset;

namespace {

const QStringList kTransactionParams = {QStringLiteral("read_committed"), QStringLiteral("rec_version"),
                                        QStringLiteral("nowait")};

QString builtInOwnDatabase(const QString& folder) {
  return QDir(folder).filePath(QStringLiteral("kyreldb/SONOPAINEDB.FDB"));
}

QString builtInSiblingDatabase(const QString& folder) {
  return QDir(folder).absoluteFilePath(QStringLiteral("../Kyrel Play/kyreldb/Kyreldb.fdb"));
}

void setUpConnection(fb::FbDatabase* db, fb::FbTransaction* tra, const QString& name, const QString& semConexao) {
  db->setDatabaseName(name);
  db->setParams(data::connectionParams());
  db->setLoginPrompt(false);
  db->setSqlDialect(data::kSqlDialect);
  // A server that is down, stopped or out of reach never holds the board:
  // every request is bounded, and while it waits the windows paint and the
  // board plays.
  db->setCallTimeout(TDM::kLimiteEsperaMs);
  db->setKeepEventsFlowing(true);
  db->setConnectionLostMessage(semConexao);
  db->setDefaultTransaction(tra);
  tra->setDefaultDatabase(db);
  tra->setParams(kTransactionParams);
  tra->setDefaultAction(fb::FbTransaction::Action::Commit);
}

}  // namespace

TDM::TDM(const QString& folder, QObject* parent)
    : QObject(parent),
      DB_Audio(new fb::FbDatabase(this)),
      Trans_Audio(new fb::FbTransaction(this)),
      DB_KyrelPlay(new fb::FbDatabase(this)),
      Trans_KyrelPlay(new fb::FbTransaction(this)),
      Q_PerfilBotoes(new FbDataset(this)),
      DS_PerfilBotoes(new fb::FbDataSource(Q_PerfilBotoes, this)),
      Q_Sonopaine(new FbDataset(this)),
      DS_Sonopaine(new fb::FbDataSource(Q_Sonopaine, this)),
      TB_Configuracao(new fb::FbTable(this)),
      Trans_Configuracao(new fb::FbTransaction(this)),
      DS_Configuracao(new fb::FbDataSource(TB_Configuracao, this)),
      sd1(new sono::skin::TSkinData(this)),
      folder_(folder),
      espera_(new TEsperaBanco(this)) {
  setUpComponents();
  sd1->setActive(true);
  for (fb::FbDatabase* db : {DB_Audio, DB_KyrelPlay}) {
    espera_->vigiar(db);
    connect(db, &fb::FbDatabase::connectionChanged, this, [this, db] { procedimentosOrdem_.remove(db); });
  }
}

TDM::~TDM() {
  // The listeners first: they hold connections of their own.
  qDeleteAll(std::exchange(ouvintes_, {}));
  // Datasets first, then the connections: closing commits the open work.
  Q_Sonopaine->close();
  Q_PerfilBotoes->close();
  TB_Configuracao->close();
  DB_KyrelPlay->close();
  DB_Audio->close();
}

QString TDM::iniPath() const { return QDir(folder_).filePath(iniFileName()); }

void TDM::setUpComponents() {
  setUpConnection(DB_Audio, Trans_Audio, builtInOwnDatabase(folder_),
                  QStringLiteral("Não foi possível Conectar com a Base de Dados"));
  setUpConnection(DB_KyrelPlay, Trans_KyrelPlay, builtInSiblingDatabase(folder_),
                  QStringLiteral("Não foi possível Conectar com a Base de Dados do Kyrel Play"));

  Q_PerfilBotoes->setDatabase(DB_Audio);
  Q_PerfilBotoes->setTransaction(Trans_Audio);
  Q_PerfilBotoes->setSql(QByteArray("SELECT * FROM TB_PERFILBOTOES"));
  Q_PerfilBotoes->setCachedUpdates(true);
  Q_PerfilBotoes->setGeneratorField({QStringLiteral("PBO_CODIGO"), QStringLiteral("GEN_PERFILBOTOES"), 1});
  Q_PerfilBotoes->setUpdateSql({
      "select PBO_CODIGO, PBO_DESCRICAO, PBO_TAMANHO from TB_PERFILBOTOES where PBO_CODIGO = :PBO_CODIGO",
      // Written only over the row as this terminal read it (see
      // setRefuseStaleChanges): another terminal's save is never overwritten
      // unseen.
      "update TB_PERFILBOTOES set PBO_CODIGO = :PBO_CODIGO, PBO_DESCRICAO = :PBO_DESCRICAO, "
      "PBO_TAMANHO = :PBO_TAMANHO where PBO_CODIGO = :OLD_PBO_CODIGO "
      "and PBO_DESCRICAO is not distinct from :OLD_PBO_DESCRICAO and PBO_TAMANHO is not distinct from :OLD_PBO_TAMANHO",
      "insert into TB_PERFILBOTOES (PBO_CODIGO, PBO_DESCRICAO, PBO_TAMANHO) "
      "values (:PBO_CODIGO, :PBO_DESCRICAO, :PBO_TAMANHO)",
      "delete from TB_PERFILBOTOES where PBO_CODIGO = :OLD_PBO_CODIGO",
  });
  Q_PerfilBotoes->setRefuseStaleChanges(true);
  Q_PerfilBotoes->afterPost = [this](FbDataset& ds) { Q_PerfilBotoesAfterPost(ds); };
  Q_PerfilBotoes->afterDelete = [this](FbDataset& ds) { applyDeleteAndCommit(ds, &TDM::Q_PerfilBotoesAfterPost); };

  Q_Sonopaine->setDatabase(DB_Audio);
  Q_Sonopaine->setTransaction(Trans_Audio);
  Q_Sonopaine->setSql(QStringList{QStringLiteral("SELECT * FROM TB_SONOPAINE"),
                                  QStringLiteral("WHERE PBO_CODIGO = :PBO_CODIGO"),
                                  QStringLiteral("ORDER BY BT_ORDEM, BT_CODIGO")});
  Q_Sonopaine->setParam(QStringLiteral("PBO_CODIGO"), fb::FbValue());
  Q_Sonopaine->setDataSource(DS_PerfilBotoes);
  Q_Sonopaine->setCachedUpdates(true);
  Q_Sonopaine->setGeneratorField({QStringLiteral("BT_CODIGO"), QStringLiteral("GEN_SONOPAINE"), 1});
  Q_Sonopaine->setUpdateSql({
      "select BT_CODIGO, BT_ARQUIVO, BT_DESCRICAO, BT_LOOP, BT_ATALHO, VIN_CODIGO, PBO_CODIGO, BT_TIPO, "
      "BT_ARQUIVOICONE, BT_INDEXICONE, BT_ORDEM from TB_SONOPAINE where BT_CODIGO = :BT_CODIGO",
      "update TB_SONOPAINE set BT_CODIGO = :BT_CODIGO, BT_ARQUIVO = :BT_ARQUIVO, BT_DESCRICAO = :BT_DESCRICAO, "
      "BT_LOOP = :BT_LOOP, BT_ATALHO = :BT_ATALHO, VIN_CODIGO = :VIN_CODIGO, PBO_CODIGO = :PBO_CODIGO, "
      "BT_TIPO = :BT_TIPO, BT_ARQUIVOICONE = :BT_ARQUIVOICONE, BT_INDEXICONE = :BT_INDEXICONE, "
      "BT_ORDEM = :BT_ORDEM where BT_CODIGO = :OLD_BT_CODIGO and BT_ARQUIVO is not distinct from :OLD_BT_ARQUIVO "
      "and BT_DESCRICAO is not distinct from :OLD_BT_DESCRICAO and BT_LOOP is not distinct from :OLD_BT_LOOP "
      "and BT_ATALHO is not distinct from :OLD_BT_ATALHO and VIN_CODIGO is not distinct from :OLD_VIN_CODIGO "
      "and PBO_CODIGO is not distinct from :OLD_PBO_CODIGO and BT_TIPO is not distinct from :OLD_BT_TIPO "
      "and BT_ARQUIVOICONE is not distinct from :OLD_BT_ARQUIVOICONE "
      "and BT_INDEXICONE is not distinct from :OLD_BT_INDEXICONE and BT_ORDEM is not distinct from :OLD_BT_ORDEM",
      "insert into TB_SONOPAINE (BT_CODIGO, BT_ARQUIVO, BT_DESCRICAO, BT_LOOP, BT_ATALHO, VIN_CODIGO, PBO_CODIGO, "
      "BT_TIPO, BT_ARQUIVOICONE, BT_INDEXICONE, BT_ORDEM) values (:BT_CODIGO, :BT_ARQUIVO, :BT_DESCRICAO, "
      ":BT_LOOP, :BT_ATALHO, :VIN_CODIGO, :PBO_CODIGO, :BT_TIPO, :BT_ARQUIVOICONE, :BT_INDEXICONE, :BT_ORDEM)",
      "delete from TB_SONOPAINE where BT_CODIGO = :OLD_BT_CODIGO",
  });
  Q_Sonopaine->setRefuseStaleChanges(true);
  Q_Sonopaine->afterPost = [this](FbDataset& ds) { Q_SonopaineAfterPost(ds); };
  Q_Sonopaine->afterDelete = [this](FbDataset& ds) { applyDeleteAndCommit(ds, &TDM::Q_SonopaineAfterPost); };
  Q_Sonopaine->afterInsert = [this](FbDataset& ds) { Q_SonopaineAfterInsert(ds); };

  // The configuration row is shared by every terminal and written by the
  // update's script: a save writes only what the options window edits and
  // is committed on its own at once (TB_ConfiguracaoAfterPost). A save that
  // meets another terminal's save still running waits a moment for it.
  Trans_Configuracao->setDefaultDatabase(DB_Audio);
  Trans_Configuracao->setParams({QStringLiteral("read_committed"), QStringLiteral("rec_version"),
                                 QStringLiteral("wait"),
                                 QStringLiteral("lock_timeout=%1").arg(kEsperaConfiguracaoS)});
  Trans_Configuracao->setDefaultAction(fb::FbTransaction::Action::Rollback);
  TB_Configuracao->setDatabase(DB_Audio);
  TB_Configuracao->setTransaction(Trans_Configuracao);
  TB_Configuracao->setTableName(QStringLiteral("TB_CONFIGURACAO"));
  TB_Configuracao->setCachedUpdates(false);
  TB_Configuracao->setUpdateSql({
      "select CFG_CODIGO, CFG_SKIN, CFG_IDIOMA, CFG_PLACASONOPAINE, CFG_BUFFERSSONOPAINE, CFG_GUID, CFG_VERSAO, "
      "RDB$DB_KEY as IBX_INTERNAL_DBKEY from TB_CONFIGURACAO where CFG_CODIGO = :CFG_CODIGO",
      "update TB_CONFIGURACAO set CFG_SKIN = :CFG_SKIN, CFG_IDIOMA = :CFG_IDIOMA, "
      "CFG_PLACASONOPAINE = :CFG_PLACASONOPAINE, CFG_BUFFERSSONOPAINE = :CFG_BUFFERSSONOPAINE "
      "where CFG_CODIGO = :OLD_CFG_CODIGO and CFG_SKIN is not distinct from :OLD_CFG_SKIN "
      "and CFG_IDIOMA is not distinct from :OLD_CFG_IDIOMA "
      "and CFG_PLACASONOPAINE is not distinct from :OLD_CFG_PLACASONOPAINE "
      "and CFG_BUFFERSSONOPAINE is not distinct from :OLD_CFG_BUFFERSSONOPAINE",
      // A row another terminal (or the update) made meanwhile is not made
      // twice: it takes this terminal's options and keeps the rest.
      "update or insert into TB_CONFIGURACAO (CFG_CODIGO, CFG_SKIN, CFG_IDIOMA, CFG_PLACASONOPAINE, "
      "CFG_BUFFERSSONOPAINE) values (:CFG_CODIGO, :CFG_SKIN, :CFG_IDIOMA, :CFG_PLACASONOPAINE, "
      ":CFG_BUFFERSSONOPAINE) matching (CFG_CODIGO)",
      "delete from TB_CONFIGURACAO where CFG_CODIGO = :OLD_CFG_CODIGO",
  });
  TB_Configuracao->setRefuseStaleChanges(true);
  TB_Configuracao->afterPost = [this](FbDataset& ds) { TB_ConfiguracaoAfterPost(ds); };
  TB_Configuracao->afterCancel = [this](FbDataset& ds) { TB_ConfiguracaoAfterCancel(ds); };

  SP_AlteraOrdemSonopaine.setDatabase(DB_Audio);
  SP_AlteraOrdemSonopaine.setTransaction(Trans_Audio);
  SP_AlteraOrdemSonopaine.setStoredProcName(QStringLiteral("SP_ALTERA_ORDEM_SONOPAINE"));
  SP_ReordenarSonopaine.setDatabase(DB_Audio);
  SP_ReordenarSonopaine.setTransaction(Trans_Audio);
  SP_ReordenarSonopaine.setStoredProcName(QStringLiteral("SP_REORDENAR_SONOPAINE"));
}

void TDM::reopen(FbDataset* ds) {
  ds->close();
  ds->open();
  ds->fetchAll();
  ds->first();
}

void TDM::DataModuleCreate() {
  const QString ini = iniPath();
  if (!QFileInfo::exists(ini)) return;

  const std::optional<ini::IniFile> file = ini::IniFile::load(ini);
  const ini::IniFile values = file.value_or(ini::IniFile());
  auto read = [&](const char* key) { return values.text("BANCO", key); };
  const QString caminho = read("CAMINHO");
  ConectaKyrelPlay = read("CONECTA_KYREL_PLAY");
  const QString caminhoKyrelPlay = read("CAMINHO_KYREL_PLAY");
  CaminhoBotoesKyrelPlay = read("CAMINHO_BOTOES_KYREL_PLAY");
  ServidorAtualizacao = values.text("ATUALIZACAO", "SERVIDOR").trimmed();

  try {
    DB_Audio->setDatabaseName(caminho);
    DB_Audio->open();
  } catch (const fb::FbError& e) {
    qWarning("Connecting %s: %s", qUtf8Printable(caminho), qUtf8Printable(e.message()));
    dialogs::showMessage(QStringLiteral("Não foi possível Conectar com a Base de Dados"));
  }

  if (DB_Audio->connected()) {
    // A database without the tables is as good as none: the message says so
    // and the datasets stay closed.
    try {
      reopen(Q_PerfilBotoes);
      reopen(TB_Configuracao);
      // Read; nothing is kept open on the row.
      Trans_Configuracao->commit();
    } catch (const fb::FbError& e) {
      qWarning("Opening the profiles and configuration: %s", qUtf8Printable(e.message()));
      Q_PerfilBotoes->close();
      TB_Configuracao->close();
      dialogs::showMessage(QStringLiteral("Não foi possível Conectar com a Base de Dados"));
    }
  }

  if (ConectaKyrelPlay == QLatin1String("S")) {
    try {
      DB_KyrelPlay->close();
      DB_KyrelPlay->setDatabaseName(caminhoKyrelPlay);
      DB_KyrelPlay->open();
      ServidorKyrelPlay = data::serverPart(caminhoKyrelPlay);
    } catch (const fb::FbError& e) {
      qWarning("Connecting %s: %s", qUtf8Printable(caminhoKyrelPlay), qUtf8Printable(e.message()));
      dialogs::showMessage(QStringLiteral("Não foi possível Conectar com a Base de Dados do Kyrel Play"));
    }
    if (DB_KyrelPlay->connected()) {
      bindButtonsTo(DB_KyrelPlay, Trans_KyrelPlay);
      try {
        reopen(Q_PerfilBotoes);
      } catch (const fb::FbError& e) {
        // A sibling database without the profile table is treated like one
        // that cannot be reached: profiles and buttons stay on our own.
        qWarning("Opening the sibling profiles: %s", qUtf8Printable(e.message()));
        bindButtonsTo(DB_Audio, Trans_Audio);
        DB_KyrelPlay->close();
        ServidorKyrelPlay.clear();
        dialogs::showMessage(QStringLiteral("Não foi possível Conectar com a Base de Dados do Kyrel Play"));
        if (DB_Audio->connected()) {
          try {
            reopen(Q_PerfilBotoes);
          } catch (const fb::FbError&) {
            Q_PerfilBotoes->close();
          }
        }
      }
    }
  }
  OuvirOutrosTerminais();
}

bool TDM::NoServidor(const QString& connection) {
  const qsizetype colon = connection.indexOf(':');
  return colon > 1;
}

bool TDM::OuvindoOutrosTerminais() const {
  if (ouvintes_.isEmpty()) return false;
  for (const fb::FbEventListener* o : ouvintes_)
    if (!o->listening()) return false;
  return true;
}

void TDM::OuvirOutrosTerminais() {
  fb::FbDatabase* botoes = Q_Sonopaine->database();
  const QStringList quadro{QString::fromLatin1(kEventoQuadro)};
  const QStringList configuracao{QString::fromLatin1(kEventoConfiguracao)};
  if (DB_Audio->connected() && NoServidor(DB_Audio->databaseName())) {
    if (botoes == DB_Audio) Trans_Audio->setEventsOnCommit({kEventoQuadro});
    Trans_Configuracao->setEventsOnCommit({kEventoConfiguracao});
    ouvir(DB_Audio, botoes == DB_Audio ? quadro + configuracao : configuracao);
  }
  if (botoes == DB_KyrelPlay && DB_KyrelPlay->connected() && NoServidor(DB_KyrelPlay->databaseName())) {
    Trans_KyrelPlay->setEventsOnCommit({kEventoQuadro});
    ouvir(DB_KyrelPlay, quadro);
  }
}

void TDM::ouvir(fb::FbDatabase* db, const QStringList& eventos) {
  fb::FbEventListener::Connection c;
  c.databaseName = db->databaseName();
  c.user = db->userName();
  c.password = db->password();
  c.dialect = db->sqlDialect();
  c.connectTimeoutS = kLimiteEsperaMs / 1000;
  auto* o = new fb::FbEventListener(c, eventos, this);
  const QString quadro = QString::fromLatin1(kEventoQuadro);
  const QString configuracao = QString::fromLatin1(kEventoConfiguracao);
  // UI thread (queued from the listener's).
  connect(o, &fb::FbEventListener::posted, this, [this, quadro, configuracao](const QStringList& nomes) {
    if (nomes.contains(configuracao)) emit configuracaoAlterada();
    if (nomes.contains(quadro)) emit quadroAlterado();
  });
  connect(o, &fb::FbEventListener::reconnected, this, [this] {
    emit configuracaoAlterada();
    emit quadroAlterado();
  });
  connect(o, &fb::FbEventListener::ready, this, [this] {
    if (OuvindoOutrosTerminais()) emit ouvindo();
  });
  ouvintes_.append(o);
  o->start();
}

void TDM::bindButtonsTo(fb::FbDatabase* db, fb::FbTransaction* tra) {
  Q_Sonopaine->close();
  Q_Sonopaine->setDatabase(db);
  Q_Sonopaine->setTransaction(tra);
  Q_PerfilBotoes->close();
  Q_PerfilBotoes->setDatabase(db);
  Q_PerfilBotoes->setTransaction(tra);
  // The procedures reorder the buttons shown, so they go where the buttons
  // are: on our own database they would touch nothing the board shows.
  for (fb::FbStoredProc* sp : {&SP_AlteraOrdemSonopaine, &SP_ReordenarSonopaine}) {
    sp->setDatabase(db);
    sp->setTransaction(tra);
  }
}

void TDM::applyAndCommit(FbDataset& ds) {
  // The commit belongs to the unit: a change whose commit did not go
  // through (the connection died under it) stays pending and is reported,
  // never counted as saved.
  ds.applyUpdatesAndCommit();
}

void TDM::applyDeleteAndCommit(FbDataset& ds, void (TDM::*afterPost)(FbDataset&)) {
  try {
    (this->*afterPost)(ds);
  } catch (...) {
    // A delete that cannot be committed is undone here too: the row comes
    // back in place, so the list and the board, which still show it, go on
    // matching the dataset row for row.
    ds.cancelUpdates();
    throw;
  }
}

bool TDM::ProcedimentosOrdem() {
  fb::FbDatabase* db = Q_Sonopaine->database();
  if (!db) return false;
  if (!db->connected()) db->open();
  const auto it = procedimentosOrdem_.constFind(db);
  if (it != procedimentosOrdem_.constEnd()) return *it;
  const bool tem = data::temProcedimentosOrdem(*db);
  procedimentosOrdem_.insert(db, tem);
  return tem;
}

void TDM::Q_PerfilBotoesAfterPost(FbDataset& ds) { applyAndCommit(ds); }

void TDM::Q_SonopaineAfterPost(FbDataset& ds) { applyAndCommit(ds); }

void TDM::Q_SonopaineAfterInsert(FbDataset& ds) {
  fb::FbDatabase* db = ds.database();
  fb::FbStatement q(*db, *db->defaultTransaction(), "SELECT MAX(COALESCE(Bt_Ordem, 0)) + 1 FROM Tb_Sonopaine");
  q.execute();
  const fb::FbValue v = q.rows().isEmpty() ? fb::FbValue() : q.rows().first().value(0);
  ds.fieldByName(QStringLiteral("BT_ORDEM")).setInteger(static_cast<int>(v.toInteger()));
}

void TDM::TB_ConfiguracaoAfterPost(FbDataset& ds) {
  // Something was written: it is committed now, not with whatever happens
  // to commit next. Until then another terminal's save, and the update's
  // script, would wait on the row.
  if (Trans_Configuracao->inTransaction()) {
    try {
      Trans_Configuracao->commit();
    } catch (...) {
      // Not saved: the row goes back into edit with what was typed, so the
      // operator can save it again.
      try {
        Trans_Configuracao->rollback();
      } catch (const fb::FbError&) {
        // Gone with the connection; nothing is held.
      }
      TB_ConfiguracaoAfterCancel(ds);
      throw;
    }
    // The columns this terminal does not write (the version an update
    // left, the identifier) are read back as the database has them now.
    try {
      ds.refreshRecord();
      Trans_Configuracao->commit();
    } catch (const fb::FbError& e) {
      qWarning("Reading the configuration row back: %s", qUtf8Printable(e.message()));
      try {
        Trans_Configuracao->rollback();
      } catch (const fb::FbError&) {
      }
    }
  }
  TB_ConfiguracaoAfterCancel(ds);
}

void TDM::GravarConfiguracao() {
  try {
    TB_Configuracao->post();
  } catch (...) {
    // The write was refused (another terminal's save held the row past the
    // wait, or the database is gone): nothing stays locked, and the row
    // keeps its values in edit (a failed post leaves them there).
    try {
      Trans_Configuracao->rollback();
    } catch (const fb::FbError&) {
    }
    throw;
  }
}

void TDM::RelerConfiguracao() {
  fb::FbTable* t = TB_Configuracao;
  if (!t->active() || t->isEmpty() || !DB_Audio->connected() || t->modified() ||
      t->state() == fb::DatasetState::Insert)
    return;
  try {
    t->refreshRecord();
    Trans_Configuracao->commit();
  } catch (const fb::FbError& e) {
    qWarning("Reading the configuration row again: %s", qUtf8Printable(e.message()));
    try {
      Trans_Configuracao->rollback();
    } catch (const fb::FbError&) {
    }
  }
}

bool TDM::ConfiguracaoEmUso(const std::exception& e) {
  const auto* fe = dynamic_cast<const fb::FbError*>(&e);
  return fe && !dynamic_cast<const fb::FbConnectionError*>(&e) && fe->rowHeldByAnother();
}

void TDM::TB_ConfiguracaoAfterCancel(FbDataset& ds) {
  if (ds.isEmpty())
    ds.append();
  else
    ds.edit();
  // Set only when it is not 1 already: a row merely put back into edit has
  // nothing to write.
  fb::FbField codigo = ds.fieldByName(QStringLiteral("CFG_CODIGO"));
  if (codigo.isNull() || codigo.asInteger() != 1) codigo.setInteger(1);
}
