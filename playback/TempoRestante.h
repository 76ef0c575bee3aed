#pragma once
// What a sounding button's gauge says: the time left, and whether the
// operator is in the last seconds (when to speak over the end).

#include <QString>
#include <QtGlobal>

namespace sono::playback {

// The time left as "−m:ss" (a minus sign, whole minutes, two-digit
// seconds), rounded up to the next whole second: the last second reads
// "−0:01" until the end. Nothing left, or less than nothing, reads "−0:00".
QString TextoRestante(qint64 restanteMs);

struct TEstadoFinal {
  bool alerta = false;   // within the last seconds: the gauge is red
  bool moldura = false;  // the button's frame is lit (it blinks twice a second)
};

// The state for `restanteMs` left when the last `segundosFinais` seconds
// are signalled (0 or less: never). The frame is lit in the first half of
// each second as the text counts it, so it blinks in step with the count.
TEstadoFinal EstadoFinal(qint64 restanteMs, int segundosFinais);

}  // namespace sono::playback
