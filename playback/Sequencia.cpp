#include "playback/Sequencia.h"

#include <QCheckBox>
#include <QLabel>
#include <QList>
#include <QPointer>
#include <QTimer>

#include "platform/widgets/PngButton.h"
#include "platform/widgets/SpeedButton.h"

namespace sono::playback {

using widgets::TRSpeedButton;

TSequencia::TSequencia(IQuadroTocavel& quadro, const TControlesSequencia& controles, QObject* contexto,
                       std::function<void()> aoMudar)
    : quadro_(quadro), controles_(controles), contexto_(contexto), aoMudar_(std::move(aoMudar)) {}

void TSequencia::setTocando(bool on) {
  tocando_ = on;
  if (aoMudar_) aoMudar_();
}

void TSequencia::setQuantidade(int n) {
  quantidade_ = n;
  if (aoMudar_) aoMudar_();
}

void TSequencia::Marcar(TRSpeedButton* botao) {
  if (!botao) return;
  if (botao->tag() < 1) {
    botao->setTag(quantidade_ + 1);
    botao->setImages(quadro_.imagensSequencia(), quantidade_);
    botao->setTransparent(true);
    setQuantidade(quantidade_ + 1);
  }
  controles_.BPlaySeq->setEnabled(true);
  controles_.BLimpaSeq->setEnabled(true);
}

void TSequencia::clicarLugar(int lugar) {
  // The buttons are collected first: a click may end in a rebuild.
  QList<QPointer<TRSpeedButton>> alvos;
  for (int i = 0; i < quadro_.quantidadeBotoes(); ++i)
    if (TRSpeedButton* b = quadro_.botao(i); b && b->tag() == lugar) alvos.append(b);
  for (const QPointer<TRSpeedButton>& b : alvos)
    if (b) b->click();
}

void TSequencia::BPlaySeqClick() {
  controles_.CbSequencia->setChecked(false);
  if (tocando_) {
    setTocando(false);
    QList<QPointer<TRSpeedButton>> ativos;
    for (int i = 0; i < quadro_.quantidadeBotoes(); ++i)
      if (const TPosicaoTocavel* p = quadro_.posicao(i); p && p->saida) ativos.append(quadro_.botao(i));
    // With marking off a click on a sounding button fades it out.
    for (const QPointer<TRSpeedButton>& b : ativos)
      if (b) b->click();
    mostrarParada();
    return;
  }
  setTocando(true);
  controles_.BLimpaSeq->setEnabled(false);
  clicarLugar(1);
  controles_.BPlaySeq->setImageNormal(controles_.imagemPressionada);
  controles_.BPlaySeq->setText(controles_.lblPararSequencia->text());
}

void TSequencia::mostrarParada() {
  controles_.BLimpaSeq->setEnabled(true);
  controles_.BPlaySeq->setImageNormal(controles_.imagemSobre);
  controles_.BPlaySeq->setText(controles_.lblTocarSequencia->text());
}

void TSequencia::Parar() {
  if (!tocando_) return;
  setTocando(false);
  mostrarParada();
}

void TSequencia::BLimpaSeqClick() {
  controles_.CbSequencia->setChecked(false);
  quadro_.MontarBotoes();
  controles_.BPlaySeq->setEnabled(false);
  controles_.BLimpaSeq->setEnabled(false);
}

void TSequencia::Continuar(TRSpeedButton* botao) {
  if (!botao || !tocando_) return;
  const int lugar = botao->tag();
  if (lugar == quantidade_) {
    botao->setTag(0);
    // The sequence is over from here on; the rebuild runs from the event
    // loop, because this end may have been reached inside a board button's
    // own click, and the rebuild destroys every board button. It does not
    // wait for dialogs: the board itself waits only while a button row is
    // being edited.
    setTocando(false);
    reconstrucaoPendente_ = true;
    QTimer::singleShot(0, contexto_, [this] {
      if (!reconstrucaoPendente_) return;
      reconstrucaoPendente_ = false;
      quadro_.MontarBotoes();
    });
    return;
  }
  // The hand-over needs nothing but the board: it goes on behind any
  // dialog.
  if (lugar >= 1) clicarLugar(lugar + 1);
}

void TSequencia::QuadroMontando() {
  reconstrucaoPendente_ = false;
  setQuantidade(0);
}

void TSequencia::QuadroRemontado(int marcados) {
  setQuantidade(marcados);
  // A sequence under way goes on with the places that are left.
  if (tocando_) return;
  controles_.BPlaySeq->setEnabled(marcados > 0);
  controles_.BLimpaSeq->setEnabled(marcados > 0);
}

void TSequencia::QuadroMontado() {
  controles_.BPlaySeq->setEnabled(false);
  controles_.BLimpaSeq->setEnabled(false);
  controles_.BPlaySeq->setImageNormal(controles_.imagemSobre);
  controles_.BPlaySeq->setText(controles_.lblTocarSequencia->text());
  setTocando(false);
}

}  // namespace sono::playback
