#pragma once
// What one board position holds while its button sounds: the progress
// gauge, the reader, the output and the 30 ms progress timer. They are made
// and released together, each in one call; an idle position holds none of
// them. The objects belong to the button (they die with it when the board
// is rebuilt); the position only points at them.

#include <QDateTime>
#include <QElapsedTimer>
#include <QPointer>
#include <QTimer>

#include "platform/audio/AudioFile.h"
#include "platform/audio/WaveOut.h"
#include "platform/widgets/Gauge.h"
#include "playback/AberturaArquivo.h"
#include "playback/Exibicao.h"

namespace sono::playback {

// A button on air: since when, and how its end was asked for (an end that
// nobody asked for is the file's own).
struct TNoAr {
  bool ativo = false;
  QDateTime inicio;
  QElapsedTimer relogio;
  QString perfil;
  QString botao;
  QString arquivo;
  TTermino termino = TTermino::Fim;
  QString terminal;  // who pressed it, when not this computer's operator
};

struct TPosicaoTocavel {
  QPointer<widgets::TGauge> barra;
  QPointer<TMMAudioFile> arquivo;
  QPointer<TMMWaveOut> saida;
  QPointer<QTimer> temporizador;
  // The file of the press, while it is still being opened (the output
  // starts when it has been).
  QPointer<TAberturaArquivo> abertura;
  TNoAr noAr;
  // Who made the press under way, when not this computer's operator (a
  // web remote's "web:<address>"); the as-run log names it.
  QString origem;

  // Whether any of them is still there.
  bool ativa() const { return barra || arquivo || saida || temporizador || abertura; }
  bool abrindo() const { return abertura != nullptr; }

  void ocupar(widgets::TGauge* b, TMMAudioFile* a, TMMWaveOut* s, QTimer* t);
  // An opening still under way is abandoned; the timer stops, the output is silenced and cut off from its handlers,
  // and the objects go from the event loop, since the output may still be
  // inside its own processing. The position is empty at once.
  void liberar();
};

}  // namespace sono::playback
