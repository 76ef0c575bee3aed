#include "playback/PreEscuta.h"

#include "platform/audio/AudioFile.h"
#include "platform/audio/WaveOut.h"
#include "platform/files/NetworkPath.h"
#include "playback/AberturaArquivo.h"
#include "playback/GanhoLoudness.h"
#include "playback/MedidorLoudness.h"
#include "playback/U_Tocar.h"

namespace sono::playback {

TPreEscuta::TPreEscuta(QObject* parent) : QObject(parent) {}

TPreEscuta::~TPreEscuta() {
  // Destroyed with this object, silently.
  if (saida_) saida_->setOnStop({});
}

bool TPreEscuta::tocando() const { return saida_ && saida_->isPlaying(); }

bool TPreEscuta::abrindo() const { return abertura_ != nullptr; }

void TPreEscuta::soltar() {
  if (abertura_) {
    abertura_->disconnect();
    abertura_->deleteLater();
  }
  abertura_ = nullptr;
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
  const bool tocava = tocando() || abrindo();
  soltar();
  if (tocava) emit mudou();
}

bool TPreEscuta::Alternar(const QString& alvo, QString* motivo) {
  if ((tocando() || abrindo()) && alvo == alvo_) {
    Parar();
    return false;
  }
  const bool tocava = tocando() || abrindo();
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
  if (arquivo.isEmpty()) return falhar(QStringLiteral("arquivo não encontrado"));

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
  // The file is opened off the UI thread; a local one starts within the call.
  auto* abertura = new TAberturaArquivo(arquivo, this);
  abertura_ = abertura;
  if (abertura->esperar(TAberturaArquivo::kEsperaMs)) {
    const bool ok = Iniciar(abertura, motivo);
    if (!ok && tocava) emit mudou();
    return ok;
  }
  // UI thread, from the event loop: the file answered, or not in time.
  connect(abertura, &TAberturaArquivo::pronta, this, [this, abertura] {
    if (abertura_ == abertura && !Iniciar(abertura, nullptr)) emit mudou();
  });
  return true;
}

void TPreEscuta::setMedidor(TMedidorLoudness* medidor) {
  if (medidor_) disconnect(medidor_, nullptr, this, nullptr);
  medidor_ = medidor;
  if (!medidor) return;
  connect(medidor, &TMedidorLoudness::medido, this, &TPreEscuta::AplicarGanho);
  connect(medidor, &TMedidorLoudness::alvoMudou, this, &TPreEscuta::AplicarGanho);
}

void TPreEscuta::AplicarGanho() {
  if (!medidor_ || !leitor_ || !leitor_->isOpen()) return;
  leitor_->setGain(FatorGanho(medidor_->ganhoDb(leitor_->fileName())));
}

bool TPreEscuta::Iniciar(TAberturaArquivo* abertura, QString* motivo) {
  abertura_ = nullptr;
  abertura->deleteLater();
  QString porque = abertura->motivo();
  if (abertura->playhead() && leitor_ && saida_) {
    leitor_->adopt(abertura->arquivo(), abertura->playhead());
    AplicarGanho();
    TMMWaveOut* saida = saida_;
    if (IniciarSaida(saida, &porque)) {
      emit mudou();
      return true;
    }
  }
  if (motivo) *motivo = porque;
  soltar();
  return false;
}

}  // namespace sono::playback
