/*
 * Measures loudness on a detached worker at the lowest priority, which shares Estado with this
 * object; the shared_ptr keeps Estado alive for the worker after the owner goes. Medir and
 * MedirPrimeiro fill the queue under the mutex. The worker first loads the cache file and reports
 * each entry as a result. It then measures queued files whose size or modification time changed,
 * and rewrites the cache when the queue empties. A 100 ms timer on the UI thread drains the
 * results into the hashes and emits medido.
 */
#include "playback/MedidorLoudness.h"

#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>
#include <QTextStream>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

#include "playback/GanhoLoudness.h"

namespace sono::playback {

namespace {

// How a file was on disk when it was measured.
struct Chave {
  // No real file has size −1, so a path not yet known never matches and is always measured.
  qint64 tamanho = -1;
  qint64 modificado = 0;  // ms since the epoch
  bool operator==(const Chave&) const = default;
};

struct Resultado {
  QString arquivo;
  std::optional<audio::Loudness> medida;
  QString falha;
};

// Below every other thread of the process, and of the system: it only
// runs on a core nothing else wants.
void prioridadeMinima() {
  sched_param p{};
  // When SCHED_IDLE is refused, this thread alone, by its kernel id, gets the weakest nice value.
  if (pthread_setschedparam(pthread_self(), SCHED_IDLE, &p) != 0)
    setpriority(PRIO_PROCESS, pid_t(syscall(SYS_gettid)), 19);
}

}  // namespace

struct TMedidorLoudness::Estado {
  QString arquivoCache;
  std::mutex m;
  std::condition_variable acordar;
  std::deque<QString> fila;
  bool medindo = false;
  bool carregando = true;  // what the cache file holds is not read yet
  bool sair = false;
  bool terminou = false;
  // Atomic because measureLoudness reads it outside the mutex to stop a measure under way.
  std::atomic<bool> cancelar{false};
  std::vector<Resultado> prontos;
  // The worker's own: what it knows, by path.
  struct Conhecido {
    Chave chave;
    std::optional<audio::Loudness> medida;
  };
  QHash<QString, Conhecido> conhecidos;
  bool mudou = false;

  void carregar();
  void gravar();
  void trabalhar();
};

// The cache file: one line a file, tab-separated: path, size, modification
// time (ms), integrated loudness, true peak, "S" when silent. Lines that do
// not read are skipped.
void TMedidorLoudness::Estado::carregar() {
  if (arquivoCache.isEmpty()) return;
  QFile f(arquivoCache);
  if (!f.open(QIODevice::ReadOnly | QIODevice::Text)) return;
  QTextStream in(&f);
  in.setEncoding(QStringConverter::Utf8);
  QList<QPair<QString, Conhecido>> lidos;
  while (!in.atEnd()) {
    const QStringList c = in.readLine().split(QLatin1Char('\t'));
    if (c.size() != 6 || c[0].isEmpty()) continue;
    bool ok[4] = {};
    Conhecido k;
    k.chave.tamanho = c[1].toLongLong(&ok[0]);
    k.chave.modificado = c[2].toLongLong(&ok[1]);
    audio::Loudness l;
    l.lufs = c[3].toDouble(&ok[2]);
    l.truePeakDbtp = c[4].toDouble(&ok[3]);
    l.silent = c[5] == QLatin1String("S");
    // Unparsable or non-finite numbers drop the line; any last field other than S means not
    // silent.
    if (!ok[0] || !ok[1] || !ok[2] || !ok[3] || !std::isfinite(l.lufs) || !std::isfinite(l.truePeakDbtp)) continue;
    k.medida = l;
    lidos.append({c[0], k});
  }
  // The file is parsed before the mutex is taken, so reading it never blocks the UI's calls. Each
  // entry also goes to prontos, so coletar publishes cached measures at start.
  std::lock_guard<std::mutex> lock(m);
  for (const auto& [arquivo, k] : lidos) {
    conhecidos.insert(arquivo, k);
    prontos.push_back({arquivo, k.medida, {}});
  }
}

void TMedidorLoudness::Estado::gravar() {
  if (arquivoCache.isEmpty() || !mudou) return;
  QDir().mkpath(QFileInfo(arquivoCache).absolutePath());
  // QSaveFile replaces the cache only on commit, so a write that fails leaves the previous file.
  QSaveFile f(arquivoCache);
  if (!f.open(QIODevice::WriteOnly | QIODevice::Text)) return;
  QTextStream out(&f);
  out.setEncoding(QStringConverter::Utf8);
  {
    std::lock_guard<std::mutex> lock(m);
    for (auto it = conhecidos.cbegin(); it != conhecidos.cend(); ++it) {
      // A path holding a tab or newline would break the line format carregar reads back.
      if (!it->medida || it.key().contains(QLatin1Char('\t')) || it.key().contains(QLatin1Char('\n'))) continue;
      out << it.key() << '\t' << it->chave.tamanho << '\t' << it->chave.modificado << '\t'
          << QString::number(it->medida->lufs, 'g', 10) << '\t' << QString::number(it->medida->truePeakDbtp, 'g', 10)
          << '\t' << (it->medida->silent ? "S" : "N") << '\n';
    }
    mudou = false;
  }
  out.flush();
  f.commit();
}

// The measuring thread.
void TMedidorLoudness::Estado::trabalhar() {
  pthread_setname_np(pthread_self(), "sono-loudness");
  prioridadeMinima();
  // Until the cache is loaded, carregando stays true, so ocupado() reports busy.
  carregar();
  std::unique_lock<std::mutex> lock(m);
  carregando = false;
  // Told to whoever waits for the end (the owner going away).
  struct Fim {
    Estado& e;
    // Runs on every return from the loop while the lock is still held, so terminou is set under
    // the mutex.
    ~Fim() {
      e.terminou = true;
      e.acordar.notify_all();
    }
  } fim{*this};
  for (;;) {
    acordar.wait(lock, [this] { return sair || !fila.empty(); });
    if (sair) return;
    const QString arquivo = fila.front();
    fila.pop_front();
    medindo = true;
    // Copied so that the measuring can run with the lock released, while Medir and the destructor
    // get in.
    const Conhecido antes = conhecidos.value(arquivo);
    lock.unlock();

    const QFileInfo fi(arquivo);
    Resultado r{arquivo, std::nullopt, {}};
    bool novo = false;
    Chave chave;
    if (fi.isFile()) {
      chave = {fi.size(), fi.lastModified().toMSecsSinceEpoch()};
      // A file is measured only when it differs from what is known or has no measure. A path that
      // is not a regular file yields no result.
      if (!(antes.chave == chave) || !antes.medida) {
        QString erro;
        cancelar.store(false);
        r.medida = audio::measureLoudness(arquivo, erro, &cancelar);
        r.falha = r.medida ? QString() : erro;
        // A cancelled measure is not recorded, so an interrupted one never replaces what is known.
        novo = !cancelar.load();
      }
    }

    lock.lock();
    medindo = false;
    if (sair) return;
    if (novo) {
      // A failed measure forgets the path, so the next request measures it again; both outcomes
      // are reported.
      if (r.medida)
        conhecidos.insert(arquivo, {chave, r.medida});
      else
        conhecidos.remove(arquivo);
      prontos.push_back(r);
      mudou = true;
    }
    // The cache is written once the queue is drained, not after each file. The lock is released
    // first because gravar takes it itself.
    if (fila.empty() && mudou) {
      lock.unlock();
      gravar();
      lock.lock();
    }
  }
}

TMedidorLoudness::TMedidorLoudness(const QString& arquivoCache, QObject* parent)
    : QObject(parent), estado_(std::make_shared<Estado>()) {
  estado_->arquivoCache = arquivoCache;
  coleta_.setInterval(100);
  connect(&coleta_, &QTimer::timeout, this, &TMedidorLoudness::coletar);
  // The thread holds its own reference to Estado, so it may outlive this object.
  std::thread([e = estado_] { e->trabalhar(); }).detach();
  coleta_.start();
}

TMedidorLoudness::~TMedidorLoudness() {
  std::unique_lock<std::mutex> lock(estado_->m);
  estado_->sair = true;
  estado_->cancelar.store(true);
  estado_->fila.clear();
  estado_->acordar.notify_all();
  // A measure in progress stops within a block of samples; one stuck on a
  // share that does not answer is not waited for long.
  estado_->acordar.wait_for(lock, std::chrono::milliseconds(500), [this] { return estado_->terminou; });
}

QString TMedidorLoudness::ArquivoCachePadrao() {
  return QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) +
         QStringLiteral("/Kyrel/Sonopaine-loudness.tsv");
}

void TMedidorLoudness::Medir(const QStringList& arquivos) {
  {
    std::lock_guard<std::mutex> lock(estado_->m);
    estado_->fila.clear();
    for (const QString& a : arquivos)
      if (!a.isEmpty()) estado_->fila.push_back(a);
  }
  estado_->acordar.notify_all();
  if (!coleta_.isActive()) coleta_.start();
}

void TMedidorLoudness::MedirPrimeiro(const QString& arquivo) {
  if (arquivo.isEmpty()) return;
  {
    std::lock_guard<std::mutex> lock(estado_->m);
    // A path already queued further back is looked at twice; the second look measures only if the
    // first failed or the file changed.
    estado_->fila.push_front(arquivo);
  }
  estado_->acordar.notify_all();
  if (!coleta_.isActive()) coleta_.start();
}

bool TMedidorLoudness::ocupado() const {
  std::lock_guard<std::mutex> lock(estado_->m);
  return estado_->carregando || estado_->medindo || !estado_->fila.empty() || !estado_->prontos.empty();
}

void TMedidorLoudness::coletar() {
  std::vector<Resultado> prontos;
  bool parado = false;
  {
    std::lock_guard<std::mutex> lock(estado_->m);
    prontos.swap(estado_->prontos);
    // Computed in the same locked section as the swap: once the worker is idle, no new result
    // comes without a Medir call, and that restarts the timer.
    parado = !estado_->carregando && !estado_->medindo && estado_->fila.empty();
  }
  for (const Resultado& r : prontos) {
    if (r.medida) {
      medidas_.insert(r.arquivo, *r.medida);
      falhas_.remove(r.arquivo);
    } else {
      medidas_.remove(r.arquivo);
      falhas_.insert(r.arquivo, r.falha);
    }
    emit medido(r.arquivo);
  }
  // Stops only on a tick that found nothing, one tick after the last results.
  if (parado && prontos.empty()) coleta_.stop();
}

std::optional<audio::Loudness> TMedidorLoudness::medida(const QString& arquivo) const {
  const auto it = medidas_.constFind(arquivo);
  if (it == medidas_.cend()) return std::nullopt;
  return *it;
}

void TMedidorLoudness::setAlvo(std::optional<double> alvo) {
  if (alvo == alvo_) return;
  alvo_ = alvo;
  emit alvoMudou();
}

std::optional<double> TMedidorLoudness::ganhoDb(const QString& arquivo) const {
  return GanhoLoudnessDb(alvo_, medida(arquivo));
}

}  // namespace sono::playback
