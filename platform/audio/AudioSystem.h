#pragma once

#include <QString>

class QObject;
#include <functional>
#include <vector>

#include "platform/audio/DeviceStream.h"

// What the rest of the system asks of the audio system as a whole (the
// outputs and readers themselves are TMMWaveOut and TMMAudioFile).
namespace sono::audio {

// Brings the audio system up off the UI thread: PortAudio is set up (its
// host APIs probed) and the mixer of `deviceId` (−1 the default output)
// opened, so that the first press is as fast as any other. Called by the
// composition root at start-up, from the UI thread; returns at once. Safe
// to call again (for another device) and harmless without any device.
void warmUp(int deviceId = -1);

// One entry of the output device list: its number (−1 the system default,
// 0 … n−1 the devices) and its product name.
struct OutputDevice {
  int id = -1;
  QString name;
};

// Reads the output devices again (a device plugged in since appears; one
// removed goes) and lists them, the system default first. PortAudio can
// only do that by starting over, so while any voice sounds the list as
// last read is given and the reading is done once everything is silent.
// UI thread.
std::vector<OutputDevice> rescanOutputDevices();

// Whether `deviceId` can be played on: false from the moment it went away
// (its stream ended by itself, or it could not be opened) until a stream
// opens on it again, which is tried every second meanwhile. UI thread.
bool outputAvailable(int deviceId);

// `handler` is called on the UI thread, for as long as `context` lives,
// each time an output goes away or comes back.
void onOutputChange(QObject* context, std::function<void()> handler);

// Figures of the mixer of `deviceId`; false when none is open.
bool mixerFigures(int deviceId, MixerFigures& figures);

// A device whose buffer was made larger after it ran dry goes one step
// down again once it has not run dry for this long (ten minutes unless
// set), between two runs; checked every few seconds. UI thread.
void setLatencyStepDownAfterMs(int ms);

}  // namespace sono::audio
