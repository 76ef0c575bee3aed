/*
 * Sets up the failure log. It picks a folder beside an embedded database, or else the per-user
 * data folder, and creates a line writer owned by the main window whose backlog the top bar
 * follows. It then installs two callbacks, one for playback failures and one for statements an
 * update script skips. Both share one CSV log through a shared pointer, which keeps the log alive
 * after registrarFalhas returns.
 */
#include "aovivo/RegistroFalhas.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <memory>

#include "board/U_Sonopaine.h"
#include "data/ConnectionString.h"
#include "data/DM_Sonopaine.h"
#include "data/LinhaPerfil.h"
#include "platform/files/RegistroCsv.h"
#include "update/InstalacaoPacote.h"

namespace sono::aovivo {

namespace {

bool gravavel(const QString& pasta) {
  const QFileInfo info(pasta);
  // Both checks must pass: a missing path or a folder that cannot be written sends the log to the
  // user's data folder.
  return info.isDir() && info.isWritable();
}

}  // namespace

QString pastaDosRegistros(const TDM& dm) {
  const QString banco = dm.DB_Audio->databaseName();
  // A local path (a drive letter's colon is no server) is the embedded engine's.
  const QString servidor = data::serverPart(banco);
  // A one-character server part is taken as a drive letter, so a local Windows path still counts
  // as embedded; an empty database name never does.
  const bool embutido = !banco.isEmpty() && (servidor.isEmpty() || servidor.size() == 1);
  if (embutido) {
    const QString pasta = QFileInfo(banco).absolutePath();
    if (gravavel(pasta)) return pasta;
  }
  // The fallback itself can be empty when Qt finds no writable location.
  return QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
}

void registrarFalhas(TDM& dm, TFrmSonopaine& janela) {
  // Written off the UI thread, in order; the top bar shows while lines wait.
  auto* escritor = new files::TEscritorLinhas(&janela);
  escritor->setObjectName(QStringLiteral("EscritorFalhas"));
  janela.PRegistroAtrasado->acompanhar(escritor);
  const QString pasta = pastaDosRegistros(dm);
  const QString reserva = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
  const QString nome = QStringLiteral("Sonopaine-falhas.csv");
  auto registro = std::make_shared<files::TRegistroCsv>(
      QDir(pasta).filePath(nome),
      QStringList{QStringLiteral("data_hora"), QStringLiteral("perfil"), QStringLiteral("botao"),
                  QStringLiteral("arquivo"), QStringLiteral("motivo")},
      escritor, reserva.isEmpty() ? QString() : QDir(reserva).filePath(nome));
  board::TQuadroBotoes* quadro = janela.quadro();
  // dm is captured by reference, so the data module must outlive the player. The profile is read
  // from the current row at the time of the failure, and stays empty when that dataset is closed
  // or has no rows.
  janela.tocador()->setRegistroFalhas([&dm, quadro, registro](int i, const QString& arquivo, const QString& motivo) {
    QString perfil;
    fb::FbDataset* p = dm.Q_PerfilBotoes;
    if (p->active() && !p->isEmpty()) perfil = data::lerLinhaPerfil(*p).descricao;
    // QList::value gives a default line for an index out of range, so an index the board no longer
    // has yields an empty description.
    const QString botao = quadro->Linhas.value(i).descricao;
    registro->escrever({QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")), perfil,
                        botao, arquivo, motivo});
  });
  // The statements an update's database script skips go to the same log.
  update::TInstalacaoPacote::RegistroFalhasScript = [registro](const QString& arquivo, const QString& motivo) {
    // Profile and button stay empty, since a script statement belongs to no board button.
    registro->escrever(
        {QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")), {}, {}, arquivo, motivo});
  };
}

}  // namespace sono::aovivo
