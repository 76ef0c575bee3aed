#include "platform/files/EscritorLinhas.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <thread>

namespace sono::files {

// A line handed over, with where it goes.
struct TLinhaPendente {
  QString arquivo;
  QByteArray cabecalho;
  QByteArray dados;
  QString reserva;
};

namespace {

QString erroDoSistema(const char* passo, int e) {
  return QStringLiteral("%1: %2").arg(QLatin1String(passo), QString::fromLocal8Bit(std::strerror(e)));
}

// Whether the file's last byte ends a line. A file cut by a crash or by
// another program ends inside a line; the next one must not be glued to it.
bool terminaEmLinha(const QByteArray& caminho, off_t tamanho) {
  const int fd = ::open(caminho.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return true;
  char c = '\n';
  const bool lido = ::pread(fd, &c, 1, tamanho - 1) == 1;
  ::close(fd);
  return !lido || c == '\n';
}

// Appends `cabecalho` (when the file is empty) and `dados` to `arquivo`
// and syncs it: empty when written, else why not. A write that fails part
// way is cut back to where the file ended before it, so the file only ever
// holds whole lines of ours. Syncing is part of the write: a network share
// may report a full disk only then.
QString gravar(const TLinhaPendente& l) {
  QDir().mkpath(QFileInfo(l.arquivo).absolutePath());
  const QByteArray caminho = QFile::encodeName(l.arquivo);
  const int fd = ::open(caminho.constData(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0666);
  if (fd < 0) return erroDoSistema("open", errno);
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    const int e = errno;
    ::close(fd);
    return erroDoSistema("fstat", e);
  }
  const off_t antes = st.st_size;
  QByteArray bloco;
  if (antes == 0 && S_ISREG(st.st_mode))
    bloco += l.cabecalho;
  else if (S_ISREG(st.st_mode) && !terminaEmLinha(caminho, antes))
    bloco += "\r\n";
  bloco += l.dados;

  QString erro;
  qsizetype feito = 0;
  while (feito < bloco.size()) {
    const ssize_t n = ::write(fd, bloco.constData() + feito, size_t(bloco.size() - feito));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      erro = erroDoSistema("write", n < 0 ? errno : ENOSPC);
      break;
    }
    feito += n;
  }
  // A pipe or device has nothing to sync (EINVAL); that is no failure.
  if (erro.isEmpty() && ::fdatasync(fd) != 0 && errno != EINVAL) erro = erroDoSistema("fdatasync", errno);
  if (!erro.isEmpty() && S_ISREG(st.st_mode)) {
    // Only what this write added is taken back; a file another terminal
    // wrote to meanwhile is left as it is.
    struct stat agora {};
    if (::fstat(fd, &agora) == 0 && agora.st_size > antes && agora.st_size <= antes + off_t(bloco.size()))
      if (::ftruncate(fd, antes) != 0)
        erro += QStringLiteral(" (cut back: %1)").arg(QString::fromLocal8Bit(std::strerror(errno)));
  }
  ::close(fd);
  return erro;
}

}  // namespace

struct TEscritorLinhas::Estado {
  std::mutex m;
  std::condition_variable trabalho;  // a line, or closing
  std::condition_variable escrito;   // a line written, or the writer gave up
  std::deque<TLinhaPendente> fila;
  qint64 entregues = 0;
  qint64 escritas = 0;
  bool encerrando = false;  // closing: a failed line goes to its reserve, and is not tried again
  bool parar = false;
  bool terminou = false;
  QString problema;
  // Null once the owner is gone; read and cleared under `m`.
  TEscritorLinhas* dono = nullptr;

  // Has the owner look at the state again, on its own thread.
  void avisarDono() {
    if (TEscritorLinhas* d = dono)
      QMetaObject::invokeMethod(d, [d] { d->verificarAtraso(); }, Qt::QueuedConnection);
  }
};

// Runs on the writer's own thread, until told to stop or, when closing,
// until a line can be written nowhere.
void TEscritorLinhas::executar(const std::shared_ptr<Estado>& s) {
  // Files whose lines went to their reserve while closing: the lines after
  // go there too, so that neither file holds them out of order (a shorter
  // line might still fit where a longer one did not).
  QSet<QString> desviados;
  std::unique_lock lk(s->m);
  for (;;) {
    s->trabalho.wait(lk, [&] { return s->parar || !s->fila.empty(); });
    if (s->parar) break;
    const TLinhaPendente l = s->fila.front();
    const bool encerrando = s->encerrando;
    lk.unlock();
    const bool temReserva = !l.reserva.isEmpty() && l.reserva != l.arquivo;
    QString erro = encerrando && temReserva && desviados.contains(l.arquivo)
                       ? QStringLiteral("an earlier line went to the reserve")
                       : gravar(l);
    if (!erro.isEmpty() && encerrando && temReserva) {
      const QString erroReserva = gravar({l.reserva, l.cabecalho, l.dados, {}});
      if (erroReserva.isEmpty() && !desviados.contains(l.arquivo))
        qWarning("%s could not be written (%s); the line went to %s", qUtf8Printable(l.arquivo), qUtf8Printable(erro),
                 qUtf8Printable(l.reserva));
      if (erroReserva.isEmpty()) desviados.insert(l.arquivo);
      erro = erroReserva.isEmpty() ? QString() : erro + QStringLiteral("; ") + erroReserva;
    }
    lk.lock();
    // Closed meanwhile, without waiting for this write: its lines are gone.
    if (s->parar) break;
    if (erro.isEmpty()) {
      s->fila.pop_front();
      ++s->escritas;
      s->problema.clear();
      s->escrito.notify_all();
      if (s->fila.empty()) s->avisarDono();
      continue;
    }
    if (s->problema.isEmpty())
      qWarning("Could not write %s (%s); it is tried again", qUtf8Printable(l.arquivo), qUtf8Printable(erro));
    s->problema = erro;
    s->avisarDono();
    // Closing gives a line one more try, with its reserve; then it is left.
    if (encerrando) break;
    s->trabalho.wait_for(lk, std::chrono::milliseconds(kNovaTentativaMs), [&] { return s->parar || s->encerrando; });
  }
  s->terminou = true;
  s->escrito.notify_all();
}

TEscritorLinhas::TEscritorLinhas(QObject* parent) : QObject(parent), estado_(std::make_shared<Estado>()) {
  estado_->dono = this;
  relogio_.setSingleShot(true);
  connect(&relogio_, &QTimer::timeout, this, &TEscritorLinhas::verificarAtraso);
  std::thread([s = estado_] {
    // A log named to a pipe whose reader went away fails its write (EPIPE)
    // instead of ending the program.
    sigset_t pipe;
    sigemptyset(&pipe);
    sigaddset(&pipe, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipe, nullptr);
    executar(s);
  }).detach();
}

TEscritorLinhas::~TEscritorLinhas() {
  std::unique_lock lk(estado_->m);
  estado_->dono = nullptr;
  estado_->encerrando = true;
  estado_->trabalho.notify_all();
  estado_->escrito.wait_for(lk, std::chrono::milliseconds(kPrazoEncerramentoMs),
                            [&] { return estado_->fila.empty() || estado_->terminou; });
  // A writer still in a write that does not return (a share that hangs)
  // is left to it: it holds its own share of the state and ends when the
  // write does, or with the process.
  estado_->parar = true;
  estado_->trabalho.notify_all();
  for (const TLinhaPendente& l : estado_->fila)
    qWarning("Not written to %s: %s", qUtf8Printable(l.arquivo), l.dados.trimmed().constData());
  estado_->fila.clear();
}

void TEscritorLinhas::escrever(const QString& arquivo, const QByteArray& cabecalho, const QByteArray& linha,
                               const QString& reserva) {
  qint64 entregues = 0;
  {
    std::lock_guard lk(estado_->m);
    estado_->fila.push_back({arquivo, cabecalho, linha, reserva});
    entregues = ++estado_->entregues;
  }
  estado_->trabalho.notify_all();
  if (!atrasado_ && !relogio_.isActive()) {
    entreguesAoArmar_ = entregues;
    relogio_.start(kAtrasoMs);
  }
}

int TEscritorLinhas::pendentes() const {
  std::lock_guard lk(estado_->m);
  return int(estado_->fila.size());
}

QString TEscritorLinhas::problema() const {
  std::lock_guard lk(estado_->m);
  return estado_->problema;
}

QString TEscritorLinhas::arquivoPendente() const {
  std::lock_guard lk(estado_->m);
  return estado_->fila.empty() ? QString() : estado_->fila.front().arquivo;
}

bool TEscritorLinhas::esvaziar(int ms) const {
  std::unique_lock lk(estado_->m);
  return estado_->escrito.wait_for(lk, std::chrono::milliseconds(ms), [&] { return estado_->fila.empty(); });
}

void TEscritorLinhas::verificarAtraso() {
  qint64 escritas = 0, entregues = 0;
  bool falhou = false;
  {
    std::lock_guard lk(estado_->m);
    escritas = estado_->escritas;
    entregues = estado_->entregues;
    falhou = !estado_->problema.isEmpty();
  }
  if (escritas == entregues) {
    relogio_.stop();
    setAtrasado(false);
  } else if (falhou || (!relogio_.isActive() && escritas < entreguesAoArmar_)) {
    // A write failed, or a line handed over a while ago still waits.
    setAtrasado(true);
  } else if (!relogio_.isActive()) {
    entreguesAoArmar_ = entregues;
    relogio_.start(kAtrasoMs);
  }
}

void TEscritorLinhas::setAtrasado(bool a) {
  if (a == atrasado_) return;
  atrasado_ = a;
  emit atrasoMudou(a);
}

}  // namespace sono::files
