/*
 * Fills and empties a playable slot: ocupar stores a sounding button's parts, and liberar stops
 * each one, schedules it for deletion and resets the slot to its defaults.
 */
#include "playback/PosicaoTocavel.h"

namespace sono::playback {

void TPosicaoTocavel::ocupar(widgets::TGauge* b, TMMAudioFile* a, TMMWaveOut* s, QTimer* t) {
  barra = b;
  arquivo = a;
  saida = s;
  temporizador = t;
}

void TPosicaoTocavel::liberar() {
  if (abertura) {
    // Disconnected first, so a pending pronta reaches nothing of a slot being emptied.
    abertura->disconnect();
    abertura->deleteLater();
  }
  if (temporizador) {
    temporizador->stop();
    temporizador->deleteLater();
  }
  if (saida) {
    saida->setOnStart({});
    saida->setOnStop({});
    saida->close();
    saida->deleteLater();
  }
  if (arquivo) arquivo->deleteLater();
  if (barra) {
    barra->hide();
    barra->deleteLater();
  }
  *this = TPosicaoTocavel();
}

}  // namespace sono::playback
