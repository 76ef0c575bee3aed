#include "playback/AberturaArquivo.h"

#include <QDir>
#include <QFileInfo>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>

#include "platform/audio/AudioFile.h"
#include "platform/audio/Playhead.h"
#include "platform/text/FileLookup.h"

namespace sono::playback {

// Shared by the UI thread and the opening thread, under its mutex.
struct TAberturaArquivo::Estado {
  std::mutex mutex;
  std::condition_variable chegou;
  bool feito = false;
  bool abandonada = false;
  std::shared_ptr<audio::Playhead> playhead;
  QString motivo;
  QString arquivo;
  int candidato = -1;
  // Told of the answer from the event loop; cleared (under the mutex) before
  // it is destroyed.
  TAberturaArquivo* receptor = nullptr;
};

TAberturaArquivo::TAberturaArquivo(const QString& arquivo, QObject* parent)
    : QObject(parent), arquivo_(arquivo), estado_(std::make_shared<Estado>()) {
  iniciar({}, {});
}

TAberturaArquivo::TAberturaArquivo(const QString& pasta, const QStringList& candidatos, QObject* parent)
    : QObject(parent), estado_(std::make_shared<Estado>()) {
  // Named, until the answer comes, as asked for.
  if (!candidatos.isEmpty())
    arquivo_ = QDir(pasta).filePath(QString(candidatos.first()).replace(QLatin1Char('\\'), QLatin1Char('/')));
  iniciar(pasta, candidatos);
}

void TAberturaArquivo::iniciar(const QString& pasta, const QStringList& candidatos) {
  estado_->receptor = this;
  limite_.setSingleShot(true);
  limite_.setInterval(kLimiteMs);
  // UI thread: the bound has passed.
  connect(&limite_, &QTimer::timeout, this, [this] {
    if (concluida_) return;
    if (receber()) {
      terminar();
      return;
    }
    {
      std::lock_guard<std::mutex> lock(estado_->mutex);
      estado_->abandonada = true;
      estado_->receptor = nullptr;
    }
    semResposta_ = true;
    motivo_ = kSemResposta;
    terminar();
  });
  limite_.start();
  try {
    std::thread([estado = estado_, arquivo = arquivo_, pasta, candidatos] {
      abrir(estado, arquivo, pasta, candidatos);
    }).detach();
  } catch (const std::system_error& e) {
    std::lock_guard<std::mutex> lock(estado_->mutex);
    estado_->feito = true;
    estado_->motivo = QString::fromLocal8Bit(e.what());
  }
}

TAberturaArquivo::~TAberturaArquivo() {
  std::lock_guard<std::mutex> lock(estado_->mutex);
  estado_->receptor = nullptr;
  estado_->abandonada = true;
}

bool TAberturaArquivo::esperar(int ms) {
  if (concluida_) return true;
  {
    std::unique_lock<std::mutex> lock(estado_->mutex);
    estado_->chegou.wait_for(lock, std::chrono::milliseconds(ms), [this] { return estado_->feito; });
  }
  if (!receber()) return false;
  concluida_ = true;
  limite_.stop();
  return true;
}

bool TAberturaArquivo::receber() {
  std::lock_guard<std::mutex> lock(estado_->mutex);
  if (!estado_->feito) return false;
  playhead_ = std::move(estado_->playhead);
  motivo_ = estado_->motivo;
  if (!estado_->arquivo.isEmpty()) arquivo_ = estado_->arquivo;
  candidato_ = estado_->candidato;
  estado_->receptor = nullptr;
  return true;
}

void TAberturaArquivo::terminar() {
  concluida_ = true;
  limite_.stop();
  emit pronta();
}

void TAberturaArquivo::abrir(const std::shared_ptr<Estado>& estado, QString arquivo, const QString& pasta,
                             const QStringList& candidatos) {
  std::shared_ptr<audio::Playhead> playhead;
  QString motivo;
  int candidato = -1;
  try {
    for (int k = 0; k < candidatos.size() && candidato < 0; ++k) {
      arquivo = text::findCaseInsensitive(pasta, candidatos[k]);
      if (QFileInfo(arquivo).isFile()) candidato = k;
    }
    if (arquivo.isEmpty() || !QFileInfo(arquivo).isFile())
      motivo = QStringLiteral("arquivo não encontrado");
    else
      playhead = TMMAudioFile::openFile(arquivo, motivo);
  } catch (const std::exception& e) {
    playhead.reset();
    motivo = QString::fromUtf8(e.what());
  }
  std::unique_lock<std::mutex> lock(estado->mutex);
  if (estado->abandonada) {
    // Nobody waits for it any more: what was opened is closed here, off
    // the UI thread (closing a file on a share that hangs may hang too).
    lock.unlock();
    playhead.reset();
    return;
  }
  estado->playhead = std::move(playhead);
  estado->motivo = motivo;
  estado->arquivo = arquivo;
  estado->candidato = candidato;
  estado->feito = true;
  estado->chegou.notify_all();
  if (TAberturaArquivo* r = estado->receptor) {
    // Posted while the receiver is known to exist (it clears the pointer
    // under this mutex before it goes); a posted call dies with it.
    QMetaObject::invokeMethod(
        r,
        // UI thread, from the event loop.
        [r] {
          if (!r->concluida() && r->receber()) r->terminar();
        },
        Qt::QueuedConnection);
  }
}

}  // namespace sono::playback
