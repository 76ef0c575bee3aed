#pragma once

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

namespace sono::test {

// ALSA devices the engine's tests add to the test sound server's (set up
// after useTestSoundServer() and before PortAudio's first use):
inline const char* kVanishingDevice = "sono_gone";  // on a sound server of its own, which can be killed

class TestDevices {
 public:
  TestDevices();
  ~TestDevices();
  // Starts the vanishing device's server, writes the configuration and
  // adds it to ALSA's path. An explanation on failure, else empty.
  QString setUp();
  // Ends the vanishing device's server at once, as an unplugged card.
  void killVanishingServer();
  // Adds a device over sono_a to the configuration (a card plugged in).
  bool addDevice(const QString& name);
  // The streams the test sound server plays into `sink` now.
  static int streamsOn(const QString& sink);
  // The streams this process has in the test sound server now (corked or
  // not), on any sink; −1 when the server cannot be asked.
  static int streamsOfThisProcess();

 private:
  QTemporaryDir dir_;
  QProcess server_;
  QString config_;
};

}  // namespace sono::test
