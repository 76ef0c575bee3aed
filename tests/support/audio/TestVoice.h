#pragma once
// One output as the board makes it: a reader paired with its voice on a
// device, counting its stop notifications.

#include <QObject>
#include <QString>
#include <exception>
#include <memory>

#include "platform/audio/AudioFile.h"
#include "platform/audio/WaveOut.h"

namespace sono::test {

struct TestVoice {
  std::unique_ptr<QObject> owner = std::make_unique<QObject>();
  TMMAudioFile* reader = new TMMAudioFile(owner.get());
  TMMWaveOut* output = new TMMWaveOut(owner.get());
  int stops = 0;

  explicit TestVoice(int device, int buffers = 10) {
    output->setDeviceID(device);
    output->setNumBuffers(buffers);
    output->setOnStop([this](QObject*) { ++stops; });
    reader->setOutput(output);
  }
  TestVoice(TestVoice&&) = delete;  // the stop notification holds `this`

  // Opens the file and starts it; false when it cannot be played.
  bool play(const QString& file) {
    try {
      reader->setFileName(file);
      output->start();
      return true;
    } catch (const std::exception&) {
      return false;
    }
  }
};

}  // namespace sono::test
