#include "editors/PlacasSom.h"

#include "platform/audio/PortAudioHost.h"

namespace sono::editors {

QStringList ListarPlacasSom() {
  QStringList placas{audio::outputDeviceName(-1)};
  const int n = audio::outputDeviceCount();
  for (int i = 0; i < n; ++i) placas << audio::outputDeviceName(i);
  return placas;
}

}  // namespace sono::editors
