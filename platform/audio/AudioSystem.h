#pragma once

#include <QString>
#include <vector>

#include "platform/audio/DeviceMixer.h"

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

// Figures of the mixer of `deviceId`; false when none is open.
bool mixerFigures(int deviceId, MixerFigures& figures);

}  // namespace sono::audio
