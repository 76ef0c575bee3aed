#pragma once
// What a board button does when it is pressed, by mouse or by hotkey:
// start its file, stop it with a short fade, or (in marking mode) mark it
// into the play sequence; the progress gauge and its 30 ms timer; looping;
// and what happens when a button's playback has ended.
//
// Everything here runs on the UI thread: clicks, hotkeys, timer ticks and
// both notifications of the outputs.

#include <QObject>
#include <QPointer>
#include <functional>

#include "playback/Exibicao.h"
#include "playback/HoraCerta.h"
#include "playback/QuadroTocavel.h"
#include "playback/Sequencia.h"

namespace sono::playback {

class TAberturaArquivo;
class TMedidorLoudness;

class TTocadorBotoes : public QObject {
  Q_OBJECT
 public:
  // The marker a time-announcement button carries instead of a file.
  static inline const QString kHoraCerta = QStringLiteral("HORA CERTA");
  static constexpr int kFadeMs = 500;
  // Why a press is refused while the sound device is away.
  static inline const QString kSemSaida = QStringLiteral("sem saída de áudio");
  static constexpr int kIntervaloMs = 30;
  // The last seconds of a sounding button are signalled (red gauge,
  // blinking frame) from this many seconds before its end, by default.
  static constexpr int kSegundosFinais = 5;

  TTocadorBotoes(IQuadroTocavel& quadro, const TControlesSequencia& controles, const QString& pastaPrograma,
                 QObject* parent = nullptr);
  ~TTocadorBotoes() override;

  // The output device (−1 the system default, 0 … n−1 a device) and the
  // buffer count of the configuration row; every player started from now
  // on takes them.
  void setSaida(int placa, int buffers);

  // Told of every file that could not sound (board position, file, reason):
  // playback shows nothing, but a station must be able to find out.
  using RegistroFalha = std::function<void(int indice, const QString& arquivo, const QString& motivo)>;
  void setRegistroFalhas(RegistroFalha f) { registroFalhas_ = std::move(f); }
  int placa() const { return placa_; }
  int buffers() const { return buffers_; }

  // Told of every start and end of a board button on air (never of a
  // start that failed), on the UI thread.
  using RegistroExibicao = std::function<void(const TEventoExibicao& evento)>;
  void setRegistroExibicao(RegistroExibicao f) { registroExibicao_ = std::move(f); }

  // How many seconds before its end a sounding button signals its last
  // seconds; 0 or less: never.
  void setSegundosFinais(int segundos) { segundosFinais_ = segundos; }
  int segundosFinais() const { return segundosFinais_; }

  // Stop all: every sounding button fades out over kFadeMs, together; a
  // sequence that plays stops (its marks stay) and a minute still owed by
  // the time announcement is not said. Asked again while that fade runs,
  // every button still sounding stops at once.
  void PararTudo();

  // Who makes the presses from now on, when not this computer's operator
  // (a web remote's "web:<address>"); empty again for the board's own.
  void setOrigemToque(const QString& origem) { origemToque_ = origem; }

  void BotaoClick(QObject* sender);
  void ActionExecute(QObject* sender);
  void IniciarBotao(int i, widgets::TRSpeedButton* botao);
  widgets::TGauge* CriarBarra(widgets::TRSpeedButton* botao);
  void TemporizadorTimer(QObject* sender);
  void SaidaStart(QObject* sender);
  void SaidaStop(QObject* sender);
  void BPlaySeqClick() { sequencia_.BPlaySeqClick(); }
  void BLimpaSeqClick() { sequencia_.BLimpaSeqClick(); }

  // The board is about to be rebuilt: whatever waited for it is dropped
  // and the marks are gone.
  void QuadroMontando();
  // The board has been rebuilt: the sequence controls are idle again.
  void QuadroMontado();
  // Drops a pending minute part of the time announcement.
  void esquecerMinuto() { hora_.esquecerMinuto(); }

  // The window-wide playback state.
  bool MinutoPendente() const { return hora_.minutoPendente(); }
  bool SequenciaTocando() const { return sequencia_.tocando(); }
  int QtdSequencia() const { return sequencia_.quantidade(); }

  THoraCerta& horaCerta() { return hora_; }
  // The loudness of the board's files and the terminal's target: every
  // player started takes its file's gain, and one sounding follows a
  // measure or a target that comes later.
  TMedidorLoudness* medidor() const { return medidor_; }
  TSequencia& sequencia() { return sequencia_; }

 signals:
  // MinutoPendente, SequenciaTocando or QtdSequencia has been set.
  void estadoMudou();

 private:
  // Releases position i at once (see TPosicaoTocavel::liberar), dropping
  // the minute its output still owed.
  void LiberarPosicao(int i);
  // The file of position i's press has answered (opened or not).
  // Runs `concluir` once `abertura` has its answer: within the press when it
  // comes in the short wait, else from the event loop.
  void AoAbrir(TAberturaArquivo* abertura, const std::function<void(TAberturaArquivo*)>& concluir);
  // The finished opening taken back from position i: the position, or none
  // when it was cancelled, rebuilt meanwhile or has no player left.
  TPosicaoTocavel* AssumirAbertura(int i, TAberturaArquivo* abertura);
  void ConcluirAbertura(int i, TAberturaArquivo* abertura, const QString& alvo);
  // Opens the part of the time announcement due on position i.
  void AbrirParteHora(int i, const QString& alvo);
  // That part has answered: it sounds, or the next part is opened, or the
  // announcement is over. `hora` for the hour part.
  void ConcluirParteHora(int i, TAberturaArquivo* abertura, const QString& alvo, bool hora);
  // After a start was tried on `saida`: on air, or the position idle again.
  void AposInicio(int i, const QPointer<TMMWaveOut>& saida, const QString& alvo);
  void registrar(int i, const QList<QPair<QString, QString>>& falhas);
  // Position i has started to sound: its airing begins.
  void EntrarNoAr(int i, const QString& alvo);
  // Position i's airing ends (nothing when it has none), told as `termino`.
  void SairDoAr(int i, TTermino termino);
  void SairTodosDoAr(TTermino termino);
  // Gives the reader the gain of its file under the target now.
  void AplicarGanho(TMMAudioFile* leitor);
  // Every sounding button follows the measures and the target.
  void AtualizarGanhos();

  IQuadroTocavel& quadro_;
  THoraCerta hora_;
  TSequencia sequencia_;
  QCheckBox* CbSequencia_;
  int placa_ = 0;
  int buffers_ = 0;
  RegistroFalha registroFalhas_;
  RegistroExibicao registroExibicao_;
  int segundosFinais_ = kSegundosFinais;
  QString origemToque_;
  TMedidorLoudness* medidor_ = nullptr;
};

}  // namespace sono::playback
