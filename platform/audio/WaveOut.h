#pragma once

#include <QObject>
#include <QPointer>
#include <atomic>
#include <functional>
#include <memory>

#include "platform/audio/AudioFile.h"
#include "platform/audio/Voice.h"

namespace sono::audio {
class DeviceStream;
}

// How the output's buffers are refilled: by a feeder thread of its own.
enum TMMCallBackMode { cmThread };

using TNotifyEvent = std::function<void(QObject* sender)>;

// The wave-out output: plays what its reader holds on one device. Each
// start makes it a voice on the mixer of its device (one stream per
// device, shared by every output playing there): a feeder thread of the
// voice decodes ahead into a ring of NumBuffers × 2048 bytes (16-bit frames
// of the device's format: the protection against a slow disk, not heard
// latency), and the device's callback mixes it in. Fades, stops and loops
// take effect in the mix, one device period after they are asked for.
// Every method is for the UI thread.
class TMMWaveOut : public QObject {
  Q_OBJECT
 public:
  static constexpr int kBufferSize = 2048;
  static constexpr int kDefaultBuffers = 10;
  static constexpr int kMaxBuffers = 500;

  explicit TMMWaveOut(QObject* owner = nullptr);
  // Stops at once, with no notification.
  ~TMMWaveOut() override;

  void setCallBackMode(TMMCallBackMode mode) { callBackMode_ = mode; }
  TMMCallBackMode callBackMode() const { return callBackMode_; }
  // −1 the system's default output, 0 … n−1 the output devices. Read at
  // each start.
  void setDeviceID(int id) { deviceId_ = id; }
  int deviceID() const { return deviceId_; }
  // Below 2 keeps the default of 10; above 500 is taken as 500.
  void setNumBuffers(int count);
  int numBuffers() const { return numBuffers_; }
  int bufferSize() const { return kBufferSize; }
  void setTimeFormat(TMMTimeFormat format);
  TMMTimeFormat timeFormat() const { return timeFormat_; }
  // When on, the end of the file rewinds the reader and playing goes on,
  // with no notification. May be switched while playing.
  void setLooping(bool on);
  bool looping() const { return looping_.load(std::memory_order_relaxed); }
  // Delivered inside start(), before it returns.
  void setOnStart(TNotifyEvent handler) { onStart_ = std::move(handler); }
  // Delivered on the UI thread from the event loop when playing has ended
  // (once the device has played the last frame) or stop() was called;
  // inside start() when the reader had no audio.
  void setOnStop(TNotifyEvent handler) { onStop_ = std::move(handler); }

  // The pairing of reader and output is kept here, and only here.
  void setInput(TMMAudioFile* reader);
  TMMAudioFile* input() const { return input_; }

  // Joins the device's mixer (opening its stream on first use), primes a
  // voice with the reader's first frames, starts its feeder and hands it to
  // the mixer. Raises EMMError ("WaveOutOpen: …", "WaveOutStart: …") when
  // the device cannot be opened or the reader gives no audio (the output
  // then stops itself and delivers OnStop before raising).
  void start();
  // Stops playing at once and delivers OnStop (from the event loop).
  void stop();
  // Leaves the device; a playing output is stopped silently first.
  void close();
  bool isPlaying() const;
  bool isOpen() const { return mixer_ != nullptr; }
  // Whether the last play ended because its device went away (told with
  // no wait, in the OnStop it delivered).
  bool endedByDeviceLoss() const { return endedByDeviceLoss_; }

  // Periods in which the mix found this output's ring empty, since it was
  // created (the feeder fell behind).
  int underruns() const;
  // Moments of the last start (of the voice now playing, or the last one),
  // for the benchmarks.
  sono::audio::VoiceTimes startTimes() const;

 private:
  // Stops the voice at once, with no notification.
  void abortSilently();
  // The engine saw the voice leave the mix (UI thread, event loop).
  void voiceRetired(unsigned generation);
  void finish(unsigned generation);
  void deliverStop();

  TMMCallBackMode callBackMode_ = cmThread;
  int deviceId_ = 0;
  int numBuffers_ = kDefaultBuffers;
  TMMTimeFormat timeFormat_ = tfMillisecond;
  std::atomic<bool> looping_{false};
  TNotifyEvent onStart_;
  TNotifyEvent onStop_;
  QPointer<TMMAudioFile> input_;

  std::shared_ptr<sono::audio::DeviceStream> mixer_;
  std::shared_ptr<sono::audio::Voice> voice_;
  bool playing_ = false;
  bool endedByDeviceLoss_ = false;
  unsigned generation_ = 0;
  int pastUnderruns_ = 0;
  sono::audio::VoiceTimes lastTimes_;
};
