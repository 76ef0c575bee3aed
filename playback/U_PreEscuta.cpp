#include "playback/U_PreEscuta.h"

#include <QFileInfo>

#include "platform/audio/AudioFile.h"
#include "platform/audio/WaveOut.h"
#include "platform/files/NetworkPath.h"
#include "playback/U_Tocar.h"

namespace sono::playback {

TPreEscuta::TPreEscuta(QObject* parent) : QObject(parent) {}

TPreEscuta::~TPreEscuta() {
  // Destroyed with this object, silently.
  if (saida_) saida_->setOnStop({});
}

bool TPreEscuta::tocando() const { return saida_ && saida_->isPlaying(); }

void TPreEscuta::soltar() {
  // The output may be inside its own stop processing: it goes from the
  // event loop.
  if (saida_) {
    saida_->setOnStop({});
    saida_->close();
    saida_->deleteLater();
  }
  if (leitor_) leitor_->deleteLater();
  saida_ = nullptr;
  leitor_ = nullptr;
  alvo_.clear();
}

void TPreEscuta::Parar() {
  const bool tocava = tocando();
  soltar();
  if (tocava) emit mudou();
}

bool TPreEscuta::Alternar(const QString& alvo, QString* motivo) {
  if (tocando() && alvo == alvo_) {
    Parar();
    return false;
  }
  const bool tocava = tocando();
  soltar();
  auto falhar = [&](const QString& texto) {
    if (motivo) *motivo = texto;
    if (tocava) emit mudou();
    return false;
  };
  if (!disponivel()) return falhar(QStringLiteral("nenhuma placa de pré-escuta escolhida"));
  if (alvo.isEmpty() || alvo == QLatin1String("HORA CERTA")) return falhar(QStringLiteral("nada a ouvir"));
  // A sibling server's file is reached where its shares are mounted.
  const QString arquivo = files::localPath(alvo);
  if (arquivo.isEmpty() || !QFileInfo(arquivo).isFile()) return falhar(QStringLiteral("arquivo não encontrado"));

  auto* leitor = new TMMAudioFile(this);
  auto* saida = new TMMWaveOut(this);
  saida->setCallBackMode(cmThread);
  saida->setDeviceID(placa_);
  saida->setNumBuffers(buffers_);
  saida->setTimeFormat(tfMillisecond);
  leitor->setOutput(saida);
  leitor_ = leitor;
  saida_ = saida;
  alvo_ = alvo;
  // Delivered on the UI thread, from the event loop: the file has ended.
  saida->setOnStop([this, saida](QObject*) {
    if (saida_ != saida) return;
    soltar();
    emit mudou();
  });
  QString porque;
  if (!TocarArquivo(arquivo, leitor, saida, &porque)) {
    if (saida_ == saida) soltar();
    return falhar(porque);
  }
  emit mudou();
  return true;
}

}  // namespace sono::playback
