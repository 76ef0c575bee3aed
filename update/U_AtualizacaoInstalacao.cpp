// The installation of a saved package, the part of the update window that
// writes to the installation: extraction into the package folder, the
// mirror over the installation folder with backups of what it replaces,
// the database script and the report to the update server.

#include <fcntl.h>
#include <stdio.h>

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <cerrno>
#include <stdexcept>

#include "data/Credentials.h"
#include "data/DM_Sonopaine.h"
#include "platform/crypto/Signature.h"
#include "platform/firebird/FbDatabase.h"
#include "platform/firebird/FbError.h"
#include "platform/firebird/FbTransaction.h"
#include "platform/text/FileLookup.h"
#include "platform/widgets/Dialogs.h"
#include "platform/zip/ZipArchive.h"
#include "update/Arquivos.h"
#include "update/Protocolo.h"
#include "update/U_Atualizacao.h"

using namespace sono;

namespace {

// The operator cancelled at the question; the message has been shown.
struct AtualizacaoCancelada {};

// A step of the installation that could not be done.
struct FalhaInstalacao : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// The hourglass while the archive is read.
struct CursorEspera {
  CursorEspera() { QApplication::setOverrideCursor(Qt::WaitCursor); }
  ~CursorEspera() { QApplication::restoreOverrideCursor(); }
  CursorEspera(const CursorEspera&) = delete;
  CursorEspera& operator=(const CursorEspera&) = delete;
};

// Renames without ever replacing what is at `para`: a backup name that is
// still held (a file that could not be deleted) makes the rename fail, as
// on the system the installation comes from.
bool renomearSemSubstituir(const QString& de, const QString& para) {
  const QByteArray a = QFile::encodeName(de);
  const QByteArray b = QFile::encodeName(para);
#ifdef RENAME_NOREPLACE
  if (::renameat2(AT_FDCWD, a.constData(), AT_FDCWD, b.constData(), RENAME_NOREPLACE) == 0) return true;
  if (errno != EINVAL && errno != ENOSYS) return false;
#endif
  QFileInfo destino(para);
  if (destino.exists() || destino.isSymLink()) return false;
  return ::rename(a.constData(), b.constData()) == 0;
}

bool existe(const QString& caminho) {
  const QFileInfo fi(caminho);
  return fi.exists() || fi.isSymLink();
}

QString relativo(const QString& base, const QString& pasta) {
  QString r = QDir(base).relativeFilePath(pasta);
  if (r == u".") r.clear();
  return r;
}

}  // namespace

void TFrmAtualizacao::InstalarAtualizacao() {
  Timer1->stop();
  IdHTTP1->setAntiFreeze(false);
  if (Falhou) return;
  MarcarEtapa(3, false);
  if (!Descompactar()) {
    Falhou = true;
    MarcarEtapa(3, true);
    mensagem(lblNaoPossivelEfetuarAtualizacao->text() + QStringLiteral("\r\r") +
             lblErroDescompactarArquivoAtualizacao->text());
  } else {
    try {
      MarcarEtapa(4, false);
      SubstituirArquivos(update::comSeparadorFinal(pastaPacote()));
      MarcarEtapa(5, false);
      AtualizarBancoDados();
      MarcarEtapa(6, false);
      LerIdentificacao();
      WebBrowser2->navigate(url(update::caminhoRelatorioInstalacao(V, G)));
    } catch (const AtualizacaoCancelada&) {
      Falhou = true;
    } catch (const std::exception& e) {
      qWarning("Installing the update: %s", e.what());
      Falhou = true;
    }
    if (Falhou) {
      MarcarEtapa(4, true);
      mensagem(lblNaoPossivelEfetuarAtualizacao->text());
    }
  }
  if (!Falhou) {
    MarcarEtapa(7, false);
    LStatus->setText(lblConcluido->text());
    mensagem(lblAtualizacaoConcluidaSucesso->text() + QStringLiteral("\r\r") +
             lblReinicieSistemaParaAtualizacoesTenhamEfeito->text());
  }
  LimparPasta(update::comSeparadorFinal(pastaPacote()));
  encerrar();
}

bool TFrmAtualizacao::Descompactar() {
  LStatus->setText(lblDescompactando->text());
  QCoreApplication::processEvents();
  const QString pasta = pastaPacote();
  const QString pacote = text::findCaseInsensitive(pasta, update::kArquivoPacote);
  if (!QFileInfo(pacote).isFile()) return false;
  CursorEspera espera;

  // With a public key beside the program only a package signed by its
  // holder is installed.
  const QString chave = text::findCaseInsensitive(pasta_, update::kChavePublica);
  if (existe(chave)) {
    QFile f(chave);
    const auto publica =
        f.open(QIODevice::ReadOnly) ? crypto::fromText(f.read(4096), crypto::kPublicKeyBytes) : std::nullopt;
    const auto assinatura = crypto::fromText(assinatura_, crypto::kSignatureBytes);
    if (!publica || !assinatura || !crypto::verifyFile(pacote, *assinatura, *publica)) {
      qWarning("Update package %s: the signature does not verify", qUtf8Printable(Resposta));
      return false;
    }
  }
  const zip::Result r = zip::extractAll(pacote, pasta);
  if (!r.ok()) qWarning("Extracting the update package: %s", qUtf8Printable(r.message));
  return r.ok();
}

void TFrmAtualizacao::instalarArquivo(const QString& origem, const QString& alvo) {
  // Copied under a temporary name in the target folder and renamed into
  // place, so the target is either the old file's backup or the whole new
  // file. The new file keeps the permissions of the one it replaces (an
  // executable stays executable whatever the archive recorded).
  const QString temporario = alvo + QStringLiteral(".sono-novo");
  QFile::remove(temporario);
  if (!QFile::copy(origem, temporario)) throw FalhaInstalacao("cannot copy " + origem.toStdString());
  if (::rename(QFile::encodeName(temporario).constData(), QFile::encodeName(alvo).constData()) != 0) {
    QFile::remove(temporario);
    throw FalhaInstalacao("cannot put " + alvo.toStdString() + " in place");
  }
}

void TFrmAtualizacao::SubstituirArquivos(const QString& pasta) {
  const QString base = update::comSeparadorFinal(pastaPacote());
  const QString r = relativo(base, pasta);
  const QString pastaAlvo = r.isEmpty() ? pasta_ : text::findCaseInsensitive(pasta_, r);
  const QDir origem(pasta);
  for (const QString& n : origem.entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name)) {
    if (update::ehArquivoZip(n)) continue;
    // No folder is created: files of a folder the installation does not
    // have are not installed.
    if (!QFileInfo(pastaAlvo).isDir()) continue;
    const QString t = text::findCaseInsensitive(pastaAlvo, n);
    if (QFileInfo(t).isDir() && !QFileInfo(t).isSymLink()) continue;
    const update::NomesBackup b = update::nomesBackup(t);
    QFile::remove(b.old);
    QFile::remove(b.old1);
    if (!existe(t)) {
      instalarArquivo(origem.filePath(n), t);
      continue;
    }
    for (;;) {
      QString backup;
      if (renomearSemSubstituir(t, b.old))
        backup = b.old;
      else if (renomearSemSubstituir(t, b.old1))
        backup = b.old1;
      if (!backup.isEmpty()) {
        try {
          instalarArquivo(origem.filePath(n), t);
          QFile::setPermissions(t, QFileInfo(backup).permissions());
        } catch (...) {
          // The old file goes back: the installation never leaves a file
          // missing.
          renomearSemSubstituir(backup, t);
          throw;
        }
        break;
      }
      dialogs::Request q;
      q.kind = dialogs::Kind::Confirmation;
      q.caption = windowTitle();
      q.text = lblNecessarioFecharSistemaDadidEzaroruzoTodosTerminais->text();
      q.buttons = dialogs::Retry | dialogs::Cancel;
      q.defaultButton = dialogs::Cancel;
      if (dialogs::ask(q, this).button != dialogs::Retry) {
        mensagem(lblAtualizacaoCancelada->text());
        throw AtualizacaoCancelada{};
      }
    }
  }
  QStringList pastas;
  ListarPastas(pasta, pastas);
  for (const QString& d : pastas) {
    if (d == u"." || d == u"..") continue;
    QCoreApplication::processEvents();
    SubstituirArquivos(pasta + d + u'/');
  }
}

void TFrmAtualizacao::AtualizarBancoDados() {
  QCoreApplication::processEvents();
  const QString script = text::findCaseInsensitive(pastaPacote(), update::kScriptBanco);
  if (!QFileInfo(script).isFile()) return;
  const QString copia = text::findCaseInsensitive(pasta_, update::kScriptBanco);
  QFile::remove(copia);
  if (!QFile::copy(script, copia)) throw FalhaInstalacao("cannot copy the database script");
  QFile f(copia);
  if (!f.open(QIODevice::ReadOnly)) throw FalhaInstalacao("cannot read the database script");
  QByteArray texto = f.readAll();
  f.close();
  if (texto.isEmpty()) return;
  texto = update::substituirCaminho(texto, QFile::encodeName(update::comSeparadorFinal(pasta_)));

  // No connection of ours: the script connects where it says.
  fb::FbDatabase db;
  fb::FbTransaction tra;
  db.setParams(data::connectionParams());
  db.setSqlDialect(data::kSqlDialect);
  db.setDefaultTransaction(&tra);
  tra.setDefaultDatabase(&db);
  fb::FbScript IBScript(db, tra);
  IBScript.setScript(texto);
  IBScript.setOnError([this](const fb::FbScriptError& e, bool& ignorar) { IBScriptExecuteError(e, ignorar); });
  IBScript.execute();
  db.close();
  QFile::remove(copia);
}

void TFrmAtualizacao::IBScriptExecuteError(const fb::FbScriptError& erro, bool& ignorar) {
  qWarning("Update script, line %d: %s", erro.line, qUtf8Printable(erro.message));
  ignorar = true;
}
