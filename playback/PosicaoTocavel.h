#pragma once
// What one board position holds while its button sounds: the progress
// gauge, the reader, the output and the 30 ms progress timer. They are made
// and released together, each in one call; an idle position holds none of
// them. The objects belong to the button (they die with it when the board
// is rebuilt); the position only points at them.

#include <QPointer>
#include <QTimer>

#include "platform/audio/AudioFile.h"
#include "platform/audio/WaveOut.h"
#include "platform/widgets/Gauge.h"

namespace sono::playback {

struct TPosicaoTocavel {
  QPointer<widgets::TGauge> barra;
  QPointer<TMMAudioFile> arquivo;
  QPointer<TMMWaveOut> saida;
  QPointer<QTimer> temporizador;

  // Whether any of the four is still there.
  bool ativa() const { return barra || arquivo || saida || temporizador; }

  void ocupar(widgets::TGauge* b, TMMAudioFile* a, TMMWaveOut* s, QTimer* t);
  // The timer stops, the output is silenced and cut off from its handlers,
  // and the objects go from the event loop, since the output may still be
  // inside its own processing. The position is empty at once.
  void liberar();
};

}  // namespace sono::playback
