#include "playback/TocarBotoes.h"

#include <QCheckBox>
#include <QSet>

#include "platform/audio/AudioFile.h"
#include "platform/audio/AudioSystem.h"
#include "platform/audio/WaveOut.h"
#include "platform/files/NetworkPath.h"
#include "platform/widgets/Gauge.h"
#include "platform/widgets/SpeedButton.h"
#include "playback/AberturaArquivo.h"
#include "playback/GanhoLoudness.h"
#include "playback/MedidorLoudness.h"
#include "playback/TempoRestante.h"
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
      CbSequencia_(controles.CbSequencia),
      medidor_(new TMedidorLoudness(TMedidorLoudness::ArquivoCachePadrao(), this)) {
  medidor_->setObjectName(QStringLiteral("MedidorLoudness"));
  connect(medidor_, &TMedidorLoudness::medido, this, &TTocadorBotoes::AtualizarGanhos);
  connect(medidor_, &TMedidorLoudness::alvoMudou, this, &TTocadorBotoes::AtualizarGanhos);
}

TTocadorBotoes::~TTocadorBotoes() {
  // What is on air goes off it with the program.
  SairTodosDoAr(TTermino::Encerramento);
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
  if (p->abrindo()) {
    // Pressed again before its file answered: the press is withdrawn.
    LiberarPosicao(i);
    return;
  }
  if (p->barra) {
    if (p->saida) p->saida->setLooping(false);
    p->barra->hide();
    botao->setAlertFrame(false);
    if (p->noAr.termino == TTermino::Fim) p->noAr.termino = TTermino::Esmaecido;
    if (p->arquivo) p->arquivo->fadeOut(kFadeMs);
    return;
  }
  IniciarBotao(i, botao);
}

void TTocadorBotoes::PararTudo() {
  sequencia_.Parar();
  hora_.esquecerMinuto();
  // Asked again while the last stop-all still fades: no more waiting.
  bool deImediato = false;
  for (int i = 0; i < quadro_.quantidadeBotoes(); ++i)
    if (const TPosicaoTocavel* p = quadro_.posicao(i); p && p->saida && p->noAr.termino == TTermino::PararTudo)
      deImediato = true;
  for (int i = 0; i < quadro_.quantidadeBotoes(); ++i) {
    TPosicaoTocavel* p = quadro_.posicao(i);
    if (p && p->abrindo()) {
      // Nothing to silence yet: it must not start after the stop.
      LiberarPosicao(i);
      continue;
    }
    if (!p || !p->saida) continue;
    TMMWaveOut* saida = p->saida;
    saida->setLooping(false);
    if (p->barra) p->barra->hide();
    if (TRSpeedButton* b = quadro_.botao(i)) b->setAlertFrame(false);
    if (p->noAr.termino == TTermino::Fim) p->noAr.termino = TTermino::PararTudo;
    if (deImediato) {
      // Its end arrives from the event loop, as any other.
      saida->stop();
    } else if (p->noAr.termino == TTermino::PararTudo && p->arquivo) {
      // One already fading at the operator's press goes on fading.
      p->arquivo->fadeOut(kFadeMs);
    }
  }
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
  if (!audio::outputAvailable(placa_)) {
    // Refused, and said why: nothing could be heard.
    registrar(i, {{alvo, kSemSaida}});
    return;
  }
  // A sibling server's file is reached where its shares are mounted.
  const QString arquivo = horaCerta ? QString() : files::localPath(alvo);
  if (!horaCerta && arquivo.isEmpty()) {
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
  p->origem = origemToque_;

  if (quadro_.loop(i) == QLatin1String("S")) saida->setLooping(true);

  if (horaCerta) {
    hora_.esquecerMinuto();
    AbrirParteHora(i, alvo);
    return;
  }

  // The file is opened off the UI thread; a local one answers within the
  // short wait and starts within the press.
  auto* abertura = new TAberturaArquivo(arquivo, botao);
  p->abertura = abertura;
  AoAbrir(abertura, [this, i, alvo](TAberturaArquivo* a) { ConcluirAbertura(i, a, alvo); });
}

void TTocadorBotoes::AoAbrir(TAberturaArquivo* abertura, const std::function<void(TAberturaArquivo*)>& concluir) {
  if (abertura->esperar(TAberturaArquivo::kEsperaMs)) {
    concluir(abertura);
    return;
  }
  const QPointer<TAberturaArquivo> guarda(abertura);
  // UI thread, from the event loop: the file answered, or not in time.
  connect(abertura, &TAberturaArquivo::pronta, this, [guarda, concluir] {
    if (guarda) concluir(guarda);
  });
}

TPosicaoTocavel* TTocadorBotoes::AssumirAbertura(int i, TAberturaArquivo* abertura) {
  TPosicaoTocavel* p = quadro_.posicao(i);
  // Cancelled meanwhile, or of a board since rebuilt.
  if (!p || p->abertura != abertura) return nullptr;
  p->abertura = nullptr;
  abertura->deleteLater();
  return p->saida && p->arquivo ? p : nullptr;
}

void TTocadorBotoes::ConcluirAbertura(int i, TAberturaArquivo* abertura, const QString& alvo) {
  TPosicaoTocavel* p = AssumirAbertura(i, abertura);
  if (!p) return;
  TMMWaveOut* saida = p->saida;
  TMMAudioFile* leitor = p->arquivo;
  if (!abertura->playhead()) {
    registrar(i, {{alvo, abertura->motivo()}});
    // The button cannot sound: it shows it as the check of the board does.
    if (TRSpeedButton* b = quadro_.botao(i)) b->setCornerMark(true);
    LiberarPosicao(i);
    return;
  }
  leitor->adopt(abertura->arquivo(), abertura->playhead());
  AplicarGanho(leitor);
  const QPointer<TMMWaveOut> guarda(saida);
  QString motivo;
  if (!IniciarSaida(saida, &motivo)) registrar(i, {{alvo, motivo}});
  AposInicio(i, guarda, alvo);
}

void TTocadorBotoes::AbrirParteHora(int i, const QString& alvo) {
  TPosicaoTocavel* p = quadro_.posicao(i);
  TRSpeedButton* botao = quadro_.botao(i);
  if (!p || !botao) return;
  const bool hora = !hora_.minutoPendente();
  // The recordings are looked up and opened off the UI thread, as any
  // button's file: the Horas folder may be on a share.
  auto* abertura = new TAberturaArquivo(hora_.pasta(), hora_.ParteDevida(), botao);
  p->abertura = abertura;
  AoAbrir(abertura, [this, i, alvo, hora](TAberturaArquivo* a) { ConcluirParteHora(i, a, alvo, hora); });
}

void TTocadorBotoes::ConcluirParteHora(int i, TAberturaArquivo* abertura, const QString& alvo, bool hora) {
  TPosicaoTocavel* p = AssumirAbertura(i, abertura);
  if (!p) return;
  TMMWaveOut* saida = p->saida;
  TMMAudioFile* leitor = p->arquivo;
  // A folder that does not answer would not answer for the minute either:
  // the announcement ends with its hour.
  if (hora && !abertura->semResposta()) hora_.HoraEscolhida(saida, abertura->candidato());
  const QPointer<TMMWaveOut> guarda(saida);
  bool soou = false;
  if (!abertura->playhead()) {
    registrar(i, {{abertura->arquivo(), abertura->motivo()}});
  } else {
    leitor->adopt(abertura->arquivo(), abertura->playhead());
    AplicarGanho(leitor);
    QString motivo;
    soou = IniciarSaida(saida, &motivo);
    if (!soou) registrar(i, {{abertura->arquivo(), motivo}});
  }
  p = quadro_.posicao(i);
  // Gone meanwhile (the end of a recording without audio may have ended
  // the announcement inside its start), or the next part already opening.
  if (!guarda || !p || p->saida != saida || p->abertura) return;
  // An hour that could not sound at all still leaves the minute to say.
  if (!soou && hora_.minutoPendenteDe(saida) && !saida->isPlaying()) {
    AbrirParteHora(i, alvo);
    return;
  }
  if (!p->noAr.ativo) {
    AposInicio(i, guarda, alvo);
  } else if (!saida->isPlaying()) {
    // No minute to say: the announcement is over all the same, and a
    // sequence goes on from it.
    TRSpeedButton* botao = quadro_.botao(i);
    LiberarPosicao(i);
    sequencia_.Continuar(botao);
  }
}

void TTocadorBotoes::AposInicio(int i, const QPointer<TMMWaveOut>& guarda, const QString& alvo) {
  TMMWaveOut* saida = guarda;
  // A start that failed without an end of play (not audio, no device, no
  // recording) leaves nothing behind: the button is idle again at once.
  TPosicaoTocavel* p = quadro_.posicao(i);
  if (guarda && p && p->saida == saida) {
    if (saida->isPlaying())
      EntrarNoAr(i, alvo);
    else
      LiberarPosicao(i);
  }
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
  const int i = quadro_.indiceDe(sender);
  const TPosicaoTocavel* p = quadro_.posicao(i);
  if (!p) return;
  TMMWaveOut* saida = p->saida;
  TMMAudioFile* leitor = p->arquivo;
  if (!saida || !saida->isPlaying()) return;
  if (!leitor || !leitor->isOpen()) return;
  const qint64 duracao = leitor->length();
  if (!p->barra || duracao <= 0) return;
  const qint64 posicao = leitor->position();
  p->barra->setProgress(qRound(double(posicao) * 100.0 / double(duracao)));
  // The time left (of this pass, for a loop) instead of the percentage. A
  // loop does not end by itself: it has no last seconds to signal.
  const qint64 restante = duracao - posicao;
  p->barra->setText(TextoRestante(restante));
  const bool parando = p->barra->isHidden();
  const TEstadoFinal estado = EstadoFinal(restante, saida->looping() || parando ? 0 : segundosFinais_);
  p->barra->setForeColor(estado.alerta ? QColor(0xd0, 0x10, 0x10) : QColor(Qt::black));
  if (TRSpeedButton* b = quadro_.botao(i)) b->setAlertFrame(estado.moldura);
}

void TTocadorBotoes::SaidaStart(QObject* sender) {
  const TPosicaoTocavel* p = quadro_.posicao(quadro_.indiceDe(sender));
  if (p && p->temporizador) {
    p->temporizador->start();
    // The gauge tells the time left from the first moment.
    TemporizadorTimer(p->temporizador);
  }
}

void TTocadorBotoes::SaidaStop(QObject* sender) {
  const int i = quadro_.indiceDe(sender);
  auto* saida = qobject_cast<TMMWaveOut*>(sender);
  TPosicaoTocavel* p = quadro_.posicao(i);
  // An output already released, or not of this board, is no one's concern.
  if (!p || !saida || p->saida != saida) return;

  // A device that went away ends even a loop, and leaves no minute to say.
  const bool perdida = saida->endedByDeviceLoss();
  if (perdida && p->noAr.termino == TTermino::Fim) p->noAr.termino = TTermino::SemSaida;
  if (hora_.minutoPendenteDe(saida) && !perdida) {
    // The flag is cleared before the minute starts: that start may hand
    // over to another announcement, whose hour sets it anew.
    TRSpeedButton* botao = quadro_.botao(i);
    AbrirParteHora(i, botao ? botao->hint() : kHoraCerta);
    return;
  }
  if (saida->looping() && !perdida) return;
  if (!p->temporizador) return;

  TRSpeedButton* botao = quadro_.botao(i);
  LiberarPosicao(i);
  sequencia_.Continuar(botao);
}

void TTocadorBotoes::LiberarPosicao(int i) {
  TPosicaoTocavel* p = quadro_.posicao(i);
  if (!p) return;
  SairDoAr(i, p->noAr.termino);
  if (p->saida && hora_.minutoPendenteDe(p->saida)) hora_.esquecerMinuto();
  if (TRSpeedButton* b = quadro_.botao(i)) b->setAlertFrame(false);
  p->liberar();
}

void TTocadorBotoes::EntrarNoAr(int i, const QString& alvo) {
  TPosicaoTocavel* p = quadro_.posicao(i);
  if (!p) return;
  TNoAr& a = p->noAr;
  a.ativo = true;
  a.inicio = QDateTime::currentDateTime();
  a.relogio.start();
  a.perfil = quadro_.perfil();
  a.botao = quadro_.descricao(i);
  a.arquivo = alvo;
  a.termino = TTermino::Fim;
  a.terminal = p->origem;
  if (!registroExibicao_) return;
  TEventoExibicao e;
  e.inicio = true;
  e.quando = a.inicio;
  e.perfil = a.perfil;
  e.botao = a.botao;
  e.arquivo = a.arquivo;
  e.terminal = a.terminal;
  if (p->arquivo) e.ganhoDb = medidor_->ganhoDb(p->arquivo->fileName());
  registroExibicao_(e);
}

void TTocadorBotoes::SairDoAr(int i, TTermino termino) {
  TPosicaoTocavel* p = quadro_.posicao(i);
  if (!p || !p->noAr.ativo) return;
  TNoAr& a = p->noAr;
  a.ativo = false;
  if (!registroExibicao_) return;
  TEventoExibicao e;
  e.inicio = false;
  e.quando = QDateTime::currentDateTime();
  e.perfil = a.perfil;
  e.botao = a.botao;
  e.arquivo = a.arquivo;
  e.duracaoMs = a.relogio.elapsed();
  e.termino = termino;
  e.terminal = a.terminal;
  if (p->arquivo) e.ganhoDb = medidor_->ganhoDb(p->arquivo->fileName());
  registroExibicao_(e);
}

void TTocadorBotoes::SairTodosDoAr(TTermino termino) {
  for (int i = 0; i < quadro_.quantidadeBotoes(); ++i) SairDoAr(i, termino);
}

void TTocadorBotoes::registrar(int i, const QList<QPair<QString, QString>>& falhas) {
  if (!registroFalhas_) return;
  for (const auto& [arquivo, motivo] : falhas) registroFalhas_(i, arquivo, motivo);
}

void TTocadorBotoes::QuadroMontando() {
  // Rebuilt for another terminal's change: what sounds goes on, and so do
  // its airing, the minute it owes and the sequence.
  if (quadro_.remontagemPreservaSom()) return;
  // The rebuild silences every button without an end of play: their
  // airings end here.
  SairTodosDoAr(TTermino::Reconstrucao);
  hora_.esquecerMinuto();
  sequencia_.QuadroMontando();
}

void TTocadorBotoes::AplicarGanho(TMMAudioFile* leitor) {
  if (!leitor || !leitor->isOpen()) return;
  const QString arquivo = leitor->fileName();
  leitor->setGain(FatorGanho(medidor_->ganhoDb(arquivo)));
  // Not measured yet (a time recording, a file added since), or changed on
  // disk since: measured now, and its gain glides in when known.
  if (medidor_->alvo()) medidor_->MedirPrimeiro(arquivo);
}

void TTocadorBotoes::AtualizarGanhos() {
  for (int i = 0; i < quadro_.quantidadeBotoes(); ++i)
    if (TPosicaoTocavel* p = quadro_.posicao(i); p && p->arquivo && p->arquivo->isOpen())
      p->arquivo->setGain(FatorGanho(medidor_->ganhoDb(p->arquivo->fileName())));
}

void TTocadorBotoes::QuadroMontado() {
  // The loudness of every file of the board, known before it is pressed.
  QStringList arquivos;
  QSet<QString> vistos;
  for (int i = 0; i < quadro_.quantidadeBotoes(); ++i)
    if (const TRSpeedButton* b = quadro_.botao(i); b && b->hint() != kHoraCerta) {
      const QString a = files::localPath(b->hint());
      if (!a.isEmpty() && !vistos.contains(a)) {
        vistos.insert(a);
        arquivos << a;
      }
    }
  medidor_->Medir(arquivos);
  if (!quadro_.remontagemPreservaSom()) {
    sequencia_.QuadroMontado();
    return;
  }
  int marcados = 0;
  for (int i = 0; i < quadro_.quantidadeBotoes(); ++i)
    if (const TRSpeedButton* b = quadro_.botao(i); b && b->tag() > 0) ++marcados;
  sequencia_.QuadroRemontado(marcados);
}

}  // namespace sono::playback
