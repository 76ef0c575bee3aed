#pragma once
// The data module: the one owner of the database connections, their
// transactions and the datasets every window works on. Created once at
// start-up by the composition root and handed to whoever needs it;
// DataModuleCreate reads BaseKyrel.ini beside the executable, connects, and
// opens the profile list and the configuration row.

#include <QHash>
#include <QObject>
#include <QString>

#include "data/EsperaBanco.h"
#include "platform/firebird/FbDatabase.h"
#include "platform/firebird/FbEventListener.h"
#include "platform/firebird/FbDataset.h"
#include "platform/firebird/FbStoredProc.h"
#include "platform/firebird/FbTransaction.h"
#include "platform/skin/SkinData.h"

class TDM : public QObject {
  Q_OBJECT
 public:
  // `folder` is where BaseKyrel.ini and the built-in database layout are
  // looked for: the executable's folder in the program.
  explicit TDM(const QString& folder, QObject* parent = nullptr);
  ~TDM() override;

  // The longest any request waits for a database server, connecting
  // included; past it the request gives up with the connection's message
  // ("Não foi possível Conectar com a Base de Dados").
  static constexpr int kLimiteEsperaMs = 5000;

  void DataModuleCreate();

  // Whether a request is waiting for one of the databases, and what waits
  // for it to be over: whatever would ask a database from a timer, a
  // hotkey, the network or the operator's input goes through it.
  TEsperaBanco& espera() const { return *espera_; }

  // Rules wired to the datasets' events.
  void Q_PerfilBotoesAfterPost(sono::fb::FbDataset& ds);
  void Q_SonopaineAfterPost(sono::fb::FbDataset& ds);
  void Q_SonopaineAfterInsert(sono::fb::FbDataset& ds);
  void TB_ConfiguracaoAfterPost(sono::fb::FbDataset& ds);
  void TB_ConfiguracaoAfterCancel(sono::fb::FbDataset& ds);

  // Saves the configuration row as the options window edited it: only the
  // columns that window edits are written (the update's version and the
  // installation's identifier are left as the database has them), and the
  // row is committed at once, in a transaction of its own, so no terminal
  // holds it past its save. The row then holds what the database holds
  // and is in edit again. When the save fails nothing is kept locked and
  // the row stays in edit with the values typed; the error is raised (see
  // ConfiguracaoEmUso).
  void GravarConfiguracao();
  // Reads the configuration row again, as another terminal or an update
  // may have changed it, unless it holds something not yet saved or the
  // database is not connected (nothing is connected for it). A failure
  // leaves the row as it was.
  void RelerConfiguracao();
  // The save failed because another terminal was saving the same row and
  // did not let go of it in time: the operator may simply save again.
  static bool ConfiguracaoEmUso(const std::exception& e);
  // How long a save of the configuration row waits for another terminal's
  // save of it, in seconds (well within kLimiteEsperaMs).
  static constexpr int kEsperaConfiguracaoS = 2;

  // Whether the database that holds the buttons has the two ordering
  // procedures. The sibling product's database has none; moves there are
  // done with plain statements (data/OrdemBotoes.h). Asked once per
  // connection: a database reached again is asked again.
  bool ProcedimentosOrdem();

  // Terminals sharing a database on a server hear of each other's changes:
  // every commit of written work on the buttons' and profiles' connection
  // posts kEventoQuadro, one of the configuration row kEventoConfiguracao,
  // in the same transaction; a listener of this module (its own connection
  // and thread) hears them. A database opened by the embedded engine has
  // one terminal only: nothing is posted and nobody listens.
  static inline const QByteArray kEventoQuadro = QByteArrayLiteral("SONOPAINE_QUADRO");
  static inline const QByteArray kEventoConfiguracao = QByteArrayLiteral("SONOPAINE_CONFIGURACAO");
  // Whether `connection` names a database on a server ("host:path",
  // "host/port:path"; a drive letter's colon does not count).
  static bool NoServidor(const QString& connection);
  // The listeners are registered and waiting (false without any).
  bool OuvindoOutrosTerminais() const;
  bool TemOuvintes() const { return !ouvintes_.isEmpty(); }

  const QString& folder() const { return folder_; }
  static QString iniFileName() { return QStringLiteral("BaseKyrel.ini"); }
  QString iniPath() const;

  sono::fb::FbDatabase* DB_Audio;
  sono::fb::FbTransaction* Trans_Audio;
  sono::fb::FbDatabase* DB_KyrelPlay;
  sono::fb::FbTransaction* Trans_KyrelPlay;
  sono::fb::FbDataset* Q_PerfilBotoes;
  sono::fb::FbDataSource* DS_PerfilBotoes;
  sono::fb::FbDataset* Q_Sonopaine;
  sono::fb::FbDataSource* DS_Sonopaine;
  sono::fb::FbTable* TB_Configuracao;
  // The configuration row's own transaction on DB_Audio: it lives from a
  // save's write to that save's commit, never longer.
  sono::fb::FbTransaction* Trans_Configuracao;
  sono::fb::FbDataSource* DS_Configuracao;
  sono::fb::FbStoredProc SP_AlteraOrdemSonopaine;
  sono::fb::FbStoredProc SP_ReordenarSonopaine;
  // The skin of every window; active from the start, with no skin file.
  sono::skin::TSkinData* sd1;

  QString ConectaKyrelPlay;
  QString CaminhoBotoesKyrelPlay;
  QString ServidorKyrelPlay;
  // Base address of the update server (section ATUALIZACAO, key SERVIDOR).
  QString ServidorAtualizacao;

 signals:
  // Profiles or buttons were changed (by another terminal, or by this one:
  // whoever follows compares with what it shows), or a listener's lost
  // connection was made again, so anything may have changed.
  void quadroAlterado();
  // The configuration row was saved by some terminal.
  void configuracaoAlterada();
  // All listeners registered (for the first time).
  void ouvindo();

 private:
  void setUpComponents();
  // Posting on commit and the listeners, for the databases connected now.
  void OuvirOutrosTerminais();
  void ouvir(sono::fb::FbDatabase* db, const QStringList& eventos);
  static void reopen(sono::fb::FbDataset* ds);
  void bindButtonsTo(sono::fb::FbDatabase* db, sono::fb::FbTransaction* tra);
  void applyAndCommit(sono::fb::FbDataset& ds);
  void applyDeleteAndCommit(sono::fb::FbDataset& ds, void (TDM::*afterPost)(sono::fb::FbDataset&));
  QString folder_;
  TEsperaBanco* espera_;
  QHash<const sono::fb::FbDatabase*, bool> procedimentosOrdem_;
  QList<sono::fb::FbEventListener*> ouvintes_;
};
