#include "board/VerificacaoArquivos.h"

#include <QFile>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QPromise>
#include <QtConcurrent/QtConcurrentRun>

#include "board/BoardLayout.h"
#include "platform/audio/AudioContent.h"
#include "platform/files/NetworkPath.h"

namespace sono::board {

TProblemaArquivo ProblemaDoArquivo(const QString& alvo) {
  if (alvo == kHoraCerta) return TProblemaArquivo::Nenhum;
  const QString arquivo = files::localPath(alvo);
  if (arquivo.isEmpty() || !QFileInfo(arquivo).isFile()) return TProblemaArquivo::Ausente;
  QFile f(arquivo);
  // A file that cannot be read cannot sound either.
  if (!f.open(QIODevice::ReadOnly)) return TProblemaArquivo::Ausente;
  return audio::detectAudioContent(f) == audio::AudioContent::Unknown ? TProblemaArquivo::NaoAudio
                                                                      : TProblemaArquivo::Nenhum;
}

namespace {

// A pool thread runs this.
void verificarTodos(QPromise<TFaltaArquivo>& promessa, const QList<TArquivoBotao>& arquivos) {
  for (const TArquivoBotao& a : arquivos) {
    if (promessa.isCanceled()) return;
    const TProblemaArquivo p = ProblemaDoArquivo(a.alvo);
    if (p != TProblemaArquivo::Nenhum) promessa.addResult(TFaltaArquivo{a.indice, a.alvo, p});
  }
}

}  // namespace

TVerificacaoArquivos::TVerificacaoArquivos(QObject* parent) : QObject(parent) {}

TVerificacaoArquivos::~TVerificacaoArquivos() { Cancelar(); }

bool TVerificacaoArquivos::verificando() const { return verificando_; }

void TVerificacaoArquivos::Cancelar() {
  verificando_ = false;
  if (vigia_) {
    vigia_->disconnect(this);
    vigia_->deleteLater();
    vigia_ = nullptr;
  }
  if (futuro_.isValid()) futuro_.cancel();
  futuro_ = {};
}

void TVerificacaoArquivos::Verificar(const QList<TArquivoBotao>& arquivos) {
  Cancelar();
  auto* vigia = new QFutureWatcher<TFaltaArquivo>(this);
  vigia_ = vigia;
  // The watcher tells on this object's (the UI) thread.
  connect(vigia, &QFutureWatcher<TFaltaArquivo>::resultReadyAt, this, [this, vigia](int i) {
    if (vigia == vigia_) emit falta(vigia->resultAt(i));
  });
  // Told after every result it found has been told, from the event loop
  // (the worker itself may have ended well before).
  connect(vigia, &QFutureWatcher<TFaltaArquivo>::finished, this, [this, vigia] {
    if (vigia != vigia_) return;
    verificando_ = false;
    emit concluida();
  });
  verificando_ = true;
  futuro_ = QtConcurrent::run(verificarTodos, arquivos);
  vigia->setFuture(futuro_);
}

}  // namespace sono::board
