#include "editors/PlacasSom.h"

#include "platform/audio/AudioSystem.h"

namespace sono::editors {

QStringList ListarPlacasSom() {
  QStringList placas;
  for (const audio::OutputDevice& d : audio::rescanOutputDevices()) placas << d.name;
  // The list always starts with the system default, present or not.
  if (placas.isEmpty()) placas << QString();
  return placas;
}

}  // namespace sono::editors
