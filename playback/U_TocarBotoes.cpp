#include "playback/U_TocarBotoes.h"

#include <QCheckBox>
#include <QFileInfo>

#include "platform/audio/AudioFile.h"
#include "platform/audio/WaveOut.h"
#include "platform/files/NetworkPath.h"
#include "platform/widgets/Gauge.h"
#include "platform/widgets/SpeedButton.h"
#include "playback/U_Tocar.h"

namespace sono::playback {

using widgets::TGauge;
using widgets::TRSpeedButton;

TTocadorBotoes::TTocadorBotoes(IQuadroTocavel& quadro, const TControlesSequencia& controles,
                               const QString& pastaPrograma, QObject* parent)
    : QObject(parent),
      quadro_(quadro),
      hora_(pastaPrograma, [this] { emit estadoMudou(); }),
      sequencia_(quadro, controles, this, [this] { emit estadoMudou(); }),
      CbSequencia_(controles.CbSequencia) {}

TTocadorBotoes::~TTocadorBotoes() {
  // Outputs that outlive this object (their board is destroyed after it)
  // must not call back into it.
  for (int i = 0; i < quadro_.quantidadeBotoes(); ++i) {
    if (TPosicaoTocavel* p = quadro_.posicao(i); p && p->saida) {
      p->saida->setOnStart({});
      p->saida->setOnStop({});
    }
  }
}

void TTocadorBotoes::setSaida(int placa, int buffers) {
  placa_ = placa;
  buffers_ = buffers;
}

void TTocadorBotoes::BotaoClick(QObject* sender) {
  const int i = quadro_.indiceDe(sender);
  TRSpeedButton* botao = quadro_.botao(i);
  TPosicaoTocavel* p = quadro_.posicao(i);
  if (!botao || !p) return;
  if (CbSequencia_ && CbSequencia_->isChecked()) {
    sequencia_.Marcar(botao);
    return;
  }
  if (p->barra) {
    if (p->saida) p->saida->setLooping(false);
    p->barra->hide();
    if (p->arquivo) p->arquivo->fadeOut(kFadeMs);
    return;
  }
  IniciarBotao(i, botao);
}

void TTocadorBotoes::ActionExecute(QObject* sender) {
  if (QWidget* caixa = quadro_.caixaRolagem()) caixa->setFocus();
  if (TRSpeedButton* b = quadro_.botao(quadro_.indiceDe(sender))) b->click();
}

void TTocadorBotoes::IniciarBotao(int i, TRSpeedButton* botao) {
  TPosicaoTocavel* p = quadro_.posicao(i);
  if (!p) return;
  const QString alvo = botao->hint();
  const bool horaCerta = alvo == kHoraCerta;
  // A sibling server's file is reached where its shares are mounted.
  const QString arquivo = horaCerta ? QString() : files::localPath(alvo);
  if (!horaCerta && (arquivo.isEmpty() || !QFileInfo(arquivo).isFile())) {
    registrar(i, {{alvo, QStringLiteral("arquivo não encontrado")}});
    return;
  }

  TGauge* barra = CriarBarra(botao);
  auto* leitor = new TMMAudioFile(botao);
  auto* saida = new TMMWaveOut(botao);
  saida->setCallBackMode(cmThread);
  saida->setDeviceID(placa_);
  saida->setNumBuffers(buffers_);
  saida->setTimeFormat(tfMillisecond);
  // OnStart runs inside start(); OnStop is delivered from the event loop
  // (or inside a start that found no audio). Both on the UI thread.
  saida->setOnStart([this](QObject* o) { SaidaStart(o); });
  saida->setOnStop([this](QObject* o) { SaidaStop(o); });
  leitor->setOutput(saida);

  auto* timer = new QTimer(botao);
  timer->setInterval(kIntervaloMs);
  connect(timer, &QTimer::timeout, this, [this, timer] { TemporizadorTimer(timer); });
  timer->start();
  p->ocupar(barra, leitor, saida, timer);

  if (quadro_.loop(i) == QLatin1String("S")) saida->setLooping(true);

  const QPointer<TMMWaveOut> guarda(saida);
  QList<QPair<QString, QString>> falhas;
  if (!horaCerta) {
    QString motivo;
    if (!TocarArquivo(arquivo, leitor, saida, &motivo)) falhas.append({alvo, motivo});
  } else {
    hora_.esquecerMinuto();
    hora_.TocarHoraCerta(leitor, saida, &falhas);
  }
  registrar(i, falhas);
  // A start that failed without an end of play (not audio, no device, no
  // recording) leaves nothing behind: the button is idle again at once.
  p = quadro_.posicao(i);
  if (guarda && p && p->saida == saida && !saida->isPlaying()) LiberarPosicao(i);
}

TGauge* TTocadorBotoes::CriarBarra(TRSpeedButton* botao) {
  // On the button itself, so it moves and dies with it; clicks on it are
  // the button's.
  auto* g = new TGauge(botao);
  g->setAttribute(Qt::WA_TransparentForMouseEvents);
  g->setGeometry(widgets::gaugeGeometry(QRect(QPoint(0, 0), botao->size())));
  QFont f = g->font();
  f.setPointSize(8);
  g->setFont(f);
  g->show();
  g->raise();
  return g;
}

void TTocadorBotoes::TemporizadorTimer(QObject* sender) {
  const TPosicaoTocavel* p = quadro_.posicao(quadro_.indiceDe(sender));
  if (!p) return;
  TMMWaveOut* saida = p->saida;
  TMMAudioFile* leitor = p->arquivo;
  if (!saida || !saida->isPlaying()) return;
  if (!leitor || !leitor->isOpen()) return;
  const qint64 duracao = leitor->length();
  if (!p->barra || duracao <= 0) return;
  p->barra->setProgress(qRound(double(leitor->position()) * 100.0 / double(duracao)));
}

void TTocadorBotoes::SaidaStart(QObject* sender) {
  const TPosicaoTocavel* p = quadro_.posicao(quadro_.indiceDe(sender));
  if (p && p->temporizador) p->temporizador->start();
}

void TTocadorBotoes::SaidaStop(QObject* sender) {
  const int i = quadro_.indiceDe(sender);
  auto* saida = qobject_cast<TMMWaveOut*>(sender);
  TPosicaoTocavel* p = quadro_.posicao(i);
  // An output already released, or not of this board, is no one's concern.
  if (!p || !saida || p->saida != saida) return;

  if (hora_.minutoPendenteDe(saida)) {
    // TocarHoraCerta clears the flag before the minute starts: that start
    // may hand over to another announcement, whose hour sets it anew.
    QList<QPair<QString, QString>> falhas;
    hora_.TocarHoraCerta(p->arquivo, saida, &falhas);
    registrar(i, falhas);
    p = quadro_.posicao(i);
    if (p && p->saida == saida && !saida->isPlaying()) {
      // No minute to say: the announcement is over all the same, and a
      // sequence goes on from it.
      TRSpeedButton* botao = quadro_.botao(i);
      LiberarPosicao(i);
      sequencia_.Continuar(botao);
    }
    return;
  }
  if (saida->looping()) return;
  if (!p->temporizador) return;

  TRSpeedButton* botao = quadro_.botao(i);
  LiberarPosicao(i);
  sequencia_.Continuar(botao);
}

void TTocadorBotoes::LiberarPosicao(int i) {
  TPosicaoTocavel* p = quadro_.posicao(i);
  if (!p) return;
  if (p->saida && hora_.minutoPendenteDe(p->saida)) hora_.esquecerMinuto();
  p->liberar();
}

void TTocadorBotoes::registrar(int i, const QList<QPair<QString, QString>>& falhas) {
  if (!registroFalhas_) return;
  for (const auto& [arquivo, motivo] : falhas) registroFalhas_(i, arquivo, motivo);
}

void TTocadorBotoes::QuadroMontando() {
  hora_.esquecerMinuto();
  sequencia_.QuadroMontando();
}

void TTocadorBotoes::QuadroMontado() { sequencia_.QuadroMontado(); }

}  // namespace sono::playback
