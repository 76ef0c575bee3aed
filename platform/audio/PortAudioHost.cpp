#include "platform/audio/PortAudioHost.h"

#include <alsa/asoundlib.h>
#include <dlfcn.h>
#include <link.h>
#include <pa_linux_alsa.h>
#include <portaudio.h>

#include <cstring>
#include <vector>

namespace sono::audio {

namespace {

// ALSA reports every configuration entry it cannot open (rear, surround,
// HDMI, …) while PortAudio probes them; none of that concerns the operator.
void quietAlsa(const char*, int, const char*, int, const char*, ...) {}

struct Host {
  std::recursive_mutex mutex;
  bool initialized = false;
  bool ok = false;
  std::vector<PaDeviceIndex> outputs;

  void setUp() {
    snd_lib_error_set_handler(quietAlsa);
    ok = Pa_Initialize() == paNoError;
    initialized = true;
    outputs.clear();
    if (!ok) return;
    // A device another program holds is not waited for a whole second.
    PaAlsa_SetRetriesBusy(10);
    const PaDeviceIndex n = Pa_GetDeviceCount();
    for (PaDeviceIndex i = 0; i < n; ++i) {
      const PaDeviceInfo* info = Pa_GetDeviceInfo(i);
      if (info && info->maxOutputChannels > 0) outputs.push_back(i);
    }
  }
  // No Pa_Terminate at exit: it would unload ALSA's plugins, whose
  // process-long allocations then show as leaks of an unknown module, and
  // the process ends anyway. Every stream is closed before.
};

// ALSA's plugin modules loaded now stay loaded for the whole run: they keep
// process-long allocations, which an unloaded module would leave behind as
// leaks of unknown origin when PortAudio starts over.
void keepAlsaPluginsLoaded() {
  dl_iterate_phdr(
      [](dl_phdr_info* info, size_t, void*) {
        if (info->dlpi_name && std::strstr(info->dlpi_name, "/libasound_module_"))
          dlopen(info->dlpi_name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
        return 0;
      },
      nullptr);
}

Host& theHost() {
  static Host* h = new Host;  // kept until the process ends
  return *h;
}

}  // namespace

namespace host {

std::unique_lock<std::recursive_mutex> lock() {
  Host& h = theHost();
  std::unique_lock<std::recursive_mutex> held(h.mutex);
  if (!h.initialized) h.setUp();
  return held;
}

void reinitialize(std::unique_lock<std::recursive_mutex>&) {
  Host& h = theHost();
  keepAlsaPluginsLoaded();
  if (h.ok) Pa_Terminate();
  h.setUp();
}

}  // namespace host

bool portAudioAvailable() {
  auto held = host::lock();
  return theHost().ok;
}

int outputDeviceCount() {
  auto held = host::lock();
  return int(theHost().outputs.size());
}

int portAudioDevice(int deviceId) {
  auto held = host::lock();
  Host& h = theHost();
  if (!h.ok) return paNoDevice;
  if (deviceId == -1) return Pa_GetDefaultOutputDevice();
  if (deviceId < 0 || deviceId >= int(h.outputs.size())) return paNoDevice;
  return h.outputs[size_t(deviceId)];
}

QString outputDeviceName(int deviceId) {
  auto held = host::lock();
  const PaDeviceIndex index = portAudioDevice(deviceId);
  if (index == paNoDevice) return {};
  const PaDeviceInfo* info = Pa_GetDeviceInfo(index);
  return info && info->name ? QString::fromUtf8(info->name) : QString();
}

}  // namespace sono::audio
