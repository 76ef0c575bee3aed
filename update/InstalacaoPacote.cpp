#include "update/InstalacaoPacote.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QFuture>
#include <QFutureWatcher>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>
#include <cerrno>

#include "data/Credentials.h"
#include "data/DM_Sonopaine.h"
#include "platform/firebird/FbDatabase.h"
#include "platform/firebird/FbError.h"
#include "platform/firebird/FbScript.h"
#include "platform/firebird/FbTransaction.h"
#include "platform/text/FileLookup.h"
#include "platform/zip/ZipArchive.h"
#include "update/Arquivos.h"
#include "update/Pastas.h"

namespace sono::update {

namespace {

// Suffixes of the files the mirror makes beside a target.
const QString kSufixoNovo = QStringLiteral(".sono-novo");
const QString kSufixoApagar = QStringLiteral(".sono-apagar");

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

// Writes out what the file system of `pasta` holds in memory. The staged
// copies of a large package are hundreds of megabytes not yet on the disk:
// flushed here, on the pool thread, they are not flushed later under the
// database's requests, whose bound they would outlast.
void descarregar(const QString& pasta) {
  const int fd = ::open(QFile::encodeName(pasta).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  if (::syncfs(fd) != 0) qWarning("Flushing %s: %s", qUtf8Printable(pasta), strerror(errno));
  ::close(fd);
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

struct TInstalacaoPacote::ArquivoPlano {
  QString origem;
  QString alvo;
  QString novo;  // the staged copy beside the target
  unsigned modo = 0644;
};

TInstalacaoPacote::TInstalacaoPacote(const QString& pastaPrograma, const QString& pastaPacote,
                                     PerguntasAtualizacao& perguntas, const TextosAtualizacao& textos)
    : pasta_(pastaPrograma),
      pastaPacote_(pastaPacote),
      perguntas_(perguntas),
      textos_(textos),
      parar_(std::make_shared<std::atomic<bool>>(false)) {}

void TInstalacaoPacote::parar() { parar_->store(true); }

bool TInstalacaoPacote::parada() const { return parar_->load(); }

template <class T>
T TInstalacaoPacote::foraDaInterface(std::function<T()> trabalho, const std::atomic<qint64>* feito,
                                     const std::atomic<qint64>* total) {
  // The work runs on a pool thread; meanwhile the event loop goes on (the
  // board plays, the window paints, Fechar is handled).
  QFuture<T> f = QtConcurrent::run(std::move(trabalho));
  QEventLoop espera;
  QFutureWatcher<T> vigia;
  QObject::connect(&vigia, &QFutureWatcher<T>::finished, &espera, &QEventLoop::quit);
  QTimer medidor;
  if (feito && total && progresso) {
    QObject::connect(&medidor, &QTimer::timeout, &espera, [&] {
      progresso(static_cast<double>(feito->load()) / static_cast<double>(qMax<qint64>(1, total->load())));
    });
    medidor.start(100);
  }
  vigia.setFuture(f);
  if (!f.isFinished()) espera.exec();
  medidor.stop();
  if (feito && progresso) progresso(0);
  return f.result();
}

bool TInstalacaoPacote::descompactar() {
  if (!pastaPacoteSegura(pastaPacote_)) return false;
  const QString pacote = text::findCaseInsensitive(pastaPacote_, kArquivoPacote);
  if (!QFileInfo(pacote).isFile()) return false;
  // Read, checked and written on a thread of its own; stopped between two
  // entries when the run is closed.
  std::atomic<qint64> feito = 0;
  std::atomic<qint64> total = 1;
  // Runs on the pool thread.
  auto andamento = [&feito, &total, parar = parar_](qint64 escritos, qint64 tudo) {
    feito.store(escritos);
    total.store(qMax<qint64>(1, tudo));
    return !parar->load();
  };
  const QString pasta = pastaPacote_;
  const zip::Result r = foraDaInterface<zip::Result>(
      [pacote, pasta, andamento] { return zip::extractAll(pacote, pasta, {}, andamento); }, &feito, &total);
  if (!r.ok()) qWarning("Extracting the update package: %s", qUtf8Printable(r.message));
  return r.ok() && !parada();
}

void TInstalacaoPacote::planejar(const QString& pasta, std::vector<ArquivoPlano>& plano) const {
  const QString base = comSeparadorFinal(pastaPacote_);
  const QString r = relativo(base, pasta);
  const QString pastaAlvo = r.isEmpty() ? pasta_ : text::findCaseInsensitive(pasta_, r);
  const QDir origem(pasta);
  const QStringList arquivos = origem.entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
  // A sub-folder of the installation that is a link would take the files
  // elsewhere (the installation folder itself may well be one).
  if (!r.isEmpty() && !arquivos.isEmpty() && ehLink(pastaAlvo))
    throw FalhaInstalacao("the installation folder " + pastaAlvo.toStdString() + " is a link");
  for (const QString& n : arquivos) {
    if (ehArquivoZip(n)) continue;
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
    plano.push_back(a);
  }
  QStringList pastas;
  listarPastas(pasta, pastas);
  for (const QString& d : pastas) {
    if (d == u"." || d == u"..") continue;
    planejar(pasta + d + u'/', plano);
  }
}

void TInstalacaoPacote::substituirArquivos() {
  // The plan, the journal of renames and the list of old backups are the
  // pool thread's while it works, the UI thread's between two works.
  std::vector<ArquivoPlano> plano;
  std::atomic<qint64> feito = 0;
  std::atomic<qint64> total = 1;
  const QString pasta = pasta_;
  const QString pacote = comSeparadorFinal(pastaPacote_);
  // Runs on the pool thread: the plan, then every file staged beside its
  // target and flushed. A failure here has changed nothing but the staged
  // copies, which go.
  const QString falha = foraDaInterface<QString>(
      [&, pasta, pacote] {
        try {
          planejar(pacote, plano);
          total.store(qMax<qint64>(1, qint64(plano.size())));
          for (ArquivoPlano& a : plano) {
            if (parar_->load()) throw FalhaInstalacao("closed");
            a.novo = nomeLivre(a.alvo, kSufixoNovo);
            copiarNovo(a.origem, a.novo, a.modo);
            ++feito;
          }
          descarregar(pasta);
        } catch (const std::exception& e) {
          for (const ArquivoPlano& a : plano)
            if (!a.novo.isEmpty()) QFile::remove(a.novo);
          return QString::fromStdString(e.what());
        }
        return QString();
      },
      &feito, &total);
  if (!falha.isEmpty()) throw FalhaInstalacao(falha.toStdString());

  // Then swapped in by renames, each written down; the earlier backups are
  // moved aside rather than deleted, so that they too can come back.
  struct Renomeacao {
    QString de, para;
  };
  std::vector<Renomeacao> diario;
  QStringList apagar;
  std::size_t proximo = 0;
  feito.store(0);
  enum class Troca { Feita, EmUso, Falhou, Parada };
  auto mover = [&diario](const QString& de, const QString& para) {
    if (!renomearSemSubstituir(de, para)) return false;
    diario.push_back({de, para});
    return true;
  };
  // Runs on the pool thread, from the file it stopped at.
  auto trocar = [&]() {
    for (; proximo < plano.size(); ++proximo, ++feito) {
      if (parar_->load()) return Troca::Parada;
      const ArquivoPlano& a = plano[proximo];
      const NomesBackup b = nomesBackup(a.alvo);
      for (const QString& antigo : {b.old, b.old1}) {
        // A folder at a backup name cannot be deleted: it stays, and the
        // name stays held.
        const QFileInfo fi(antigo);
        if (!fi.isSymLink() && !fi.isFile()) continue;
        const QString lixo = nomeLivre(antigo, kSufixoApagar);
        if (mover(antigo, lixo)) apagar << lixo;
      }
      if (existe(a.alvo) && !mover(a.alvo, b.old) && !mover(a.alvo, b.old1)) return Troca::EmUso;
      if (!mover(a.novo, a.alvo)) return Troca::Falhou;
    }
    return Troca::Feita;
  };
  // Runs on the pool thread: every rename undone, newest first, and every
  // staged copy gone (the ones swapped in are back under their temporary
  // names by then).
  auto desfazer = [&]() {
    for (auto i = diario.rbegin(); i != diario.rend(); ++i) {
      const QByteArray de = QFile::encodeName(i->de);
      const QByteArray para = QFile::encodeName(i->para);
      if (::rename(para.constData(), de.constData()) != 0)
        qWarning("Could not put %s back from %s", de.constData(), para.constData());
    }
    for (const ArquivoPlano& a : plano)
      if (!a.novo.isEmpty()) QFile::remove(a.novo);
    return true;
  };
  for (;;) {
    const Troca t = foraDaInterface<Troca>(trocar, &feito, &total);
    if (t == Troca::Feita) break;
    if (t == Troca::EmUso) {
      if (perguntas_.tentarNovamente(textos_.necessarioFecharSistemaTodosTerminais) && !parada()) continue;
      if (!parada()) perguntas_.informar(textos_.atualizacaoCancelada);
      foraDaInterface<bool>(desfazer, nullptr, nullptr);
      throw InstalacaoCancelada{};
    }
    const QString alvo = proximo < plano.size() ? plano[proximo].alvo : QString();
    foraDaInterface<bool>(desfazer, nullptr, nullptr);
    throw FalhaInstalacao(t == Troca::Parada ? std::string("closed")
                                             : "cannot put " + alvo.toStdString() + " in place");
  }
  foraDaInterface<bool>(
      [apagar, pasta] {
        for (const QString& l : apagar) QFile::remove(l);
        descarregar(pasta);
        return true;
      },
      nullptr, nullptr);
}

void TInstalacaoPacote::atualizarBancoDados() {
  const QString script = text::findCaseInsensitive(pastaPacote_, kScriptBanco);
  if (!QFileInfo(script).isFile()) return;
  const QString copia = text::findCaseInsensitive(pasta_, kScriptBanco);
  QFile::remove(copia);
  if (!QFile::copy(script, copia)) throw FalhaInstalacao("cannot copy the database script");
  QFile f(copia);
  if (!f.open(QIODevice::ReadOnly)) throw FalhaInstalacao("cannot read the database script");
  QByteArray texto = f.readAll();
  f.close();
  if (texto.isEmpty()) return;
  // The folder goes into quoted literals: an apostrophe in it is doubled.
  QByteArray caminho = QFile::encodeName(comSeparadorFinal(pasta_));
  caminho.replace('\'', "''");
  texto = substituirCaminho(texto, caminho);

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
    erroScript(e, ignorar);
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

void TInstalacaoPacote::erroScript(const fb::FbScriptError& erro, bool& ignorar) {
  qWarning("Update script, line %d: %s", erro.line, qUtf8Printable(erro.message));
  // Every statement the script skips is written where the station looks
  // for failures.
  if (RegistroFalhasScript)
    RegistroFalhasScript(kScriptBanco + QStringLiteral(":%1").arg(erro.line),
                         QString::fromUtf8(erro.statement.simplified().left(500)) + QStringLiteral(" -> ") +
                             erro.message);
  ignorar = true;
}

}  // namespace sono::update
