#pragma once

#include <QPointer>
#include <QString>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <vector>

#include "platform/audio/AudioSystem.h"
#include "platform/audio/DeviceStream.h"
#include "platform/audio/Voice.h"

class QObject;
class QTimer;

namespace sono::audio {

// The streams of the devices in use (each drives the mix bus of its device)
// and the voices they hold; "mixer" below is a device's stream with its bus.
// Mixers are opened on first use (a press, or the warm-up); a mixer left
// without voices is closed after half a minute on the device in use (its
// stream stopped by itself long before; closing it leaves nothing of ours
// in the sound server), after ten minutes on another device, and at once
// when its device went away, its voices ended as at an end of play. When a
// stream asks for a larger or smaller device buffer, it is opened again at
// that step between two runs.
//
// The engine owns every voice the callback may touch: a voice handed to a
// mixer is held here until the callback has let go of it (it comes back
// through the mixer's retired stack, announced on an eventfd), then until
// its feeder thread has ended; only then is it freed, on the UI thread.
class AudioEngine {
 public:
  static AudioEngine& instance();

  // The mixer of a device number, opened if need be; null with `error`
  // set when the device is missing or cannot be opened. UI or warm-up
  // thread.
  std::shared_ptr<DeviceStream> mixer(int deviceId, QString& error);
  // UI thread: hands a primed voice with a running feeder to its mixer.
  void submit(const std::shared_ptr<DeviceStream>& mixer, const std::shared_ptr<Voice>& voice);
  // UI thread: drops a voice that never reached a mixer.
  void discard(const std::shared_ptr<Voice>& voice);

  void warmUp(int deviceId);
  std::vector<OutputDevice> rescan();
  bool figures(int deviceId, MixerFigures& figures);
  void setStepDownAfter(std::int64_t quietNs) { stepDownAfterNs_ = quietNs; }
  bool outputAvailable(int deviceId);
  void onOutputChange(QObject* context, std::function<void()> handler);
  // Stops every stream (at the application's end).
  void shutDown();

 private:
  AudioEngine();
  void ensureUi();
  void onWake();
  void bury(const std::shared_ptr<Voice>& voice);
  void reopenAtStep(const std::shared_ptr<DeviceStream>& mixer, int step);
  void sweepGraveyard();
  void closeIdleMixers();
  std::shared_ptr<Voice> takeHeld(Voice* v);
  void startWarmer(int deviceId);
  // Any thread, under mutex_: the device was found gone, or open again.
  void markLost(int paDevice, int deviceId);
  void markBack(int paDevice);
  // UI thread: the listeners are told; the retries run while a device is away.
  void outputsChanged();
  void retryLost();
  void joinWarmers();

  std::recursive_mutex mutex_;                          // the mixers (UI and warm-up threads)
  std::map<int, std::shared_ptr<DeviceStream>> mixers_;  // by PortAudio device
  int hotDevice_ = -2;                                  // the device number last asked for
  std::mutex warmMutex_;                                // the warm-up threads
  std::vector<std::thread> warmers_;
  int wakeFd_ = -1;
  // Devices gone away (PortAudio device → the number asked for), under mutex_.
  std::map<int, int> lost_;
  std::map<int, int> askedAs_;  // PortAudio device → the number it was last asked for by
  std::map<int, int> latencySteps_;  // PortAudio device → its mixer's buffer step, under mutex_

  // UI thread only.
  QObject* ui_ = nullptr;
  QTimer* sweeper_ = nullptr;
  struct Held {
    std::shared_ptr<Voice> voice;
    int paDevice = -1;
  };
  std::unordered_map<Voice*, Held> held_;
  std::map<int, std::int64_t> idleSinceNs_;
  // A mixer a step up goes one step down after this long without its
  // device running dry (a busy moment of the machine does not cost the rest
  // of the day its latency).
  std::int64_t stepDownAfterNs_ = 10LL * 60 * 1000000000;
  std::vector<std::shared_ptr<Voice>> graveyard_;
  QTimer* retry_ = nullptr;
  std::vector<std::pair<QPointer<QObject>, std::function<void()>>> listeners_;
};

}  // namespace sono::audio
