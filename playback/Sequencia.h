#pragma once
// Play sequences: buttons marked, in the order wanted, into numbered places
// and then played one after another, each started when the one before it
// has ended. A sequence lives only on the current board: every rebuild
// ends it and removes the marks.

#include <functional>

#include "playback/QuadroTocavel.h"

class QObject;

namespace sono::playback {

class TSequencia {
 public:
  // `aoMudar` is called whenever SequenciaTocando or QtdSequencia is set;
  // `contexto` runs the end-of-sequence rebuild from the event loop.
  TSequencia(IQuadroTocavel& quadro, const TControlesSequencia& controles, QObject* contexto,
             std::function<void()> aoMudar = {});

  // SequenciaTocando: the sequence is being played.
  bool tocando() const { return tocando_; }
  // QtdSequencia: how many buttons are marked into it.
  int quantidade() const { return quantidade_; }

  // The marking step: an unmarked button takes the next place and shows
  // that place's icon (none above the twentieth); a marked one keeps its
  // place. Never starts or stops a sound.
  void Marcar(widgets::TRSpeedButton* botao);
  void BPlaySeqClick();
  void BLimpaSeqClick();
  // Stops a sequence that plays without pressing any button (the caller
  // silences them): the controls show it stopped, the marks stay, and
  // "Tocar sequência" starts it again from place 1.
  void Parar();
  // After the ended button `botao` has been released: the next place is
  // pressed, or the board rebuilt after the last one.
  void Continuar(widgets::TRSpeedButton* botao);

  // The board is being rebuilt: the marks go with the old buttons, and an
  // end-of-sequence rebuild still to come is no longer needed.
  void QuadroMontando();
  // The end of the sequence has been reached and its rebuild is to come.
  bool reconstrucaoPendente() const { return reconstrucaoPendente_; }
  // The board has been rebuilt: the controls are idle again, the sequence
  // stopped ("Marcar sequência" keeps its state).
  void QuadroMontado();
  // The board was rebuilt keeping its marks (another terminal's change):
  // `marcados` buttons are still marked, numbered 1 … marcados.
  void QuadroRemontado(int marcados);

 private:
  void clicarLugar(int lugar);
  void mostrarParada();
  void setTocando(bool on);
  void setQuantidade(int n);

  IQuadroTocavel& quadro_;
  TControlesSequencia controles_;
  QObject* contexto_;
  std::function<void()> aoMudar_;
  bool reconstrucaoPendente_ = false;
  bool tocando_ = false;
  int quantidade_ = 0;
};

}  // namespace sono::playback
