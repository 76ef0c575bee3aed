// The installation of a saved package, the part of the update window that
// writes to the installation: extraction into the package folder, the
// mirror over the installation folder with backups of what it replaces,
// the database script and the report to the update server.
//
// The mirror is all or nothing: every file is first staged beside its
// target under a temporary name, then the targets are swapped in by
// renames that are written down as they are made; a failure at any file
// undoes every rename in reverse order, so the installation is as before
// and the script is not run.

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QEventLoop>
#include <QFuture>
#include <QFutureWatcher>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>
#include <atomic>
#include <cerrno>
#include <stdexcept>

#include "data/Credentials.h"
#include "data/DM_Sonopaine.h"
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

// The database did not answer within the bound; the script was stopped.
struct BancoNaoRespondeu {};

// Suffixes of the files the mirror makes beside a target.
const QString kSufixoNovo = QStringLiteral(".sono-novo");
const QString kSufixoApagar = QStringLiteral(".sono-apagar");

// The hourglass while the archive is read.
struct CursorEspera {
  CursorEspera() { QApplication::setOverrideCursor(Qt::WaitCursor); }
  ~CursorEspera() { QApplication::restoreOverrideCursor(); }
  CursorEspera(const CursorEspera&) = delete;
  CursorEspera& operator=(const CursorEspera&) = delete;
};

bool ehLink(const QString& caminho) {
  struct stat st;
  return ::lstat(QFile::encodeName(caminho).constData(), &st) == 0 && S_ISLNK(st.st_mode);
}

bool ehExecutavel(const QString& caminho) {
  struct stat st;
  return ::lstat(QFile::encodeName(caminho).constData(), &st) == 0 && S_ISREG(st.st_mode) && (st.st_mode & S_IXUSR);
}

// Copies `origem` to `destino`, a name that must not exist yet (so never
// through a link left there), created with `modo` exactly.
void copiarNovo(const QString& origem, const QString& destino, mode_t modo) {
  QFile in(origem);
  if (!in.open(QIODevice::ReadOnly)) throw FalhaInstalacao("cannot read " + origem.toStdString());
  const QByteArray d = QFile::encodeName(destino);
  const int fd = ::open(d.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, modo);
  if (fd < 0) throw FalhaInstalacao("cannot create " + destino.toStdString());
  bool ok = ::fchmod(fd, modo) == 0;
  QByteArray bloco(1 << 16, Qt::Uninitialized);
  while (ok) {
    const qint64 n = in.read(bloco.data(), bloco.size());
    if (n <= 0) {
      ok = n == 0;
      break;
    }
    for (qint64 feito = 0; ok && feito < n;) {
      const ssize_t w = ::write(fd, bloco.constData() + feito, size_t(n - feito));
      if (w < 0 && errno == EINTR) continue;
      ok = w > 0;
      feito += w;
    }
  }
  ok = ::close(fd) == 0 && ok;
  if (!ok) {
    ::unlink(d.constData());
    throw FalhaInstalacao("cannot write " + destino.toStdString());
  }
}

// A name beside `caminho` that nothing holds.
QString nomeLivre(const QString& caminho, const QString& sufixo) {
  for (int i = 0;; ++i) {
    const QString n = caminho + sufixo + (i ? QString::number(i) : QString());
    const QFileInfo fi(n);
    if (!fi.exists() && !fi.isSymLink()) return n;
  }
}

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
  if (Falhou) return;
  MarcarEtapa(update::Etapa::Descompactacao, false);
  if (!Descompactar()) {
    if (fechando_) {
      // Closed while the archive was read: nothing was installed.
      LimparPasta(update::comSeparadorFinal(pastaPacote()));
      return;
    }
    Falhou = true;
    MarcarEtapa(update::Etapa::Descompactacao, true);
    mensagem(lblNaoPossivelEfetuarAtualizacao->text() + QStringLiteral("\r\r") +
             lblErroDescompactarArquivoAtualizacao->text());
  } else {
    QString detalhe;
    try {
      MarcarEtapa(update::Etapa::Sistema, false);
      SubstituirArquivos(update::comSeparadorFinal(pastaPacote()));
      MarcarEtapa(update::Etapa::BancoDados, false);
      AtualizarBancoDados();
      MarcarEtapa(update::Etapa::Finalizacao, false);
      LerIdentificacao();
      WebBrowser2->navigate(url(update::caminhoRelatorioInstalacao(V, G)));
    } catch (const AtualizacaoCancelada&) {
      Falhou = true;
      detalhe = lblArquivosRestaurados->text();
    } catch (const BancoNaoRespondeu&) {
      Falhou = true;
      detalhe = lblBancoNaoRespondeu->text();
    } catch (const FalhaInstalacao& e) {
      qWarning("Installing the update: %s", e.what());
      Falhou = true;
      detalhe = lblArquivosRestaurados->text();
    } catch (const std::exception& e) {
      qWarning("Installing the update: %s", e.what());
      Falhou = true;
    }
    if (Falhou && !fechando_) {
      MarcarEtapa(update::Etapa::Sistema, true);
      mensagem(detalhe.isEmpty() ? lblNaoPossivelEfetuarAtualizacao->text()
                                 : lblNaoPossivelEfetuarAtualizacao->text() + QStringLiteral("\r\r") + detalhe);
    }
  }
  if (!Falhou) {
    ConcluirEtapas();
    LStatus->setText(lblConcluido->text());
    mensagem(lblAtualizacaoConcluidaSucesso->text() + QStringLiteral("\r\r") +
             lblReinicieSistemaParaAtualizacoesTenhamEfeito->text());
  }
  LimparPasta(update::comSeparadorFinal(pastaPacote()));
  encerrar();
}

template <class T>
T TFrmAtualizacao::foraDaInterface(std::function<T()> trabalho, std::function<double()> fracao) {
  // The work runs on a pool thread; meanwhile the event loop goes on (the
  // board plays, the window paints, Fechar is handled) and the gauge shows
  // how far it is.
  QFuture<T> f = QtConcurrent::run(std::move(trabalho));
  QEventLoop espera;
  QFutureWatcher<T> vigia;
  connect(&vigia, &QFutureWatcher<T>::finished, &espera, &QEventLoop::quit);
  QTimer medidor;
  constexpr int kEscala = 1000;
  if (fracao) {
    Gauge1->setRange(0, kEscala);
    connect(&medidor, &QTimer::timeout, this,
            [&] { Gauge1->setProgress(static_cast<int>(qBound(0.0, fracao(), 1.0) * kEscala)); });
    medidor.start(100);
  }
  vigia.setFuture(f);
  if (!f.isFinished()) espera.exec();
  medidor.stop();
  if (fracao) Gauge1->setProgress(0);
  return f.result();
}

bool TFrmAtualizacao::Descompactar() {
  LStatus->setText(lblDescompactando->text());
  QCoreApplication::processEvents();
  const QString pasta = pastaPacote();
  if (!pastaPacoteSegura(pasta)) return false;
  const QString pacote = text::findCaseInsensitive(pasta, update::kArquivoPacote);
  if (!QFileInfo(pacote).isFile()) return false;
  CursorEspera espera;

  // Read, checked and written on a thread of its own; the progress goes to
  // the gauge. Closing the window stops it between two entries.
  auto feito = std::make_shared<std::atomic<qint64>>(0);
  auto total = std::make_shared<std::atomic<qint64>>(1);
  auto parar = std::make_shared<std::atomic<bool>>(false);
  auto* vigiaFechar = new QObject(this);
  connect(this, &QDialog::finished, vigiaFechar, [parar] { parar->store(true); });
  // Runs on the pool thread.
  auto progresso = [feito, total, parar](qint64 escritos, qint64 tudo) {
    feito->store(escritos);
    total->store(qMax<qint64>(1, tudo));
    return !parar->load();
  };
  const zip::Result r = foraDaInterface<zip::Result>(
      [pacote, pasta, progresso] { return zip::extractAll(pacote, pasta, {}, progresso); },
      [feito, total] { return static_cast<double>(feito->load()) / static_cast<double>(total->load()); });
  delete vigiaFechar;
  if (!r.ok()) qWarning("Extracting the update package: %s", qUtf8Printable(r.message));
  return r.ok() && !fechando_;
}

void TFrmAtualizacao::planejar(const QString& pasta, QList<ArquivoPlano>& plano) {
  const QString base = update::comSeparadorFinal(pastaPacote());
  const QString r = relativo(base, pasta);
  const QString pastaAlvo = r.isEmpty() ? pasta_ : text::findCaseInsensitive(pasta_, r);
  const QDir origem(pasta);
  const QStringList arquivos = origem.entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
  // A sub-folder of the installation that is a link would take the files
  // elsewhere (the installation folder itself may well be one).
  if (!r.isEmpty() && !arquivos.isEmpty() && ehLink(pastaAlvo))
    throw FalhaInstalacao("the installation folder " + pastaAlvo.toStdString() + " is a link");
  for (const QString& n : arquivos) {
    if (update::ehArquivoZip(n)) continue;
    // No folder is created: files of a folder the installation does not
    // have are not installed.
    if (!QFileInfo(pastaAlvo).isDir()) continue;
    const QString t = text::findCaseInsensitive(pastaAlvo, n);
    if (QFileInfo(t).isDir() && !QFileInfo(t).isSymLink()) continue;
    ArquivoPlano a;
    a.origem = origem.filePath(n);
    a.alvo = t;
    // Executables stay executable (and become so when the package says
    // so); nothing is ever writable by others.
    a.modo = ehExecutavel(a.origem) || ehExecutavel(t) ? 0755 : 0644;
    plano << a;
  }
  QStringList pastas;
  ListarPastas(pasta, pastas);
  for (const QString& d : pastas) {
    if (d == u"." || d == u"..") continue;
    planejar(pasta + d + u'/', plano);
  }
}

void TFrmAtualizacao::SubstituirArquivos(const QString& pasta) {
  QList<ArquivoPlano> plano;
  planejar(pasta, plano);

  // Every file staged beside its target first; a failure here has changed
  // nothing but the staged copies, which go.
  QStringList preparados;
  auto descartarPreparados = [&] {
    for (const QString& p : preparados) QFile::remove(p);
  };
  // The copies are made off the UI thread (a package may hold tens of
  // thousands of files); the plan is the pool thread's alone meanwhile.
  auto copiados = std::make_shared<std::atomic<qint64>>(0);
  const qint64 quantos = qMax<qint64>(1, plano.size());
  // Runs on the pool thread.
  const QString falha = foraDaInterface<QString>(
      [&plano, &preparados, copiados] {
        try {
          for (ArquivoPlano& a : plano) {
            a.novo = nomeLivre(a.alvo, kSufixoNovo);
            copiarNovo(a.origem, a.novo, a.modo);
            preparados << a.novo;
            ++*copiados;
          }
        } catch (const std::exception& e) {
          return QString::fromStdString(e.what());
        }
        return QString();
      },
      [copiados, quantos] { return static_cast<double>(copiados->load()) / static_cast<double>(quantos); });
  if (!falha.isEmpty() || fechando_) {
    descartarPreparados();
    throw FalhaInstalacao(falha.isEmpty() ? std::string("closed") : falha.toStdString());
  }

  // Then swapped in by renames, each written down; the earlier backups are
  // moved aside rather than deleted, so that they too can come back.
  struct Renomeacao {
    QString de, para;
  };
  QList<Renomeacao> diario;
  QStringList apagar;
  auto mover = [&](const QString& de, const QString& para) {
    if (!renomearSemSubstituir(de, para)) return false;
    diario << Renomeacao{de, para};
    return true;
  };
  auto desfazer = [&] {
    for (qsizetype i = diario.size() - 1; i >= 0; --i) {
      const QByteArray de = QFile::encodeName(diario[i].de);
      const QByteArray para = QFile::encodeName(diario[i].para);
      if (::rename(para.constData(), de.constData()) != 0)
        qWarning("Could not put %s back from %s", de.constData(), para.constData());
    }
    // Every staged copy, the ones swapped in and now back under their
    // temporary names included.
    for (const ArquivoPlano& a : plano)
      if (!a.novo.isEmpty()) QFile::remove(a.novo);
  };
  try {
    int n = 0;
    for (const ArquivoPlano& a : plano) {
      if (++n % 256 == 0) QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
      const update::NomesBackup b = update::nomesBackup(a.alvo);
      for (const QString& antigo : {b.old, b.old1}) {
        // A folder at a backup name cannot be deleted: it stays, and the
        // name stays held.
        const QFileInfo fi(antigo);
        if (!fi.isSymLink() && !fi.isFile()) continue;
        const QString lixo = nomeLivre(antigo, kSufixoApagar);
        if (mover(antigo, lixo)) apagar << lixo;
      }
      if (existe(a.alvo)) {
        for (;;) {
          if (mover(a.alvo, b.old) || mover(a.alvo, b.old1)) break;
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
      if (!mover(a.novo, a.alvo)) throw FalhaInstalacao("cannot put " + a.alvo.toStdString() + " in place");
      preparados.removeOne(a.novo);
    }
  } catch (...) {
    desfazer();
    throw;
  }
  for (const QString& l : apagar) QFile::remove(l);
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
  // The folder goes into quoted literals: an apostrophe in it is doubled.
  QByteArray caminho = QFile::encodeName(update::comSeparadorFinal(pasta_));
  caminho.replace('\'', "''");
  texto = update::substituirCaminho(texto, caminho);

  // No connection of ours: the script connects where it says. Every request
  // is bounded as the data module's are, so a script that waits on a lock
  // (a row another program holds) ends with a message, never a frozen
  // program.
  fb::FbDatabase db;
  fb::FbTransaction tra;
  db.setParams(data::connectionParams());
  db.setSqlDialect(data::kSqlDialect);
  db.setCallTimeout(TDM::kLimiteEsperaMs);
  db.setKeepEventsFlowing(true);
  db.setDefaultTransaction(&tra);
  tra.setDefaultDatabase(&db);
  fb::FbScript IBScript(db, tra);
  IBScript.setScript(texto);
  bool cortado = false;
  IBScript.setOnError([this, &cortado](const fb::FbScriptError& e, bool& ignorar) {
    IBScriptExecuteError(e, ignorar);
    // A statement cut at the limit leaves no connection: the rest of the
    // script cannot run.
    if (e.connectionLost) {
      cortado = true;
      ignorar = false;
    }
  });
  try {
    IBScript.execute();
  } catch (const fb::FbError& e) {
    db.close();
    if (cortado) {
      qWarning("Update script stopped: %s", qUtf8Printable(e.message()));
      throw BancoNaoRespondeu{};
    }
    throw;
  }
  db.close();
  QFile::remove(copia);
}

void TFrmAtualizacao::IBScriptExecuteError(const fb::FbScriptError& erro, bool& ignorar) {
  qWarning("Update script, line %d: %s", erro.line, qUtf8Printable(erro.message));
  // Every statement the script skips is written where the station looks
  // for failures.
  if (RegistroFalhasScript)
    RegistroFalhasScript(update::kScriptBanco + QStringLiteral(":%1").arg(erro.line),
                         QString::fromUtf8(erro.statement.simplified().left(500)) + QStringLiteral(" -> ") +
                             erro.message);
  ignorar = true;
}
