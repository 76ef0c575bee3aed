#include "board/ArquivosSoltos.h"

#include <QFileInfo>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>

namespace sono::board {

// Shared by the UI thread and the look-up thread, under its mutex.
struct TArquivosSoltos::Estado {
  std::mutex mutex;
  std::condition_variable chegou;
  bool feito = false;
  QStringList achados;
  // Told of the end from the event loop; cleared (under the mutex) before
  // it is destroyed or stops listening.
  TArquivosSoltos* receptor = nullptr;
};

TArquivosSoltos::TArquivosSoltos(const QStringList& candidatos, QObject* parent)
    : QObject(parent), estado_(std::make_shared<Estado>()) {
  estado_->receptor = this;
  limite_.setSingleShot(true);
  limite_.setInterval(kLimiteMs);
  // UI thread: the bound has passed; what answered is taken.
  connect(&limite_, &QTimer::timeout, this, [this] {
    if (concluido_) return;
    receber(true);
    terminar();
  });
  limite_.start();
  try {
    // Runs on the look-up thread: everything that touches the files.
    std::thread([estado = estado_, candidatos] {
      for (const QString& c : candidatos) {
        const bool arquivo = QFileInfo(c).isFile();
        std::lock_guard<std::mutex> lock(estado->mutex);
        if (!estado->receptor) return;
        if (arquivo) estado->achados << c;
      }
      std::lock_guard<std::mutex> lock(estado->mutex);
      estado->feito = true;
      estado->chegou.notify_all();
      if (TArquivosSoltos* r = estado->receptor) {
        // Posted while the receiver is known to exist; a posted call dies
        // with it.
        QMetaObject::invokeMethod(
            r,
            // UI thread, from the event loop.
            [r] {
              if (!r->concluido_ && r->receber(false)) r->terminar();
            },
            Qt::QueuedConnection);
      }
    }).detach();
  } catch (const std::system_error&) {
    // No thread: nothing is looked at, and nothing becomes a button.
    std::lock_guard<std::mutex> lock(estado_->mutex);
    estado_->feito = true;
  }
}

TArquivosSoltos::~TArquivosSoltos() {
  std::lock_guard<std::mutex> lock(estado_->mutex);
  estado_->receptor = nullptr;
}

bool TArquivosSoltos::esperar(int ms) {
  if (concluido_) return true;
  {
    std::unique_lock<std::mutex> lock(estado_->mutex);
    estado_->chegou.wait_for(lock, std::chrono::milliseconds(ms), [this] { return estado_->feito; });
  }
  if (!receber(false)) return false;
  concluido_ = true;
  limite_.stop();
  return true;
}

bool TArquivosSoltos::receber(bool abandonar) {
  std::lock_guard<std::mutex> lock(estado_->mutex);
  if (!estado_->feito && !abandonar) return false;
  arquivos_ = estado_->achados;
  estado_->receptor = nullptr;
  return true;
}

void TArquivosSoltos::terminar() {
  concluido_ = true;
  limite_.stop();
  emit pronto();
}

}  // namespace sono::board
