#pragma once

#include <sys/types.h>

namespace sono::audio {

// What a thread got when it asked to run ahead of ordinary work.
enum class ThreadPriority {
  Realtime,  // round-robin real-time scheduling
  Raised,    // a raised ordinary priority (nice)
  Ordinary,  // nothing was granted
};

// Raises the calling feeder thread to a low real-time priority where the
// system grants it: directly (RLIMIT_RTPRIO or the capability to), else
// through rtkit over the system bus as desktop audio programs do, else a
// raised nice level. When no real-time scheduling is granted a single line
// says so, once per process.
ThreadPriority raiseFeederPriority();

// The same for another thread of this process (the device callback's),
// one step above the feeders; for a thread that must not make the request
// itself.
ThreadPriority raiseThreadPriority(pid_t tid, int priority);

// The same for every thread of this process named `name` (as the kernel
// shows it); how many were found.
int raiseThreadsNamed(const char* name, int priority);

// The real-time priorities: feeders at the lowest, below the sound server's
// own real-time threads (PulseAudio's default is 5), which must never wait
// behind hundreds of voices being decoded; the device callbacks above them.
constexpr int kFeederPriority = 1;
constexpr int kCallbackPriority = 10;

}  // namespace sono::audio
