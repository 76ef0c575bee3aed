#pragma once

#include <QString>
#include <mutex>

namespace sono::audio {

// The wave-out devices as the system numbers them: −1 is the system's
// default output, 0 … count − 1 the output devices in enumeration order.
// PortAudio is set up on first use (or by the warm-up at start-up, off the
// UI thread) and kept for the whole run; with no sound server or card the
// list is empty and the default is missing. Any thread; every call into
// PortAudio outside the stream callbacks goes through the host's lock.

int outputDeviceCount();

// The product name of a device (−1: the default device's name); the empty
// text for a number that names no device.
QString outputDeviceName(int deviceId);

// The PortAudio device index for a device number, or −1 (paNoDevice) when
// there is no such device.
int portAudioDevice(int deviceId);

// Whether PortAudio could be set up at all.
bool portAudioAvailable();

namespace host {

// Holds the host's lock; PortAudio is set up on the first lock.
std::unique_lock<std::recursive_mutex> lock();
// With the lock held and no stream open: PortAudio is set up anew, so the
// device list is read again (a device plugged in since appears).
void reinitialize(std::unique_lock<std::recursive_mutex>& held);

}  // namespace host

}  // namespace sono::audio
